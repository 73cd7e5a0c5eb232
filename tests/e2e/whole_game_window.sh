#!/usr/bin/env bash
# A player's whole game by mouse and keys in the real SDL window under Xvfb: Rivermouth is founded (in
# free development, where a city may have more than one train station), a
# road is laid out of the town's east side and zoned residential, commercial and industrial beside it,
# and, one zoom step out, a railway is laid across the open land with two train stations on it; the
# line editor adds a line between them with two trains. The game runs at the fastest speed (every box
# it opens is answered) until the saved city (F2 now and then) says ten years have passed, and the
# line's trains must have reached both stations by then; the statistics screen is opened and closed;
# F2 saves, Esc (yes) leaves, and the city is loaded back from the title, where the loaded line's
# trains must reach both stations again. The loaded city must be the saved one (the same day in the
# load dialog) and hold more tracks, road sections, buildings and stations than the template it was
# founded from.
# Usage: whole_game_window.sh ZORVANE DATA_DIR OUTPUT_DIR. Exits 77 (skipped) without Xvfb or xdotool.
# WHOLE_GAME_DAYS sets the days to grow (3600 unless given); at the fastest speed a day is a thirtieth
# of a second, so ten years alone take two minutes of the run.
set -u
zorvane=$1
data=$2
out=$3
source "$(dirname "${BASH_SOURCE[0]}")/xvfb_lib.sh"
needs_tools xvfb-run xdotool import compare convert iconv od
make_work "$data" "$out"
rm -f "$out"/whole-*.png
rm -f "$work/data/SaveGame/"*.zvs
export WHOLE_GAME_DAYS=${WHOLE_GAME_DAYS:-3600}

cat > "$work/inside.sh" <<'INSIDE'
set -u
source "$LIB"
log() { iconv -f CP950 -t UTF-8 "$ZORVANE_DATA/error.lst" 2>/dev/null; }
click() { xdotool mousemove --window "$wid" "$1" "$2" click 1; sleep "${3:-0.8}"; }
# A drag of the chosen tool from one screen point to another.
drag() {
    xdotool mousemove --window "$wid" "$1" "$2" mousedown 1
    sleep 0.3
    xdotool mousemove --window "$wid" $((($1 + $3) / 2)) $((($2 + $4) / 2))
    sleep 0.3
    xdotool mousemove --window "$wid" "$3" "$4"
    sleep 0.3
    xdotool mouseup 1
    sleep 1
}
# A screenshot with the mouse over the panel, away from the edges that scroll the view.
shot() { xdotool mousemove --window "$wid" 400 470; sleep 0.4; import -window "$wid" "$OUT/whole-$1.png"; }
# The first arrivals of the two-train line at its stops, counted over the whole run.
arrivals() { log_count "^Line .*: first train at stop $1 of 2 \(2 trains\)"; }
city="$WORK/data/SaveGame/Rivermouth.zvs"
start whole
# The title is up once its background city has been read.
wait_log "^LoadFile OK" 0 30
sleep 3
found_free_city whole
sleep 1
answer_boxes
# Paused while building: the pause button of the command panel's status strip.
click 540 391
answer_boxes
# The overview map: the open land east of the town.
click 183 452 1.5
shot land
echo "$SECONDS s: the land shown"
# Transport, its road page, the road: a road out of the town's east road.
click 283 586 1.5
click 245 427
click 318 457
drag 205 283 525 123
# Zoning: residential north of the road, commercial and industrial south of it.
click 245 586 1.5
click 320 477
drag 270 215 450 110
click 320 504
drag 330 250 520 160
click 320 531
drag 420 300 600 210
# One step out (End): the view's middle cell, which the log tells, places every cell below. At this
# zoom the cell (x, y) of the view's offsets from its corner cell stands at (16 (x + y), 8 (y - x)).
xdotool key End
wait_log "^View zoomed: rotation 0, zoom 2" 0 10 || { echo "the view did not zoom out"; exit 1; }
read -r mx my < <(log | grep -a "^View zoomed: rotation 0, zoom 2" | tail -1 |
    sed -E 's/.*middle cell \([^)]*\) -> \((-?[0-9]+), (-?[0-9]+)\).*/\1 \2/')
# The middle point (400, 300) lies on the view's offsets (-6, 31).
cx=$((mx + 6))
cy=$((my - 31))
at() { echo $((16 * ($1 + $2))) $((8 * ($2 - $1))); }
# Transport again: the railway down the view's column 7, rows 11 to 40, east of the zones.
click 283 586 1.5
click 245 427
click 398 457
read -r ax ay < <(at 7 11)
read -r bx by < <(at 7 40)
drag "$ax" "$ay" "$bx" "$by"
answer_boxes
# Two train stations on it, rows 14 to 23 and 28 to 37: the tool's cell is the station's north-east
# corner and its first track runs one column in from the west side, so the railway's column is
# pointed two columns east of it. Each station asks for its name; Enter takes the one offered.
click 283 586 1.5
click 245 503
# 火車站, the second kind of the list: free development offers 中央車站 first.
click 330 453
names=0
for row in 14 28; do
    read -r sx sy < <(at 9 "$row")
    # The tool's preview (and its verdict) follows the pointer a frame later than the pointer moves.
    xdotool mousemove --window "$wid" "$sx" "$sy"
    sleep 1.5
    import -window "$wid" "$OUT/whole-station-$row.png"
    xdotool click 1
    sleep 1
    wait_log "^NameInputDialog: " "$names" 10 || { echo "no station was placed on row $row"; shot station; exit 1; }
    names=$((names + 1))
    sleep 0.5
    xdotool key Return
    sleep 1
