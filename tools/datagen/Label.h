// Captions on the generated pictures. Text must look exactly like the program's own, so it is drawn
// with the program's GDI text stand-in and its Chinese face; until that is in the tree this draws
// nothing and the pictures carry no captions.
#pragma once

#include "Canvas.h"

#include <cstdint>

namespace datagen {

enum class Align { Left, Centre, Right };

// text is Big5 (a narrow literal of the generator); y is the top of the text line.
void DrawLabel(Canvas& c, int x, int y, const char* text, uint8_t colour, int pixelHeight,
               Align align = Align::Left, int shadow = -1);

} // namespace datagen
