// The backgrounds of the two city dialogs ("選擇新城市.bmp" and "選擇載入城市.bmp"): the navy panel of the
// house style with its title band, the wells the list, the preview and the summary sit in, and the
// emblems that tell the two apart. The program writes every text itself.
#pragma once

#include "Canvas.h"

namespace datagen {

constexpr int kCityDialogW = 600;
constexpr int kCityDialogH = 500;

// load false: the new-city dialog, with the options box under a short list; true: the load dialog,
// whose list runs down to the buttons.
Canvas CityDialogBackground(bool load);

} // namespace datagen
