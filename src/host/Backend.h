// The one seam between the Windows stand-ins and the machine: SDL2 for play, headless for tests.
// Everything above this interface is shared; only src/host/sdl/ includes SDL.
#pragma once

#include "host/Win32.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace host {

class Backend {
public:
    virtual ~Backend() = default;

    // The one window; width and height are the display mode's pixels. The title is UTF-8.
    virtual bool OpenWindow(const std::string& titleUtf8, int width, int height) = 0;
    virtual void CloseWindow() = 0;
    virtual bool HasWindow() const = 0;
    // A display mode change keeps the window and changes its logical size.
    virtual bool SetDisplaySize(int width, int height) = 0;

    // Shows one 8-bit frame through a 256-entry palette of 0x00RRGGBB colours.
    virtual void Present(const uint8_t* pixels, int pitch, int width, int height,
                         const uint32_t* palette) = 0;
    // The same, told that only the rows marked non-zero in `changed` (a byte a row) may differ from
    // the frame presented last: a back end that keeps its picture converts those rows alone.
    virtual void PresentChanged(const uint8_t* pixels, int pitch, int width, int height,
                                const uint32_t* palette, const uint8_t* changed) {
        (void)changed;
        Present(pixels, pitch, width, height, palette);
    }

    // Areas of the frame (right and bottom outside) shown through a palette of their own, the rest
    // through the frame's: the interface stays as drawn while an effect fades the map's colours. A
    // null palette or no areas: the whole frame through its own palette.
    virtual void SetSteadyAreas(const uint32_t* palette, const RECT* areas, int count) {
        (void)palette;
        (void)areas;
        (void)count;
    }

    // Appends the input that arrived since the last call, already as window messages
    // (mouse coordinates in the display mode's pixels, typed text as CP950 bytes).
    virtual void PumpEvents(std::vector<MSG>& out) = 0;
    // Blocks until input may be waiting, or the timeout passes (-1 waits without limit).
    virtual void WaitEvents(int timeoutMs) = 0;

    // Milliseconds since program start; the headless clock moves only when told.
    virtual uint32_t Ticks() = 0;

    virtual void ShowSystemCursor(bool show) = 0;
    // Keeps the cursor, and so the mouse positions reported, inside the area (display-mode pixels,
    // right and bottom outside it), cut to the display; null frees it. False when no pixel is left.
    // A back end with no pointer of its own (a test double, the bench) has nothing to hold.
    virtual bool SetCursorClip(const RECT*) { return true; }
    // A modal box of the platform; text and title are UTF-8.
    virtual void ShowMessageBox(const std::string& titleUtf8, const std::string& textUtf8) = 0;

    // Audio: a stream of interleaved 16-bit stereo frames pulled by the device through `mix`.
    using MixCallback = std::function<void(int16_t* frames, int frameCount)>;
    virtual bool OpenAudio(int sampleRate, MixCallback mix) = 0;
    virtual void CloseAudio() = 0;
    virtual void LockAudio() = 0;
    virtual void UnlockAudio() = 0;
};

// The area cut to a display of width x height (either 0: not cut); false when it holds no pixel.
inline bool CutToDisplay(RECT* area, int width, int height) {
    if (width > 0 && height > 0) {
        area->left = area->left < 0 ? 0 : area->left;
        area->top = area->top < 0 ? 0 : area->top;
        area->right = area->right > width ? width : area->right;
        area->bottom = area->bottom > height ? height : area->bottom;
    }
    return area->left < area->right && area->top < area->bottom;
}

// A mouse message's lParam with its point held inside the area.
inline LPARAM ClampPointTo(LPARAM point, const RECT& area) {
    LONG x = LOWORD(point), y = HIWORD(point);
    x = x < area.left ? area.left : (x >= area.right ? area.right - 1 : x);
    y = y < area.top ? area.top : (y >= area.bottom ? area.bottom - 1 : y);
    return MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y));
}

inline bool IsMouseMessage(UINT message) {
    return message >= WM_MOUSEMOVE && message <= WM_RBUTTONDBLCLK;
}

// The back end chosen at start (ZORVANE_HOST=headless, else SDL2). Asking for it before it is chosen
// stops the program with a message: that is a fault in start-up order, not something to paper over
// with a window-less machine.
Backend& GetBackend();
void SetBackend(std::unique_ptr<Backend> backend);
// Tests and tools call this first: until they choose, they are given a headless back end.
void AllowHeadlessDefault();

} // namespace host
