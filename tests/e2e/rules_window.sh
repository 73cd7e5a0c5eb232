#!/usr/bin/env bash
# A road, a train station and a data view by mouse in the real SDL window under Xvfb: the headless
# run of the same play (PlayedRun) leaves the screen points of its clicks; here the title's 新城市 founds
# the same city in free development, the game is paused, the overview takes the view to open land,
# the road tool lays a road and the station tool a station, and each shows on the overview within a
# second; then a data view chosen on its sub-panel changes the map. The screenshots are kept in the
# output folder.
# Usage: rules_window.sh ZORVANE DATA_DIR OUTPUT_DIR E2E_TESTS. Exits 77 (skipped) without Xvfb or
# xdotool.
set -u
zorvane=$1
data=$2
out=$3
e2e=$4
source "$(dirname "${BASH_SOURCE[0]}")/xvfb_lib.sh"
needs_tools xvfb-run xdotool import compare convert iconv
make_work "$data" "$out"
rm -f "$out"/rules-*.png
headless_export "$e2e" 'PlayedRun.*' ZV_RULES_EXPORT "the headless run of the play failed"

cat > "$work/inside.sh" <<'INSIDE'
set -u
source "$LIB"
shot() { import -window "$wid" "$OUT/rules-$1.png"; }
# Pixels of rectangle "l t r b" that differ between screenshots $2 and $3.
differs() {
    read -r l t r b <<< "$1"
    compare -metric AE -fuzz 2% -extract "$((r - l))x$((b - t))+$l+$t" "$OUT/rules-$2.png" "$OUT/rules-$3.png" \
        null: 2>&1 | cut -d' ' -f1
}
# Takes screenshot $2 until rectangle $1 differs from screenshot $3 in more than $4 pixels, for at
# most $5 tenths of a second from now; prints the pixels and returns 1 when it never does.
changes_within() {
    local until=$(($(date +%s%N) / 100000000 + $5)) n=0
    while :; do
        shot "$2"
        n=$(differs "$1" "$3" "$2")
        case "$n" in '' | *[!0-9]*) n=0 ;; esac
        [ "$n" -gt "$4" ] && { echo "$n"; return 0; }
        [ $(($(date +%s%N) / 100000000)) -lt "$until" ] || { echo "$n"; return 1; }
    done
}
echo "$(date +%T) starting"
start rules
open_new_city_dialog
read -r _ mx my < <(grep '^mode ' "$WORK/points.txt")
xdotool mousemove --window "$wid" "$mx" "$my" click 1
sleep 1
confirm_new_city rules
echo "$(date +%T) city founded"
shot opened
overview=$(grep '^overview ' "$WORK/points.txt" | cut -d' ' -f2-)
map=$(grep '^map ' "$WORK/points.txt" | cut -d' ' -f2-)
failed=0
n=0
while read -r what ax ay bx by; do
    answer_boxes
    n=$((n + 1))
    case "$what" in
    click)
        xdotool mousemove --window "$wid" "$ax" "$ay"
        sleep 0.3
        xdotool click 1
        sleep 0.5
        ;;
    road)
        xdotool mousemove --window "$wid" "$ax" "$ay"
        sleep 0.4
        shot before-road
        xdotool mousedown 1
        sleep 0.3
        xdotool mousemove --window "$wid" $(((ax + bx) / 2)) $(((ay + by) / 2))
        sleep 0.3
        xdotool mousemove --window "$wid" "$bx" "$by"
        sleep 0.4
        xdotool mouseup 1
        d=$(changes_within "$overview" road before-road 4 10) || { echo "the road is not on the overview within a second"; failed=1; }
        echo "road: $d overview pixels changed"
        ;;
    station)
        xdotool mousemove --window "$wid" "$ax" "$ay"
        sleep 0.6
        shot before-station
        xdotool click 1
        d=$(changes_within "$overview" station before-station 4 10) || { echo "the station is not on the overview within a second"; failed=1; }
        echo "station: $d overview pixels changed"
        ;;
    name)
        # The station's name as the dialog offers it.
        wait_log "^NameInputDialog: " 0 20 || { echo "no name was asked for"; failed=1; }
        sleep 0.5
        xdotool key Return
        sleep 0.8
        ;;
    view)
        xdotool mousemove --window "$wid" "$ax" "$ay"
        sleep 0.4
        shot before-view
        xdotool click 1
        d=$(changes_within "$map" view before-view 2000 30) || { echo "the data view did not change the map"; failed=1; }
        echo "view: $d map pixels changed"
        ;;
    esac
done < <(grep -E '^(click|road|station|view) |^name$' "$WORK/points.txt")
echo "$(date +%T) played"
log_text > "$OUT/rules-log.txt"
quit_program rules
[ $failed -eq 0 ] || exit 1
echo ok
INSIDE
export XVFB_TIMEOUT=150
run_inside "$zorvane" "$out"
