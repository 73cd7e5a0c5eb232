#!/usr/bin/env bash
# The building editor in the real SDL window under Xvfb, both ways in. Stand-alone: "loadmbe" on the
# title, modules picked from the strip and placed by mouse on three floors, the top one turned by a
# right click and its floor raised by a right drag, then 儲存 and a name typed into the save chooser.
# On a site: the headless run of the same clicks leaves a saved city with a reserved site and the
# screen points of the panel's site page; the city is loaded from the title by mouse, the site page and
# the site are clicked, modules are placed in the editor, Esc and Enter save them, and the city puts
# the building up; a click on it opens the editor again with the building as it was left, a module
# added beside it is saved and the city replaces the building with the changed one on the same
# site. Between the two, a new city is founded: the building just saved is picked from the
# command panel's landmarks list and put up on open land by mouse, the headless run of the same clicks
# giving their screen points. Screenshots are kept in the output folder.
# Usage: building_site_window.sh ZORVANE DATA_DIR OUTPUT_DIR E2E_TESTS. Exits 77 (skipped) without
# Xvfb or xdotool.
set -u
zorvane=$1
data=$2
out=$3
e2e=$4
source "$(dirname "${BASH_SOURCE[0]}")/xvfb_lib.sh"
needs_tools xvfb-run xdotool import compare convert iconv
make_work "$data" "$out"
rm -f "$out"/site-*.png
rm -f "$work/data/SaveGame/"*.zvs
headless_export "$e2e" 'BuildingEditorRunTest.ABuildingMadeInTheEditorStandsInANewCity' ZV_MBENEW_EXPORT \
    "the headless run of the new city's building failed"
mv "$work/points.txt" "$work/new-points.txt"
headless_export "$e2e" 'BuildingSiteRunTest.*' ZV_MBESITE_EXPORT "the headless run of the site failed"

cat > "$work/inside.sh" <<'INSIDE'
set -u
source "$LIB"
log() { iconv -f CP950 -t UTF-8 "$ZORVANE_DATA/error.lst" 2>/dev/null; }
click() { xdotool mousemove --window "$wid" "$1" "$2" click "${3:-1}"; sleep 0.4; }
shot() { sleep 0.3; import -window "$wid" "$OUT/site-$1.png"; }
point() { grep "^$1 " "$WORK/${2:-points}.txt" | cut -d' ' -f2,3; }
# The 800 x 600 editor: the view's middle cell (8, 8) of the 16 x 16 site at (320, 288), a cell's
# neighbours 32 pixels across and 16 down; the strip's slots 72 pixels apart from x = 50, y = 512
# (slot 7 holds the first house, slot 6 a fountain); 增加樓層 at (725, 46), 儲存 at (655, 42). The
# save chooser is centred: its name field at (400, 200), OK at (400, 425).
start site
opened=0
for _ in 1 2 3; do
    sleep 2
    xdotool type --delay 80 loadmbe
    wait_log "MBE: ready, mode 1" 0 10 && { opened=1; break; }
done
[ $opened -eq 1 ] || { echo "loadmbe did not open the editor"; exit 1; }
sleep 1
click 554 512
click 320 288
click 352 304
click 288 304
click 725 46
click 554 512
click 320 288
click 725 46
click 482 512
click 320 288
# A right click turns the top module; a right drag of 40 pixels upwards raises its floor.
click 320 288 3
xdotool mousemove --window "$wid" 320 300 mousedown 3
sleep 0.2
for y in 290 280 270 260; do xdotool mousemove --window "$wid" 320 $y; sleep 0.1; done
xdotool mouseup 3
sleep 0.3
xdotool mousemove --window "$wid" 500 380
shot three-floors
click 655 42
sleep 1
shot chooser
click 400 200
xdotool key --repeat 20 BackSpace
xdotool type --delay 60 Tower3
sleep 0.3
click 400 425
wait_file "$ZORVANE_DATA/Description/Tower3.mdl" 10
shot saved
xdotool key Escape
sleep 0.5
xdotool key Return
wait_log "MBE Terminate" 0 20 || { echo "the editor did not close"; exit 1; }
sleep 1.5
# A new city of the first template, paused at once; End twice zooms out as the headless run did.
found_first_city site-new
click 540 391
answer_boxes
for n in 0 1; do
    xdotool key End
    wait_log "^View zoomed" $n 20 || { echo "End did not zoom the view"; exit 1; }
