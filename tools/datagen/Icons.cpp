/*
 * Draws each toolbar-style icon straight onto a canvas as flat, mostly black-outlined shapes,
 * picked by one large switch. Shapes are given in coordinates where 0 to 1 spans a centred square
 * inside the target box, and a pen object turns these into pixels at whatever size is asked for.
 * Colours are resolved to palette indices first, where the greyed variant is applied, and the
 * finished index is then passed to a drawing call. Within an icon the order of calls matters,
 * since later shapes paint over earlier ones. A few icons skip scaling and copy hand-set pixel art
 * instead, because slanted edges on so few pixels need exact placement.
 */
#include "Icons.h"

#include "Paint.h"
#include "Palette.h"

#include <algorithm>
#include <cmath>

namespace datagen {
namespace {

constexpr double kArchPi = 3.14159265358979;

// Maps unit coordinates of the icon box to pixels and picks colours.
struct Pen {
    // Held by reference, so the canvas has to outlive the pen; this is also why const drawing
    // methods can change the picture.
    Canvas& c;
    double x, y, s; // origin and scale of the unit square
    // Consulted by Col and Raw alone. The drawing methods take a finished index and do not dim it,
    // so a colour that bypasses those two stays bright on a greyed icon.
    bool dim;

    // X and Y return fractional pixels; no rounding happens here, so it is left to the canvas
    // calls.
    double X(double u) const { return x + u * s; }
    double Y(double v) const { return y + v * s; }
    // Greyed, each colour keeps its own lightness (squeezed into the middle greys), so the drawing's
    // detail survives on a disabled button.
    static uint8_t Grey(uint8_t index) {
        // A weighted sum of the channels gives a lightness from 0 to 1, which maps to grey shades
        // 3 to 12. A colour of 128, 128, 128 has lightness 0.502, times 9 is 4.5, which rounds to
        // 5 and gives shade 8.
        const Rgb& e = DesignedPalette()[index];
        double lum = (0.3 * e.r + 0.59 * e.g + 0.11 * e.b) / 255.0;
        return Shade(kGrey, 3 + static_cast<int>(std::lround(lum * 9)));
    }
    // The colour of a ramp step, for shapes coloured by material. Dimming happens after the ramp
    // lookup, so two steps of different lightness can still differ once greyed.
    uint8_t Col(int ramp, int shade) const { return dim ? Grey(Shade(ramp, shade)) : Shade(ramp, shade); }
    // The same for a fixed palette index that belongs to no ramp call, such as the ui colours.
    uint8_t Raw(uint8_t index) const { return dim ? Grey(index) : index; }

