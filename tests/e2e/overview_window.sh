#!/usr/bin/env bash
# The map toolbar, the overview panel and the message strip by mouse in the real SDL window under
# Xvfb: a city founded from the title; in each of the four turns of the rotate button the zoom button
# steps through every level, and the log's line of each step shows the cell the view turns about
# kept; a click on the overview moves the main view there, a long press zooms the overview in, a
# drag moves its picture (and not the main view) and a right click fits the city again; an
# earthquake started on the map puts its icon in the strip, and a click on the icon opens its notice.
# With a fourth argument 1024 the game runs in its 1024 x 768 mode and only turns and zooms, every
# step keeping that cell. Screenshots go to the output folder.
# Usage: overview_window.sh ZORVANE DATA_DIR OUTPUT_DIR [1024]. Exits 77 (skipped) without Xvfb or
# xdotool.
set -u
zorvane=$1
data=$2
out=$3
mode=${4:-800}
source "$(dirname "${BASH_SOURCE[0]}")/xvfb_lib.sh"
needs_tools xvfb-run xdotool import compare convert iconv
make_work "$data" "$out"
if [ "$mode" = 1024 ]; then
    name=overview1024
    # The 1024 x 768 mode, chosen as the options dialog stores it; the window needs a larger display.
    printf '[HKEY_CURRENT_USER\\Software\\Orrinmark Co., Ltd\\Zorvane Vanteo\\OptionSet]\nResolution=3:00000000\n' \
        > "$work/registry"
    export XVFB_SCREEN=1280x1024x24 DIALOG_DX=112 DIALOG_DY=84 TITLE_X=175 TITLE_Y=73
    buttons="ROTX=634; ZOOMX=662; BTNY=748"
else
    name=overview
    buttons="ROTX=492; ZOOMX=514; BTNY=586"
fi
export NAME=$name MODE=$mode WINDOW_PIXELS=$((mode == 1024 ? 1024 * 768 : 800 * 600))
rm -f "$out/$name"-*.png "$out/$name"-*.txt

cat > "$work/inside.sh" <<'INSIDE'
set -u
source "$LIB"
log() { iconv -f CP950 -t UTF-8 "$ZORVANE_DATA/error.lst" 2>/dev/null; }
# The patterns counted are ASCII, so the raw log serves: no conversion on every poll.
count() { grep -ac "$1" "$ZORVANE_DATA/error.lst" 2>/dev/null; }
shot() { xdotool mousemove --window "$wid" 790 20; sleep 0.4; import -window "$wid" "$OUT/$NAME-$1.png"; }
# Waits up to $2 polls until the log holds more lines matching $1 than $3; $4 "quiet" fails silently.
wait_more() {
    for _ in $(seq "$2"); do
        [ "$(count "$1")" -gt "$3" ] && return 0
        sleep 0.1
    done
    [ "${4:-}" = quiet ] && return 1
    echo "no new log line matching '$1'"
    log > "$OUT/$NAME-log.txt"
    import -window "$wid" "$OUT/$NAME-stuck.png"
    return 1
}
# The tutorial opens its next window as the player goes on, and the city's mood its notices (each
# logged); Enter closes a new one before the next click.
answered=0
noticed=0
answer_tutorial() {
    local t b
    t=$(count "TrainingWindow: step")
    b=$(count "^EventNotice: ")
    if [ "$t" -gt "$answered" ] || [ "$b" -gt "$noticed" ]; then
        sleep 1
        xdotool key Return
        sleep 1
        answered=$t
        noticed=$b
        return 0
    fi
    return 1
}
# A click of button $2 at toolbar x $1; the game's key handler logs the view change it makes. A click
# that a tutorial window took is made again once the window is closed.
toolbar() {
    local n
    n=$(count "^View ")
    for _ in 1 2 3; do
        answer_tutorial
        xdotool mousemove --window "$wid" "$1" $BTNY click "$2"
        wait_more "^View " 60 "$n" quiet && return 0
        # Nothing logged: a box that opened meanwhile took the click, unless the game is only slow.
        answer_tutorial || { wait_more "^View " 60 "$n" quiet && return 0; }
    done
    wait_more "^View " 1 "$n" || exit 1
}
start $NAME
found_city $NAME
sleep 2
# The greetings are answered; the bottom panels start pinned, so they stay as the mouse moves on.
answered=$(count "TrainingWindow: step")
noticed=$(count "^EventNotice: ")
# Paused for the turns, so that the town does not grow between the first picture and the last.
if [ "$MODE" = 800 ]; then PAUSEX=542 RESUMEX=518 SPEEDY=391; else PAUSEX=708 RESUMEX=684 SPEEDY=524; fi
xdotool mousemove --window "$wid" $PAUSEX $SPEEDY click 1
sleep 1
answer_tutorial
shot city
. "$WORK/buttons.sh"
# Four quarter turns to the left; in each the zoom steps with the left button up to level 3, with the
# right down to level 1 and back to the level it began at, so every step changes the level.
for turn in 1 2 3 4; do
    toolbar $ROTX 1
    [ $turn -eq 1 ] && shot rotate-left
    z=$(log | grep -a "^View " | tail -1 | sed -n 's/.*, zoom \([1-3]\),.*/\1/p')
    [ -n "$z" ] || { echo "no zoom level in the log"; exit 1; }
    for _ in $(seq $((3 - z))); do toolbar $ZOOMX 1; done
    [ $turn -eq 1 ] && shot zoom-3
    toolbar $ZOOMX 3
    toolbar $ZOOMX 3
    [ $turn -eq 1 ] && shot zoom-1
    for _ in $(seq $((z - 1))); do toolbar $ZOOMX 1; done
