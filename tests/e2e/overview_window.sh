#!/usr/bin/env bash
# The map toolbar and the overview panel by mouse in the real SDL window under Xvfb: a city founded
# from the title; the rotate button turned left and right and the zoom button out and in, each
# keeping the view on the same cell; a click on the overview moving the main view there, a long
# press zooming the overview in, a drag moving it and a right click fitting the city again.
# Screenshots go to the output folder. Usage: overview_window.sh ZORVANE DATA_DIR OUTPUT_DIR.
# Exits 77 (skipped) without Xvfb or xdotool.
set -u
zorvane=$1
data=$2
out=$3
source "$(dirname "${BASH_SOURCE[0]}")/xvfb_lib.sh"
needs_tools xvfb-run xdotool import compare convert iconv
make_work "$data" "$out"
rm -f "$out"/overview-*.png

cat > "$work/inside.sh" <<'INSIDE'
set -u
source "$LIB"
log() { iconv -f CP950 -t UTF-8 "$ZORVANE_DATA/error.lst" 2>/dev/null; }
shot() { xdotool mousemove --window "$wid" 790 20; sleep 0.4; import -window "$wid" "$OUT/overview-$1.png"; }
start overview
sleep 2
found_city overview
sleep 2
shot city
# The toolbar on the bottom edge at 800 x 600: the rotate button right of the grid box.
. "$WORK/buttons.sh"
for step in rotate-left rotate-right zoom-out zoom-in; do
    case $step in
    rotate-left) xdotool mousemove --window "$wid" $ROTX $BTNY click 1 ;;
    rotate-right) xdotool mousemove --window "$wid" $ROTX $BTNY click 3 ;;
    zoom-out) xdotool mousemove --window "$wid" $ZOOMX $BTNY click 1 ;;
    zoom-in) xdotool mousemove --window "$wid" $ZOOMX $BTNY click 3 ;;
    esac
    sleep 1
    shot "$step"
done
# A click on the overview, then a drag across it.
xdotool mousemove --window "$wid" 60 470 click 1
sleep 1
shot clicked
# A long press zooms the overview in around the pressed cell; a drag then moves its picture and a
# right click fits the whole city again.
xdotool mousemove --window "$wid" 150 420 mousedown 1
sleep 0.8
xdotool mouseup 1
sleep 1
shot zoomed
xdotool mousemove --window "$wid" 120 500 mousedown 1
sleep 0.1
for d in 4 8 16 24 32 40 48 56; do xdotool mousemove --window "$wid" $((120 + d)) $((500 - d / 2)); sleep 0.05; done
xdotool mouseup 1
sleep 1
shot dragged
xdotool mousemove --window "$wid" 120 460 click 3
sleep 1
shot fitted
log > "$OUT/overview-log.txt"
# Esc asks before leaving; Enter answers yes.
xdotool key Escape
sleep 1
xdotool key Return
sleep 1.5
xdotool key F12
finish overview
[ $ended -eq 1 ] && [ $rc -eq 0 ] || { echo "zorvane ended with $rc (ended $ended)"; exit 1; }
grep -aq "^Step6" "$OUT/overview-log.txt" || { echo "the city did not start"; exit 1; }
# Each step changed the picture: most of the window for a turn, a zoom or a move of the main view,
# the overview's own part for its zoom, drag and fit.
differs() {
    compare -metric AE -fuzz 2% ${3:+-extract $3} "$OUT/overview-$1.png" "$OUT/overview-$2.png" null: 2>&1 | cut -d' ' -f1
}
for pair in "city rotate-left" "rotate-left rotate-right" "rotate-right zoom-out" "zoom-out zoom-in" "zoom-in clicked"; do
    n=$(differs $pair)
    echo "$pair: $n pixels differ"
    case "$n" in ''|*[!0-9]*) echo "could not compare"; exit 1 ;; esac
    [ "$n" -gt 100000 ] || { echo "$pair: the main view did not change"; exit 1; }
done
for pair in "clicked zoomed" "zoomed dragged" "dragged fitted"; do
    n=$(differs $pair 173x173+26+375)
    echo "$pair (overview): $n pixels differ"
    case "$n" in ''|*[!0-9]*) echo "could not compare"; exit 1 ;; esac
    [ "$n" -gt 1000 ] || { echo "$pair: the overview did not change"; exit 1; }
done
# Turning left and back right shows the first picture again.
n=$(differs city rotate-right)
echo "city rotate-right: $n pixels differ"
[ "$n" -lt 20000 ] || { echo "turning left and right did not come back to the same view"; exit 1; }
echo ok
INSIDE
cat > "$work/buttons.sh" <<'B'
ROTX=492; ZOOMX=514; BTNY=586
B
run_inside "$zorvane" "$out"