    // Takes the points by value because they are converted to pixels in place; callers pass unit
    // coordinates. The result covers one pixel more on every side than the points describe, and
    // the outline stays black even when the pen is dim.
    void Poly(std::vector<Pt> pts, uint8_t col) const {
        for (Pt& p : pts) {
            p.x = X(p.x);
            p.y = Y(p.y);
        }
        // Dark outline one pixel around, then the fill.
        std::vector<Pt> o = pts;
        // The outline is the same polygon filled eight times, shifted to each neighbouring pixel.
        // The fill goes on last and covers all but the rim, so it must stay after this loop.
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                if (dx == 0 && dy == 0)
                    continue;
                // Each shift starts from pts rather than from o, otherwise the offsets would add
                // up from pass to pass.
                for (size_t i = 0; i < pts.size(); ++i)
                    o[i] = {pts[i].x + dx, pts[i].y + dy};
                c.FillPolygon(o, ui::kOpaqueBlack);
            }
        c.FillPolygon(pts, col);
    }
    // Goes through Poly and so carries the black outline; Flat is the choice for details that sit
    // inside another shape.
    void Rect(double u0, double v0, double u1, double v1, uint8_t col) const {
        Poly({{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}}, col);
    }
    // No outline, which keeps small details such as windows, stripes and road markings from being
    // swallowed by black at icon size.
    void Flat(double u0, double v0, double u1, double v1, uint8_t col) const {
        c.FillPolygon({{X(u0), Y(v0)}, {X(u1), Y(v0)}, {X(u1), Y(v1)}, {X(u0), Y(v1)}}, col);
    }
    // The outline is a black disc one pixel larger in radius, drawn first. That pixel is not
    // scaled, so the rim is equally thin at every icon size.
    void Disc(double u, double v, double r, uint8_t col) const {
        c.FillEllipse(X(u), Y(v), r * s + 1, r * s + 1, ui::kOpaqueBlack);
        c.FillEllipse(X(u), Y(v), r * s, r * s, col);
    }
    // The width is in unit coordinates but never drops below one pixel: 0.03 on an 18 pixel square
    // would be 0.54 and is raised to 1, so thin lines survive on small icons. Strokes have no
    // outline.
    void Stroke(double u0, double v0, double u1, double v1, double w, uint8_t col) const {
        c.ThickLine(X(u0), Y(v0), X(u1), Y(v1), std::max(1.0, w * s), col);
    }
};

// The roof follows the wall because its lower edge at 0.5 overlaps the wall's top at 0.48, hiding
// the seam. The door is flat and reaches the wall's bottom edge.
void House(const Pen& p, uint8_t wall, uint8_t roof) {
    p.Rect(0.22, 0.48, 0.78, 0.86, wall);
    p.Poly({{0.12, 0.5}, {0.5, 0.16}, {0.88, 0.5}}, roof);
    p.Flat(0.44, 0.64, 0.56, 0.86, p.Col(kEarth, 4));
}

// A hand-set picture: '#' fill, 'X' outline, anything else left alone.
void PixelMask(Canvas& c, int x, int y, const char* const* rows, int count, uint8_t fill, uint8_t outline) {
    // Each row ends at its own terminating zero, so rows may differ in length, but count must not
    // exceed the number of rows. Nothing is scaled: one character is one pixel, with x and y at
    // the top left.
    for (int r = 0; r < count; ++r)
        for (int k = 0; rows[r][k] != 0; ++k)
            if (rows[r][k] == '#' || rows[r][k] == 'X')
                c.Put(x + k, y + r, rows[r][k] == '#' ? fill : outline);
}

// A two-storey block seen from the upper left, hand-set on 2:1 spans, with an arrow beside its roof:
// up for a floor added, down for one taken away. Drawn in a 21 x 21 box.
void FloorStepIcon(const Pen& p, int ox, int oy, bool up) {
    // The roof diamond is 2 * kHalf = 16 columns wide and fills rows 4 to 11. The walls reach 8
    // rows below it, down to row 19 in the middle columns, so the block fits the 21 rows.
    constexpr int kSize = 21, kHalf = 8, kTop = 4, kWall = 8;
    Canvas& c = p.c;
    // A scratch picture in which 0 means empty. The outline step needs to tell block from
    // background, which it could not do on the canvas. It also means a palette index of 0 cannot
    // be used as a colour here.
    std::vector<uint8_t> art(kSize * kSize, 0);
    auto put = [&](int x, int y, uint8_t col) {
        if (x >= 0 && y >= 0 && x < kSize && y < kSize)
            art[static_cast<size_t>(y * kSize + x)] = col;
    };
    // The roof diamond's lowest row in each column, and above it the rows of the diamond.
    auto roofBottom = [&](int x) {
        // d counts columns outward from the middle, starting at 1 on both sides, and the edge
        // rises one row for every two columns. Column 7 has d = 1 and gives row 11; column 0 has d
        // = 8 and gives row 8.
        const int d = x < kHalf ? kHalf - x : x - kHalf + 1;
        return kTop + kHalf - (d + 1) / 2;
    };
    // The half widths run 2, 4, 6, 8, 8, 6, 4, 2, so each row steps by two columns a side. This
    // must agree with roofBottom, or gaps would open between roof and walls.
    for (int r = 0; r < kHalf; ++r) {
        const int half = 2 * (r < kHalf / 2 ? r + 1 : kHalf - r);
        for (int x = kHalf - half; x < kHalf + half; ++x)
            put(x, kTop + r, p.Col(kSand, 12));
    }
    // Each column hangs its wall from the roof's edge, so storey line and windows follow the
    // slope. The left wall is lighter than the right, as if lit from the left.
    for (int x = 0; x < 2 * kHalf; ++x) {
        const bool left = x < kHalf;
        const int base = roofBottom(x);
        for (int y = base + 1; y <= base + kWall; ++y)
            put(x, y, left ? p.Col(kSand, 9) : p.Col(kSand, 6));
        // The storey line, and a window in every second pair of columns on each storey.
        put(x, base + kWall / 2, left ? p.Col(kSand, 6) : p.Col(kSand, 3));
        // Windows sit on whole 2-column steps of the slope, so each stays a straight 2 x 2 pane.
        const int k = left ? x : x - kHalf;
        // Picks columns 2, 3, 6, 7 on the left and 8, 9, 12, 13 on the right. The columns of each
        // pair share the same base row. With 4 rows to a storey, panes lie 2 to 3 and 6 to 7 rows
        // below the roof's edge, clear of the storey line at 4.
        if (left ? k % 4 >= 2 : k % 4 <= 1 && k < 6)
            for (int storey = 0; storey < 2; ++storey)
                for (int dy = 2; dy <= 3; ++dy)
                    put(x, base + storey * kWall / 2 + dy, p.Col(kWater, left ? 9 : 6));
    }
    // The outline: the silhouette's edge pixels in the ramp's darkest shade.
    std::vector<uint8_t> edged = art;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            // Neighbours are read from art while the result goes to edged. Working in one picture
            // would mix already recoloured pixels into the source the edges are judged by.
            if (!art[static_cast<size_t>(y * kSize + x)])
                continue;
            // Positions outside the box count as empty, so a block pixel on the border is outlined
            // too and the lookup never leaves the array.
            auto empty = [&](int u, int v) {
                return u < 0 || v < 0 || u >= kSize || v >= kSize || !art[static_cast<size_t>(v * kSize + u)];
            };
            if (empty(x - 1, y) || empty(x + 1, y) || empty(x, y - 1) || empty(x, y + 1))
                edged[static_cast<size_t>(y * kSize + x)] = p.Col(kSand, 1);
        }
    // The arrow: a head of three rows and a two-pixel shaft, outlined dark.
    static const char* const kUp[9] = {"...XX...", "..X##X..", ".X####X.", "X######X", "XXX##XXX",
                                       "..X##X..", "..X##X..", "..X##X..", "..XXXX.."};
    // Colours come through the pen, so the arrow greys together with the block.
    const uint8_t fill = up ? p.Col(kGrass, 13) : p.Raw(ui::kRed);
    const uint8_t rim = up ? p.Col(kLeaf, 1) : p.Col(kBrick, 1);
    for (int r = 0; r < 9; ++r)
        for (int k = 0; k < 8; ++k) {
            // The down arrow is the same mask read from its last row upward, which works because
            // the mask is symmetrical from left to right.
            const char m = kUp[up ? r : 8 - r][k];
            // The arrow goes into columns 13 to 20 after the outline pass. Added earlier, it would
            // merge with the block's silhouette and have its edge recoloured. Dots leave the block
            // visible where the two overlap.
            if (m == '#' || m == 'X')
                edged[static_cast<size_t>(r * kSize + 13 + k)] = m == '#' ? fill : rim;
        }
    // Zero pixels are skipped, so whatever was on the canvas shows around the block and arrow.
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
            if (uint8_t col = edged[static_cast<size_t>(y * kSize + x)])
                c.Put(ox + x, oy + y, col);
}

} // namespace

