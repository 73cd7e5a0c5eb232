#!/usr/bin/env bash
# The real program in an SDL window under Xvfb: the window titled "Zorvane" appears at the
# display mode's size and shows the title; typing the developer keyword and F4 writes an 800x600
# 8-bit capture; a screenshot is taken with the cursor over a menu button; F12 ends the first run and
# the quit button the second, both normally, with no debug log left behind; closing the window while
# the typed map chooser runs ends the third run normally too.
# Usage: sdl_window.sh ZORVANE DATA_DIR OUTPUT_DIR. Exits 77 (skipped) without Xvfb or xdotool.
set -u
zorvane=$1
data=$2
out=$3
source "$(dirname "${BASH_SOURCE[0]}")/xvfb_lib.sh"
needs_tools xvfb-run xdotool import python3
make_work "$data" "$out"
rm -f "$out/window.png" "$out/capture.bmp"

cat > "$work/inside.sh" <<'INSIDE'
set -u
source "$LIB"

start keys
geometry=$(xdotool getwindowgeometry "$wid" | sed -n 's/.*Geometry: //p')
xdotool type --delay 20 bluefoxjumpsby
# F4 is taken once the title shows; on a loaded machine that may take a while.
for _ in $(seq 50); do
    xdotool key F4
    sleep 0.2
    ls "$ZORVANE_DATA"/Capture/ZVCap*.bmp >/dev/null 2>&1 && break
done
# What the window shows right after the capture, to hold against the capture's own pixels.
import -window "$wid" "$OUT/frame.png"
# Over the first menu button (117, 36 at 800x600), then a screenshot after its animation.
xdotool mousemove --window "$wid" 140 60
sleep 1
import -window root "$OUT/window.png"
xdotool key F12
finish keys
echo "geometry=$geometry rc=$rc"
[ "$geometry" = "800x600" ] || { echo "window is $geometry, expected 800x600"; exit 1; }
[ $rc -eq 0 ] || { echo "zorvane exited with $rc after F12, expected 0"; exit 1; }
[ ! -e "$ZORVANE_DATA/error.lst" ] || { echo "error.lst left after F12"; exit 1; }
[ -s "$OUT/window.png" ] || { echo "no screenshot"; exit 1; }
capture=$(ls "$ZORVANE_DATA"/Capture/ZVCap[0-9][0-9][0-9][0-9].bmp 2>/dev/null | head -1)
[ -n "$capture" ] || { echo "F4 after the developer keyword wrote no capture"; exit 1; }
cp "$capture" "$OUT/capture.bmp"
# The window shows the frame through the palette: apart from what animated between the capture
# and the screenshot (the title animation, a button), the pixels agree.
differ=$(compare -metric AE -fuzz 2% "$capture" "$OUT/frame.png" null: 2>&1 | cut -d' ' -f1)
echo "pixels differing from the capture: $differ"
case "$differ" in ''|*[!0-9]*) echo "could not compare the capture with the window"; exit 1 ;; esac
[ "$differ" -lt 20000 ] || { echo "the window does not show the captured frame"; exit 1; }
header=$(od -An -tu4 -j18 -N8 "$capture" | tr -s ' ')
bpp=$(od -An -tu2 -j28 -N2 "$capture" | tr -d ' ')
[ "$header" = " 800 600" ] && [ "$bpp" = "8" ] || { echo "capture is$header at $bpp bits"; exit 1; }

# The quit button (117, 203): hover until its animation has ended, then click.
start quit
xdotool mousemove --window "$wid" 140 225
# The button takes a click once its hover animation has ended.
for _ in $(seq 30); do
    sleep 0.5
    xdotool click 1
    kill -0 "$pid" 2>/dev/null || break
done
finish quit
[ $rc -eq 0 ] || { echo "zorvane exited with $rc after the quit button, expected 0"; exit 1; }
[ ! -e "$ZORVANE_DATA/error.lst" ] || { echo "error.lst left after the quit button"; exit 1; }
# Typed "loadbmp" opens the map chooser; the window manager's close (WM_DELETE_WINDOW, sent here
# as a window manager would: Xvfb runs none) must end the chooser, the title and the program.
start close
xdotool type --delay 20 loadbmp
sleep 1
python3 - "$wid" <<'PY'
import ctypes, sys
x = ctypes.cdll.LoadLibrary("libX11.so.6")
x.XOpenDisplay.restype = ctypes.c_void_p
x.XOpenDisplay.argtypes = [ctypes.c_char_p]
x.XInternAtom.restype = ctypes.c_ulong
x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
class ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("l", ctypes.c_long * 5)]
class Event(ctypes.Union):
    _fields_ = [("xclient", ClientMessage), ("pad", ctypes.c_long * 24)]
x.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.POINTER(Event)]
x.XFlush.argtypes = [ctypes.c_void_p]
display = x.XOpenDisplay(None)
if not display:
    sys.exit("no display")
window = int(sys.argv[1])
e = Event()
e.xclient.type = 33  # ClientMessage
e.xclient.window = window
e.xclient.message_type = x.XInternAtom(display, b"WM_PROTOCOLS", 0)
e.xclient.format = 32
e.xclient.l[0] = x.XInternAtom(display, b"WM_DELETE_WINDOW", 0)
x.XSendEvent(display, window, 0, 0, ctypes.byref(e))
x.XFlush(display)
PY
finish close
[ $ended -eq 1 ] || { echo "zorvane still ran after its window was closed in the map chooser"; exit 1; }
[ $rc -eq 0 ] || { echo "zorvane exited with $rc after its window was closed in the map chooser"; exit 1; }
[ ! -e "$ZORVANE_DATA/error.lst" ] || { echo "error.lst left after the window was closed"; exit 1; }
echo ok
INSIDE

run_inside "$zorvane" "$out"
