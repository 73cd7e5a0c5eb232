#!/usr/bin/env bash
# The statistics screens of a grown city in the real SDL window under Xvfb: Rivermouth is founded by
# mouse and run at the fastest speed until a month closes with income tax paid; the fifth category's
# 詳細資料 opens the statistics screen, whose four tabs (finance report, city development, life index,
# history with each of its three periods and two figures) are each shown; on the finance report the
# income tax's slider is raised by its arrow from 7.0 % to 9.0 %, and once the screen is closed and
# the city runs again the next month's close (in the game's log) books the income tax at the new
# rate and more of it. Then the finance, history-graph and indicator sub-panels and the options
# sub-panel are opened beside the map. Every screen is kept as a screenshot; every click is checked
# by the log line or the change of picture it makes, and made again once a box that took it is
# answered.
# Usage: stats_window.sh ZORVANE DATA_DIR OUTPUT_DIR. Exits 77 (skipped) without Xvfb or xdotool.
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
shot() {
    xdotool mousemove --window "$wid" 790 10
    sleep 0.5
    import -window "$wid" "$OUT/stats-$1.png"
}
click() { xdotool mousemove --window "$wid" "$1" "$2" click 1; }
say() { echo "$(date +%T) $1"; }
fail() {
    echo "$1"
    log_text | tail -30
    log_text > "$OUT/stats-log.txt"
    import -window "$wid" "$OUT/stats-failed.png"
    kill -9 "$pid"
    wait "$pid"
    exit 1
}
# The pixels that differ between the screenshots $1 and $2.
differs() {
    local d
    d=$(compare -metric AE -fuzz 2% "$OUT/stats-$1.png" "$OUT/stats-$2.png" null: 2>&1 | cut -d' ' -f1)
    case "$d" in '' | *[!0-9]*) echo 0 ;; *) echo "$d" ;; esac
}
# The city's speed as the log last told it (0 stands still).
speed() { log_text | grep -aoE "^Game speed [0-9]+" | tail -1 | grep -oE "[0-9]+$"; }
# Clicks (x $1, y $2) until the city's speed is $3 with no box open: a box that took the click is
# answered first.
set_speed() {
    for _ in 1 2 3 4 5; do
        answer_boxes || fail "a box would not close"
        click "$1" "$2"
        for _ in $(seq 12); do
            sleep 0.5
            [ "$(open_boxes)" -gt 0 ] && break
            [ "$(speed)" = "$3" ] && return 0
        done
    done
    fail "the city's speed did not become $3 (it is $(speed))"
}
# Clicks (x $1, y $2) until the screenshot $3 differs from $4 in more than $5 pixels (500 unless
# given).
click_shows() {
    local d
    for _ in 1 2 3; do
        click "$1" "$2"
        sleep 1
        shot "$3"
        d=$(differs "$4" "$3")
        [ "$d" -gt "${5:-500}" ] && { echo "$4 / $3: $d pixels differ"; return 0; }
    done
    fail "the click at ($1, $2) did not show $3 ($d pixels differ from $4)"
}
# Opens the statistics screen: the fifth category, then 詳細資料 on its page, until the log tells it
# opened.
open_statistics() {
    local opened
    opened=$(log_count "^Initialize AdviserOffice.*OK")
    for _ in 1 2 3; do
        answer_boxes || fail "a box would not close"
        click 391 586
        sleep 1.5
        click 246 527
        wait_log "^Initialize AdviserOffice.*OK" "$opened" 10 && return 0
    done
    fail "the statistics screen did not open"
}
closes='^Month [0-9]+ closed: '
paid="${closes}income tax [0-9]*[1-9][0-9]*\.|${closes}income tax 0\.[0-9]*[1-9]"
start stats
# The title takes clicks once its first frame is up; a loaded machine may take a while.
wait_log "^lpDDSBack" 0 30
sleep 1
found_city stats
say "founded"
# The fastest speed, until a month closes with income tax paid; then the pause button.
set_speed 543 404 30
run_city "$paid" 0 150 || fail "no month closed with income tax paid"
set_speed 540 392 0
shot grown
say "grown"
open_statistics
sleep 1
shot tab0
# The tabs: city development, life index, history (on 百年, the period of a new city), each differing
# from the one before; then the history's periods 十年 and 一年, whose buttons stand at (615, 384) and
# (615, 360) of its page (700x480 at (50, 60) of the 800x600 window), and on 一年 the figure 失業率
# at (220, 384). A young city has no whole decade: 十年 checks its button and shows at most a point.
previous=tab0
for tab in 1 2 3; do
    click_shows 30 $((241 + 68 * tab)) "tab$tab" "$previous"
    previous=tab$tab
done
click_shows 697 455 history-decade tab3 30
click_shows 697 431 history-year history-decade
click_shows 312 455 history-jobless history-year 100
# The finance report again; the income tax's slider: twenty clicks on its right arrow, a tenth of a
# percent each.
click_shows 30 241 report history-jobless
for _ in $(seq 20); do
    click 223 145
    sleep 0.15
done
sleep 0.5
shot raised
d=$(differs report raised)
echo "report / raised: $d pixels differ"
[ "$d" -gt 20 ] || fail "the income tax's slider did not move"
say "raised"
months=$(log_count "$closes")
closed=$(log_count "^delete AdviserOffice OK")
click 30 513
wait_log "^delete AdviserOffice OK" "$closed" 10 || fail "the statistics screen did not close"
# Time runs again (the run button) at the fastest speed chosen before, until the next month closes.
set_speed 515 392 30
run_city "$closes" "$months" 90 || fail "no month closed after the tax was raised"
set_speed 540 392 0
shot month
say "next month closed"
# The sub-panels of the fifth category's page: indicators, finance, history graph; the options
# sub-panel is the sixth category's last button.
click 391 586
sleep 1.5
shot page
[ "$(open_boxes)" -eq 0 ] || fail "a box opened while the city stood still"
previous=page
for panel in 0:indicators 2:finance 3:history; do
    click_shows 246 $((427 + 25 * ${panel%%:*})) "panel-${panel#*:}" "$previous"
    previous=panel-${panel#*:}
done
click 427 586
sleep 1.5
shot page6
click_shows 246 552 panel-options page6
say "sub-panels shown"
log_text > "$OUT/stats-log.txt"
quit_program stats
INSIDE

export XVFB_TIMEOUT=540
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
echo ok
