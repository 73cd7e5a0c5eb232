#include "InterfaceArt.h"
#include "OptionsArt.h"
#include "OverviewArt.h"
#include "PanelArt.h"

#include "DialogArt.h"
#include "Icons.h"
#include "Label.h"
#include "Logo.h"
#include "Paint.h"
#include "Palette.h"
#include "SelectionArt.h"
#include "StatsArt.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace datagen {
namespace {

constexpr double kPi = 3.14159265358979;

const ScreenLayout kLayouts[2] = {
    {1024,
     768,
     {150, 150, 150, 150},
     {45, 115, 187, 259},
     45,
     680,
     300,
     56,
     470,
     39,
     286,
     285,
     286,
     285,
     470,
     255,
     400,
     162,
     470,
     260,
     {26, 28, 257, 259},
     {30, 53, 263, 267},
     12,
     48,
     32,
     316,
     28,
     {59, 48, 459, 210},
     {8, 49, 46, 199}},
    {800,
     600,
     {117, 117, 117, 117},
     {36, 91, 147, 203},
     30,
     520,
     240,
     44,
     362,
     30,
     228,
     251,
     228,
     251,
     362,
     220,
     288,
     136,
     362,
     224,
     {26, 26, 199, 199},
     {30, 53, 203, 233},
     10,
     36,
     24,
     240,
     22,
     {59, 48, 347, 184},
     {8, 39, 46, 189}},
};

// ---------------------------------------------------------------- the title picture

// A point of a ground cell: u toward its right corner, v toward its left corner.
Pt CellPoint(double cx, double top, double u, double v) {
    return {cx + (u - v) * 32.0, top + (u + v) * 16.0};
}

// A road deck across a river cell, along v (alongV) or along u: its shadow on the water, a front face,
// the asphalt and a lit and a shaded parapet.
void BridgeDeck(Canvas& c, double cx, double top, bool alongV) {
    auto quad = [&](double a0, double a1, double dx, double dy) {
        std::vector<Pt> q;
        const double ends[4][2] = {{a0, 0}, {a1, 0}, {a1, 1}, {a0, 1}};
        for (const auto& e : ends) {
            Pt p = alongV ? CellPoint(cx, top, e[0], e[1]) : CellPoint(cx, top, e[1], e[0]);
            q.push_back({p.x + dx, p.y + dy});
        }
        return q;
    };
    c.FillPolygon(quad(0.22, 0.78, 5, 6), Shade(kWater, 2));
    c.FillPolygon(quad(0.22, 0.78, 0, 3), Shade(kGrey, 4));
    c.FillPolygon(quad(0.22, 0.78, 0, 0), Shade(kGrey, 6));
    c.FillPolygon(quad(0.22, 0.30, 0, -1), Shade(kGrey, 12));
    c.FillPolygon(quad(0.70, 0.78, 0, -1), Shade(kGrey, 9));
}

void DrawSkyline(Canvas& c) {
    const int w = c.Width(), h = c.Height();
    Rng rng(20240611u + w);
    const int horizon = static_cast<int>(h * 0.56);
    // Dusk: deep navy overhead, slate, then a red-gold glow along the horizon.
    for (int y = 0; y < h; ++y) {
        double t = std::min(1.0, y / double(horizon));
        for (int x = 0; x < w; ++x) {
            // Navy overhead, through violet, into the red-gold glow: each pair of neighbouring ramps is
            // dithered into the other over a band, at shades of about the same lightness.
            const double a0 = 0.66, a1 = 0.80, b1 = 0.94;
            const uint8_t navy = DitherShade(kNavy, 1.0 + std::min(t, a1) * 7.0, x, y);
            const uint8_t violet =
                DitherShade(kSlate, 5.5 + std::clamp((t - a0) / (b1 - a0), 0.0, 1.0) * 2.5, x, y);
            const uint8_t glow = DitherShade(kFire, 2.0 + std::max(0.0, t - a1) * 55, x, y);
            uint8_t col;
            if (t < a0)
                col = navy;
            else if (t < a1)
                col = (t - a0) / (a1 - a0) > Bayer(x, y) ? violet : navy;
            else
                col = (t - a1) / (b1 - a1) > Bayer(x, y) ? glow : violet;
            c.Put(x, y, col);
        }
    }
    for (int i = 0; i < w * h / 700; ++i) {
        int x = rng.Range(0, w - 1), y = rng.Range(0, horizon / 2);
        c.Put(x, y, Shade(kIce, rng.Range(10, 15)));
    }
    // Far hills against the glow.
    std::vector<Pt> hills = {{0, double(h)}};
    for (int x = 0; x <= w; x += 4)
        hills.push_back({double(x), horizon - 14 - 26 * std::sin(x * 0.005 + 1.3) - 9 * std::sin(x * 0.019) -
                                        rng.Range(0, 2)});
    hills.push_back({double(w), double(h)});
    c.FillPolygon(hills, Shade(kSlate, 2));
    // The city: an isometric field of blocks, roads, a river and parks, lit from the upper left.
    const int tileW = 64, tileH = 32;
    const int originX = w / 2 + 40, originY = horizon - 20;
    const int n = w / tileW + (h - originY) / tileH + 8;
    for (int sum = 0; sum < 2 * n; ++sum)
        for (int i = 0; i <= sum; ++i) {
            int j = sum - i;
            if (i >= n || j >= n)
                continue;
            double cx = originX + (i - j) * tileW / 2.0;
            double top = originY + (i + j) * tileH / 2.0 - n * tileH / 2.0 + 64;
            if (cx < -tileW || cx > w + tileW || top > h || top < horizon - 8)
                continue;
            bool road = (i % 5 == 0) || (j % 6 == 0);
            int bend = static_cast<int>(std::lround(3 * std::sin(i * 0.3)));
            bool river = std::abs((i - j) - 4 + bend) <= 1;
            uint32_t seed = static_cast<uint32_t>(i * 7919 + j * 104729);
            if (river) {
                TerrainDiamond(c, cx, top, tileW / 2.0, tileH / 2.0, kWater, 5.0, 0.8, seed);
                if (i % 5 == 0)
                    BridgeDeck(c, cx, top, true);
                if (j % 6 == 0)
                    BridgeDeck(c, cx, top, false);
                continue;
            }
            if (road) {
                TerrainDiamond(c, cx, top, tileW / 2.0, tileH / 2.0, kGrey, 3.5, 0.5, seed);
                if ((i + j) % 2 == 0)
                    c.Put(static_cast<int>(cx), static_cast<int>(top + tileH / 2.0), Shade(kAmber, 12));
                continue;
            }
            TerrainDiamond(c, cx, top, tileW / 2.0, tileH / 2.0, kGrass, 4.0, 1.2, seed);
            Rng b(seed);
            int kind = b.Range(0, 9);
            if (kind < 3) {
                for (int k = 0; k < 3; ++k) {
                    double tx = cx + b.Range(-16, 16), ty = top + tileH / 2.0 + b.Range(-6, 6);
                    c.FillEllipse(tx + 3, ty, 6, 2.5, Shade(kLeaf, 1));
                    c.FillEllipse(tx, ty - 9, 6.5, 7.5, Shade(kLeaf, 3));
                    c.FillEllipse(tx - 2, ty - 11, 3.5, 4, Shade(kLeaf, 6));
                }
                continue;
            }
            // Taller blocks stand toward the middle of the view: a skyline with a centre.
            double centre = 1.0 - std::min(1.0, std::abs(cx - w * 0.62) / (w * 0.5));
            double height = 12 + b.Range(0, 24) + centre * centre * b.Range(0, 130);
            static const int tops[4][2] = {{kSlate, 6}, {kBrick, 6}, {kSand, 8}, {kGrey, 8}};
            const int* tp = tops[b.Range(0, 3)];
            int side = b.Range(0, 2) == 0 ? kSand : kGrey;
            double hw = tileW / 2.0 - 7, hh = tileH / 2.0 - 3.5;
            IsoBox(c, cx, top + 3.5, hw, hh, height, tp[0], tp[1], side, side == kSand ? 4 : 5);
            IsoWindows(c, cx, top + 3.5, hw, hh, height, static_cast<int>(height / 10), Shade(kAmber, 13),
                       Shade(kSlate, 2), seed + 5);
            OutlineBox(c, cx, top + 3.5, hw, hh, height, Shade(side, 0));
        }
}

void DrawMenuBacking(Canvas& c, const ScreenLayout& L) {
    int x0 = L.menuX[0] - 24, y0 = L.menuY[0] - 18;
    int x1 = L.menuX[0] + L.menuFrameW + 20, y1 = L.menuY[3] + L.menuFrameH + 18;
    // A smoked-glass plate: every other pixel darkened, so the city shows through.
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if (((x + y) & 1) == 0 || y == y0 || y == y1 - 1)
                c.Put(x, y, ui::kBlack);
    c.Frame(x0, y0, x1 - x0, y1 - y0, ui::kGoldDark);
    c.Frame(x0 + 2, y0 + 2, x1 - x0 - 4, y1 - y0 - 4, ui::kGold);
    c.HLine(x0 + 2, x1 - 3, y0 + 2, ui::kGoldLight);
}

} // namespace

