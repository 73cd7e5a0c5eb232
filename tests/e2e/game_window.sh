#!/usr/bin/env bash
# A city founded and loaded again by mouse clicks in the real SDL window under Xvfb: "新城市", the
# template Rivermouth, the difficulty 一般, OK; a screenshot of the running city; F2 saves it and Esc (yes)
# goes back to the title; "載入城市" first shows a damaged saved city, whose preview must be cleared
# with its reason, then Rivermouth, whose summary must show the 100億 that 一般 founds with; OK on the
# damaged city must tell the player that it cannot be loaded; Enter and F12 end normally. The screenshots of the dialogs and the city are kept in the output folder.
# Usage: game_window.sh ZORVANE DATA_DIR OUTPUT_DIR. Exits 77 (skipped) without Xvfb or xdotool.
set -u
zorvane=$1
data=$2
out=$3
source "$(dirname "${BASH_SOURCE[0]}")/xvfb_lib.sh"
needs_tools xvfb-run xdotool import compare convert iconv
make_work "$data" "$out"
rm -f "$out"/game-*.png
rm -f "$work/data/SaveGame/"*.zvs
# A saved city cut after its header: the preview refuses it.
printf 'ZORVA DESCRIPTION 101 TYPE: CITYMAP-02\n30 30\n' > "$work/data/SaveGame/Broken.zvs"

cat > "$work/inside.sh" <<'INSIDE'
set -u
source "$LIB"
# The log so far, as UTF-8.
log() { iconv -f CP950 -t UTF-8 "$ZORVANE_DATA/error.lst" 2>/dev/null; }
start game
sleep 0.5
import -window "$wid" "$OUT/game-title.png"
# The first menu button takes a click once its hover animation has ended.
xdotool mousemove --window "$wid" 140 60
sleep 1
xdotool click 1
sleep 1.5
# The dialog is centred on the 800x600 window at (100, 50): the second row of the list is
# Rivermouth, the second difficulty radio 一般, then OK.
import -window "$wid" "$OUT/game-newcity.png"
xdotool mousemove --window "$wid" 200 130 click 1
sleep 0.5
xdotool mousemove --window "$wid" 146 389 click 1
sleep 0.5
xdotool mousemove --window "$wid" 600 420
sleep 0.3
import -window "$wid" "$OUT/game-newcity-chosen.png"
# OK; a new city opens with the notice of its rank and then the tutorial, each answered.
confirm_new_city game
sleep 1
xdotool mousemove --window "$wid" 400 300
sleep 0.5
import -window "$wid" "$OUT/game-city.png"
xdotool key F2
sleep 0.5
# Esc asks before leaving; Enter answers yes.
leave_city || { echo "the game screen did not end"; kill "$pid"; exit 1; }
sleep 1
# The second menu button: the load dialog, which shows its first row, the damaged city, at once.
xdotool mousemove --window "$wid" 140 115
sleep 1
xdotool click 1
sleep 1.5
xdotool mousemove --window "$wid" 700 560
sleep 0.3
import -window "$wid" "$OUT/game-load-damaged.png"
xdotool mousemove --window "$wid" 200 130 click 1
sleep 1
xdotool mousemove --window "$wid" 700 560
sleep 0.3
import -window "$wid" "$OUT/game-load-city.png"
# OK on the damaged city: the game says it cannot be loaded, and Enter goes back to the title.
xdotool mousemove --window "$wid" 200 110 click 1
sleep 0.5
xdotool mousemove --window "$wid" 470 505 click 1
sleep 3
import -window "$wid" "$OUT/game-load-failed.png"
log > "$OUT/game-log.txt"
xdotool key Return
sleep 1.5
xdotool key F12
finish game
[ $ended -eq 1 ] && [ $rc -eq 0 ] || { echo "zorvane ended with $rc (ended $ended) after Esc and F12"; exit 1; }
[ -s "$OUT/game-city.png" ] || { echo "no screenshot of the city"; exit 1; }
# The city is not the title: most of the window changed.
differ=$(compare -metric AE -fuzz 2% "$OUT/game-title.png" "$OUT/game-city.png" null: 2>&1 | cut -d' ' -f1)
echo "pixels differing from the title: $differ"
case "$differ" in ''|*[!0-9]*) echo "could not compare the screenshots"; exit 1 ;; esac
[ "$differ" -gt 300000 ] || { echo "the window does not show a running city"; exit 1; }
grep -a "LoadCityDialog\|CityDialog:" "$OUT/game-log.txt"
# The damaged city: the preview (420, 100)-(660, 340) holds its background alone, and the reason is given.
colours=$(convert "$OUT/game-load-damaged.png" -crop 240x240+420+100 +repage -unique-colors -format %w info:)
[ "$colours" = "1" ] || { echo "the damaged city's preview is not cleared ($colours colours)"; exit 1; }
grep -aq "CityDialog: Broken not shown: 無法預覽 : 檔案已損壞" "$OUT/game-log.txt" ||
    { echo "the damaged city's reason is not shown"; exit 1; }
# The city saved by F2 is shown with the funds of 一般.
grep -aq "LoadCityDialog: Rivermouth, day [0-9]*, funds 100億" "$OUT/game-log.txt" ||
    { echo "the load dialog does not show Rivermouth with 100億"; exit 1; }
colours=$(convert "$OUT/game-load-city.png" -crop 240x240+420+100 +repage -unique-colors -format %w info:)
[ "$colours" -gt 2 ] || { echo "Rivermouth's preview is empty"; exit 1; }
grep -aq "MainApp: 無法載入城市 \[Broken\]" "$OUT/game-log.txt" ||
    { echo "the player is not told that Broken cannot be loaded"; exit 1; }
echo ok
INSIDE

run_inside "$zorvane" "$out"
