#!/usr/bin/env bash
# The real program in an SDL window under Xvfb: the window titled "Zorvane" appears at the
# display mode's size, a screenshot is taken, F12 ends the program normally.
# Usage: sdl_window.sh ZORVANE DATA_DIR OUTPUT_DIR. Exits 77 (skipped) without Xvfb or xdotool.
set -u
zorvane=$1
data=$2
out=$3
for tool in xvfb-run xdotool import; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "skipped: $tool is not installed"
        exit 77
    fi
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/data" "$out"
cp -r "$data/." "$work/data/"
rm -f "$out/window.png"

cat > "$work/inside.sh" <<'INSIDE'
set -u
"$ZV" > "$WORK/zorvane.log" 2>&1 &
pid=$!
# The window may be replaced while the display mode is set: look again until one answers.
wid=""
geometry=""
for _ in $(seq 60); do
    wid=$(timeout 30 xdotool search --sync --name '^Zorvane$' 2>/dev/null | tail -1)
    [ -n "$wid" ] && geometry=$(xdotool getwindowgeometry "$wid" 2>/dev/null | sed -n 's/.*Geometry: //p')
    [ -n "$geometry" ] && break
    sleep 0.5
done
if [ -z "$geometry" ]; then
    echo "no window titled Zorvane appeared"
    kill "$pid" 2>/dev/null
    cat "$WORK/zorvane.log"
    exit 1
fi
import -window root "$OUT/window.png"
xdotool windowfocus --sync "$wid"
xdotool key F12
for _ in $(seq 300); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
done
kill "$pid" 2>/dev/null
wait "$pid"
rc=$?
echo "geometry=$geometry rc=$rc"
cat "$WORK/zorvane.log"
[ "$geometry" = "800x600" ] || { echo "window is $geometry, expected 800x600"; exit 1; }
[ $rc -eq 0 ] || { echo "zorvane exited with $rc, expected 0"; exit 1; }
[ -s "$OUT/window.png" ] || { echo "no screenshot"; exit 1; }
echo ok
INSIDE

# The X and audio libraries keep allocations until exit; our own leaks are caught by the
# headless run.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
unset ZORVANE_HOST
export ZV="$zorvane" WORK="$work" OUT="$out"
export ZORVANE_DATA="$work/data" ZORVANE_WINDOWED=1 SDL_AUDIODRIVER=dummy
timeout 90 xvfb-run -a -s "-screen 0 1024x768x24" bash "$work/inside.sh"