const ScreenLayout& LayoutFor(int mode) {
    return kLayouts[mode == 0 ? 0 : 1];
}

namespace {

Canvas MainForm(const ScreenLayout& L) {
    Canvas c(L.width, L.height);
    DrawSkyline(c);
    DrawMenuBacking(c, L);
    // The logo stands right of the menu plate and its hover bar, as large as the gap allows.
    const int plateRight = L.menuX[0] + L.menuFrameW + 20;
    const int gap = L.width - plateRight - 2 * (L.width / 40);
    int letter = L.height / 9;
    while (letter > 12 && LogoWidth(letter) > gap)
        --letter;
    int lw = LogoWidth(letter);
    int lx = plateRight + (L.width - plateRight - lw) / 2, ly = L.height / 12;
    DrawLogo(c, lx, ly, letter);
    DrawLabel(c, lx + lw / 2, ly + letter + letter / 2, "城市交通建設模擬", 232, L.height / 28, Align::Centre,
              ui::kOpaqueBlack);
    static const char* const kMenu[4] = {"新城市", "載入城市", "遊戲選項", "離開遊戲"};
    int textH = L.menuFrameH / 2;
    for (int i = 0; i < 4; ++i)
        DrawLabel(c, L.menuX[i] + L.menuFrameH + 12, L.menuY[i] + (L.menuFrameH - textH) / 2 - 2, kMenu[i],
                  ui::kWhite, textH, Align::Left, ui::kOpaqueBlack);
    return c;
}

// ---------------------------------------------------------------- cursors

// The classic slanted pointer with its tip at (tx, ty).
void DrawPointer(Canvas& c, int tx, int ty, int size) {
    double s = size / 20.0;
    std::vector<Pt> pts = {{0, 0}, {0, 16}, {4, 12.5}, {7, 19}, {10, 17.8}, {7, 11.5}, {12, 11.5}};
    for (Pt& p : pts) {
        p.x = tx + p.x * s;
        p.y = ty + p.y * s;
    }
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            std::vector<Pt> o = pts;
            for (Pt& p : o) {
                p.x += dx;
                p.y += dy;
            }
            c.FillPolygon(o, ui::kOpaqueBlack);
        }
    c.FillPolygon(pts, ui::kWhite);
    // A touch of shade on the right flank.
    c.Line(tx + static_cast<int>(7 * s), ty + static_cast<int>(12 * s), tx + static_cast<int>(9 * s),
           ty + static_cast<int>(17 * s), Shade(kGrey, 11));
    c.Put(tx, ty, ui::kWhite);
}