done
answer_boxes
shot built
echo "$SECONDS s: stations built"
# The line editor (the fifth category's 路線編輯): 新增 a line, its offered name, 編輯 and both stations
# picked on the editor's map, which shows the whole 256 x 256 map a pixel a cell from (401, 142); two
# trains; 返回 twice.
open_line_editor || { echo "the line editor did not open"; exit 1; }
for row in 14 28; do echo "$((401 + cx + 7)) $((142 + cy + row + 5))"; done > "$WORK/line-stops.txt"
add_line_with_stops whole < "$WORK/line-stops.txt" || { echo "the line editor asked for no name"; exit 1; }
close_line_with_two whole line
echo "$SECONDS s: line made"
sleep 1.5
answer_boxes
# Time runs again, at the fastest of the four speeds.
click 515 391
click 543 404
grown=0
for _ in $(seq 200); do
    sleep 4
    answer_boxes
    xdotool key F2
    sleep 1
    [ -s "$city" ] && grown=$(saved_day "$city")
    echo "$SECONDS s: day $grown"
    [ "$grown" -ge "$WHOLE_GAME_DAYS" ] && break
done
echo "grown to day $grown, $boxes boxes answered"
answer_boxes
click 540 391
shot grown
# The statistics screen: the fifth category's fifth button; its last button leaves it.
click 393 586 1.5
click 245 528 2
wait_log "new AdviserOffice OK" 0 10 || { echo "the statistics screen did not open"; exit 1; }
shot statistics
echo "$SECONDS s: statistics"
click 28 512 1.5
wait_log "delete AdviserOffice OK" 0 10 || { echo "the statistics screen did not close"; exit 1; }
answer_boxes
xdotool key F2
sleep 1.5
saved=$(saved_day "$city")
echo "saved on day $saved"
echo "$saved" > "$OUT/whole-saved-day.txt"
first=$(arrivals 1)
second=$(arrivals 2)
echo "$first $second" > "$OUT/whole-arrivals.txt"
leave_city || { echo "the game did not end"; exit 1; }
# The load dialog offers the only saved city first.
load_first_saved_city 1 || { echo "the saved city did not load"; exit 1; }
# The tutorial greets the loaded city again; its window may take a moment.
for _ in 1 2 3 4; do
    sleep 1.5
    answer_boxes
done
# Time runs at the fastest speed until the loaded line's trains have reached both its stops again.
click 515 391
click 543 404
run_city "^Line .*: first train at stop 1 of 2 \(2 trains\)" "$first" 120 &&
    run_city "^Line .*: first train at stop 2 of 2 \(2 trains\)" "$second" 120
click 540 391
answer_boxes
shot loaded
echo "$SECONDS s: loaded"
log > "$OUT/whole-log.txt"
quit_program whole
INSIDE

run_inside "$zorvane" "$out" || exit 1
logf="$out/whole-log.txt"
[ -s "$logf" ] || { echo "no log of the game"; exit 1; }
saved=$(cat "$out/whole-saved-day.txt" 2>/dev/null || echo -1)
[ "$saved" -ge "$WHOLE_GAME_DAYS" ] || { echo "the city grew to day $saved only"; exit 1; }
grep -aq "LoadCityDialog: Rivermouth, day $saved," "$logf" ||
    { echo "the load dialog does not show Rivermouth on day $saved"; grep -a "LoadCityDialog" "$logf"; exit 1; }
grep -aqF "LoadGameFile SaveGame\\Rivermouth.zvs" "$logf" || { echo "the saved city was not loaded"; exit 1; }
# The object table counts of the template and of the saved city, from the first reading of each (the
# dialogs' previews, whose log lines nothing else breaks into).
count() {
    FROM=$1 awk 'line == "" && index($0, "LoadGameFile " ENVIRON["FROM"]) { want = 1 }
        want && /LoadObjectTable/ { line = $0; want = 0 } END { print line }' "$logf" |
        grep -o "$2\[[0-9]*" | tr -dc 0-9
}
# Trains of the two-train line reached both its stations while the city grew, and again once it was
# loaded.
read -r first second < "$out/whole-arrivals.txt"
echo "before the load the line's trains first reached stop 1 ${first:-0} and stop 2 ${second:-0} times"
[ "${first:-0}" -ge 1 ] && [ "${second:-0}" -ge 1 ] || { echo "no train reached both stations before the save"; exit 1; }
for stop in 1 2; do
    n=$(grep -acE "^Line .*: first train at stop $stop of 2 \(2 trains\)" "$logf")
    before=$([ $stop -eq 1 ] && echo "$first" || echo "$second")
    echo "stop $stop: $n times in all"
    [ "$n" -gt "$before" ] || { echo "no train of the loaded line reached its stop $stop"; exit 1; }
done
for what in Track Section Building Station; do
    before=$(count 'maps\Rivermouth.map' $what)
    after=$(count 'SaveGame\Rivermouth.zvs' $what)
    echo "$what: ${before:-none} in the template, ${after:-none} in the loaded city"
    [ -n "$before" ] && [ -n "$after" ] && [ "$after" -gt "$before" ] ||
        { echo "the loaded city lost its ${what}s"; exit 1; }
done
echo ok
