// The frame of the overview map panel: the panel's navy and gold with a clear window where the
// overview shows through, and a name plate under it.
#pragma once

#include "Canvas.h"
#include "InterfaceArt.h"

namespace datagen {

// "PanelMap.bmp": index 0 (the colour key) inside the layout's map rectangle.
Canvas PanelMapFrame(const ScreenLayout& L);

} // namespace datagen