Canvas NormalCursor() {
    Canvas c(32, 32);
    DrawPointer(c, 12, 1, 22);
    return c;
}

void AddScrollCursors(PackWriter& pack) {
    struct Spec {
        const char* name;
        int w, h, hx, hy;
    };
    const Spec specs[8] = {{"CursorLeft.bmp", 20, 19, 0, 9},   {"CursorLD.bmp", 17, 19, 0, 18},
                           {"CursorDown.bmp", 19, 20, 9, 19},  {"CursorRD.bmp", 17, 19, 16, 18},
                           {"CursorRight.bmp", 20, 19, 19, 9}, {"CursorRU.bmp", 17, 19, 16, 0},
                           {"CursorUp.bmp", 19, 20, 9, 0},     {"CursorLU.bmp", 17, 19, 0, 0}};
    for (const Spec& s : specs) {
        // The arrow points from the picture's centre toward the hot spot, whose pixel is the tip.
        double cx = (s.w - 1) / 2.0, cy = (s.h - 1) / 2.0;
        double dx = s.hx - cx, dy = s.hy - cy;
        double len = std::sqrt(dx * dx + dy * dy);
        Canvas c(s.w, s.h);
        double length = std::min(s.w, s.h) - 3.0;
        Arrow(c, s.hx + 0.5 - dx / len * 0.5, s.hy + 0.5 - dy / len * 0.5, dx, dy, length, length * 0.85, 231,
              ui::kOpaqueBlack);
        c.Put(s.hx, s.hy, ui::kOpaqueBlack);
        pack.Add(s.name, c);
    }
}

Canvas ZoomCursors() {
    Canvas c(22, 154);
    for (int f = 0; f < 7; ++f) {
        int y = f * 22;
        if (f == 0) {
            DrawPointer(c, 6, y + 3, 16);
            continue;
        }
        if (f == 5) { // dragging: a four-way arrow
            for (int d = 0; d < 4; ++d) {
                double ax = d == 0 ? 1 : d == 1 ? -1 : 0, ay = d == 2 ? 1 : d == 3 ? -1 : 0;
                Arrow(c, 11 + ax * 10, y + 11 + ay * 10, ax, ay, 9, 8, ui::kWhite, ui::kOpaqueBlack);
            }
            c.FillRect(9, y + 9, 5, 5, ui::kWhite);
            continue;
        }
        // Magnifiers: + for the left button (zoom in), - for the right; long holds glow gold.
        bool plus = f == 1 || f == 3;
        bool held = f == 2 || f == 3;
        c.ThickLine(13, y + 13, 20, y + 20, 3.5, ui::kOpaqueBlack);
        c.ThickLine(13, y + 13, 19.5, y + 19.5, 2, Shade(kEarth, 9));
        c.FillEllipse(9, y + 9, 8.5, 8.5, ui::kOpaqueBlack);
        c.FillEllipse(9, y + 9, 7, 7, held ? 231 : ui::kWhite);
        c.FillEllipse(9, y + 9, 5.5, 5.5, Shade(kWater, held ? 9 : 13));
        c.FillRect(5, y + 8, 9, 2, ui::kOpaqueBlack);
        if (plus)
            c.FillRect(8, y + 5, 2, 9, ui::kOpaqueBlack);
    }
    return c;
}

Canvas ToolCursors() {
    static const Icon kTools[19] = {Icon::Wrench,  Icon::House, Icon::Shop,      Icon::Factory,
                                    Icon::Road,    Icon::Rail,  Icon::Bridge,    Icon::Bus,
                                    Icon::Train,   Icon::Metro, Icon::Plane,     Icon::Bulldozer,
                                    Icon::Grass,   Icon::Water, Icon::Magnifier, Icon::Flame,
                                    Icon::Whistle, Icon::Floor, Icon::Route};
    Canvas c(44, 665);
    for (int f = 0; f < 19; ++f) {
        int y = f * 35;
        DrawIcon(c, 16, y + 9, 26, 26, kTools[f]);
        DrawPointer(c, 0, y, 14);
    }
    return c;
}

// ---------------------------------------------------------------- digits

// A 9 x 13 cell per digit: segment digits in gold on a dark plate.
Canvas DigitStrip() {
    Canvas c(90, 13, ui::kBlack);
    static const int seg[10] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F};
    for (int d = 0; d < 10; ++d) {
        int x = d * 9;
        c.Frame(x, 0, 9, 13, Shade(kNavy, 3));
        uint8_t on = 232, off = Shade(kNavy, 2);
        auto hs = [&](int bit, int y) { c.HLine(x + 3, x + 5, y, seg[d] & bit ? on : off); };
        auto vs = [&](int bit, int xx, int y0) { c.VLine(x + xx, y0, y0 + 3, seg[d] & bit ? on : off); };
        hs(0x01, 2);
        vs(0x02, 6, 3);
        vs(0x04, 6, 7);
        hs(0x08, 10);
        vs(0x10, 2, 7);
        vs(0x20, 2, 3);
        hs(0x40, 6);
    }
    return c;
}

