#!/usr/bin/env bash
# A bus route made in the line editor in the real SDL window under Xvfb: the headless run of the bus
# route keeps the city it built (a road with two stops the stop tool put beside it) with the screen
# points it clicked in the editor: the bus list's button and the two stops on the editor's overview.
# The city is loaded from the title by mouse, the editor opened from the command panel's 路線編輯,
# the bus list chosen, a route added (新增, its offered name), both stops picked on the map (編輯) and
# the bus count raised to two; once 返回 has closed the list and the editor, the game's log must tell
# that a bus of the two-bus route reached each of its two stops. The boxes the city opens meanwhile
# are answered. The screenshots are kept in the output folder.
# Usage: bus_line_window.sh ZORVANE DATA_DIR OUTPUT_DIR E2E_TESTS. The headless run keeps its city
# in the e2e tests' output folder, which OUTPUT_DIR is. Exits 77 (skipped) without Xvfb or xdotool.
set -u
zorvane=$1
data=$2
out=$3
e2e=$4
source "$(dirname "${BASH_SOURCE[0]}")/xvfb_lib.sh"
needs_tools xvfb-run xdotool import compare convert iconv
make_work "$data" "$out"
rm -f "$out"/bus-window-* "$out"/bus-stops.*
rm -f "$work/data/SaveGame/"*.zvs
if ! (cd "$work" && "$e2e" --gtest_filter='LineEditorRunTest.ABusRoute*' > "$work/headless.log" 2>&1); then
    tail -50 "$work/headless.log"
    echo "the headless run of the bus route failed"
    exit 1
fi
[ -s "$out/bus-stops.zvs" ] && [ "$(wc -l < "$out/bus-stops.txt")" -eq 3 ] ||
    { echo "the headless run kept no city with its stops"; exit 1; }
cp "$out/bus-stops.zvs" "$work/data/SaveGame/"
cp "$out/bus-stops.txt" "$work/points.txt"
cat "$work/points.txt"

cat > "$work/inside.sh" <<'INSIDE'
set -u
source "$LIB"
shot() { sleep 0.5; import -window "$wid" "$OUT/bus-window-$1.png"; }
click() { xdotool mousemove --window "$wid" "$1" "$2" click 1; }
step() {
    echo "$(date +%T) $1"
    log_text > "$OUT/bus-window-log.txt"
}
fail() {
    echo "$1"
    log_text | tail -30
    log_text > "$OUT/bus-window-log.txt"
    kill -9 "$pid"
    wait "$pid"
    exit 1
}
start bus
wait_log "^lpDDSBack" 0 30
sleep 1
# The boxes the loaded city opens, its tutorial's window first, are all to be answered.
load_first_saved_city || fail "the saved city did not open"
step "loaded"
sleep 2
answer_boxes
shot city
open_line_editor || fail "the line editor did not open"
step "editor"
sleep 1
shot editor
# The bus list's button is the first point, the two stops the others.
{
    read -r lx ly
    click "$lx" "$ly"
    sleep 1.5
    shot buses
    add_line_with_stops bus-window || fail "the line editor asked for no route's name"
} < "$WORK/points.txt"
close_line_with_two bus-window route
wait_log "^delete BusPathEditor OK" 0 20 || fail "the line editor did not close"
step "closed"
run_city "^Bus route .*: first bus at stop 1 of 2 \(2 buses\)" 0 120 || fail "no bus of the route reached its first stop"
step "first stop"
run_city "^Bus route .*: first bus at stop 2 of 2 \(2 buses\)" 0 90 || fail "no bus of the route reached its second stop"
step "served"
answer_boxes
shot running
log_text > "$OUT/bus-window-log.txt"
quit_program bus
INSIDE

# A loaded machine takes long to load the city and to answer its boxes.
export XVFB_TIMEOUT=330
run_inside "$zorvane" "$out" || { echo "the window run failed or did not end in time"; exit 1; }
grep -a "^Bus route .*: first bus" "$out/bus-window-log.txt"
# The editor's screens differ from the city behind them, and the route's screen from the bus list's.
differs() { compare -metric AE -fuzz 2% "$out/bus-window-$1.png" "$out/bus-window-$2.png" null: 2>&1 | cut -d' ' -f1; }
for pair in "city editor" "city route" "buses route"; do
    read -r a b <<< "$pair"
    d=$(differs "$a" "$b")
    echo "$a / $b: $d pixels differ"
    case "$d" in '' | *[!0-9]*) echo "could not compare $a and $b"; exit 1 ;; esac
    least=100000
    [ "$a" = buses ] && least=200
    [ "$d" -gt "$least" ] || { echo "the $b screenshot shows no change from $a"; exit 1; }
done
echo ok
