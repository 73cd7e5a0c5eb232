#include "OptionsArt.h"

#include "Paint.h"
#include "Palette.h"

namespace datagen {

Canvas OptionsDialogPage() {
    constexpr int w = 600, h = 500;
    Canvas c(w, h);
    Panel(c, 0, 0, w, h);
    // The title band; the program writes the title.
    Gradient(c, 6, 6, w - 12, 34, kNavy, 8.5, 5.0);
    c.HLine(6, w - 7, 40, ui::kGold);
    // The resolution, the sound and scrolling, and the game switches; each group's name sits on the
    // well's upper edge.
    const int wells[3][2] = {{52, 70}, {128, 150}, {288, 130}};
    for (const auto& well : wells) {
        Well(c, 20, well[0], w - 40, well[1]);
        c.HLine(24, w - 25, well[0] + 30, Shade(kNavy, 4));
    }
    // The buttons' ledge.
    c.HLine(20, w - 21, 428, ui::kGoldDark);
    c.HLine(20, w - 21, 429, Shade(kNavy, 8));
    return c;
}

} // namespace datagen