// ---------------------------------------------------------------- buttons and bars

Canvas IconButtonSheet(int cellW, int cellH, const std::vector<Icon>& columns) {
    Canvas c(cellW * static_cast<int>(columns.size()), cellH * 4);
    for (size_t col = 0; col < columns.size(); ++col)
        for (int st = 0; st < 4; ++st) {
            int x = static_cast<int>(col) * cellW, y = st * cellH;
            ButtonFace(c, x, y, cellW, cellH, st);
            int pad = std::max(2, cellH / 7);
            int shift = st == 2 ? 1 : 0;
            DrawIcon(c, x + pad + shift, y + pad + shift, cellW - 2 * pad, cellH - 2 * pad, columns[col],
                     st == 3);
        }
    return c;
}

// Captions are drawn by the buttons themselves, so one face serves OK, Yes, No and Cancel.
Canvas CaptionButton(int w, int h) {
    return FrameStack(w, h, 4, [&](Canvas& c, int x, int y, int st) { ButtonFace(c, x, y, w, h, st); });
}

Canvas ScrollSkin(bool horizontal) {
    // The parts along the bar where the style block of the program's list boxes finds them: the
    // track 0-247, the thumb 247-277, the dragged thumb 277-307, then the two arrow buttons of four
    // stacked 14-pixel state pictures each, 307-363 and 363-419.
    const int len = 419, thick = 10;
    Canvas c(horizontal ? len : thick, horizontal ? thick : len);
    // Each part is drawn upright (thick wide, size tall) and turned for a horizontal bar.
    auto part = [&](int at, int size, auto draw) {
        Canvas p(thick, size);
        draw(p);
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < thick; ++x)
                c.Put(horizontal ? at + y : x, horizontal ? x : at + y, p.Get(x, y));
    };
    // The track: a sunk navy channel, dark on its upper-left edge, lit on the other, a groove down
    // its middle.
    part(0, 247, [&](Canvas& p) {
        p.Fill(Shade(kNavy, 3));
        p.VLine(0, 0, p.Height() - 1, Shade(kNavy, 0));
        p.VLine(1, 0, p.Height() - 1, Shade(kNavy, 1));
        p.VLine(thick - 1, 0, p.Height() - 1, Shade(kNavy, 6));
        p.VLine(thick / 2, 0, p.Height() - 1, Shade(kNavy, 2));
    });
    // The thumb: a raised gold block with three grip lines; dragged it is lit and pressed in.
    for (int k = 0; k < 2; ++k)
        part(247 + 30 * k, 30, [&](Canvas& p) {
            p.Fill(ui::kOpaqueBlack);
            Bevel(p, 0, 0, thick, 30, kGold, k == 0 ? 9 : 11, 1, k == 1);
            for (int g = -4; g <= 4; g += 4) {
                p.HLine(2, thick - 3, 15 + g, Shade(kGold, k == 0 ? 5 : 7));
                p.HLine(2, thick - 3, 16 + g, Shade(kGold, k == 0 ? 13 : 14));
            }
        });
    // The arrows: button faces in their four states (normal, hover, pressed, disabled) with a
    // hand-set triangle pointing away from the track's middle.
    static const char* const kUp[] = {"....##....", "...####...", "..######.."};
    for (int k = 0; k < 2; ++k)
        part(307 + 56 * k, 56, [&](Canvas& p) {
            for (int st = 0; st < 4; ++st) {
                const int top = 14 * st;
                ButtonFace(p, 0, top, thick, 14, st);
                const uint8_t fill = st == 3 ? Shade(kGrey, 9) : st == 1 ? ui::kGoldLight : ui::kGold;
                const int shift = st == 2 ? 1 : 0;
                for (int r = 0; r < 3; ++r)
                    for (int x = 0; x < thick; ++x)
                        if (kUp[r][x] == '#') {
                            // The second button points down (or right): the rows mirrored.
                            const int y = k == 0 ? 5 + r : 8 - r;
                            p.Put(x, top + y + shift, fill);
                        }
            }
        });
    return c;
}

// ---------------------------------------------------------------- windows

// A light notice page: parchment, a faint emblem, a band at the bottom for the OK button.
Canvas NoticePage(int w, int h, Icon emblem, int stars) {
    Canvas c(w, h);
    Paper(c, 0, 0, w, h);
    // The emblem as a watermark in pale sand shades.
    Canvas mark(120, 120);
    DrawIcon(mark, 0, 0, 120, 120, emblem);
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 120; ++x)
            if (mark.Get(x, y) && ((x + y) & 1))
                c.Put(w - 140 + x, h / 2 - 80 + y, Shade(kSand, 12));
    c.HLine(12, w - 13, h - 46, Shade(kSand, 9));
    c.HLine(12, w - 13, h - 45, Shade(kSand, 15));
    for (int i = 0; i < stars; ++i) {
        double cx = 24 + i * 22, cy = h - 24;
        std::vector<Pt> star;
        for (int k = 0; k < 10; ++k) {
            double a = -kPi / 2 + k * kPi / 5, r = k % 2 ? 4.0 : 9.0;
            star.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
        }
        c.FillPolygon(star, ui::kGoldDark);
        for (Pt& p : star) {
            p.x = cx + (p.x - cx) * 0.7;
            p.y = cy + (p.y - cy) * 0.7;
        }
        c.FillPolygon(star, 231);
    }
    return c;
}

