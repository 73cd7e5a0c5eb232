// Captions on the generated pictures, drawn with the program's own GDI text and its Chinese face,
// so that they look exactly like the text the program draws itself.
#pragma once

#include "Canvas.h"

#include <cstdint>

namespace datagen {

enum class Align { Left, Centre, Right };

// text is Big5 (a narrow literal of the generator); y is the top of the text line. A shadow index
// >= 0 draws the text once more one pixel down and right, underneath.
void DrawLabel(Canvas& c, int x, int y, const char* text, uint8_t colour, int pixelHeight,
               Align align = Align::Left, int shadow = -1);

} // namespace datagen
