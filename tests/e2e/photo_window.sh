#!/usr/bin/env bash
# A photo of a new city in the real SDL window under Xvfb: Rivermouth is founded by mouse (its rank
# notice and tutorial answered), the toolbar's sixth category opens its page on the command panel, and
# the page's camera button takes the photo; the game names it in its log, and the BMP it wrote into
# "Gallery" is opened by ImageMagick, a reader of its own, as an 800x600 picture of 8-bit colour.
# The screenshots and the photo (as PNG) are kept in the output folder.
# Usage: photo_window.sh ZORVANE DATA_DIR OUTPUT_DIR. Exits 77 (skipped) without Xvfb or xdotool.
set -u
zorvane=$1
data=$2
out=$3
source "$(dirname "${BASH_SOURCE[0]}")/xvfb_lib.sh"
needs_tools xvfb-run xdotool import identify convert iconv
make_work "$data" "$out"
rm -f "$out"/photo-*
rm -rf "$work/data/Gallery"

cat > "$work/inside.sh" <<'INSIDE'
set -u
source "$LIB"
log() { log_text; }
start photo
# The title takes clicks once its first frame is up; a loaded machine may take a while.
wait_log "^lpDDSBack" 0 30
sleep 1
found_city photo
# The pause button: a paused city opens no further tutorial window or box while the photo is taken.
xdotool mousemove --window "$wid" 540 392 click 1
xdotool mousemove --window "$wid" 400 300
sleep 0.5
import -window "$wid" "$OUT/photo-city.png"
# The sixth category of the toolbar, then the third button of its page; the panel slides in first.
xdotool mousemove --window "$wid" 427 586 click 1
sleep 1.5
import -window "$wid" "$OUT/photo-page.png"
for _ in 1 2 3; do
    xdotool mousemove --window "$wid" 246 477 click 1
    # The flash and the sepia fade run before the file is written.
    wait_log "^Photo: " 0 20 && break
done
xdotool mousemove --window "$wid" 400 300
sleep 0.5
import -window "$wid" "$OUT/photo-after.png"
log > "$OUT/photo-log.txt"
quit_program photo
INSIDE

export XVFB_TIMEOUT=240
run_inside "$zorvane" "$out" || { echo "the window run failed or did not end in time"; exit 1; }
grep -a "^Photo: " "$out/photo-log.txt" || { echo "the camera button took no photo"; exit 1; }
# The game writes its paths with backslashes.
name=$(grep -a "^Photo: " "$out/photo-log.txt" | head -1 | cut -d' ' -f2 | tr -d '\r' | tr '\\' /)
case "$name" in Gallery/*.bmp) ;; *) echo "the photo $name is not a BMP in Gallery"; exit 1 ;; esac
photo="$work/data/$name"
[ -s "$photo" ] || { echo "the log names $name, but no such file was written"; exit 1; }
found=$(identify -format '%m %w %h %z' "$photo") || { echo "identify cannot open $name"; exit 1; }
echo "identify: $found"
# ImageMagick names the Windows 3 form of the format BMP3.
case "$found" in
"BMP 800 600 8" | "BMP3 800 600 8") ;;
*) echo "the photo is not an 800x600 BMP of 8-bit colour"; exit 1 ;;
esac
colours=$(identify -format '%k' "$photo")
echo "colours in the photo: $colours"
[ "$colours" -gt 16 ] || { echo "the photo is nearly blank"; exit 1; }
convert "$photo" "$out/photo-photo.png"
echo ok
