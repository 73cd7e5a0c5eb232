#include "Label.h"

namespace datagen {

void DrawLabel(Canvas&, int, int, const char*, uint8_t, int, Align, int) {}

} // namespace datagen
