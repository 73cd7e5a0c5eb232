#!/usr/bin/env bash
# The statistics screens of a grown city in the real SDL window under Xvfb: Rivermouth is founded by
# mouse and run at the fastest speed until a month closes with income tax paid; the fifth category's
# 詳細資料 opens the statistics screen, whose four tabs (finance report, city development, life index,
# history) are each shown; on the finance report the income tax's slider is raised by its arrow from
# 7.0 % to 9.0 %, and once the screen is closed the next month's close (in the game's log) books the
# income tax at the new rate and more of it. Then the finance, history-graph and indicator sub-panels
# and the options sub-panel are opened beside the map. Every screen is kept as a screenshot.
# Usage: stats_window.sh ZORVANE DATA_DIR OUTPUT_DIR. Exits 77 (skipped) without Xvfb or xdotool.
# Not yet registered with ctest: on a loaded machine a tutorial window that opens while the city is
# being paused is still standing when the statistics screen is clicked, and the run fails.
set -u
zorvane=$1
data=$2
out=$3
source "$(dirname "${BASH_SOURCE[0]}")/xvfb_lib.sh"
needs_tools xvfb-run xdotool import compare iconv
make_work "$data" "$out"
rm -f "$out"/stats-*

cat > "$work/inside.sh" <<'INSIDE'
set -u
source "$LIB"
log() { log_text; }
shot() {
    xdotool mousemove --window "$wid" 790 10
    sleep 0.5
    import -window "$wid" "$OUT/stats-$1.png"
}
click() { xdotool mousemove --window "$wid" "$1" "$2" click 1; }
say() { echo "$(date +%T) $1"; }
fail() {
    echo "$1"
    log | tail -30
    log > "$OUT/stats-log.txt"
    kill -9 "$pid"
    wait "$pid"
    exit 1
}
closes='^Month [0-9]+ closed: '
paid="${closes}income tax [0-9]*[1-9][0-9]*\.|${closes}income tax 0\.[0-9]*[1-9]"
start stats
# The title takes clicks once its first frame is up; a loaded machine may take a while.
wait_log "^lpDDSBack" 0 30
sleep 1
found_city stats
say "founded"
# The fastest speed, until a month closes with income tax paid.
click 543 404
run_city "$paid" 0 120 || fail "no month closed with income tax paid"
# The pause button: a paused city opens no box while the screens are clicked. A box that came first
# takes the click, so the button is pressed again once it is answered.
click 540 392
run_city "$paid" 0 10
click 540 392
shot grown
say "grown"
# The fifth category, then 詳細資料 on its page: the statistics screen, which opens on the finance report.
for _ in 1 2 3; do
    click 391 586
    sleep 1.5
    click 246 527
    wait_log "^Initialize AdviserOffice" 0 10 && break
done
wait_log "^Initialize AdviserOffice" 0 1 || fail "the statistics screen did not open"
sleep 1
for tab in 3 2 1 0; do
    click 30 $((241 + 68 * tab))
    sleep 1
    shot "tab$tab"
done
# The income tax's slider: twenty clicks on its right arrow, a tenth of a percent each.
for _ in $(seq 20); do click 223 145; sleep 0.1; done
shot raised
say "raised"
months=$(log_count "$closes")
click 30 513
wait_log "^delete AdviserOffice OK" 0 10 || fail "the statistics screen did not close"
click 543 404
run_city "$closes" "$months" 60 || fail "no month closed after the tax was raised"
click 540 392
run_city "$closes" "$months" 10
click 540 392
shot month
say "next month closed"
# The sub-panels of the fifth category's page: indicators, finance, history graph; the options
# sub-panel is the sixth category's last button.
click 391 586
sleep 1.5
shot page
for panel in 0:indicators 2:finance 3:history; do
    click 246 $((427 + 25 * ${panel%%:*}))
    sleep 1.5
    shot "panel-${panel#*:}"
done
click 427 586
sleep 1.5
click 246 552
sleep 1.5
shot panel-options
say "sub-panels shown"
log > "$OUT/stats-log.txt"
leave_city || fail "the game screen did not end"
xdotool key F12
finish stats
[ $ended -eq 1 ] && [ $rc -eq 0 ] || { echo "zorvane ended with $rc (ended $ended)"; exit 1; }
INSIDE

export XVFB_TIMEOUT=280
run_inside "$zorvane" "$out" || { echo "the window run failed or did not end in time"; exit 1; }
# The last month closed before the screen opened and the first one after it closed.
closes='^Month [0-9]+ closed: '
grep -aE "$closes" "$out/stats-log.txt"
opened=$(grep -an "^Initialize AdviserOffice" "$out/stats-log.txt" | head -1 | cut -d: -f1)
closed=$(grep -an "^delete AdviserOffice OK" "$out/stats-log.txt" | head -1 | cut -d: -f1)
before=$(head -n "$opened" "$out/stats-log.txt" | grep -aE "$closes" | tail -1)
after=$(tail -n +"$closed" "$out/stats-log.txt" | grep -aE "$closes" | head -1)
echo "before: $before"
echo "after: $after"
tax() { echo "$1" | sed -E 's/.*income tax ([0-9.]+) at ([0-9.]+),.*/\1 \2/'; }
read -r income rate <<< "$(tax "$before")"
read -r income2 rate2 <<< "$(tax "$after")"
[ "$rate" = "0.070" ] || { echo "the city did not open at the income tax of a new city, 0.070 ($rate)"; exit 1; }
[ "$rate2" = "0.090" ] || { echo "the slider did not raise the income tax to 0.090 ($rate2)"; exit 1; }
# The workers change little in a month: the income follows the rate (9/7), at least half of it.
awk -v a="$income" -v b="$income2" 'BEGIN { exit !(a > 0 && b > a * (1 + 2 / 7 / 2)) }' ||
    { echo "the income tax did not follow the rate: $income at $rate, then $income2 at $rate2"; exit 1; }
# Every screen differs from the city behind it and from the one before it.
differs() { compare -metric AE -fuzz 2% "$out/stats-$1.png" "$out/stats-$2.png" null: 2>&1 | cut -d' ' -f1; }
previous=grown
for key in tab3 tab2 tab1 tab0 raised; do
    d=$(differs "$previous" "$key")
    echo "$previous / $key: $d pixels differ"
    case "$d" in ''|*[!0-9]*) echo "could not compare $previous and $key"; exit 1 ;; esac
    [ "$d" -gt 500 ] || { echo "the $key screenshot shows nothing new"; exit 1; }
    previous=$key
done
previous=page
for key in panel-indicators panel-finance panel-history panel-options; do
    d=$(differs "$previous" "$key")
    echo "$previous / $key: $d pixels differ"
    case "$d" in ''|*[!0-9]*) echo "could not compare $previous and $key"; exit 1 ;; esac
    [ "$d" -gt 500 ] || { echo "the $key screenshot shows no sub-panel"; exit 1; }
    previous=$key
done
echo ok
