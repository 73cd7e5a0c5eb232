// The window class asks for no double clicks, yet list boxes and the file chooser wait for
// WM_LBUTTONDBLCLK: the host makes one out of a quick second left press, as Windows would for
// a class that asked. Used on the input of every back end.
#pragma once

#include "host/Win32.h"

namespace host {

class DoubleClick {
public:
    static constexpr DWORD kTimeMs = 500; // the desktop's double-click time
    static constexpr int kSlop = 2;       // half the double-click rectangle, in pixels

    // Turns a second left press within the time and the rectangle into WM_LBUTTONDBLCLK; the
    // press after a double click starts a new pair.
    void Apply(MSG& msg);
    void Reset() { armed_ = false; }

private:
    bool armed_ = false;
    DWORD time_ = 0;
    int x_ = 0;
    int y_ = 0;
};

} // namespace host
