// The game's name drawn as a gold logotype (a picture, not text).
#pragma once

#include "Canvas.h"

namespace datagen {

// Draws "ZORVANE" with its top-left at (x, y); letterHeight in pixels. Returns the width drawn.
int DrawLogo(Canvas& c, int x, int y, int letterHeight);
int LogoWidth(int letterHeight);

} // namespace datagen