Canvas ResourceIcons() {
    static const Icon kServices[7] = {Icon::School,      Icon::Library, Icon::Hospital, Icon::Police,
                                      Icon::FireStation, Icon::Leisure, Icon::Religion};
    Canvas c(138, 259);
    for (int r = 0; r < 7; ++r)
        for (int col = 0; col < 3; ++col) {
            int x = col * 46, y = r * 37;
            uint8_t bg = col == 0 ? Shade(kGrass, 4) : col == 1 ? Shade(kGrey, 3) : Shade(kBrick, 3);
            c.FillRect(x + 1, y + 1, 44, 35, bg);
            c.Frame(x, y, 46, 37, col == 0 ? Shade(kGrass, 10) : col == 1 ? Shade(kGrey, 7) : ui::kRed);
            DrawIcon(c, x + 8, y + 3, 30, 30, kServices[r], col == 1);
            if (col == 2) {
                c.ThickLine(x + 8, y + 6, x + 38, y + 31, 3, ui::kRed);
                c.ThickLine(x + 38, y + 6, x + 8, y + 31, 3, ui::kRed);
            }
        }
    return c;
}

Canvas GridPanel(int w, int h, int cols, int rows, const std::vector<Icon>& icons, bool dim,
                 int reserveRight = 0) {
    Canvas c(w, h);
    Gradient(c, 0, 0, w, h, kNavy, 4.5, 2.5);
    c.Frame(0, 0, w, h, ui::kGoldDark);
    int gw = (w - reserveRight) / cols, gh = h / rows;
    size_t k = 0;
    for (int col = 0; col < cols; ++col)
        for (int row = 0; row < rows; ++row, ++k) {
            int x = col * gw, y = row * gh;
            Bevel(c, x + 3, y + 3, gw - 6, gh - 6, dim ? kGrey : kNavy, dim ? 5 : 5, 1);
            if (k < icons.size())
                DrawIcon(c, x + 8, y + 6, gw - 16, gh - 12, icons[k], dim);
        }
    return c;
}

// Grid whose buttons run row by row.
Canvas GridPanelRows(int w, int h, int cols, int rows, const std::vector<Icon>& icons) {
    std::vector<Icon> byColumn(static_cast<size_t>(cols * rows), Icon::Blank);
    for (int r = 0; r < rows; ++r)
        for (int col = 0; col < cols; ++col) {
            size_t from = static_cast<size_t>(r * cols + col);
            if (from < icons.size())
                byColumn[static_cast<size_t>(col * rows + r)] = icons[from];
        }
    return GridPanel(w, h, cols, rows, byColumn, false);
}

Canvas DirectionButtons(int w, int h, double dx, double dy) {
    return FrameStack(w, h, 4, [&](Canvas& c, int x, int y, int st) {
        ButtonFace(c, x, y, w, h, st);
        double len = std::min(w, h) - 4.0;
        Arrow(c, x + w / 2.0 + dx * len / 2, y + h / 2.0 + dy * len / 2, dx, dy, len, len * 0.9,
              st == 3 ? Shade(kGrey, 8) : 231, ui::kOpaqueBlack);
    });
}

Canvas Backdrop(int w, int h) {
    // Behind full-screen pages: dark navy with a faint isometric grid.
    Canvas c(w, h);
    Gradient(c, 0, 0, w, h, kNavy, 3.5, 1.2);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (((x / 2 + y) % 32 == 0) || ((x / 2 - y + 4096) % 32 == 0))
                c.Put(x, y, Shade(kNavy, 4));
    return c;
}

Canvas Toolbar(const ScreenLayout& L) {
    Canvas c(L.toolbarW, L.toolbarH);
    int w = c.Width(), h = c.Height();
    for (int y = 0; y < h; ++y) {
        int inset = std::max(0, 10 - y); // bevelled shoulders, transparent corners
        for (int x = inset; x < w - inset; ++x)
            c.Put(x, y, DitherShade(kNavy, 7.0 - 4.0 * y / h, x, y));
        c.Put(inset, y, ui::kGold);
        c.Put(w - 1 - inset, y, ui::kGoldDark);
    }
    c.HLine(10, w - 11, 0, ui::kGoldLight);
    c.HLine(10, w - 11, 1, ui::kGold);
    return c;
}

} // namespace

