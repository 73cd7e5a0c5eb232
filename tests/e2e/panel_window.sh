#!/usr/bin/env bash
# A new city grown by mouse alone in the real SDL window under Xvfb: "新城市", OK, the rank notice's
# OK, a click on the overview's open land, the transport category and the road tool of the command
# panel, a road dragged, the zoning category and "住宅區" on the panel, a zone dragged beside the road,
# the fastest speed; two game years later houses stand on the zone and the status strip's population
# reads more than 0. The screenshots of the panel and of the grown zone are kept in the output folder.
# Usage: panel_window.sh ZORVANE DATA_DIR OUTPUT_DIR. Exits 77 (skipped) without Xvfb or xdotool.
set -u
zorvane=$1
data=$2
out=$3
source "$(dirname "${BASH_SOURCE[0]}")/xvfb_lib.sh"
needs_tools xvfb-run xdotool import compare convert iconv
make_work "$data" "$out"
rm -f "$out"/panel-*.png

cat > "$work/inside.sh" <<'INSIDE'
set -u
source "$LIB"
log() { iconv -f CP950 -t UTF-8 "$ZORVANE_DATA/error.lst" 2>/dev/null; }
shot() { sleep 0.5; import -window "$wid" "$OUT/panel-$1.png"; }
# A press, eight moves and a release: the game sees a drag.
drag() {
    xdotool mousemove --window "$wid" "$1" "$2" mousedown 1
    sleep 0.3
    for k in 1 2 3 4 5 6 7 8; do
        xdotool mousemove --window "$wid" $(($1 + ($3 - $1) * k / 8)) $(($2 + ($4 - $2) * k / 8))
        sleep 0.1
    done
    sleep 0.4
    xdotool mouseup 1
    sleep 1
}
start panel
# The title takes its time on a loaded machine; its first button answers once hovered.
sleep 4
xdotool mousemove --window "$wid" 300 300
sleep 0.5
xdotool mousemove --window "$wid" 140 60
sleep 2
xdotool click 1
sleep 4
# The new-city dialog, centred on the 800x600 window: OK with the first city chosen.
xdotool mousemove --window "$wid" 470 505
sleep 0.5
xdotool click 1
for _ in $(seq 120); do log | grep -aq "^Step6" && break; sleep 0.5; done
sleep 2
# The rank notice's OK button.
xdotool mousemove --window "$wid" 399 424 click 1
sleep 1.5
# The open land of the overview's north-west.
xdotool mousemove --window "$wid" 70 420 click 1
sleep 1.5
shot land
# The map toolbar's transport category opens the panel's road tool.
xdotool mousemove --window "$wid" 283 586 click 1
sleep 1.5
shot transport
drag 250 150 450 250
shot road
# The zoning category, then "住宅區" in the zoning sub-panel.
xdotool mousemove --window "$wid" 245 586 click 1
sleep 1.5
xdotool mousemove --window "$wid" 328 477 click 1
sleep 1
shot zoning
drag 282 134 546 202
xdotool mousemove --window "$wid" 700 80
shot zoned
# The fastest speed: thirty days a second.
xdotool mousemove --window "$wid" 543 404 click 1
sleep 0.5
xdotool mousemove --window "$wid" 700 80
for _ in $(seq 40); do sleep 1; done
shot grown
log > "$OUT/panel-log.txt"
xdotool key Escape
sleep 1.5
xdotool key F12
finish panel
[ $ended -eq 1 ] && [ $rc -eq 0 ] || { echo "zorvane ended with $rc (ended $ended)"; exit 1; }
grep -aq "^Step6" "$OUT/panel-log.txt" || { echo "the city did not start"; exit 1; }
differs() {
    compare -metric AE -fuzz 3% ${3:+-extract $3} "$OUT/panel-$1.png" "$OUT/panel-$2.png" null: 2>&1 | cut -d' ' -f1
}
number() { case "$1" in ''|*[!0-9]*) echo "could not compare: $2"; exit 1 ;; esac; }
# The road tool's sub-panel came up in the panel's list area.
n=$(differs land transport 288x136+278+424); number "$n" "panel"
echo "the panel's middle changed by $n pixels for the road tool"
[ "$n" -gt 3000 ] || { echo "the road tool's sub-panel did not open"; exit 1; }
# The road stands on the open land.
n=$(differs transport road 260x140+230+130); number "$n" "road"
echo "the road changed $n pixels"
[ "$n" -gt 1500 ] || { echo "no road was laid"; exit 1; }
# The zone beside it grew houses: much of it changed between zoning and two years later.
n=$(differs zoned grown 280x110+270+100); number "$n" "zone"
echo "the zone changed $n pixels over two years"
[ "$n" -gt 6000 ] || { echo "no houses stand on the zone"; exit 1; }
# The population field of the status strip no longer reads 0.
n=$(differs zoned grown 50x11+279+384); number "$n" "population"
echo "the population field changed $n pixels"
[ "$n" -gt 5 ] || { echo "the status strip's population stayed 0"; exit 1; }
echo ok
INSIDE

export XVFB_TIMEOUT=${XVFB_TIMEOUT:-300}
run_inside "$zorvane" "$out"
