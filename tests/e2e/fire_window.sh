#!/usr/bin/env bash
# A fire started by mouse in the real SDL window under Xvfb: the headless run of the same play
# (FireRunTest) leaves the screen points of its clicks and of what it looked at; here the title's
# 新城市 and OK found the same city, the map toolbar's last category, its disasters page and the fire
# button take the incident tool at the slowest speed, and a press on the building starts the fire,
# as the game's log must tell; the city is paused for the picture. The boxes the city opens at random (such as "注意：犯罪率升高") are answered before each
# click and before each screenshot; a press a box took is made again. Against the shot before, the
# fire's flames show at the building, its sign on the overview and its icon in the strip. The
# screenshots are kept in the output folder.
# Usage: fire_window.sh ZORVANE DATA_DIR OUTPUT_DIR E2E_TESTS. Exits 77 (skipped) without Xvfb or
# xdotool.
set -u
zorvane=$1
data=$2
out=$3
e2e=$4
source "$(dirname "${BASH_SOURCE[0]}")/xvfb_lib.sh"
needs_tools xvfb-run xdotool import compare convert iconv
make_work "$data" "$out"
rm -f "$out"/fire-window-*
headless_export "$e2e" 'FireRunTest.*' ZV_FIRE_EXPORT "the headless run of the fire failed"

cat > "$work/inside.sh" <<'INSIDE'
set -u
source "$LIB"
shot_at() { import -window "$wid" "$OUT/fire-window-$1.png"; }
fail() {
    echo "$1"
    log_text | tail -30
    log_text > "$OUT/fire-window-log.txt"
    kill -9 "$pid"
    wait "$pid"
    exit 1
}
box_lines="^(EventNotice|LevelNotice|MessageBox\[)|^TrainingWindow: step"
# A screenshot with no box over it: taken again when a box opened meanwhile.
shot() {
    local seen
    for _ in 1 2 3 4; do
        answer_boxes
        xdotool mousemove --window "$wid" 400 60
        sleep 0.5
        seen=$(log_count "$box_lines")
        shot_at "$1"
        [ "$(log_count "$box_lines")" -eq "$seen" ] && [ "$(open_boxes)" -eq 0 ] && return 0
    done
    fail "a box covered every screenshot $1"
}
# What the run is at, with the time, and the log so far kept: a run the timeout ends leaves both.
step() {
    echo "$(date +%T) $1"
    log_text > "$OUT/fire-window-log.txt"
}
click() {
    xdotool mousemove --window "$wid" "$1" "$2"
    sleep 0.4
    xdotool click 1
    sleep 0.8
}
# The toolbar's category, the disasters page and the fire button, each with no box over the window.
take_tool() {
    while read -r _ x y; do
        answer_boxes
        click "$x" "$y"
        step "clicked $x $y"
    done < <(grep '^click ' "$WORK/points.txt")
}
start fire
step "started"
found_first_city fire
step "founded"
shot before
step "before"
read -r _ fx fy < <(grep '^fire ' "$WORK/points.txt")
read -r _ px py < <(grep '^pause ' "$WORK/points.txt")
take_tool
read -r _ rx ry < <(grep '^resume ' "$WORK/points.txt")
started=0
for _ in 1 2 3 4; do
    answer_boxes
    fires=$(log_count "^Incident: type 1 ")
    xdotool mousemove --window "$wid" "$fx" "$fy"
    sleep 0.4
    xdotool click 1
    # Paused at once, a few frames after the press started the fire and before the fire engines
    # come, the flames wait for their picture.
    sleep 0.5
    xdotool mousemove --window "$wid" "$px" "$py" click 1
    if wait_log "^Incident: type 1 " "$fires" 8; then
        started=1
        break
    fi
    step "pressed, no fire"
    # A box took the press, or the tool with it, or the pause came first: the city runs again and the
    # tool is taken again.
    answer_boxes
    click "$rx" "$ry"
    take_tool
done
[ $started -eq 1 ] || fail "no fire started at the pressed building"
# The speed the log tells last, once no box is open, must be 0; a box may have taken the click.
paused=0
for _ in 1 2 3 4; do
    answer_boxes
    log_text | grep -a "^Game speed " | tail -1 | grep -q "^Game speed 0," && { paused=1; break; }
    click "$px" "$py"
done
[ $paused -eq 1 ] || fail "the city was not paused"
step "paused"
shot burning
step "burning"
log_text > "$OUT/fire-window-log.txt"
quit_program fire
INSIDE

# A loaded machine takes long to found the city and to answer its boxes.
export XVFB_TIMEOUT=280
run_inside "$zorvane" "$out" || { echo "the window run failed or did not end in time"; exit 1; }
grep -a "^Incident: " "$out/fire-window-log.txt"
# The region of a w x h box centred on (x, y) of shot $1, cut to $WORK/$1-$6.png.
crop() { convert "$out/fire-window-$1.png" -crop "$4x$5+$(($2 - $4 / 2))+$(($3 - $5 / 2))" +repage "$work/$1-$6.png"; }
changed() { compare -metric AE -fuzz 2% "$work/before-$1.png" "$work/burning-$1.png" null: 2>&1 | cut -d' ' -f1; }
# Flame-coloured pixels: bright orange to yellow.
flames() {
    convert "$work/$1-$2.png" -fx 'r>0.8 && g>0.3 && g<0.85 && b<0.35 ? 1 : 0' -format '%[fx:round(mean*w*h)]' info:
}
check() {
    local name=$1 x=$2 y=$3 w=$4 h=$5 least=$6 d
    crop before "$x" "$y" "$w" "$h" "$name"
    crop burning "$x" "$y" "$w" "$h" "$name"
    d=$(changed "$name")
    echo "$name: $d pixels changed"
    case "$d" in '' | *[!0-9]*) echo "could not compare the $name"; exit 1 ;; esac
    [ "$d" -ge "$least" ] || { echo "nothing new at the $name"; exit 1; }
}
read -r _ cx cy < <(grep '^cell ' "$work/points.txt")
read -r _ sx sy < <(grep '^sign ' "$work/points.txt")
read -r _ tx ty < <(grep '^strip ' "$work/points.txt")
# The flames rise over the building's cell; the sign is 20 pixels square; the icon 40 x 30.
check building "$cx" "$((cy - 20))" 80 80 150
check sign "$sx" "$sy" 20 20 30
check strip "$tx" "$ty" 40 30 100
before=$(flames before building)
after=$(flames burning building)
echo "flame-coloured pixels at the building: $before before, $after burning"
[ "$after" -ge $((before + 40)) ] || { echo "no flames at the building"; exit 1; }
echo ok