Canvas MenuButtonStrip(int mode) {
    const ScreenLayout& L = LayoutFor(mode);
    const int w = L.menuFrameW, h = L.menuFrameH;
    return FrameStack(w, h, 14, [&](Canvas& c, int x, int y, int f) {
        double t = f / 13.0;
        double g = h, cx = x + g / 2, cy = y + g / 2, r = g * 0.4;
        // Glow under the caption grows with the hover.
        int barEnd = x + static_cast<int>(g + 6 + t * (w - g - 12));
        if (f > 0)
            for (int k = 0; k < 3; ++k)
                c.HLine(x + static_cast<int>(g) + 6, barEnd, y + h - 5 + k, k == 1 ? 232 : ui::kGoldDark);
        // A gem in a gold bezel that brightens and sparkles.
        c.FillEllipse(cx, cy, r + 3, r + 3, ui::kOpaqueBlack);
        c.FillEllipse(cx, cy, r + 2, r + 2, f > 6 ? ui::kGoldLight : ui::kGold);
        c.FillEllipse(cx, cy, r, r, ui::kGoldDark);
        for (int yy = static_cast<int>(cy - r); yy <= cy + r; ++yy)
            for (int xx = static_cast<int>(cx - r); xx <= cx + r; ++xx) {
                double u = (xx + 0.5 - cx) / (r - 1.5), v = (yy + 0.5 - cy) / (r - 1.5);
                if (u * u + v * v > 1)
                    continue;
                double light = 1.0 - std::sqrt((u + 0.4) * (u + 0.4) + (v + 0.4) * (v + 0.4)) * 0.6;
                c.Put(xx, yy, DitherShade(kWater, 3 + t * 6 + light * 6, xx, yy));
            }
        // The glint: a crescent of light along the upper-left rim and a highlight that twinkles as the
        // hover grows, off the centre so the orb never reads as a close button.
        for (int yy = static_cast<int>(cy - r); yy <= cy + r; ++yy)
            for (int xx = static_cast<int>(cx - r); xx <= cx + r; ++xx) {
                double dx = xx + 0.5 - cx, dy = yy + 0.5 - cy, d = std::sqrt(dx * dx + dy * dy);
                if (d > r - 2.5 && d < r - 1.0 && dx + dy < -r * 0.5)
                    c.Put(xx, yy, Shade(kWater, 12 + static_cast<int>(t * 3)));
            }
        const int sx = static_cast<int>(cx - r * 0.4), sy = static_cast<int>(cy - r * 0.4);
        const int arm = f == 0 ? 0 : 1 + static_cast<int>(t * 2.5);
        c.HLine(sx - arm, sx + arm, sy, ui::kWhite);
        c.VLine(sx, sy - arm, sy + arm, ui::kWhite);
        c.FillEllipse(sx + 0.5, sy + 0.5, 1.2, 1.0, ui::kWhite);
    });
}

Canvas TitleAnimationStrip() {
    // A spinning gold medallion with the city crest, 32 frames of 64 x 64.
    return FrameStack(64, 64, 32, [](Canvas& c, int x, int y, int f) {
        double a = f * 2 * kPi / 32;
        double k = std::cos(a);
        double rx = std::max(2.0, 28 * std::abs(k)), ry = 28;
        double cx = x + 32, cy = y + 32;
        // Rim thickness seen edge-on.
        double edge = 4 * std::abs(std::sin(a));
        double side = std::sin(a) >= 0 ? 1 : -1;
        c.FillEllipse(cx + side * edge / 2, cy, rx + 1 + edge / 2, ry + 1, ui::kOpaqueBlack);
        c.FillEllipse(cx + side * edge / 2, cy, rx + edge / 2, ry, ui::kGoldDark);
        c.FillEllipse(cx, cy, rx, ry, 229);
        c.FillEllipse(cx, cy, rx * 0.82, ry * 0.82, k > 0 ? 231 : 228);
        // The crest: a skyline on the face, a star on the back.
        if (k > 0.15) {
            static const double bars[5][2] = {
                {-0.55, 0.3}, {-0.3, 0.55}, {-0.05, 0.8}, {0.2, 0.45}, {0.42, 0.62}};
            for (const auto& b : bars) {
                double bx0 = cx + b[0] * rx, bx1 = cx + (b[0] + 0.2) * rx;
                c.FillRect(static_cast<int>(bx0), static_cast<int>(cy + 14 - b[1] * 26),
                           std::max(1, static_cast<int>(bx1 - bx0)), static_cast<int>(b[1] * 26),
                           ui::kGoldDark);
            }
            c.HLine(static_cast<int>(cx - rx * 0.7), static_cast<int>(cx + rx * 0.7),
                    static_cast<int>(cy + 14), ui::kGoldDark);
        } else if (k < -0.15) {
            std::vector<Pt> star;
            for (int i = 0; i < 10; ++i) {
                double t = -kPi / 2 + i * kPi / 5, r = i % 2 ? 7.0 : 16.0;
                star.push_back({cx + r * std::cos(t) * std::abs(k), cy + r * std::sin(t)});
            }
            c.FillPolygon(star, ui::kGoldDark);
        }
        // Glint sweeping across.
        double gx = cx - rx + std::fmod(f * 4.0, 2 * rx + 1);
        for (int yy = -20; yy <= 20; ++yy) {
            int xx = static_cast<int>(gx + yy * 0.3);
            if (std::pow((xx - cx) / rx, 2) + std::pow(yy / ry, 2) < 0.8 &&
                c.Get(xx, static_cast<int>(cy) + yy))
                c.Put(xx, static_cast<int>(cy) + yy, ui::kGoldLight);
        }
    });
}

Canvas NumButtonPicture() {
    // A light sand strip, so that the button's dark number and its "+" (left) and "-" (right) read on
    // it: [to the most][+] number [-][to the least], the number in a sunken window.
    constexpr int kW = 110, kH = 18;
    Canvas c(kW, kH);
    Bevel(c, 0, 0, kW, kH, kSand, 12, 2, false);
    c.Frame(0, 0, kW, kH, ui::kOpaqueBlack);
    Bevel(c, 37, 3, 36, 12, kSand, 14, 1, true);
    for (int x : {14, 36, 74, 96}) {
        c.VLine(x, 2, kH - 3, Shade(kSand, 7));
        c.VLine(x + 1, 2, kH - 3, Shade(kSand, 15));
    }
    // The end caps: a bar over an arrow up (the most), an arrow down over a bar (the least).
    static const char* const kMost[7] = {"#######", ".......", "...#...", "..###..",
                                         ".#####.", "#######", "......."};
    const uint8_t ink = Shade(kNavy, 3);
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 7; ++x)
            if (kMost[y][x] == '#') {
                c.Put(4 + x, 5 + y, ink);
                c.Put(99 + x, 5 + 6 - y, ink);
            }
    return c;
}

