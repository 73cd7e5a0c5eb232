// The program's entry point: the front end in the one window.
#pragma once

#include "host/Win32.h"

// 0 when the window could not be made, else the front end's result.
int WinMain(HINSTANCE instance, HINSTANCE previous, char* commandLine, int showState);