done
read -r cx cy <<< "$(point category new-points)"
read -r px py <<< "$(point page new-points)"
read -r rx ry <<< "$(point row new-points)"
read -r sx sy <<< "$(point spot new-points)"
# The public buildings' category, its landmarks page, then the building's row in the list.
click "$cx" "$cy"
sleep 1.5
click "$px" "$py"
sleep 1
click "$rx" "$ry"
xdotool mousemove --window "$wid" 700 560
shot new-before
# The tool shows the building under the mouse first; the press comes after that.
xdotool mousemove --window "$wid" "$sx" "$sy"
sleep 1
shot new-preview
xdotool click 1
wait_log "Create BuildingUnit OK!" 0 20 || {
    log_text > "$OUT/site-new-log.txt"
    echo "the catalogue's building was not put up"
    exit 1
}
# The next frames draw it: shots until the land around the spot has changed, for at most 10 seconds.
xdotool mousemove --window "$wid" 700 560
region="160x140+$((sx > 40 ? sx - 40 : 0))+$sy"
convert "$OUT/site-new-before.png" -crop "$region" +repage "$WORK/spot-before.png"
for _ in $(seq 20); do
    shot new-after
    convert "$OUT/site-new-after.png" -crop "$region" +repage "$WORK/spot-after.png"
    d=$(compare -metric AE "$WORK/spot-before.png" "$WORK/spot-after.png" null: 2>&1 | cut -d' ' -f1)
    [ "${d%.*}" -gt 150 ] 2>/dev/null && break
    sleep 0.2
done
log_text > "$OUT/site-new-log.txt"
leave_city || { echo "the new city did not end"; exit 1; }
sleep 1.5
# The saved city from the title, after the new one; the tutorial greets it again.
load_first_saved_city 1 || { echo "the saved city did not load"; exit 1; }
# Paused, as the new city was; the tutorial's next window, which the loaded town's census calls up
# a few ticks after it starts, is answered before the panel's pages are clicked.
click 540 391
settle_boxes 4 || exit 1
read -r ox oy <<< "$(point overview)"
read -r cx cy <<< "$(point category)"
read -r px py <<< "$(point page)"
read -r sx sy <<< "$(point site)"
# The overview map moves the view onto the open land where the site is. The tutorial's next window
# may open on the way and take a click: it is answered and the clicks made again.
opened=0
for _ in 1 2 3; do
    answer_boxes
    click "$ox" "$oy"
    sleep 1
    xdotool mousemove --window "$wid" 500 250
    shot city-before
    click "$cx" "$cy"
    sleep 1.5
    click "$px" "$py"
    sleep 0.5
    click "$sx" "$sy"
    wait_log "MBE: ready, mode 2, site 5x4" 0 10 && { opened=1; break; }
done
[ $opened -eq 1 ] || {
    log_text > "$OUT/site-log.txt"
    echo "the site did not open the editor"
    exit 1
}
sleep 1
shot site-editor
# The 5 x 4 site's middle cell (2, 2) at (320, 288), (2, 3) below right of it, (2, 1) above left.
click 554 512
click 320 288
click 352 304
click 288 272
xdotool mousemove --window "$wid" 500 380
shot site-built
xdotool key Escape
sleep 1
shot site-question
xdotool key Return
wait_log "Create BuildingType-" 0 10 || { echo "the city put up no building from the site"; exit 1; }
sleep 1
xdotool mousemove --window "$wid" 700 560
shot city-after
# The site's building opened again stands in the editor where it was placed; one module more beside
# the middle one, saved, replaces it on the site.
settle_boxes 2 || exit 1
click "$sx" "$sy"
wait_log "MBE: ready, mode 2, site 5x4" 1 10 || { echo "the site's building did not open the editor"; exit 1; }
sleep 1
xdotool mousemove --window "$wid" 500 380
shot site-reopened
click 554 512
click 288 304
xdotool mousemove --window "$wid" 500 380
shot site-changed
xdotool key Escape
sleep 1
xdotool key Return
wait_log "ModifyBuilding\(Release\) Create BuildingType-" 0 10 || { echo "the changed building did not replace the old"; exit 1; }
sleep 1
xdotool mousemove --window "$wid" 700 560
shot city-changed
log_text > "$OUT/site-log.txt"
quit_program site
echo ok
INSIDE

