#!/usr/bin/env bash
# The building editor in the real SDL window under Xvfb: "loadmbe" typed on the title opens it; F1's
# file dialog shows the descriptions, a left click loads one, a right click on another edits its
# information (a new name, OK); the module strip scrolls and a click on a picture picks the module that
# the next click places; F2 saves the loaded description; Esc and yes go back to the title, F12 ends.
# Screenshots are kept in the output folder.
# Usage: building_editor_window.sh ZORVANE DATA_DIR OUTPUT_DIR. Exits 77 (skipped) without Xvfb or
# xdotool.
set -u
zorvane=$1
data=$2
out=$3
source "$(dirname "${BASH_SOURCE[0]}")/xvfb_lib.sh"
needs_tools xvfb-run xdotool import convert iconv
make_work "$data" "$out"
rm -f "$out"/mbe-*.png
desc="$work/data/Description"
cp "$desc/Park.mdl" "$work/park-before.mdl"
cp "$desc/BusStop1.mdl" "$work/stop-before.mdl"

cat > "$work/inside.sh" <<'INSIDE'
set -u
source "$LIB"
click() { xdotool mousemove --window "$wid" "$1" "$2" click "${3:-1}"; sleep 0.4; }
shot() { import -window "$wid" "$OUT/mbe-$1.png"; }
colour() { convert "$OUT/mbe-$1.png" -crop 1x1+"$2"+"$3" +repage -format '%[hex:p{0,0}]' info:; }
start mbe
# The 800 x 600 screen: the edit view (0, 0)-(604, 440), the strip below it with its bar at the top
# and eight picture slots from x = 18, y = 472, 72 pixels apart; the tool bar right of them.
opened=0
for _ in 1 2 3; do
    sleep 2
    xdotool type --delay 80 loadmbe
    sleep 2
    shot editor
    # Below the pictures the strip is one colour, and the band above them black.
    strip=$(colour editor 300 580)
    if [ "$strip" = "$(colour editor 560 580)" ] && [ "$(colour editor 300 460)" = 000000 ] && [ "$strip" != 000000 ]; then
        opened=1
        break
    fi
done
[ $opened -eq 1 ] || echo "the strip's colours did not show; going on"
# F1: the file dialog over the edit view, three thumbnails a row; the third of the first row is Park.
xdotool key F1
sleep 1
shot file-dialog
click 480 100
sleep 0.5
shot loaded
# F1 again; a right click on the first thumbnail, BusStop1, opens its information panel at (282, 10).
xdotool key F1
sleep 1
click 96 100 3
sleep 0.5
click 420 35
xdotool key --repeat 20 BackSpace
xdotool type --delay 60 "Stop A"
sleep 0.3
shot info-panel
click 432 202
sleep 0.3
shot info-stored
xdotool key Escape
sleep 0.5
# The strip's bar: five steps to the right, then the third slot (module 8) and a click on the middle
# of the loaded Park.
for _ in 1 2 3 4 5; do click 590 446; done
shot strip-scrolled
click 194 512
sleep 0.3
click 320 290
sleep 0.3
xdotool mousemove --window "$wid" 500 300
sleep 0.5
shot placed
xdotool key F2
sleep 0.5
shot saved
xdotool key Escape
sleep 0.5
xdotool key Return
sleep 1.5
shot title-again
xdotool key F12
finish mbe
[ $ended -eq 1 ] && [ $rc -eq 0 ] || { echo "zorvane ended with $rc (ended $ended) after Esc and F12"; exit 1; }
echo ok
INSIDE

run_inside "$zorvane" "$out" || exit 1
cp "$desc/Park.mdl" "$desc/BusStop1.mdl" "$out/" 2>/dev/null
fail=0
grep -aq "^Stop A$" "$desc/BusStop1.mdl" || { echo "the right click's new name is not in BusStop1.mdl"; fail=1; }
grep -aq "^infoblock2$" "$desc/BusStop1.mdl" || { echo "BusStop1.mdl has no information block"; fail=1; }
cmp -s "$work/stop-before.mdl" "$work/data/Temp/prvtmp.bak" || { echo "the old BusStop1.mdl is not kept aside"; fail=1; }
# The loaded Park, saved by F2, holds the picked module 8 where the click placed it.
before=$(grep -ao "008" "$work/park-before.mdl" | wc -l)
after=$(grep -ao "008" "$desc/Park.mdl" | wc -l)
echo "module 8 in Park.mdl: $before before, $after after"
[ "$after" -gt "$before" ] || { echo "the module picked from the scrolled strip was not placed and saved"; fail=1; }
exit $fail
