#include "OverviewArt.h"

#include "Label.h"
#include "Paint.h"
#include "Palette.h"

namespace datagen {

namespace {

// A small compass: a gold needle pointing up with a dark south half, on a sunk disc.
void Compass(Canvas& c, int cx, int cy, int r) {
    c.FillEllipse(cx, cy, r + 1, r + 1, ui::kOpaqueBlack);
    c.FillEllipse(cx, cy, r, r, Shade(kNavy, 2));
    for (int k = 0; k <= r - 2; ++k) {
        const int half = (r - 2 - k) / 3;
        c.HLine(cx - half, cx + half, cy - k, k > 0 ? ui::kGoldLight : ui::kGold);
        c.HLine(cx - half, cx + half, cy + k, Shade(kNavy, 8));
    }
    c.Put(cx, cy, ui::kWhite);
}

} // namespace

Canvas PanelMapFrame(const ScreenLayout& L) {
    Canvas c(L.panelMapW, L.panelMapH);
    Panel(c, 0, 0, c.Width(), c.Height());
    const int* m = L.mapRect;
    const int mw = m[2] - m[0], mh = m[3] - m[1];
    // A bevelled gold ring sunk into the panel around the window, lit from the upper left.
    c.Frame(m[0] - 4, m[1] - 4, mw + 8, mh + 8, Shade(kNavy, 1));
    c.HLine(m[0] - 3, m[0] + mw + 2, m[1] - 3, ui::kGoldDark);
    c.VLine(m[0] - 3, m[1] - 3, m[1] + mh + 2, ui::kGoldDark);
    c.HLine(m[0] - 3, m[0] + mw + 2, m[1] + mh + 2, ui::kGoldLight);
    c.VLine(m[0] + mw + 2, m[1] - 3, m[1] + mh + 2, ui::kGoldLight);
    c.Frame(m[0] - 2, m[1] - 2, mw + 4, mh + 4, ui::kGold);
    c.Frame(m[0] - 1, m[1] - 1, mw + 2, mh + 2, ui::kOpaqueBlack);
    // The window itself: the colour key, so the overview shows through.
    c.FillRect(m[0], m[1], mw, mh, 0);
    // The name plate under the window, where the panel has room for one.
    const int below = c.Height() - (m[3] + 4) - 6;
    if (below >= 16) {
        const int ph = std::min(22, below), py = m[3] + 4 + (below - ph) / 2 + 1;
        const int px = m[0] + 10, pw = mw - 20;
        Bevel(c, px, py, pw, ph, kNavy, 4, 1, true);
        c.Frame(px - 1, py - 1, pw + 2, ph + 2, ui::kGoldDark);
        DrawLabel(c, px + pw / 2 + ph / 2, py + (ph - (ph - 6)) / 2, "城市全圖", ui::kGoldLight, ph - 6,
                  Align::Centre, ui::kOpaqueBlack);
        Compass(c, px + ph / 2 + 2, py + ph / 2, ph / 2 - 2);
    }
    return c;
}

} // namespace datagen