export XVFB_TIMEOUT=480
run_inside "$zorvane" "$out" || exit 1
fail=0
[ -f "$work/data/Description/Tower3.mdl" ] || { echo "the save chooser wrote no Tower3.mdl"; fail=1; }
if [ $fail -eq 0 ]; then
    cp "$work/data/Description/Tower3.mdl" "$out/"
    floors=$(sed -n 2p "$work/data/Description/Tower3.mdl" | awk '{print $3 + 0}')
    echo "Tower3.mdl: $floors floors"
    [ "$floors" = 3 ] || { echo "the saved building has $floors floors, not 3"; fail=1; }
fi
[ -f "$work/data/Temp/temp.mdl" ] || { echo "the site's building was not written"; fail=1; }
# Around the site the city's picture changed: the building stands there.
read -r sx sy <<< "$(grep "^site " "$work/points.txt" | cut -d' ' -f2,3)"
region="160x100+$((sx - 60))+$((sy - 40))"
convert "$out/site-city-before.png" -crop "$region" +repage "$work/before.png"
convert "$out/site-city-after.png" -crop "$region" +repage "$work/after.png"
changed=$(compare -metric AE "$work/before.png" "$work/after.png" null: 2>&1 | cut -d' ' -f1)
echo "pixels changed around the site: $changed"
[ "${changed%.*}" -gt 3000 ] 2>/dev/null || { echo "the site looks as it did before the editor"; fail=1; }
# Opened again, the editor shows the building as it was left; changed, it stands changed in place.
# The edit view only: the strip's choice and its preview are not kept.
convert "$out/site-site-built.png" -crop 580x425+0+0 +repage "$work/left.png"
convert "$out/site-site-reopened.png" -crop 580x425+0+0 +repage "$work/reopened.png"
reopened=$(compare -metric AE -fuzz 2% "$work/left.png" "$work/reopened.png" null: 2>&1 | cut -d' ' -f1)
echo "pixels differing between the editor left and the editor opened again: $reopened"
[ "${reopened%.*}" -lt 50 ] 2>/dev/null || { echo "the site's building opened other than it was left"; fail=1; }
convert "$out/site-city-changed.png" -crop "$region" +repage "$work/changed.png"
grown=$(compare -metric AE "$work/after.png" "$work/changed.png" null: 2>&1 | cut -d' ' -f1)
still=$(compare -metric AE "$work/before.png" "$work/changed.png" null: 2>&1 | cut -d' ' -f1)
echo "pixels changed around the site by the new module: $grown, from the open site: $still"
[ "${grown%.*}" -gt 50 ] 2>/dev/null || { echo "the site's building did not change on the map"; fail=1; }
[ "${still%.*}" -gt 3000 ] 2>/dev/null || { echo "the changed building does not stand on the site"; fail=1; }
# Around the spot in the new city the building stands where the land was open.
read -r sx sy <<< "$(grep "^spot " "$work/new-points.txt" | cut -d' ' -f2,3)"
# Zoomed out twice, its modules on three cells show some 40 x 30 pixels below and right of the spot.
x0=$((sx > 40 ? sx - 40 : 0))
region="160x140+$x0+$sy"
# The editor's building, the whole 16 x 16 site it was saved on, not the data set's kind of that name.
grep -aA1 "^new ShellBuilding" "$out/site-new-log.txt" | grep -aq "XSize=16,YSize=16" ||
    { echo "the building put up is not the editor's"; fail=1; }
convert "$out/site-new-before.png" -crop "$region" +repage "$work/new-before.png"
convert "$out/site-new-after.png" -crop "$region" +repage "$work/new-after.png"
changed=$(compare -metric AE "$work/new-before.png" "$work/new-after.png" null: 2>&1 | cut -d' ' -f1)
echo "pixels changed around the new city's spot: $changed"
[ "${changed%.*}" -gt 150 ] 2>/dev/null || { echo "the new city's spot looks as it did before"; fail=1; }
exit $fail
