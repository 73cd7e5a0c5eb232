// The selection panel's pictures: its frame with the page window and the close mark, and the four
// faces of its turn button.
#pragma once

#include "Canvas.h"
#include "InterfaceArt.h"

namespace datagen {

// "PanelEvent.bmp": the page shows through index 237 inside the picture rectangle.
Canvas SelectionPanelFrame(const ScreenLayout& L);
// "PanelEventTurn.bmp": 35 x 140, the faces normal, pressed, disabled and hover stacked.
Canvas SelectionTurnFaces();

} // namespace datagen