done
shot round-left
toolbar $ROTX 3
shot rotate-right
toolbar $ROTX 1
xdotool mousemove --window "$wid" $RESUMEX $SPEEDY click 1
# The 1024 x 768 run ends with the turns; the overview and the strip are those of the 800 x 600 one.
if [ "$MODE" = 800 ]; then
    # A click on the overview moves the main view.
    answer_tutorial
    n=$(count "^PanelMap: cell")
    xdotool mousemove --window "$wid" 60 470 click 1
    wait_more "^PanelMap: cell" 50 "$n" || exit 1
    shot clicked
    # A long press zooms the overview in around the pressed cell; a drag then moves its picture and a
    # right click fits the whole city again.
    xdotool mousemove --window "$wid" 150 420 mousedown 1
    sleep 0.8
    xdotool mouseup 1
    sleep 1
    shot zoomed
    xdotool mousemove --window "$wid" 120 500 mousedown 1
    sleep 0.1
    for d in 4 8 16 24 32 40 48 56; do xdotool mousemove --window "$wid" $((120 + d)) $((500 - d / 2)); sleep 0.05; done
    xdotool mouseup 1
    sleep 1
    shot dragged
    # A right click is a press and release within 300 ms of the game's clock: a loaded machine may
    # stretch one, and the overview then stays as it was; fitting again changes nothing more.
    for _ in 1 2 3; do
        xdotool mousemove --window "$wid" 120 460 click 3
        sleep 1
        shot fitted
        n=$(compare -metric AE -fuzz 2% -extract 173x173+26+375 "$OUT/$NAME-dragged.png" "$OUT/$NAME-fitted.png" \
            null: 2>&1 | cut -d' ' -f1)
        case "$n" in '' | *[!0-9]*) break ;; esac
        [ "$n" -gt 1000 ] && break
    done
    # An earthquake under the mouse (F3) puts its icon first in the strip at the top-left corner; a click
    # on the icon, once it has slid into place, opens the notice.
    for _ in 1 2 3; do
        answer_tutorial
        xdotool mousemove --window "$wid" 400 250
        sleep 0.3
        xdotool key F3
        wait_more "^Earthquake: magnitude" 100 0 quiet && break
    done
    wait_more "^Earthquake: magnitude" 1 0 || exit 1
    shot quake
    answer_tutorial
    n=$(count "^MessageStrip: icon")
    b=$(count "^EventNotice: ")
    for _ in 1 2 3 4 5; do
        xdotool mousemove --window "$wid" 28 25 click 1
        wait_more "^MessageStrip: icon" 20 "$n" && break
    done
    wait_more "^EventNotice: " 50 "$b" || exit 1
    sleep 0.5
    import -window "$wid" "$OUT/$NAME-strip-notice.png"
    xdotool key Return
    sleep 1
fi
log > "$OUT/$NAME-log.txt"
quit_program "$NAME"
grep -aq "^Step6" "$OUT/$NAME-log.txt" || { echo "the city did not start"; exit 1; }
# The steps passed every rotation and every zoom level. The view turns and zooms about the cell the
# game keeps as its origin, a little above the middle of the screen: every turn keeps that cell, and
# so does every zoom step on the 1024 x 768 screen. On the 800 x 600 screen a zoom step still shifts
# the view by the 1024 x 768 screen's distance, so that cell moves by a few cells. Every step is undone
# exactly: each turn's zooms end on the cell they began on, and the four turns on the first cell.
grep -a "^View " "$OUT/$NAME-log.txt" > "$OUT/$NAME-view.txt"
cat "$OUT/$NAME-view.txt"
# Each turn made four zoom steps.
[ "$(wc -l < "$OUT/$NAME-view.txt")" -eq 22 ] || { echo "not every toolbar click reached the game"; exit 1; }
sed -n 's/^View \([a-z]*\).*middle cell (\(.*\), \(.*\)) -> (\(.*\), \(.*\)), turning cell (\(.*\), \(.*\)) -> (\(.*\), \(.*\))$/\1 \2 \3 \4 \5 \6 \7 \8 \9/p' \
    "$OUT/$NAME-view.txt" > "$OUT/$NAME-cells.txt"
