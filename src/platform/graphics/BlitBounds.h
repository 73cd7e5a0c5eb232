// Whether a picture's blit can write anything, judged from its size alone: a caller that keeps the
// size beside the picture passes over a hidden one without reading it.
#pragma once

#include "host/Win32.h"

// True when DrawFileData (or DrawFileDataTwin) of srcRect, given at zoom 1, at (x, y) with this clip
// writes no pixel: the rectangle lies off the clip or wholly in the picture a scroll kept.
bool FileDataBlitHidden(int x, int y, const RECT* clip, const RECT& srcRect);
// The same for a blit to the screen rectangle d, already at the zoom. A rectangle within a hidden one
// is hidden.
bool ScreenBlitHidden(const RECT& d, const RECT* clip);
