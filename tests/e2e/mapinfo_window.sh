#!/usr/bin/env bash
# Map information in the real SDL window under Xvfb: the headless run of the same works (a road, a
# railway and a train station in a city of the first template) leaves its saved city, the screen
# points of the road, the station, the town's school and the nearest water, and the arrow keys it
# scrolled with to reach them; the city is loaded from the title by mouse, and after the same keys a
# right click on each opens the map information with that object's sentences (read in the game's
# log), which Enter closes. Esc and Enter leave to the title. The screenshots are kept in the output
# folder.
# Usage: mapinfo_window.sh ZORVANE DATA_DIR OUTPUT_DIR E2E_TESTS. Exits 77 (skipped) without Xvfb or
# xdotool.
set -u
zorvane=$1
data=$2
out=$3
e2e=$4
source "$(dirname "${BASH_SOURCE[0]}")/xvfb_lib.sh"
needs_tools xvfb-run xdotool import compare convert iconv
make_work "$data" "$out"
rm -f "$out"/mapinfo-*.png
rm -f "$work/data/SaveGame/"*.zvs
headless_export "$e2e" 'MapInfoRunTest.*' ZV_MAPINFO_EXPORT "the headless run of the works failed"

cat > "$work/inside.sh" <<'INSIDE'
set -u
source "$LIB"
log() { iconv -f CP950 -t UTF-8 "$ZORVANE_DATA/error.lst" 2>/dev/null; }
shot() { sleep 0.3; import -window "$wid" "$OUT/mapinfo-$1.png"; }
start mapinfo
# The second menu button, once its hover animation has ended: the load dialog with the saved city in
# its first row (which it previews at once); OK loads it.
for _ in 1 2 3; do
    xdotool mousemove --window "$wid" 140 115
    sleep 2
    xdotool click 1
    sleep 2
    log | grep -aq "^LoadCityDialog:" && break
done
shot load
xdotool mousemove --window "$wid" 470 505
sleep 0.3
xdotool click 1
for _ in $(seq 60); do log | grep -aq "^Step6" && break; sleep 0.5; done
sleep 2
# A tutorial window that a loaded city may open is closed first.
answer_boxes
xdotool mousemove --window "$wid" 400 300
shot city
while read -r key rest; do
    if [ "$key" = keys ]; then
        # The arrow keys the headless run scrolled with, one drawn frame apart.
        xdotool mousemove --window "$wid" 400 300
        for k in $rest; do
            xdotool key "$k"
            sleep 0.3
        done
        sleep 1
        continue
    fi
    read -r sx sy cx cy <<< "$rest"
    xdotool mousemove --window "$wid" "$sx" "$sy"
    sleep 0.5
    xdotool click 3
    # The program takes its input in order, so the click meets the scrolled view however long a
    # loaded machine takes over the frames between: only the answer may come late.
    for _ in $(seq 100); do log | grep -aq "^MapInfo\[$cx,$cy\]" && break; sleep 0.3; done
    sleep 0.5
    shot "$key"
    # The sentences start on the line of the cell and run over the next few lines.
    log | grep -a -A4 "^MapInfo\[$cx,$cy\]" > "$OUT/mapinfo-$key.txt"
    xdotool key Return
    sleep 0.8
done < "$WORK/points.txt"
shot closed
log > "$OUT/mapinfo-log.txt"
quit_program mapinfo
says() {
    grep -aq "$2" "$OUT/mapinfo-$1.txt" || { echo "the map information of the $1 does not say $2:"; cat "$OUT/mapinfo-$1.txt"; exit 1; }
}
says road "一條雙線道路"
says station "火車站"
says station "站名\["
says school "國民小學"
says school "學校"
says water "這裡是水域"
differs() { compare -metric AE -fuzz 2% "$OUT/mapinfo-$1.png" "$OUT/mapinfo-$2.png" null: 2>&1 | cut -d' ' -f1; }
for key in road station school water; do
    d=$(differs city "$key")
    echo "city / $key: $d pixels differ"
    case "$d" in ''|*[!0-9]*) echo "could not compare city and $key"; exit 1 ;; esac
    [ "$d" -gt 20000 ] || { echo "no window on the $key's screenshot"; exit 1; }
done
echo ok
INSIDE

export XVFB_TIMEOUT=200
run_inside "$zorvane" "$out"
