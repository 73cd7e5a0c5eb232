/*
 * Defines three globals, null or zero until other code sets them.
 */
#include "shell/WinMain.h"

HWND MainWindow = nullptr;
HINSTANCE AppInstance = nullptr;
uint32_t TraceFrame = 0;
