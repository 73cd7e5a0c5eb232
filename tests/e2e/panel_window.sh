#!/usr/bin/env bash
# The command panel played by mouse alone in the real SDL window under Xvfb: the headless run of the
# same play (PanelRunTest) leaves the screen points of its clicks and drags; here the title's 新城市
# and OK found the same city, and the same clicks follow: the overview to open land, the transport
# category, the road tool and its two-lane road, a road dragged, the zoning category and 住宅區, a zone
# dragged beside the road, time resumed at the fastest speed. The windows the city opens meanwhile
# (message boxes such as "注意：失業率升高", the tutorial's, rank notices) are answered as the log
# tells of them. Houses rise on the zone
# (its picture changes) and the status strip shows the population. The screenshots are kept in the
# output folder.
# Usage: panel_window.sh ZORVANE DATA_DIR OUTPUT_DIR E2E_TESTS. Exits 77 (skipped) without Xvfb or
# xdotool.
set -u
zorvane=$1
data=$2
out=$3
e2e=$4
source "$(dirname "${BASH_SOURCE[0]}")/xvfb_lib.sh"
needs_tools xvfb-run xdotool import compare convert iconv
make_work "$data" "$out"
rm -f "$out"/panel-*.png
headless_export "$e2e" 'PanelRunTest.ARoadAndAZone*' ZV_PANEL_EXPORT "the headless run of the play failed"

cat > "$work/inside.sh" <<'INSIDE'
set -u
source "$LIB"
log() { iconv -f CP950 -t UTF-8 "$ZORVANE_DATA/error.lst" 2>/dev/null; }
shot() { sleep 0.3; import -window "$wid" "$OUT/panel-$1.png"; }
start panel
found_first_city panel
sleep 1
shot opened
n=0
while read -r what ax ay bx by rest; do
    answer_boxes
    case "$what" in
    click)
        xdotool mousemove --window "$wid" "$ax" "$ay"
        sleep 0.4
        xdotool click 1
        sleep 0.8
        ;;
    drag)
        # A box that opens during the drag takes it (the paused city's mood still drifts, so a
        # loaded machine sees more of them); laying the same road or zone again changes nothing
        # else, so the drag is made again once the box is answered.
        for _ in 1 2 3; do
            opened=$(log_count "$box_opens")
            xdotool mousemove --window "$wid" "$ax" "$ay"
            sleep 0.4
            xdotool mousedown 1
            sleep 0.3
            xdotool mousemove --window "$wid" $(((ax + bx) / 2)) $(((ay + by) / 2))
            sleep 0.3
            xdotool mousemove --window "$wid" "$bx" "$by"
            sleep 0.4
            xdotool mouseup 1
            sleep 0.8
            [ "$(log_count "$box_opens")" -eq "$opened" ] && break
            answer_boxes
        done
        ;;
    esac
    n=$((n + 1))
    shot "step$n"
done < <(grep -E '^(click|drag) ' "$WORK/points.txt")
# The zone's screen rectangle (with room above it for the houses' height) and the strip's population
# field, as the headless run left them.
read -r _ x1 y1 x2 y2 x3 y3 x4 y4 < <(grep '^zone ' "$WORK/points.txt")
left=$(printf '%s\n' "$x1" "$x2" "$x3" "$x4" | sort -n | head -1)
right=$(printf '%s\n' "$x1" "$x2" "$x3" "$x4" | sort -n | tail -1)
top=$(($(printf '%s\n' "$y1" "$y2" "$y3" "$y4" | sort -n | head -1) - 30))
bottom=$(printf '%s\n' "$y1" "$y2" "$y3" "$y4" | sort -n | tail -1)
area=$(((right - left) * (bottom - top)))
crop() { convert "$OUT/panel-$1.png" -crop "$(($4 - $2))x$(($5 - $3))+$2+$3" +repage "$WORK/$1-$6.png"; }
zone_changed() {
    crop "$1" "$left" "$top" "$right" "$bottom" zone
    compare -metric AE -fuzz 2% "$WORK/running-zone.png" "$WORK/$1-zone.png" null: 2>&1 | cut -d' ' -f1
}
# The mouse rests over the map, away from the panels and the screen's edges.
xdotool mousemove --window "$wid" 400 80
answer_boxes
shot running
crop running "$left" "$top" "$right" "$bottom" zone
# Houses rise on the zone: its picture changes in a tenth of its pixels. The headless run holds the
# play to two game years; here a loaded machine may run the days slower, so the wait is long.
grown=0
for _ in $(seq 90); do
    answer_boxes
    shot grown
    # A window that opened meanwhile may cover the zone: it is answered before the zone is judged.
    [ "$(open_boxes)" -gt 0 ] && continue
    d=$(zone_changed grown)
    case "$d" in ''|*[!0-9]*) d=0 ;; esac
    [ "$d" -gt $((area / 10)) ] && { grown=1; break; }
    sleep 1
done
echo "zone: $d of $area pixels changed"
[ $grown -eq 1 ] || { quit_program panel; echo "no houses rose on the zone"; exit 1; }
# The strip's population figure as time was resumed (a loaded machine may have let the town's own
# people move in during the clicks) must change once the new houses are counted, which the figure
# shows some game days after they rise.
read -r _ px1 py1 px2 py2 < <(grep '^population ' "$WORK/points.txt")
crop running "$px1" "$py1" "$px2" "$py2" population
p=0
for _ in $(seq 60); do
    answer_boxes
    [ "$(open_boxes)" -gt 0 ] && continue
    shot grown
    crop grown "$px1" "$py1" "$px2" "$py2" population
    p=$(compare -metric AE -fuzz 2% "$WORK/running-population.png" "$WORK/grown-population.png" null: 2>&1 | cut -d' ' -f1)
    case "$p" in ''|*[!0-9]*) p=0 ;; esac
    [ "$p" -gt 10 ] && break
    sleep 1
done
echo "population field: $p pixels changed"
log > "$OUT/panel-log.txt"
echo "${boxes:-0} boxes answered"
quit_program panel
[ "$p" -gt 10 ] || { echo "the status strip's population did not change"; exit 1; }
echo ok
INSIDE

export XVFB_TIMEOUT=400
run_inside "$zorvane" "$out"
