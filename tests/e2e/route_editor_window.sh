#!/usr/bin/env bash
# The route editor in the real SDL window under Xvfb: "loadre" typed on the title opens it; clicks add
# the nodes of an airport route, drags link them and pair the check-out with its check-in, the node
# panel types each node (the check-in among them), "C.SAVE" writes "airport" through the file chooser
# over the data copy's airport route, "LOAD" reads it back, Esc and yes leave the editor, F12 ends.
# The game's airport reader then loads the saved file. Screenshots are kept in the output folder.
# Usage: route_editor_window.sh ZORVANE DATA_DIR OUTPUT_DIR TEST_EDITORS. Exits 77 (skipped) without
# Xvfb or xdotool.
set -u
zorvane=$1
data=$2
out=$3
checker=$4
source "$(dirname "${BASH_SOURCE[0]}")/xvfb_lib.sh"
needs_tools xvfb-run xdotool import compare convert iconv
make_work "$data" "$out"
rm -f "$out"/route-*.png
cp "$work/data/Description/airport.rut" "$work/generated.rut"

cat > "$work/inside.sh" <<'INSIDE'
set -u
source "$LIB"
click() { xdotool mousemove --window "$wid" "$1" "$2" click "${3:-1}"; sleep 0.25; }
drag() {
    xdotool mousemove --window "$wid" "$1" "$2" mousedown 1
    sleep 0.1
    xdotool mousemove --window "$wid" $((($1 + $3) / 2)) $((($2 + $4) / 2))
    sleep 0.1
    xdotool mousemove --window "$wid" "$3" "$4" mouseup 1
    sleep 0.25
}
# The node panel opens at the node: rows of 18 pixels from 78 below its top; the list shows six, so
# the later types need the down arrow first.
settype() {
    local x=$1 y=$2 row=$3
    click "$x" "$y" 3
    sleep 0.3
    local shown=$row
    while [ "$shown" -gt 5 ]; do
        click $((x + 131)) $((y + 177))
        shown=$((shown - 1))
    done
    click $((x + 40)) $((y + 78 + 18 * shown))
    [ -n "${4:-}" ] && import -window "$wid" "$OUT/$4"
    click $((x + 195)) $((y + 150))
}
start route
# The title takes typed words once its menu is up; the editor's grid is black between its lines.
for _ in 1 2 3; do
    sleep 2
    xdotool type --delay 80 loadre
    sleep 1.5
    import -window "$wid" "$OUT/route-empty.png"
    colour=$(convert "$OUT/route-empty.png" -crop 1x1+310+310 +repage -format '%[hex:p{0,0}]' info:)
    case "$colour" in 000000*) break ;; esac
done
case "$colour" in 000000*) ;; *) echo "loadre did not open the route editor"; xdotool key F12; finish route; exit 1 ;; esac
# Lane (3,3), runway in (8,3), runway out (20,3), check-in (20,8), berth (14,12), check-out (8,8),
# ready-in (5,6): one cell is 20 pixels.
nodes="70 70 1|170 70 3|410 70 4|410 170 6|290 250 5|170 170 7|110 130 2"
IFS='|'
for n in $nodes; do
    IFS=' ' read -r x y t <<< "$n"
    click "$x" "$y"
done
for n in $nodes; do
    IFS=' ' read -r x y t <<< "$n"
    if [ "$t" = 6 ]; then settype "$x" "$y" "$t" route-node-panel.png; else settype "$x" "$y" "$t"; fi
done
unset IFS
drag 70 70 170 70
drag 170 70 410 70
drag 410 70 410 170
drag 410 170 290 250
drag 290 250 170 170
drag 170 170 110 130
drag 110 130 170 70
drag 170 170 410 170
xdotool key F1
xdotool mousemove --window "$wid" 410 170
sleep 0.5
import -window "$wid" "$OUT/route-drawn.png"
xdotool key F1
# "C.SAVE", the name field, "airport", OK.
click 710 208
sleep 0.5
click 400 250
xdotool type --delay 60 airport
sleep 0.3
import -window "$wid" "$OUT/route-save-chooser.png"
click 400 475
sleep 0.5
import -window "$wid" "$OUT/route-saved.png"
# "NEW", then "LOAD" and the first row of the chooser, OK.
click 710 112
click 710 147
sleep 0.5
click 300 280
sleep 0.3
import -window "$wid" "$OUT/route-load-chooser.png"
click 400 475
sleep 0.5
xdotool mousemove --window "$wid" 500 400
sleep 0.3
import -window "$wid" "$OUT/route-loaded.png"
xdotool key Escape
sleep 0.5
import -window "$wid" "$OUT/route-quit.png"
xdotool key Return
sleep 1.5
import -window "$wid" "$OUT/route-title-again.png"
xdotool key F12
finish route
[ $ended -eq 1 ] && [ $rc -eq 0 ] || { echo "zorvane ended with $rc (ended $ended) after Esc and F12"; exit 1; }
echo ok
INSIDE

run_inside "$zorvane" "$out" || exit 1
saved="$work/data/Description/airport.rut"
cp "$saved" "$out/route-saved.rut"
cmp -s "$saved" "$work/generated.rut" && { echo "the editor did not write airport.rut"; exit 1; }
cat "$saved"; echo
grep -q "^005 00410 00170 00000 [0-9]* 000 000 001 CHECKIN$" "$saved" ||
    { echo "the typed check-in with its one berth is not in the file"; exit 1; }
# The drawn route and the loaded one look alike.
differ=$(compare -metric AE -fuzz 2% "$out/route-drawn.png" "$out/route-loaded.png" null: 2>&1 | cut -d' ' -f1)
echo "pixels differing between the drawn and the loaded route: $differ"
ZORVANE_HOST=headless ZV_SAVED_ROUTE_DATA="$work/data" "$checker" --gtest_filter='SavedRoute.*' --gtest_also_run_disabled_tests ||
    { echo "the game's airport does not load the saved route"; exit 1; }
