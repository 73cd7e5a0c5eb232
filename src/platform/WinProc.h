// The one window and the window procedure.
#pragma once

#include "host/Win32.h"

#include <cstdint>

extern HWND MainWindow;
extern HINSTANCE AppInstance;
extern uint32_t TraceFrame;

int InitWindow(HINSTANCE instance, int showState);
LRESULT WinProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
