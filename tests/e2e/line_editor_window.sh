#!/usr/bin/env bash
# The line editor in the real SDL window under Xvfb: the headless run of the rail line keeps the city
# it built (a railway with two train stations put on it by the station tool) with the screen points
# of the stations' berths on the editor's first overview; the city is loaded from the title by mouse,
# the editor opened from the command panel's 路線編輯, a line added (新增, its offered name), both
# stations picked on the map (編輯) and the train count raised to two; once 返回 has closed the list and
# the editor, the game's log must tell that a train of the two-train line reached each of its two
# stops. On the way, the west outer line, which no railway of the city reaches, is refused with its
# notice and leaves the stops as they were, and leaving the editor books the trains' price as a cost.
# The screenshots are kept in the output folder.
# Usage: line_editor_window.sh ZORVANE DATA_DIR OUTPUT_DIR E2E_TESTS. The headless run keeps its city
# in the e2e tests' output folder, which OUTPUT_DIR is. Exits 77 (skipped) without Xvfb or xdotool.
set -u
zorvane=$1
data=$2
out=$3
e2e=$4
source "$(dirname "${BASH_SOURCE[0]}")/xvfb_lib.sh"
needs_tools xvfb-run xdotool import compare iconv
make_work "$data" "$out"
rm -f "$out"/line-window-* "$out"/line-stations.*
rm -f "$work/data/SaveGame/"*.zvs
if ! (cd "$work" && "$e2e" --gtest_filter='LineEditorRunTest.ARailLine*' > "$work/headless.log" 2>&1); then
    tail -50 "$work/headless.log"
    echo "the headless run of the rail line failed"
    exit 1
fi
[ -s "$out/line-stations.zvs" ] && [ -s "$out/line-stations.txt" ] ||
    { echo "the headless run kept no city with its stations"; exit 1; }
cp "$out/line-stations.zvs" "$work/data/SaveGame/"
cp "$out/line-stations.txt" "$work/points.txt"
cat "$work/points.txt"

cat > "$work/inside.sh" <<'INSIDE'
set -u
source "$LIB"
log() { log_text; }
shot() { sleep 0.5; import -window "$wid" "$OUT/line-window-$1.png"; }
fail() {
    echo "$1"
    log | tail -30
    log > "$OUT/line-window-log.txt"
    kill -9 "$pid"
    wait "$pid"
    exit 1
}
start line
wait_log "^lpDDSBack" 0 30
sleep 1
load_first_saved_city || fail "the saved city did not open"
sleep 2
# The boxes the loaded city opens, its tutorial's window first, are all to be answered.
answer_boxes
shot city
open_line_editor || fail "the line editor did not open"
sleep 1
shot editor
add_line_with_stops line-window < "$WORK/points.txt" || fail "the line editor asked for no name"
shot stops
# No railway leaves the map westwards: the west outer line joins no station and is refused.
xdotool mousemove --window "$wid" 270 257
sleep 0.5
xdotool click 1
sleep 1
shot outer
wait_log "^MessageBox\[.*無法指定，可能是\(西外線\)" 0 10 || fail "the outer line that joins nothing was not refused"
shot refused
answer_boxes
close_line_with_two line-window line
# Leaving the editor books the two trains bought as this month's cost.
wait_log "^Line editor books [1-9]" 0 10 || fail "the two trains bought were not booked as a cost"
sleep 1
run_city "^Line .*: first train at stop 1 of 2 \(2 trains\)" 0 90 || fail "no train of the line reached its first stop"
run_city "^Line .*: first train at stop 2 of 2 \(2 trains\)" 0 90 || fail "no train of the line reached its second stop"
shot running
log > "$OUT/line-window-log.txt"
quit_program line
INSIDE

export XVFB_TIMEOUT=240
run_inside "$zorvane" "$out" || { echo "the window run failed or did not end in time"; exit 1; }
grep -a "^Line .*: first train" "$out/line-window-log.txt"
grep -a "^Line editor books" "$out/line-window-log.txt"
# The refused outer line left the stop list as it was.
convert "$out/line-window-stops.png" -crop 240x250+14+40 +repage "$work/stops.png"
convert "$out/line-window-refused.png" -crop 240x250+14+40 +repage "$work/refused.png"
d=$(compare -metric AE -fuzz 2% "$work/stops.png" "$work/refused.png" null: 2>&1 | cut -d' ' -f1)
[ "${d%.*}" -lt 20 ] 2>/dev/null || { echo "the refused outer line changed the stop list ($d pixels)"; exit 1; }
# The editor's screens differ from the city behind them.
differs() { compare -metric AE -fuzz 2% "$out/line-window-$1.png" "$out/line-window-$2.png" null: 2>&1 | cut -d' ' -f1; }
for key in editor line; do
    d=$(differs city "$key")
    echo "city / $key: $d pixels differ"
    case "$d" in ''|*[!0-9]*) echo "could not compare city and $key"; exit 1 ;; esac
    [ "$d" -gt 100000 ] || { echo "no line editor on the $key screenshot"; exit 1; }
done
echo ok
