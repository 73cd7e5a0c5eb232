// The command panel's background: the house-style plate with a status band along its top (sunk
// wells behind the population, funds, gauges, date and rank, with their icons), the well of the page
// buttons and the well of the list and sub-panels.
#pragma once

#include "Canvas.h"

namespace datagen {

// list and pages: left, top, right, bottom; status: the layout entries 32, 36, 37, 38 and 39.
Canvas CommandPanelPicture(int w, int h, const int list[4], const int pages[4], const int status[5]);

} // namespace datagen
