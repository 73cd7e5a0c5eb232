#!/usr/bin/env bash
# The game screen by keyboard and mouse in the real SDL window under Xvfb: a founded Rivermouth is
# turned by PgUp and Home and zoomed by End and PgDn; the mouse resting on the screen edges and
# corners scrolls with the matching arrow cursor; a right click on the map opens the map
# information with the cell's sentence, which Esc closes; Esc asks before leaving: No stays, Yes goes
# back to the title. The screenshots are kept in the output folder.
# Usage: keys_window.sh ZORVANE DATA_DIR OUTPUT_DIR. Exits 77 (skipped) without Xvfb or xdotool.
set -u
zorvane=$1
data=$2
out=$3
source "$(dirname "${BASH_SOURCE[0]}")/xvfb_lib.sh"
needs_tools xvfb-run xdotool import compare convert iconv
make_work "$data" "$out"
rm -f "$out"/keys-*.png

cat > "$work/inside.sh" <<'INSIDE'
set -u
source "$LIB"
log() { iconv -f CP950 -t UTF-8 "$ZORVANE_DATA/error.lst" 2>/dev/null; }
shot() { sleep 0.25; import -window "$wid" "$OUT/keys-$1.png"; }
# The tutorial's later windows open as the city grows: each new one is answered with Enter, and the
# step it interrupted is done again.
tutorials() { log | grep -ac "TrainingWindow: step"; }
answer_tutorial() {
    local now
    now=$(tutorials)
    [ "$now" -gt "$seen" ] || return 1
    sleep 0.5
    xdotool mousemove --window "$wid" 400 300
    xdotool key Return
    sleep 1
    seen=$now
}
start keys
found_city keys
seen=$(tutorials)
sleep 1
xdotool mousemove --window "$wid" 400 300
answer_tutorial
shot city
xdotool key Prior
shot rotated
xdotool key Home
shot rotated-back
xdotool key End
shot zoomed
xdotool key Next
xdotool key Next
shot zoomed-out
xdotool key End
# The arrows while the map scrolls at the edges and corners.
# The scrolling arrows are drawn in the generated cursors' amber (#F8D260), the plain pointer in white:
# the count of amber pixels in the 48x48 box at (x, y) of a screenshot.
arrow() { convert "$OUT/keys-$1.png" -crop 48x48+$2+$3 +repage txt:- | grep -c "#F8D260"; }
# Each shot is taken again (up to ten times) until the arrow shows: a loaded machine may draw the
# moved mouse a few frames late.
for at in "0 0 lu 0 0" "400 0 up 376 0" "799 0 ru 752 0" "799 300 right 752 276" "799 599 rd 752 552" \
    "400 599 down 376 552" "0 599 ld 0 552" "0 300 left 0 276"; do
    set -- $at
    for _ in $(seq 10); do
        answer_tutorial
        xdotool mousemove --window "$wid" "$1" "$2"
        sleep 0.2
        import -window "$wid" "$OUT/keys-edge-$3.png"
        answer_tutorial && continue
        [ "$(arrow "edge-$3" "$4" "$5")" -ge 40 ] && break
    done
done
xdotool mousemove --window "$wid" 400 300
sleep 0.5
answer_tutorial
shot scrolled
# Map information for the cell in the middle, closed by Esc.
xdotool click 3
sleep 1
shot mapinfo
xdotool key Escape
sleep 0.5
answer_tutorial
# Esc asks; Esc again (No) stays in the city.
xdotool key Escape
sleep 1
shot question
xdotool key Escape
sleep 1
shot stayed
log > "$OUT/keys-log-stayed.txt"
# Yes leaves to the title.
xdotool key Escape
sleep 1
xdotool key Return
sleep 1.5
shot title
log > "$OUT/keys-log.txt"
xdotool key F12
finish keys
[ $ended -eq 1 ] && [ $rc -eq 0 ] || { echo "zorvane ended with $rc (ended $ended)"; exit 1; }
grep -aq "^Step6" "$OUT/keys-log.txt" || { echo "the city did not start"; exit 1; }
grep -aq "terminate MainApp" "$OUT/keys-log-stayed.txt" && { echo "No in the exit question left the game"; exit 1; }
grep -aq "terminate MainApp" "$OUT/keys-log.txt" || { echo "Yes in the exit question did not leave"; exit 1; }
grep -a "MapInfo\[" "$OUT/keys-log.txt" || { echo "a right click opened no map information"; exit 1; }
# At each edge and corner the box under the mouse holds an arrow, in the middle of the map none.
for e in lu:0:0 up:376:0 ru:752:0 right:752:276 rd:752:552 down:376:552 ld:0:552 left:0:276; do
    IFS=: read -r name x y <<< "$e"
    n=$(arrow "edge-$name" "$x" "$y")
    echo "edge $name: $n arrow pixels"
    [ "$n" -ge 40 ] || { echo "no scrolling arrow at the $name edge"; exit 1; }
done
n=$(arrow scrolled 376 276)
[ "$n" -eq 0 ] || { echo "a scrolling arrow in the middle of the map ($n pixels)"; exit 1; }
differs() { compare -metric AE -fuzz 2% "$OUT/keys-$1.png" "$OUT/keys-$2.png" null: 2>&1 | cut -d' ' -f1; }
for pair in "city rotated" "rotated rotated-back" "city zoomed" "zoomed zoomed-out" "city scrolled" "stayed question" "stayed mapinfo"; do
    set -- $pair
    d=$(differs "$1" "$2")
    echo "$1 / $2: $d pixels differ"
    case "$d" in ''|*[!0-9]*) echo "could not compare $1 and $2"; exit 1 ;; esac
    [ "$d" -gt 2000 ] || { echo "$2 looks like $1"; exit 1; }
done
echo ok
INSIDE

# Founding the city and the many steps after it take longer than the other runs on a loaded machine.
export XVFB_TIMEOUT=220
run_inside "$zorvane" "$out"
