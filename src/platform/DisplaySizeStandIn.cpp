// STAND-IN, dropped when src/platform/Display.cpp defines the display globals: the screen size of the
// default display mode, so ClipToScreen links before the display exists.
#include <cstdint>

int32_t ScreenWidth = 800;
int32_t ScreenHeight = 600;
