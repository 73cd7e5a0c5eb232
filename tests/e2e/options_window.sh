#!/usr/bin/env bash
# The title's options dialog in the real SDL window under Xvfb: "遊戲選項" opens it, clicks on the
# music slider's track lower the music volume, OK stores it in the options file; after a restart the
# program reads the new volume back and the dialog shows it. The screenshots are kept in the output
# folder.
# Usage: options_window.sh ZORVANE DATA_DIR OUTPUT_DIR. Exits 77 (skipped) without Xvfb or xdotool.
set -u
zorvane=$1
data=$2
out=$3
source "$(dirname "${BASH_SOURCE[0]}")/xvfb_lib.sh"
needs_tools xvfb-run xdotool import iconv
make_work "$data" "$out"
rm -f "$out"/options-*.png

cat > "$work/inside.sh" <<'INSIDE'
set -u
source "$LIB"
log() { iconv -f CP950 -t UTF-8 "$ZORVANE_DATA/error.lst" 2>/dev/null; }
# The third menu button, once its hover animation has ended.
open_options() {
    xdotool mousemove --window "$wid" 140 170
    sleep 1
    xdotool click 1
    sleep 1.5
    xdotool mousemove --window "$wid" 700 580
    sleep 0.3
    import -window "$wid" "$OUT/options-$1.png"
}
start first
open_options opened
# The dialog stands at (100, 50); its music slider runs along y 210 from x 330: each click left of
# the thumb takes a step off the volume.
for _ in 1 2 3 4 5 6; do xdotool mousemove --window "$wid" 340 214 click 1; sleep 0.2; done
xdotool mousemove --window "$wid" 700 580
sleep 0.3
import -window "$wid" "$OUT/options-lowered.png"
xdotool mousemove --window "$wid" 400 505 click 1
sleep 1
xdotool key F12
finish first
[ $ended -eq 1 ] && [ $rc -eq 0 ] || { echo "zorvane ended with $rc (ended $ended) after F12"; exit 1; }
grep -a "MusicVolume" "$ZORVANE_REGISTRY"
stored=$(grep -a "^MusicVolume=3:" "$ZORVANE_REGISTRY" | cut -d: -f2)
[ -n "$stored" ] && [ "$stored" != "60000000" ] || { echo "the music volume was not stored ($stored)"; exit 1; }
volume=$((16#${stored:0:2}))
echo "stored music volume: $volume"
[ "$volume" -lt 96 ] && [ "$volume" -ge 70 ] || { echo "the music volume did not go down"; exit 1; }
cp "$ZORVANE_DATA/error.lst" "$OUT/options-first-log.txt" 2>/dev/null || true

start second
log | grep -a "Value\[" | head -1
log | grep -aq "Value\[[0-9]*,[0-9]*,[0-9]*,[0-9]*,[0-9]*,[0-9]*,[0-9]*,[0-9]*,$volume," ||
    { echo "the restart did not read the music volume $volume back"; exit 1; }
open_options reopened
xdotool key Escape
sleep 1
xdotool key F12
finish second
[ $ended -eq 1 ] && [ $rc -eq 0 ] || { echo "zorvane ended with $rc (ended $ended) after F12"; exit 1; }
stored_again=$(grep -a "^MusicVolume=3:" "$ZORVANE_REGISTRY" | cut -d: -f2)
[ "$stored_again" = "$stored" ] || { echo "cancel changed the stored volume ($stored_again)"; exit 1; }
echo ok
INSIDE

run_inside "$zorvane" "$out"