void BuildInterfacePack(PackWriter& pack, int mode) {
    const ScreenLayout& L = LayoutFor(mode);
    const bool small = mode != 0;
    pack.Add("mainform.bmp", MainForm(L));
    pack.Add("PlayButton.bmp", FrameStack(24, 24, 4, [](Canvas& c, int x, int y, int st) {
                 ButtonFace(c, x, y, 24, 24, st);
                 DrawIcon(c, x + 3, y + 3, 18, 18, Icon::Play, st == 3);
             }));
    pack.Add("VScroll01.bmp", ScrollSkin(false));
    pack.Add("HScroll01.bmp", ScrollSkin(true));
    AddScrollCursors(pack);
    pack.Add("CursorNormal.bmp", NormalCursor());
    pack.Add("numbers.bmp", DigitStrip());
    pack.Add("cursorzm.bmp", ZoomCursors());
    pack.Add("cursorp.bmp", ToolCursors());

    {
        Canvas box(290, 240);
        Panel(box, 0, 0, 290, 240);
        Well(box, 10, 36, 270, 160);
        pack.Add("底圖CommBox.bmp", box);
    }
    {
        // The game's boxes in the panels' navy and gold, as the map information and the statistics
        // are, at about the size a box fitted to a short message has: the picture is stretched.
        Canvas notice(320, 120);
        Panel(notice, 0, 0, 320, 120);
        pack.Add("IMBG.bmp", notice);
    }
    pack.Add("按鈕ok.bmp", CaptionButton(80, 30));

    // Map toolbar.
    pack.Add("UIM20204.bmp", Toolbar(L));
    const int catH = L.categoryH;
    pack.Add("UIB201.bmp",
             IconButtonSheet(L.categoryW, catH,
                             {Icon::Zones, Icon::Road, Icon::Hall, Icon::Bulldozer, Icon::Bars, Icon::Gear}));
    pack.Add("UIR201.bmp", IconButtonSheet(small ? 20 : 24, catH, {Icon::Pin}));
    pack.Add("UIB202.bmp", IconButtonSheet(small ? 22 : 28, catH, {Icon::Rotate, Icon::Zoom}));
    pack.Add("格線.bmp", IconButtonSheet(L.smallBoxW, catH, {Icon::Grid}));

    // Command panel.
    {
        // The status band's places are the panel's layout entries 32, 36, 37, 38 and 39.
        const int status[5] = {10, small ? 110 : 125, small ? 120 : 140, small ? 270 : 375, small ? 85 : 160};
        pack.Add("UIM202.bmp", CommandPanelPicture(L.commandW, L.commandH, L.listRect, L.pageColumn, status));
    }
    pack.Add("電源鈕.bmp", IconButtonSheet(16, 16, {Icon::Power}));
    {
        std::vector<Icon> pages = {
            Icon::Shield, Icon::Book,      Icon::Cross,     Icon::Temple, Icon::Tower, Icon::Wrench,
            Icon::Road,   Icon::Bridge,    Icon::Bus,       Icon::Train,  Icon::Metro, Icon::Plane,
            Icon::Zones,  Icon::Floor,     Icon::Ground,    Icon::Blank,  Icon::Exit,  Icon::Save,
            Icon::Camera, Icon::Lightning, Icon::Whistle,   Icon::Gear,   Icon::Bars,  Icon::Eye,
            Icon::Coin,   Icon::Curve,     Icon::Magnifier, Icon::Route,  Icon::Blank};
        pack.Add("UIB203.bmp", IconButtonSheet(38, 25, pages));
    }
    pack.Add("playstop.bmp", IconButtonSheet(24, 12, {Icon::Play, Icon::Pause}));
    pack.Add("arrow.bmp", IconButtonSheet(12, 12, {Icon::Speed1, Icon::Speed2, Icon::Speed3, Icon::Speed4}));
    pack.Add("按鈕ok2.bmp", CaptionButton(60, 24));

    // Sub-panels of the command panel.
    const int sw = L.subW, sh = L.subH;
    const int heightW = small ? 48 : 60;
    pack.Add("UIR203.bmp", FrameStack(heightW, sh / 4, 4, [&](Canvas& c, int x, int y, int st) {
                 ButtonFace(c, x, y, heightW, sh / 4, st);
                 for (int k = 0; k < 3; ++k)
                     c.FillRect(x + 8 + k * (heightW - 16) / 3, y + sh / 4 - 8 - k * 4,
                                (heightW - 16) / 3 - 2, 4 + k * 4,
                                st == 3 ? Shade(kGrey, 8) : Shade(kGrey, 11 + k));
             }));
    const std::vector<Icon> ways = {Icon::TwoLane, Icon::SixLane, Icon::Rail, Icon::Avenue, Icon::Ramp};
    pack.Add("uisp21.bmp", GridPanel(sw, sh, 3, 2, ways, false, heightW));
    pack.Add("uisp21m.bmp", GridPanel(sw, sh, 3, 2, ways, true, heightW));
    pack.Add("uisp31.bmp", GridPanel(sw, sh, 3, 1, {Icon::Grass, Icon::Dirt, Icon::Water}, false));
    {
        // Floors: nine levels column by column in columns 0-2, three more in column 3.
        Canvas c = GridPanel(sw, sh, 4, 3, {}, false);
        // Each button names its level beside the slab.
        const int gw = sw / 4, gh = sh / 3;
        for (int k = 0; k < 12; ++k) {
            const int x = (k / 3) * gw, y = (k % 3) * gh;
            const std::string level = std::to_string(k + 1);
            DrawIcon(c, x + 6, y + 5, gw / 2 - 2, gh - 10, Icon::Floor);
            DrawLabel(c, x + gw - 7, y + gh / 2 - gh / 4, level.c_str(), ui::kGoldLight, gh / 2, Align::Right,
                      ui::kOpaqueBlack);
        }
        pack.Add("uisp33.bmp", c);
    }
    pack.Add("uisp40.bmp", GridPanelRows(sw, sh, 3, 2,
                                         {Icon::House, Icon::Road, Icon::Rail, Icon::Bridge, Icon::Bulldozer,
                                          Icon::WreckAtCursor}));
    pack.Add("uisp64.bmp",
             GridPanel(sw, sh, 2, 2, {Icon::Flame, Icon::Germ, Icon::Mask, Icon::Quake}, false));
    pack.Add("uisp65.bmp", GridPanel(sw, sh, 3, 1, {Icon::FireStation, Icon::Hospital, Icon::Police}, false));

    pack.Add("PanelMap.bmp", PanelMapFrame(L));
    pack.Add("PanelEvent.bmp", SelectionPanelFrame(L));
    pack.Add("PanelEventTurn.bmp", SelectionTurnFaces());
    {
        Canvas info(500, 400);
        Panel(info, 0, 0, 500, 400);
        Well(info, 8, 26, 484, 330);
        // The tracks of the six development bars, so a short bar reads against its whole length.
        for (int i = 0; i < 6; ++i)
            info.Frame(14 + 80 * i, 292, 72, 18, Shade(kNavy, 9));
        pack.Add("MapInfo.bmp", info);
    }
    pack.Add("resource.bmp", ResourceIcons());
    {
        Canvas name(300, 120);
        Panel(name, 0, 0, 300, 120);
        Well(name, 8, 38, 284, 29);
        pack.Add("輸入物件名稱.bmp", name);
    }
    static const Icon kSteps[6] = {Icon::House,  Icon::Shop,  Icon::Hospital,
                                   Icon::School, Icon::Blank, Icon::Bus};
    for (int step : {0, 1, 2, 3, 5}) {
        char name[32];
        std::snprintf(name, sizeof name, "Training%03d.bmp", step);
        pack.Add(name, NoticePage(500, 300, kSteps[step], 0));
    }
    for (int rank = 0; rank <= 5; ++rank) {
        char name[32];
        std::snprintf(name, sizeof name, "Level_%d.bmp", rank);
        pack.Add(name,
                 NoticePage(500, 300, rank == 5 ? Icon::Capital : Icon::Hall, rank == 5 ? 0 : rank + 1));
    }
    pack.Add("選擇新城市.bmp", CityDialogBackground(false));
    pack.Add("選擇載入城市.bmp", CityDialogBackground(true));
    pack.Add("遊戲選項設定.bmp", OptionsDialogPage());

    // The adviser screens.
    pack.Add("底圖.bmp", Backdrop(L.width, L.height));
    {
        // The side panel stands left of the 700-pixel page: at 800 x 600 only 50 pixels are left.
        const int sideW = small ? 50 : 100, cellW = small ? 34 : 74;
        pack.Add(
            "統計圖表icon.bmp",
            IconButtonSheet(cellW, 60, {Icon::Coin, Icon::Hall, Icon::Leisure, Icon::Curve, Icon::Exit}));
        Canvas side(sideW, 500);
        Panel(side, 0, 0, sideW, 500);
        DrawIcon(side, sideW / 5, 40, sideW * 3 / 5, sideW * 3 / 5, Icon::Bars);
        pack.Add("統計圖表.bmp", side);
    }
    AddStatisticsPages(pack);

    // Building editor.
    pack.Add("MbeUi_AdjLevel.bmp", IconButtonSheet(31, 31, {Icon::FloorAdd, Icon::FloorRemove}));
    {
        Canvas frame(48, L.height);
        for (int half = 0; half < 2; ++half) {
            int x = half * 24;
            Gradient(frame, x, 0, 24, L.height, kNavy, 5.0, 3.0, false);
            frame.VLine(half == 0 ? x + 20 : x + 3, 0, L.height - 1, ui::kGold);
            frame.VLine(half == 0 ? x + 21 : x + 2, 0, L.height - 1, ui::kGoldDark);
            frame.VLine(half == 0 ? x : x + 23, 0, L.height - 1, ui::kOpaqueBlack);
        }
        pack.Add("MBESFM.bmp", frame);
    }

    // Line editor.
    pack.Add("ndir.bmp", DirectionButtons(40, 13, 0, -1));
    pack.Add("sdir.bmp", DirectionButtons(40, 13, 0, 1));
    pack.Add("wdir.bmp", DirectionButtons(13, 38, -1, 0));
    pack.Add("edir.bmp", DirectionButtons(13, 38, 1, 0));
    {
        // No title band: the controls' rows start at the top edge, the map 20 pixels down.
        Canvas c(800, 600);
        Panel(c, 0, 0, 800, 600);
        Well(c, 277, 18, 504, 504);
        Well(c, 14, 40, 250, 260);
        Well(c, 14, 330, 250, 102);
        pack.Add("路線編輯器.bmp", c);
    }
}

} // namespace datagen
