// The title's options dialog: a titled navy panel with one sunk well per group of options, drawn
// where the dialog puts its controls.
#pragma once

#include "Canvas.h"

namespace datagen {

// "遊戲選項設定.bmp", 600 x 500.
Canvas OptionsDialogPage();

} // namespace datagen