awk -v mode="$MODE" '
    function abs(v) { return v < 0 ? -v : v }
    { moved = abs($8 - $6) + abs($9 - $7) }
    $1 == "turned" && moved > 0 { print "a turn moved the cell it turns about: " $0; bad = 1 }
    $1 == "zoomed" && mode == 1024 && moved > 0 { print "a zoom moved the cell it zooms about: " $0; bad = 1 }
    $1 == "zoomed" && moved > 8 { print "a zoom moved the cell it zooms about far: " $0; bad = 1 }
    NR <= 20 && $1 == "turned" { if (NR > 1 && ($2 != tx || $3 != ty)) { print "the zooms of a turn did not come back: " $0; bad = 1 }
                                 tx = $4; ty = $5 }
    END { if (NR != 22 || tx == "") { print "not every step logged its cells"; bad = 1 }; exit bad }' \
    "$OUT/$NAME-cells.txt" || exit 1
last=$(sed -n '20p' "$OUT/$NAME-cells.txt" | cut -d' ' -f4,5)
first=$(sed -n '1p' "$OUT/$NAME-cells.txt" | cut -d' ' -f2,3)
[ "$last" = "$first" ] || { echo "four turns did not come back to the first middle cell: $first, $last"; exit 1; }
for r in 0 1 2 3; do
    grep -aq "^View turned left: rotation $r," "$OUT/$NAME-view.txt" || { echo "rotation $r never shown"; exit 1; }
done
for z in 1 2 3; do
    grep -aq "^View zoomed: rotation [0-3], zoom $z," "$OUT/$NAME-view.txt" || { echo "zoom $z never shown"; exit 1; }
done
# Each step changed the picture: most of the window for a turn, a zoom or a move of the main view,
# the overview's own part for its zoom, drag and fit, the middle for the notice.
differs() {
    compare -metric AE -fuzz 2% ${3:+-extract $3} "$OUT/$NAME-$1.png" "$OUT/$NAME-$2.png" null: 2>&1 | cut -d' ' -f1
}
pairs="city rotate-left|zoom-3 zoom-1|round-left rotate-right"
[ "$MODE" = 800 ] && pairs="$pairs|rotate-right clicked"
IFS="|" read -ra pairlist <<< "$pairs"
for pair in "${pairlist[@]}"; do
    n=$(differs $pair)
    echo "$pair: $n pixels differ"
    case "$n" in ''|*[!0-9]*) echo "could not compare"; exit 1 ;; esac
    [ "$n" -gt 100000 ] || { echo "$pair: the main view did not change"; exit 1; }
done
if [ "$MODE" = 800 ]; then
    # The drag moved the overview only: the main view moved once, by the click.
    [ "$(grep -ac "^PanelMap: cell" "$OUT/$NAME-log.txt")" -eq 1 ] || { echo "the main view moved other than by the click"; exit 1; }
    grep -a "^MessageStrip: icon\|^EventNotice: \|^Earthquake: " "$OUT/$NAME-log.txt"
    grep -aq "^MessageStrip: icon [0-9]* posts message 260" "$OUT/$NAME-log.txt" || { echo "the strip's icon posted no incident message"; exit 1; }
    for pair in "clicked zoomed" "zoomed dragged" "dragged fitted"; do
        n=$(differs $pair 173x173+26+375)
        echo "$pair (overview): $n pixels differ"
        case "$n" in ''|*[!0-9]*) echo "could not compare"; exit 1 ;; esac
        [ "$n" -gt 1000 ] || { echo "$pair: the overview did not change"; exit 1; }
    done
    n=$(differs quake strip-notice 470x255+165+172)
    echo "quake notice: $n pixels differ"
    case "$n" in ''|*[!0-9]*) echo "could not compare"; exit 1 ;; esac
    # The notice of one line, the smallest box, covers some 25000 pixels of that part; the shaking
    # ground may add more when the first screenshot met it.
    [ "$n" -gt 15000 ] || { echo "no notice opened"; exit 1; }
fi
# Four turns to the left show the first picture again.
n=$(differs city round-left)
echo "city round-left: $n pixels differ"
# Cars and trains move meanwhile: up to a twenty-fourth of the window may differ.
[ "$n" -lt $((WINDOW_PIXELS / 24)) ] || { echo "four turns did not come back to the same view"; exit 1; }
echo ok
INSIDE
echo "$buttons" > "$work/buttons.sh"
export XVFB_TIMEOUT=420
run_inside "$zorvane" "$out"
