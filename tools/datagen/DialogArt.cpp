#include "DialogArt.h"

#include "Paint.h"
#include "Palette.h"

namespace datagen {
namespace {

// Small gold brackets in the four inner corners of the panel's frame.
void CornerBrackets(Canvas& c) {
    const int w = c.Width(), h = c.Height();
    const int in = 9, arm = 14;
    for (int corner = 0; corner < 4; ++corner) {
        const int x = corner % 2 == 0 ? in : w - 1 - in;
        const int y = corner < 2 ? in + 30 : h - 1 - in;
        const int dx = corner % 2 == 0 ? 1 : -1, dy = corner < 2 ? 1 : -1;
        for (int i = 0; i < arm; ++i) {
            c.Put(x + dx * i, y, ui::kGold);
            c.Put(x, y + dy * i, ui::kGold);
            c.Put(x + dx * i, y + dy, ui::kGoldDark);
            c.Put(x + dx, y + dy * i, ui::kGoldDark);
        }
        c.FillRect(x + dx * 3 - (dx < 0 ? 1 : 0), y + dy * 3 - (dy < 0 ? 1 : 0), 2, 2, ui::kGoldLight);
    }
}

// A 2:1 diamond of rows with 2-pixel steps: half-width hw, so it is hw / 2 rows tall on each side.
void TileDiamond(Canvas& c, int cx, int top, int hw, uint8_t colour) {
    const int half = hw / 2;
    for (int r = 0; r < half; ++r) {
        const int span = 2 * (r + 1);
        c.HLine(cx - span, cx + span - 1, top + r, colour);
        c.HLine(cx - span, cx + span - 1, top + 2 * half - 1 - r, colour);
    }
}

// The new-city emblem: a grass tile with a road across it and a small lit block, in a gold ring.
void FoundingEmblem(Canvas& c, int cx, int cy) {
    c.FillEllipse(cx, cy, 13, 11, ui::kGoldDark);
    c.FillEllipse(cx, cy, 12, 10, Shade(kNavy, 3));
    TileDiamond(c, cx, cy - 4, 16, Shade(kGrass, 9));
    TileDiamond(c, cx, cy - 4, 12, Shade(kGrass, 11));
    for (int i = -6; i <= 6; i += 2)
        c.FillRect(cx + i, cy + i / 2 - 1, 2, 1, Shade(kGrey, 6));
    c.FillRect(cx - 6, cy - 10, 5, 7, Shade(kSand, 10));
    c.FillRect(cx - 1, cy - 9, 3, 6, Shade(kSand, 7));
    c.Put(cx - 4, cy - 8, Shade(kAmber, 13));
    c.Put(cx - 4, cy - 5, Shade(kAmber, 13));
}

// The load emblem: a ledger with gold clasps, seen from the front.
void LedgerEmblem(Canvas& c, int cx, int cy) {
    c.FillEllipse(cx, cy, 13, 11, ui::kGoldDark);
    c.FillEllipse(cx, cy, 12, 10, Shade(kNavy, 3));
    c.FillRect(cx - 7, cy - 7, 14, 14, Shade(kBrick, 6));
    c.FillRect(cx - 7, cy - 7, 2, 14, Shade(kBrick, 3));
    c.FillRect(cx - 4, cy - 5, 9, 1, Shade(kSand, 12));
    c.FillRect(cx - 4, cy - 2, 9, 1, Shade(kSand, 12));
    c.FillRect(cx - 4, cy + 1, 6, 1, Shade(kSand, 12));
    c.FillRect(cx + 5, cy - 3, 2, 4, ui::kGold);
    c.Frame(cx - 7, cy - 7, 14, 14, Shade(kBrick, 2));
}

// A thin gold mat around a well, as a frame around a picture.
void Mat(Canvas& c, int x, int y, int w, int h) {
    c.Frame(x - 3, y - 3, w + 6, h + 6, ui::kGoldDark);
    c.Frame(x - 2, y - 2, w + 4, h + 4, Shade(kNavy, 2));
}

// A dark skyline along the bottom of an area, a few windows lit: the city still to come.
void Skyline(Canvas& c, int x0, int x1, int base) {
    Rng rng(7);
    for (int x = x0; x < x1;) {
        const int w = rng.Range(10, 22), h = rng.Range(12, 34);
        const int right = x + w < x1 ? x + w : x1;
        c.FillRect(x, base - h, right - x, h, Shade(kNavy, 4));
        c.VLine(x, base - h, base - 1, Shade(kNavy, 5));
        for (int wy = base - h + 4; wy < base - 3; wy += 5)
            for (int wx = x + 3; wx + 2 < right; wx += 5)
                if (rng.Range(0, 6) == 0)
                    c.FillRect(wx, wy, 2, 2, Shade(kAmber, 11));
        x = right + rng.Range(1, 3);
    }
}

} // namespace

Canvas CityDialogBackground(bool load) {
    Canvas c(kCityDialogW, kCityDialogH);
    Panel(c, 0, 0, kCityDialogW, kCityDialogH);
    Gradient(c, 6, 6, kCityDialogW - 12, 26, kNavy, 8.5, 5.0);
    c.HLine(6, kCityDialogW - 7, 32, ui::kGold);
    c.HLine(6, kCityDialogW - 7, 33, ui::kGoldDark);
    CornerBrackets(c);
    if (load)
        LedgerEmblem(c, kCityDialogW - 26, 19);
    else
        FoundingEmblem(c, kCityDialogW - 26, 19);

    // The list, the preview and the summary, in the places the dialogs put their controls.
    const int listBottom = load ? 470 : 250;
    Well(c, 30, 50, 260, listBottom - 50);
    Mat(c, 320, 50, 240, 240);
    Well(c, 320, 50, 240, 240);
    Well(c, 320, 300, 240, 130);
    if (!load) {
        // The options box: difficulty above the line, the mode below it.
        c.Frame(30, 262, 260, 168, Shade(kNavy, 9));
        c.Frame(31, 263, 258, 166, Shade(kNavy, 1));
        c.HLine(40, 280, 390, Shade(kNavy, 8));
        c.HLine(40, 280, 391, Shade(kNavy, 2));
        Skyline(c, 14, 300, kCityDialogH - 10);
    }
    return c;
}

} // namespace datagen
