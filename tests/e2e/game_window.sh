#!/usr/bin/env bash
# A city founded by mouse clicks in the real SDL window under Xvfb: hover and click "新城市", OK in
# the dialog on the first template, a screenshot of the running city, Esc back to the title and F12
# to end normally. The screenshot must show the map over the whole window, not the title.
# Usage: game_window.sh ZORVANE DATA_DIR OUTPUT_DIR. Exits 77 (skipped) without Xvfb or xdotool.
set -u
zorvane=$1
data=$2
out=$3
source "$(dirname "${BASH_SOURCE[0]}")/xvfb_lib.sh"
needs_tools xvfb-run xdotool import compare
make_work "$data" "$out"
rm -f "$out/game-title.png" "$out/game-city.png"

cat > "$work/inside.sh" <<'INSIDE'
set -u
source "$LIB"
start game
sleep 0.5
import -window "$wid" "$OUT/game-title.png"
# The first menu button takes a click once its hover animation has ended.
xdotool mousemove --window "$wid" 140 60
sleep 1
xdotool click 1
sleep 1.5
# OK of the new-city dialog, centred on the 800x600 window.
xdotool mousemove --window "$wid" 470 505
sleep 0.3
xdotool click 1
sleep 3
xdotool mousemove --window "$wid" 400 300
sleep 0.5
import -window "$wid" "$OUT/game-city.png"
xdotool key Escape
sleep 1
xdotool key F12
finish game
[ $ended -eq 1 ] && [ $rc -eq 0 ] || { echo "zorvane ended with $rc (ended $ended) after Esc and F12"; exit 1; }
[ -s "$OUT/game-city.png" ] || { echo "no screenshot of the city"; exit 1; }
# The city is not the title: most of the window changed.
differ=$(compare -metric AE -fuzz 2% "$OUT/game-title.png" "$OUT/game-city.png" null: 2>&1 | cut -d' ' -f1)
echo "pixels differing from the title: $differ"
case "$differ" in ''|*[!0-9]*) echo "could not compare the screenshots"; exit 1 ;; esac
[ "$differ" -gt 300000 ] || { echo "the window does not show a running city"; exit 1; }
echo ok
INSIDE

run_inside "$zorvane" "$out"
