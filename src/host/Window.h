// The host's side of the window stand-ins: what the message queue needs to deliver to a window.
#pragma once

#include "host/Win32.h"

namespace host {

// The procedure of a live window, or null for a destroyed or unknown handle.
WNDPROC WindowProcOf(HWND hwnd);

// The window that shows on the machine and receives its input, or null.
HWND InputWindow();

// The size the program sees as its screen: the default display mode until a window exists.
int ScreenWidth();
int ScreenHeight();

} // namespace host
