#include "PanelArt.h"

#include "Icons.h"
#include "Paint.h"
#include "Palette.h"

namespace datagen {

Canvas CommandPanelPicture(int w, int h, const int list[4], const int pages[4], const int status[5]) {
    Canvas c(w, h);
    Panel(c, 0, 0, w, h);
    const int e32 = status[0], e36 = status[1], e37 = status[2], e38 = status[3], e39 = status[4];
    // The status band: a raised strip with a sunk well behind each pair of figures.
    Gradient(c, 6, 5, w - 12, e32 + 26, kNavy, 7.5, 4.5);
    c.HLine(6, w - 7, e32 + 30, ui::kGoldDark);
    c.HLine(6, w - 7, e32 + 31, ui::kOpaqueBlack);
    Well(c, e36 - 53, e32 - 4, 55, 28);
    Well(c, e37 - 2, e32 - 2, e39 + 4, 24);
    Well(c, e38 - 63, e32 - 4, 65, 28);
    // A house beside the population and a coin beside the funds.
    const int iconX = e36 - 53 - 17;
    if (iconX >= 6) {
        DrawIcon(c, iconX, e32 - 3, 13, 12, Icon::House, false);
        DrawIcon(c, iconX, e32 + 10, 13, 12, Icon::Coin, false);
    }
    Well(c, list[0] - 2, list[1] - 2, list[2] - list[0] + 4, list[3] - list[1] + 4);
    Well(c, pages[0] - 2, pages[1] - 2, pages[2] - pages[0] + 4, pages[3] - pages[1] + 4);
    return c;
}

} // namespace datagen
