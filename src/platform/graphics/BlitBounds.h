// Whether a picture's blit can write anything, judged from its size alone: a caller that keeps the
// size beside the picture passes over a hidden one without reading it.
#pragma once

#include "host/Win32.h"
#include "platform/graphics/Draw.h"

// True when DrawFileData (or DrawFileDataTwin) of srcRect, given at zoom 1, at (x, y) with this clip
// writes no pixel: the rectangle lies off the clip or wholly in the picture a scroll kept.
bool FileDataBlitHidden(int x, int y, const RECT* clip, const RECT& srcRect);
// The same for a blit to the screen rectangle d, already at the zoom. A rectangle within a hidden one
// is hidden. Inline: the scroll's walk asks it of most cells it passes over.
inline bool ScreenBlitHidden(const RECT& d, const RECT* clip) {
    // Drawing an effect captures is never hidden.
    if (DrawRedirectTarget || !clip)
        return false;
    const RECT& c = *clip;
    if (!(d.right > c.left && d.bottom > c.top && d.left < c.right && d.top < c.bottom))
        return true;
    return RectContainsRect(&ScrollKeptRect, &d) != 0;
}