// Paints over the existing canvas without clearing the box, so the caller supplies the background.
// Several names share one drawing, and a value with no case draws nothing, just as Blank does.
void DrawIcon(Canvas& c, int x, int y, int w, int h, Icon icon, bool dim) {
    // The smaller side decides, leaving a margin of a tenth in total. A 24 x 20 box gives an 18
    // pixel square starting 3 pixels in and 1 pixel down, so icons keep their proportions in any
    // box.
    double s = std::min(w, h) * 0.9;
    Pen p{c, x + (w - s) / 2.0, y + (h - s) / 2.0, s, dim};
    // Taken through Raw once, so every case below gets the greyed versions when dim is set.
    const uint8_t white = p.Raw(ui::kWhite), gold = p.Raw(ui::kGold), red = p.Raw(ui::kRed);
    switch (icon) {
    case Icon::Blank:
        break;
    case Icon::Shield:
    case Icon::Police:
        p.Poly({{0.2, 0.15}, {0.8, 0.15}, {0.8, 0.5}, {0.5, 0.88}, {0.2, 0.5}}, p.Col(kWater, 9));
        p.Poly({{0.5, 0.28},
                {0.57, 0.44},
                {0.68, 0.44},
                {0.59, 0.54},
                {0.63, 0.7},
                {0.5, 0.6},
                {0.37, 0.7},
                {0.41, 0.54},
                {0.32, 0.44},
                {0.43, 0.44}},
               gold);
        break;
    case Icon::Book:
    case Icon::Library:
        p.Poly({{0.1, 0.25}, {0.5, 0.32}, {0.5, 0.85}, {0.1, 0.78}}, white);
        p.Poly({{0.5, 0.32}, {0.9, 0.25}, {0.9, 0.78}, {0.5, 0.85}}, p.Col(kIce, 12));
        // The lines fall by 0.04 from left to right to follow the slant of the page.
        for (int i = 0; i < 3; ++i)
            p.Stroke(0.18, 0.42 + i * 0.12, 0.42, 0.46 + i * 0.12, 0.03, p.Col(kSlate, 6));
        break;
    case Icon::Cross:
    case Icon::Hospital:
        p.Disc(0.5, 0.5, 0.36, white);
        p.Flat(0.42, 0.26, 0.58, 0.74, red);
        p.Flat(0.26, 0.42, 0.74, 0.58, red);
        break;
    case Icon::Temple:
    case Icon::Religion:
        p.Rect(0.25, 0.5, 0.75, 0.86, p.Col(kBrick, 9));
        p.Poly({{0.08, 0.52}, {0.2, 0.36}, {0.8, 0.36}, {0.92, 0.52}}, p.Col(kAmber, 10));
        p.Poly({{0.2, 0.36}, {0.32, 0.2}, {0.68, 0.2}, {0.8, 0.36}}, p.Col(kAmber, 12));
        p.Flat(0.44, 0.62, 0.56, 0.86, p.Col(kEarth, 3));
        break;
    case Icon::Tower:
        p.Poly({{0.44, 0.1}, {0.56, 0.1}, {0.7, 0.88}, {0.3, 0.88}}, p.Col(kGrey, 12));
        p.Poly({{0.5, 0.02}, {0.54, 0.12}, {0.46, 0.12}}, gold);
        p.Rect(0.36, 0.36, 0.64, 0.44, p.Col(kWater, 11));
        break;
    case Icon::Wrench: {
        // An open-ended spanner: a broad handle and a head whose jaw opens to the upper right.
        p.Poly({{0.14, 0.78}, {0.22, 0.86}, {0.62, 0.46}, {0.54, 0.38}}, p.Col(kGrey, 12));
        // The head covers the upper end of the handle, so it has to follow it.
        p.Disc(0.66, 0.34, 0.22, p.Col(kGrey, 12));
        // Drawn directly on the canvas because Poly would put a black rim around the opening. The
        // jaw is painted in navy rather than cut out, so it does not show the background behind
        // the icon.
        p.c.FillPolygon({{p.X(0.64), p.Y(0.36)}, {p.X(0.72), p.Y(0.02)}, {p.X(0.98), p.Y(0.28)}},
                        p.Raw(Shade(kNavy, 3)));
        p.Flat(0.2, 0.76, 0.26, 0.82, p.Col(kGrey, 7));
        break;
    }
    case Icon::Road:
    case Icon::TwoLane:
    case Icon::SixLane:
    case Icon::Avenue: {
        // A road seen from above: verges, a lit kerb on the left and a shaded one on the right, asphalt
        // and its markings.
        const bool wide = icon == Icon::SixLane;
        // The kerbs take 0.08 on each side. On the wide road they reach 0.06 and 0.94, leaving no
        // verge; on the others they stop at 0.2 and 0.8 and grass remains beside them.
        const double l = wide ? 0.14 : 0.28, r = wide ? 0.86 : 0.72;
        p.Rect(0.06, 0.06, 0.94, 0.94, p.Col(kGrass, 8));
        // One light slab the width of road and kerbs goes down first, then the asphalt over its
        // middle. The two narrow strips after that light the outer left edge and shade the outer
        // right one.
        p.Flat(l - 0.08, 0.07, r + 0.08, 0.94, p.Col(kGrey, 11));
        p.Flat(l, 0.07, r, 0.94, p.Col(kGrey, 4));
        p.Flat(l - 0.08, 0.07, l - 0.04, 0.94, p.Col(kGrey, 14));
        p.Flat(r + 0.04, 0.07, r + 0.08, 0.94, p.Col(kGrey, 6));
        if (wide) {
            for (double u : {0.38, 0.62})
                for (int i = 0; i < 3; ++i)
                    p.Flat(u - 0.025, 0.1 + i * 0.3, u + 0.025, 0.26 + i * 0.3, white);
            p.Flat(0.47, 0.07, 0.53, 0.94, gold);
        } else {
            // Three dashes of 0.16 with gaps of 0.14, at 0.1, 0.4 and 0.7.
            for (int i = 0; i < 3; ++i)
                p.Flat(0.46, 0.1 + i * 0.3, 0.54, 0.26 + i * 0.3, gold);
        }
        // Trees stand on the verge, centred at 0.13 and 0.87, and need the narrow layout to have
        // grass beneath them.
        if (icon == Icon::Avenue)
            for (int i = 0; i < 2; ++i) {
                p.Disc(0.13, 0.28 + i * 0.44, 0.1, p.Col(kLeaf, 9));
                p.Disc(0.87, 0.28 + i * 0.44, 0.1, p.Col(kLeaf, 9));
            }
        break;
    }
    case Icon::Ramp:
        p.Poly({{0.08, 0.84}, {0.92, 0.3}, {0.92, 0.46}, {0.08, 0.92}}, p.Col(kGrey, 7));
        p.Rect(0.78, 0.44, 0.86, 0.9, p.Col(kGrey, 10));
        break;
    case Icon::Rail:
        // A track seen from above: the ballast bed, dark sleepers and two steel rails.
        p.Rect(0.06, 0.06, 0.94, 0.94, p.Col(kGrass, 8));
        p.Flat(0.22, 0.07, 0.78, 0.94, p.Col(kSand, 6));
        for (int i = 0; i < 5; ++i)
            p.Flat(0.26, 0.1 + i * 0.17, 0.74, 0.17 + i * 0.17, p.Col(kEarth, 3));
        // Rails come after the sleepers so they run across them unbroken. Each has a thin dark
        // strip along its right side that lifts it off the bed.
        for (double u : {0.34, 0.62}) {
            p.Flat(u, 0.07, u + 0.05, 0.94, p.Col(kGrey, 13));
            p.Flat(u + 0.05, 0.07, u + 0.07, 0.94, p.Col(kGrey, 3));
        }
        break;
    case Icon::Bridge: {
        // An arch over water: the water, the arch, the deck on top with its hangers.
        p.Flat(0.04, 0.7, 0.96, 0.92, p.Col(kWater, 8));
        for (int i = 0; i < 2; ++i)
            p.Flat(0.1 + i * 0.5, 0.78 + i * 0.06, 0.3 + i * 0.5, 0.81 + i * 0.06, p.Col(kWater, 12));
        std::vector<Pt> arch;
        // The outer curve runs from the left foot at (0.1, 0.8) over the crown at (0.5, 0.38) to
        // the right foot at (0.9, 0.8).
        for (int k = 0; k <= 12; ++k) {
            double a = kArchPi * k / 12;
            arch.push_back({0.5 - 0.4 * std::cos(a), 0.8 - 0.42 * std::sin(a)});
        }
        // The inner curve is walked backwards so that the points form one closed band. Walked in
        // the same direction as the outer one, the polygon would cross itself.
        for (int k = 12; k >= 0; --k) {
            double a = kArchPi * k / 12;
            arch.push_back({0.5 - 0.3 * std::cos(a), 0.8 - 0.32 * std::sin(a)});
        }
        p.Poly(arch, p.Col(kGrey, 12));
        // Each hanger ends on the inner curve, found from the ellipse equation: 0.48 at the
        // middle, about 0.56 at 0.3 and 0.7. The max keeps the square root's argument from going
        // negative if a position beyond the arch is used.
        for (double u : {0.3, 0.5, 0.7})
            p.Flat(u - 0.02, 0.36, u + 0.02,
                   0.8 - 0.32 * std::sqrt(std::max(0.0, 1 - std::pow((u - 0.5) / 0.3, 2))), p.Col(kGrey, 9));
        // The deck comes last to cover the hangers' tops at 0.36 and to sit on the arch's crown at
        // 0.38.
        p.Rect(0.02, 0.3, 0.98, 0.38, p.Col(kGrey, 13));
        break;
    }
    case Icon::Bus:
        p.Rect(0.12, 0.26, 0.88, 0.74, p.Col(kAmber, 11));
        for (int i = 0; i < 4; ++i)
            p.Flat(0.18 + i * 0.17, 0.34, 0.3 + i * 0.17, 0.48, p.Col(kWater, 12));
        p.Disc(0.3, 0.76, 0.08, p.Col(kGrey, 3));
        p.Disc(0.7, 0.76, 0.08, p.Col(kGrey, 3));
        break;
    case Icon::Train:
        p.Rect(0.2, 0.16, 0.8, 0.76, p.Col(kBrick, 8));
        p.Flat(0.28, 0.26, 0.72, 0.46, p.Col(kWater, 12));
        p.Disc(0.34, 0.62, 0.06, gold);
        p.Disc(0.66, 0.62, 0.06, gold);
        p.Stroke(0.3, 0.78, 0.18, 0.92, 0.05, p.Col(kGrey, 10));
        p.Stroke(0.7, 0.78, 0.82, 0.92, 0.05, p.Col(kGrey, 10));
        break;
    case Icon::Metro:
        p.Disc(0.5, 0.5, 0.4, p.Col(kWater, 9));
        // Four strokes sharing their end points form a letter M.
        p.Stroke(0.28, 0.7, 0.34, 0.3, 0.08, white);
        p.Stroke(0.34, 0.3, 0.5, 0.56, 0.08, white);
        p.Stroke(0.5, 0.56, 0.66, 0.3, 0.08, white);
        p.Stroke(0.66, 0.3, 0.72, 0.7, 0.08, white);
        break;
    case Icon::Plane:
        p.Poly({{0.5, 0.06},
                {0.56, 0.16},
                {0.56, 0.4},
                {0.94, 0.6},
                {0.94, 0.68},
                {0.56, 0.56},
                {0.56, 0.78},
                {0.68, 0.88},
                {0.68, 0.94},
                {0.5, 0.88},
                {0.32, 0.94},
                {0.32, 0.88},
                {0.44, 0.78},
                {0.44, 0.56},
                {0.06, 0.68},
                {0.06, 0.6},
                {0.44, 0.4},
                {0.44, 0.16}},
               white);
        break;
    case Icon::Zones:
        // The raw indices 194, 235 and 137 are the ones the house, shop and factory icons use for
        // their walls, so changing one here alone would break the match.
        p.Rect(0.1, 0.1, 0.48, 0.48, p.Raw(194));
        p.Rect(0.52, 0.1, 0.9, 0.48, p.Raw(235));
        p.Rect(0.1, 0.52, 0.48, 0.9, p.Raw(137));
        p.Rect(0.52, 0.52, 0.9, 0.9, p.Col(kGrey, 9));
        break;
    case Icon::Floor:
        // A slab made of a top diamond and two side faces that share its lower edges. The left
        // face is lighter than the right, and Ground and Dirt follow the same scheme.
        p.Poly({{0.5, 0.2}, {0.92, 0.45}, {0.5, 0.7}, {0.08, 0.45}}, p.Col(kSand, 11));
        p.Poly({{0.08, 0.45}, {0.5, 0.7}, {0.5, 0.8}, {0.08, 0.55}}, p.Col(kSand, 7));
        p.Poly({{0.5, 0.7}, {0.92, 0.45}, {0.92, 0.55}, {0.5, 0.8}}, p.Col(kSand, 5));
        break;
    case Icon::Ground:
    case Icon::Grass:
        p.Poly({{0.5, 0.2}, {0.92, 0.45}, {0.5, 0.7}, {0.08, 0.45}}, p.Col(kGrass, 11));
        p.Poly({{0.08, 0.45}, {0.5, 0.7}, {0.5, 0.82}, {0.08, 0.57}}, p.Col(kEarth, 7));
        p.Poly({{0.5, 0.7}, {0.92, 0.45}, {0.92, 0.57}, {0.5, 0.82}}, p.Col(kEarth, 5));
        break;
    case Icon::Dirt:
        p.Poly({{0.5, 0.2}, {0.92, 0.45}, {0.5, 0.7}, {0.08, 0.45}}, p.Col(kEarth, 10));
        p.Poly({{0.08, 0.45}, {0.5, 0.7}, {0.5, 0.82}, {0.08, 0.57}}, p.Col(kEarth, 6));
        p.Poly({{0.5, 0.7}, {0.92, 0.45}, {0.92, 0.57}, {0.5, 0.82}}, p.Col(kEarth, 4));
        break;
    case Icon::Water:
        p.Poly({{0.5, 0.2}, {0.92, 0.45}, {0.5, 0.7}, {0.08, 0.45}}, p.Col(kWater, 9));
        p.Stroke(0.3, 0.45, 0.45, 0.4, 0.03, white);
        p.Stroke(0.52, 0.52, 0.68, 0.47, 0.03, white);
        break;
    case Icon::Exit:
        p.Rect(0.2, 0.1, 0.62, 0.9, p.Col(kEarth, 8));
        p.Disc(0.54, 0.52, 0.04, gold);
        p.Poly({{0.62, 0.4}, {0.78, 0.4}, {0.78, 0.3}, {0.94, 0.5}, {0.78, 0.7}, {0.78, 0.6}, {0.62, 0.6}},
               red);
        break;
    case Icon::Save:
        p.Rect(0.14, 0.14, 0.86, 0.86, p.Col(kWater, 7));
        p.Flat(0.28, 0.14, 0.72, 0.4, p.Col(kGrey, 13));
        p.Flat(0.58, 0.18, 0.66, 0.36, p.Col(kWater, 5));
        p.Flat(0.24, 0.56, 0.76, 0.86, white);
        break;
    case Icon::Camera:
        p.Rect(0.1, 0.3, 0.9, 0.8, p.Col(kGrey, 5));
        p.Rect(0.3, 0.2, 0.5, 0.3, p.Col(kGrey, 5));
        p.Disc(0.5, 0.55, 0.17, p.Col(kWater, 10));
        p.Disc(0.46, 0.51, 0.05, white);
        break;
    case Icon::Lightning:
    case Icon::Quake:
        p.Poly(
            {{0.56, 0.04}, {0.24, 0.54}, {0.46, 0.54}, {0.36, 0.96}, {0.78, 0.38}, {0.54, 0.38}, {0.7, 0.04}},
            p.Col(kAmber, 13));
        break;
    case Icon::Whistle:
        p.Disc(0.36, 0.6, 0.24, p.Col(kGrey, 12));
        p.Rect(0.36, 0.36, 0.9, 0.52, p.Col(kGrey, 12));
        p.Disc(0.36, 0.6, 0.08, p.Col(kGrey, 4));
        break;
    case Icon::Gear: {
        std::vector<Pt> g;
        for (int i = 0; i < 32; ++i) {
            // The radius changes every second point, so i = 0, 1 lie on the inner circle, 2, 3 on
            // the outer, and so on. The 32 points make 8 teeth with flat tops rather than spikes.
            double a = i * 3.14159265 / 16, r = (i / 2) % 2 ? 0.42 : 0.32;
            g.push_back({0.5 + r * std::cos(a), 0.5 + r * std::sin(a)});
        }
        p.Poly(g, p.Col(kGrey, 11));
        // The hub is a navy disc painted on top, not a real hole.
        p.Disc(0.5, 0.5, 0.12, p.Raw(Shade(kNavy, 4)));
        break;
    }
    case Icon::Bars:
        p.Rect(0.12, 0.55, 0.3, 0.88, p.Col(kGrass, 12));
        p.Rect(0.4, 0.3, 0.58, 0.88, p.Col(kAmber, 12));
        p.Rect(0.68, 0.12, 0.86, 0.88, p.Raw(235));
        break;
    case Icon::Eye:
        p.Poly({{0.06, 0.5}, {0.3, 0.28}, {0.7, 0.28}, {0.94, 0.5}, {0.7, 0.72}, {0.3, 0.72}}, white);
        p.Disc(0.5, 0.5, 0.17, p.Col(kWater, 9));
        p.Disc(0.5, 0.5, 0.07, p.Raw(ui::kOpaqueBlack));
        break;
    case Icon::Coin:
        p.Disc(0.5, 0.5, 0.38, gold);
        p.Disc(0.5, 0.5, 0.28, p.Raw(229));
        p.Stroke(0.5, 0.3, 0.5, 0.7, 0.06, p.Raw(226));
        p.Stroke(0.38, 0.4, 0.62, 0.4, 0.05, p.Raw(226));
        p.Stroke(0.38, 0.52, 0.62, 0.52, 0.05, p.Raw(226));
        break;
    case Icon::Curve:
        p.Flat(0.1, 0.1, 0.14, 0.9, white);
        p.Flat(0.1, 0.86, 0.9, 0.9, white);
        for (int i = 0; i < 8; ++i) {
            double u0 = 0.16 + i * 0.09, u1 = u0 + 0.09;
            // The height follows a power of 1.6, slow at first and steeper later: 0.8 at the
            // start, about 0.6 halfway and 0.2 at the end. Each piece ends where the next begins,
            // so the line has no gaps.
            double v0 = 0.8 - 0.6 * std::pow(i / 8.0, 1.6), v1 = 0.8 - 0.6 * std::pow((i + 1) / 8.0, 1.6);
            p.Stroke(u0, v0, u1, v1, 0.06, p.Col(kGrass, 13));
        }
        break;
    case Icon::Magnifier:
    case Icon::Zoom:
        // The handle starts inside the lens and is drawn first, so the rim hides its inner end.
        p.Stroke(0.56, 0.56, 0.88, 0.88, 0.12, p.Col(kEarth, 8));
        p.Disc(0.4, 0.4, 0.28, p.Col(kGrey, 12));
        p.Disc(0.4, 0.4, 0.2, p.Col(kWater, 12));
        break;
    case Icon::Route:
        p.Stroke(0.15, 0.8, 0.4, 0.3, 0.07, p.Col(kAmber, 12));
        p.Stroke(0.4, 0.3, 0.65, 0.65, 0.07, p.Col(kAmber, 12));
        p.Stroke(0.65, 0.65, 0.85, 0.2, 0.07, p.Col(kAmber, 12));
        // The discs sit on the strokes' end points and cover the joints, so they follow the lines.
        for (Pt q : {Pt{0.15, 0.8}, Pt{0.4, 0.3}, Pt{0.65, 0.65}, Pt{0.85, 0.2}})
            p.Disc(q.x, q.y, 0.08, white);
        break;
    case Icon::House:
        House(p, p.Raw(194), p.Col(kBrick, 8));
        break;
    case Icon::Shop:
        p.Rect(0.16, 0.36, 0.84, 0.86, p.Raw(235));
        // Stripes alternate red and white, each 0.085 wide on a pitch of 0.17.
        for (int i = 0; i < 4; ++i)
            p.Flat(0.16 + i * 0.17, 0.3, 0.245 + i * 0.17, 0.44, i % 2 ? white : red);
        p.Flat(0.3, 0.56, 0.7, 0.86, p.Col(kWater, 13));
        break;
    case Icon::Factory:
        p.Poly({{0.1, 0.86},
                {0.1, 0.5},
                {0.35, 0.36},
                {0.35, 0.5},
                {0.6, 0.36},
                {0.6, 0.5},
                {0.9, 0.36},
                {0.9, 0.86}},
               p.Raw(137));
        p.Rect(0.7, 0.12, 0.8, 0.42, p.Col(kBrick, 7));
        p.Disc(0.8, 0.08, 0.06, p.Col(kGrey, 11));
        break;
    case Icon::Bulldozer:
        p.Rect(0.28, 0.3, 0.7, 0.6, p.Col(kAmber, 12));
        p.Flat(0.36, 0.36, 0.56, 0.48, p.Col(kWater, 12));
        p.Rect(0.14, 0.6, 0.78, 0.8, p.Col(kGrey, 4));
        p.Poly({{0.78, 0.4}, {0.94, 0.4}, {0.94, 0.86}, {0.82, 0.86}}, p.Col(kGrey, 10));
        break;
    case Icon::WreckAtCursor: {
        // A wrecking ball swung into a cracked brick wall, bricks flying, and the pointer that picks
        // what comes down: demolition of the thing clicked, not a look at it.
        p.Stroke(0.06, 0.1, 0.42, 0.04, 0.07, p.Col(kAmber, 11));
        p.Stroke(0.14, 0.08, 0.3, 0.46, 0.03, p.Col(kGrey, 9));
        p.Poly({{0.6, 0.28},
                {0.92, 0.28},
                {0.92, 0.9},
                {0.52, 0.9},
                {0.6, 0.74},
                {0.5, 0.62},
                {0.62, 0.5},
                {0.54, 0.4}},
               p.Col(kBrick, 8));
        // Four mortar lines split the wall's height of 0.62 into five courses of 0.124. They start
        // at 0.6 to stay inside the ragged left edge.
        for (int row = 1; row < 5; ++row)
            p.Flat(0.6, 0.28 + row * 0.124, 0.92, 0.3 + row * 0.124, p.Col(kBrick, 4));
        p.Flat(0.74, 0.3, 0.76, 0.4, p.Col(kBrick, 4));
        p.Flat(0.82, 0.53, 0.84, 0.65, p.Col(kBrick, 4));
        p.Flat(0.72, 0.78, 0.74, 0.88, p.Col(kBrick, 4));
        p.Rect(0.44, 0.3, 0.5, 0.36, p.Col(kBrick, 9));
        p.Rect(0.38, 0.76, 0.45, 0.82, p.Col(kBrick, 9));
        p.Rect(0.46, 0.52, 0.5, 0.56, p.Col(kBrick, 10));
        // The ball follows the chain and the loose bricks, covering the chain's lower end at (0.3,
        // 0.46).
        p.Disc(0.3, 0.56, 0.15, p.Col(kGrey, 4));
        p.Disc(0.25, 0.51, 0.04, p.Col(kGrey, 11));
        // The pointer, up at the right over the wall's top.
        p.Poly(
            {{0.78, 0.02}, {0.78, 0.26}, {0.83, 0.21}, {0.87, 0.29}, {0.9, 0.27}, {0.86, 0.19}, {0.93, 0.18}},
            white);
        break;
    }
    case Icon::Flame:
    case Icon::FireStation:
        p.Poly({{0.5, 0.06},
                {0.76, 0.44},
                {0.78, 0.7},
                {0.62, 0.9},
                {0.38, 0.9},
                {0.22, 0.7},
                {0.28, 0.46},
                {0.4, 0.56}},
               p.Col(kFire, 9));
        p.Poly({{0.5, 0.42}, {0.64, 0.66}, {0.58, 0.86}, {0.42, 0.86}, {0.38, 0.66}}, p.Col(kFire, 14));
        break;
    case Icon::Germ:
        // Eight spokes, 45 degrees apart, start at the centre. The body drawn afterwards hides
        // their inner part, leaving only the stretch from 0.24 to 0.4 visible.
        for (int i = 0; i < 8; ++i) {
            double a = i * 3.14159265 / 4;
            p.Stroke(0.5, 0.5, 0.5 + 0.4 * std::cos(a), 0.5 + 0.4 * std::sin(a), 0.05, p.Col(kGrass, 12));
        }
        p.Disc(0.5, 0.5, 0.24, p.Col(kGrass, 10));
        p.Disc(0.44, 0.46, 0.05, p.Col(kGrass, 4));
        break;
    case Icon::Mask:
        p.Poly({{0.2, 0.2}, {0.8, 0.2}, {0.74, 0.6}, {0.5, 0.82}, {0.26, 0.6}}, p.Col(kGrey, 3));
        p.Disc(0.37, 0.4, 0.07, white);
        p.Disc(0.63, 0.4, 0.07, white);
        break;
    case Icon::Park:
    case Icon::Leisure:
        p.Rect(0.46, 0.52, 0.54, 0.88, p.Col(kEarth, 6));
        p.Disc(0.5, 0.38, 0.28, p.Col(kLeaf, 10));
        p.Disc(0.4, 0.3, 0.08, p.Col(kLeaf, 13));
        break;
    case Icon::College:
    case Icon::School:
        p.Poly({{0.5, 0.14}, {0.94, 0.34}, {0.5, 0.54}, {0.06, 0.34}}, p.Col(kSlate, 5));
        p.Poly({{0.24, 0.44}, {0.5, 0.56}, {0.76, 0.44}, {0.76, 0.7}, {0.5, 0.82}, {0.24, 0.7}},
               p.Col(kSlate, 7));
        p.Stroke(0.86, 0.36, 0.86, 0.7, 0.03, gold);
        break;
    case Icon::Hall:
    case Icon::Capital:
        p.Rect(0.14, 0.44, 0.86, 0.86, p.Col(kGrey, 13));
        p.Poly({{0.1, 0.46}, {0.5, 0.2}, {0.9, 0.46}}, p.Col(kGrey, 10));
        for (int i = 0; i < 4; ++i)
            p.Flat(0.22 + i * 0.17, 0.5, 0.29 + i * 0.17, 0.82, p.Col(kGrey, 8));
        if (icon == Icon::Capital)
            p.Disc(0.5, 0.14, 0.07, gold);
        break;
    case Icon::NoZone:
        p.Disc(0.5, 0.5, 0.38, red);
        // The ring is a red disc with a navy one over it, and the bar comes last so the navy does
        // not cover it.
        p.Disc(0.5, 0.5, 0.28, p.Raw(Shade(kNavy, 4)));
        p.Stroke(0.28, 0.28, 0.72, 0.72, 0.1, red);
        break;
    case Icon::Reserved:
        p.Poly({{0.5, 0.2}, {0.92, 0.45}, {0.5, 0.7}, {0.08, 0.45}}, p.Col(kSand, 12));
        p.Stroke(0.5, 0.45, 0.5, 0.06, 0.04, p.Col(kGrey, 12));
        p.Poly({{0.5, 0.06}, {0.78, 0.14}, {0.5, 0.22}}, red);
        break;
    case Icon::Grid:
        // Four lines each way at 0.1, 0.35, 0.6 and 0.85 enclose 3 x 3 cells.
        for (int i = 0; i < 4; ++i) {
            p.Stroke(0.1 + i * 0.25, 0.1, 0.1 + i * 0.25, 0.85, 0.04, p.Col(kIce, 12));
            p.Stroke(0.1, 0.1 + i * 0.25, 0.85, 0.1 + i * 0.25, 0.04, p.Col(kIce, 12));
        }
        break;
    case Icon::Rotate:
        // Fourteen short chords approximate an arc from 0.5 to 5.12 radians, about 265 degrees. As
        // v grows downward, it runs clockwise on screen from the lower right to the top, where the
        // arrowhead is placed.
        for (int i = 0; i < 14; ++i) {
            double a0 = 0.5 + i * 0.33, a1 = a0 + 0.33;
            p.Stroke(0.5 + 0.3 * std::cos(a0), 0.5 + 0.3 * std::sin(a0), 0.5 + 0.3 * std::cos(a1),
                     0.5 + 0.3 * std::sin(a1), 0.09, p.Col(kIce, 12));
        }
        p.Poly({{0.66, 0.1}, {0.9, 0.28}, {0.62, 0.36}}, p.Col(kIce, 12));
        break;
    case Icon::Pin:
        p.Disc(0.5, 0.34, 0.24, red);
        p.Stroke(0.5, 0.5, 0.5, 0.92, 0.08, p.Col(kGrey, 12));
        p.Disc(0.42, 0.28, 0.06, white);
        break;
    case Icon::Play:
        if (std::min(w, h) <= 16) {
            // Small: a hand-set triangle, 5 wide and 9 tall with its outline.
            static const char* const kMask[9] = {"X....", "XX...", "X#X..", "X##X.", "X###X",
                                                 "X##X.", "X#X..", "XX...", "X...."};
            // Centres the 5 x 9 mask on the box's middle pixel: a 16 x 16 box fills columns 6 to
            // 10 and rows 4 to 12. The break that follows leaves the switch, so the scaled
            // triangle is not drawn as well.
            PixelMask(c, x + w / 2 - 2, y + h / 2 - 4, kMask, 9, p.Col(kGrass, 13), p.Raw(ui::kOpaqueBlack));
            break;
        }
        p.Poly({{0.28, 0.16}, {0.82, 0.5}, {0.28, 0.84}}, p.Col(kGrass, 13));
        break;
    case Icon::Power: {
        // The ring-and-bar symbol, hand-set for 12 x 12.
        static const char* const kMask[12] = {"....XXXX....", "..XXX##XXX..", ".X#X.##.X#X.", "X#X..##..X#X",
                                              "X#X..##..X#X", "X#X..XX..X#X", "X#X......X#X", "X#X......X#X",
                                              ".X#X....X#X.", "..X##XX##X..", "...XX##XX...", "....XXXX...."};
        // The art keeps its size in any box, centred by whole pixels, so the box needs at least 12
        // pixels each way to hold it.
        PixelMask(c, x + (w - 12) / 2, y + (h - 12) / 2, kMask, 12, p.Col(kGrass, 12),
                  p.Raw(ui::kOpaqueBlack));
        break;
    }
    case Icon::Pause:
        p.Rect(0.26, 0.18, 0.42, 0.82, p.Col(kAmber, 13));
        p.Rect(0.58, 0.18, 0.74, 0.82, p.Col(kAmber, 13));
        break;
    case Icon::FloorAdd:
    case Icon::FloorRemove:
        // Also a fixed size, 21 x 21; in a 24 pixel box it starts 1 pixel in, as the halved
        // remainder is cut to a whole number.
        FloorStepIcon(p, x + (w - 21) / 2, y + (h - 21) / 2, icon == Icon::FloorAdd);
        break;
    case Icon::Speed1:
    case Icon::Speed2:
    case Icon::Speed3:
    case Icon::Speed4: {
        // The number of lit bars comes from the distance to Speed1, so the four speed values must
        // stay consecutive and in this order in the enum. Speed3 gives n = 3.
        int n = static_cast<int>(icon) - static_cast<int>(Icon::Speed1) + 1;
        double wBar = 0.8 / 4;
        for (int i = 0; i < 4; ++i) {
            // Bars share a baseline at 0.9 and grow from 0.3 to 0.75 in height. Those beyond n are
            // still drawn, in navy, so the scale's full length stays visible.
            double h0 = 0.3 + i * 0.15;
            p.Flat(0.1 + i * wBar + 0.02, 0.9 - h0, 0.1 + (i + 1) * wBar - 0.02, 0.9,
                   i < n ? p.Col(kGrass, 13) : p.Raw(Shade(kNavy, 3)));
        }
        break;
    }
    }
}

} // namespace datagen
