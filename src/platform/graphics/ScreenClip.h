// Clipping of a blit to the screen: the destination is cut to the screen and the source moves with it.
#pragma once

#include "host/Win32.h"

#include <cstdint>

// Against ScreenWidth x ScreenHeight. A rectangle wholly outside is not emptied: the blit refuses it.
void ClipToScreen(RECT* destination, RECT* source);
// Against a screen of the given size.
void ClipToScreen(RECT* destination, RECT* source, int32_t width, int32_t height);
