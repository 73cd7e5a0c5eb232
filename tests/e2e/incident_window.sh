#!/usr/bin/env bash
# Weather, fireworks and a fire in the real SDL window under Xvfb: a founded Rivermouth gets rain by
# the typed word "rainingday" and snow by "christmas", each ended by "sunnyday"; "firework" starts a
# show that Esc ends; then the command panel's disaster tool sets a building on fire, and its sign
# shows over the map. Each state is waited for by its picture, and the screenshots are kept.
# Usage: incident_window.sh ZORVANE DATA_DIR OUTPUT_DIR. Exits 77 (skipped) without Xvfb or xdotool.
set -u
zorvane=$1
data=$2
out=$3
source "$(dirname "${BASH_SOURCE[0]}")/xvfb_lib.sh"
needs_tools xvfb-run xdotool import compare convert iconv
make_work "$data" "$out"
rm -f "$out"/incident-*.png

cat > "$work/inside.sh" <<'INSIDE'
set -u
source "$LIB"
shot() { import -window "$wid" "$OUT/incident-$1.png"; }
differs() { compare -metric AE -fuzz 2% "$OUT/incident-$1.png" "$OUT/incident-$2.png" null: 2>&1 | cut -d' ' -f1; }
# Takes shot $1 until it differs from shot $2 by more than $3 pixels (at most 20 s).
wait_change() {
    for _ in $(seq 80); do
        shot "$1"
        d=$(differs "$1" "$2")
        case "$d" in ''|*[!0-9]*) d=0 ;; esac
        [ "$d" -gt "$3" ] && { echo "$2 -> $1: $d pixels differ"; return 0; }
        sleep 0.25
    done
    echo "$1 never came after $2"
    exit 1
}
start incident
found_city incident
xdotool mousemove --window "$wid" 400 150
sleep 1
shot city
xdotool type --delay 40 rainingday
wait_change rain city 100000
sleep 1
shot rain
xdotool type --delay 40 sunnyday
wait_change after-rain rain 100000
xdotool type --delay 40 christmas
wait_change snow after-rain 100000
sleep 1
shot snow
xdotool type --delay 40 sunnyday
wait_change after-snow snow 100000
xdotool type --delay 40 firework
wait_change fireworks after-snow 100000
sleep 2
shot fireworks
xdotool key Escape
wait_change after-fireworks fireworks 100000
# The system page of the command panel, its disaster tools, the fire, then a press on a building
# held for a moment: the tool acts while the button is down.
xdotool mousemove --window "$wid" 428 585 click 1
sleep 1
xdotool mousemove --window "$wid" 245 503 click 1
sleep 1
shot disaster-tools
xdotool mousemove --window "$wid" 350 457 click 1
sleep 1
xdotool mousemove --window "$wid" 400 170
sleep 0.5
shot before-fire
xdotool mousedown 1
sleep 0.5
xdotool mouseup 1
xdotool mousemove --window "$wid" 400 20
sleep 3
shot fire
xdotool key F12
finish incident
[ $ended -eq 1 ] && [ $rc -eq 0 ] || { echo "zorvane ended with $rc (ended $ended)"; exit 1; }
echo ok
INSIDE

export XVFB_TIMEOUT=300
run_inside "$zorvane" "$out"
