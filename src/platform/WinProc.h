// The one window and the window procedure.
#pragma once

#include "host/Win32.h"

#include <cstdint>

class MsgReceiver;

extern HWND MainWindow;
extern HINSTANCE AppInstance;
extern uint32_t TraceFrame;
// 1 while the program is active during the line editor or the object-name dialog; those screens set
// it when they start and copy WM_ACTIVATEAPP's state into it.
extern uint32_t SubScreenActive;
// The receiver of all input that no record names: the current top window, which keeps it set as
// top windows come and go. Null before the first screen exists.
extern MsgReceiver* TopReceiver;

int InitWindow(HINSTANCE instance, int showState);
LRESULT WinProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
