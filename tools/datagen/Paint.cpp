/*
 * Paints the building blocks of the pictures straight onto a caller's Canvas: window plates and
 * wells, button faces, textures, isometric boxes with windows, and arrows. Colours are mostly
 * given as a ramp and a shade and pass through Shade, which clamps to 0..15 and avoids the
 * transparent index, so offsets such as face + 4 may overshoot. Later strokes cover earlier ones,
 * so the order of calls inside a function is part of the picture. Nothing is kept between calls;
 * the textures depend on their arguments, coordinates and seeds.
 */
#include "Paint.h"

#include "Palette.h"

#include <algorithm>
#include <cmath>

namespace datagen {

// Floor rather than a cast keeps the fraction positive below zero too: -0.25 splits into -1 and
// 0.75. A shade of 5.25 gives 6 where the Bayer threshold at (x, y) is under 0.25, and 5
// elsewhere.
uint8_t DitherShade(int ramp, double shade, int x, int y) {
    double f = std::floor(shade);
    int s = static_cast<int>(f) + (shade - f > Bayer(x, y) ? 1 : 0);
    return Shade(ramp, s);
}

void Gradient(Canvas& c, int x, int y, int w, int h, int ramp, double s0, double s1, bool vertical) {
    for (int yy = 0; yy < h; ++yy)
        for (int xx = 0; xx < w; ++xx) {
            // Dividing by h - 1 makes the last row land exactly on s1; a single row or column
            // would divide by zero, so it takes s0.
            double t = vertical ? (h > 1 ? yy / double(h - 1) : 0) : (w > 1 ? xx / double(w - 1) : 0);
            // The dither takes canvas coordinates, not offsets in the area, so the patterns of
            // neighbouring gradients line up.
            c.Put(x + xx, y + yy, DitherShade(ramp, s0 + (s1 - s0) * t, x + xx, y + yy));
        }
}

void Bevel(Canvas& c, int x, int y, int w, int h, int ramp, int face, int depth, bool sunk) {
    c.FillRect(x, y, w, h, Shade(ramp, face));
    for (int i = 0; i < depth; ++i) {
        // The two names hold for a raised block; when sunk, the upper left colour is the darker
        // one. Face 4 at depth 1 gives edges 8 and 0 raised, but 1 and 8 sunk. Raised rings fade
        // towards the face as i grows.
        uint8_t light = Shade(ramp, face + (sunk ? -3 - i : 4 - i));
        uint8_t dark = Shade(ramp, face + (sunk ? 4 - i : -4 + i));
        c.HLine(x + i, x + w - 1 - i, y + i, light);
        c.VLine(x + i, y + i, y + h - 1 - i, light);
        // Drawn after the upper and left edges, so the two corners they share take the lower right
        // colour.
        c.HLine(x + i, x + w - 1 - i, y + h - 1 - i, dark);
        c.VLine(x + w - 1 - i, y + i, y + h - 1 - i, dark);
    }
}

// Works inwards from the rim: black at 0, gold at 1, dark gold at 2, bare gradient at 3, pale navy
// at 4. The lighter gold goes over the upper and left sides of the gold frame, so it must follow
// it. Callers that add a band start about 6 pixels in to spare the frame.
void Panel(Canvas& c, int x, int y, int w, int h) {
    Gradient(c, x, y, w, h, kNavy, 5.2, 2.2);
    c.Frame(x, y, w, h, ui::kOpaqueBlack);
    c.Frame(x + 1, y + 1, w - 2, h - 2, ui::kGold);
    c.HLine(x + 1, x + w - 2, y + 1, ui::kGoldLight);
    c.VLine(x + 1, y + 1, y + h - 2, ui::kGoldLight);
    c.Frame(x + 2, y + 2, w - 4, h - 4, ui::kGoldDark);
    c.Frame(x + 4, y + 4, w - 8, h - 8, Shade(kNavy, 8));
    c.HLine(x + 5, x + w - 6, y + 5, Shade(kNavy, 9));
    // Corner studs.
    for (int cx : {x + 3, x + w - 4})
        for (int cy : {y + 3, y + h - 4}) {
            // A stud centred 3 pixels in covers offsets 2 to 4, bridging the dark gold and navy
            // frames, so the studs come last.
            c.FillRect(cx - 1, cy - 1, 3, 3, ui::kGold);
            c.Put(cx - 1, cy - 1, ui::kGoldLight);
        }
}

void Well(Canvas& c, int x, int y, int w, int h) {
    c.FillRect(x, y, w, h, Shade(kNavy, 1));
    c.HLine(x, x + w - 1, y, Shade(kNavy, 0));
    c.VLine(x, y, y + h - 1, Shade(kNavy, 0));
    c.HLine(x, x + w - 1, y + h - 1, Shade(kNavy, 8));
    c.VLine(x + w - 1, y, y + h - 1, Shade(kNavy, 8));
}

void Paper(Canvas& c, int x, int y, int w, int h) {
    Gradient(c, x, y, w, h, kSand, 14.6, 13.2);
    // The speckles stay 3 pixels in, clear of the three outer frames, and the inner frame at 5 is
    // drawn over them. The seed comes from the size, so papers of equal size get the same grain.
    Speckle(c, x + 3, y + 3, w - 6, h - 6, Shade(kSand, 12), 20, 77u + w * 3 + h);
    c.Frame(x, y, w, h, ui::kOpaqueBlack);
    c.Frame(x + 1, y + 1, w - 2, h - 2, ui::kGold);
    c.Frame(x + 2, y + 2, w - 4, h - 4, ui::kGoldDark);
    c.Frame(x + 5, y + 5, w - 10, h - 10, Shade(kSand, 10));
}

// Takes one random number per pair of pixels, hit or not, so a hit depends on the pair's place in
// the sequence. A perMille of 20 marks about one pair in fifty; with an odd width the last column
// stays bare.
void Speckle(Canvas& c, int x, int y, int w, int h, uint8_t colour, int perMille, uint32_t seed) {
    // Clumps of two pixels on a grid of two, never single-pixel static.
    Rng rng(seed);
    for (int yy = 0; yy < h; ++yy)
        for (int xx = 0; xx + 1 < w; xx += 2)
            if (static_cast<int>(rng.Next() % 1000) < perMille) {
                c.Put(x + xx, y + yy, colour);
                c.Put(x + xx + 1, y + yy, colour);
            }
}

// The callback gets the whole strip and its frame's top left corner, so with h = 20 frame 2 starts
// at y = 40. It has to keep within its own h rows, or it paints into the next frame.
Canvas FrameStack(int w, int h, int frames, const std::function<void(Canvas&, int, int, int)>& draw) {
    Canvas c(w, h * frames);
    for (int i = 0; i < frames; ++i)
        draw(c, 0, i * h, i);
    return c;
}

void ButtonFace(Canvas& c, int x, int y, int w, int h, int state) {
    c.FillRect(x, y, w, h, ui::kOpaqueBlack);
    // Faces are small: clean steps of whole shades, no dither.
    auto steps = [&](int ramp, double s0, double s1) {
        for (int yy = 0; yy < h - 2; ++yy) {
            // The face has h - 2 rows inside the border, so h - 3 is the last row's number: at h =
            // 20, row 17 gives t = 1. The test avoids a division by zero at h = 3.
            double t = h > 3 ? yy / double(h - 3) : 0;
            c.HLine(x + 1, x + w - 2, y + 1 + yy,
                    Shade(ramp, static_cast<int>(std::lround(s0 + (s1 - s0) * t))));
        }
    };
    switch (state) {
    case 0:
        steps(kNavy, 8, 5);
        break;
    case 1:
        steps(kNavy, 10, 7);
        break;
    case 2:
        steps(kNavy, 3, 5);
        break;
    default:
        steps(kGrey, 6, 4);
        break;
    }
    // The pressed state puts the dark edge at the upper left and the bright one at the lower
    // right, which makes the face look pushed in.
    uint8_t light = state == 3 ? Shade(kGrey, 9) : state == 2 ? Shade(kNavy, 2) : ui::kGoldLight;
    uint8_t dark = state == 3 ? Shade(kGrey, 3) : state == 2 ? ui::kGoldLight : ui::kGoldDark;
    c.HLine(x + 1, x + w - 2, y + 1, light);
    c.VLine(x + 1, y + 1, y + h - 2, light);
    c.HLine(x + 1, x + w - 2, y + h - 2, dark);
    c.VLine(x + w - 2, y + 1, y + h - 2, dark);
    if (state == 2)
        c.Frame(x, y, w, h, ui::kGold);
}

void Diamond(Canvas& c, double cx, double top, double halfW, double halfH, uint8_t colour) {
    c.FillPolygon({{cx, top}, {cx + halfW, top + halfH}, {cx, top + 2 * halfH}, {cx - halfW, top + halfH}},
                  colour);
}

void TerrainDiamond(Canvas& c, double cx, double top, double halfW, double halfH, int ramp, double shade,
                    double grain, uint32_t seed) {
    int x0 = static_cast<int>(std::floor(cx - halfW)), x1 = static_cast<int>(std::ceil(cx + halfW));
    int y0 = static_cast<int>(std::floor(top)), y1 = static_cast<int>(std::ceil(top + 2 * halfH));
    const int base = static_cast<int>(std::lround(shade));
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            // Distance from the centre measured in diamond shape: 0 in the middle, 1 on the edge.
            // Adding 0.5 tests the pixel's centre.
            double u = std::abs(x + 0.5 - cx) / halfW + std::abs(y + 0.5 - top - halfH) / halfH;
            if (u > 1.0)
                continue;
            // Texture in 2x2 clumps at fixed places, a few darker and fewer lighter; grain sets how many.
            uint32_t h = (static_cast<uint32_t>(x >> 1) * 73856093u) ^
                         (static_cast<uint32_t>(y >> 1) * 19349663u) ^ (seed * 83492791u);
            h ^= h >> 13;
            h *= 0x5bd1e995u;
            h = (h ^ (h >> 15)) % 1000;
            int s = base;
            // The hash is spread over 0..999, so a grain of 1 changes the 90 values below 90: the
            // 30 divisible by 3 go one shade lighter, the other 60 one darker. Halving x and y in
            // the hash gives all four pixels of a clump the same result.
            if (h < static_cast<uint32_t>(grain * 90))
                s += h % 3 == 0 ? 1 : -1;
            // A darker lower rim.
            if (u > 0.93 && y + 0.5 > top + halfH)
                s -= 1;
            c.Put(x, y, Shade(ramp, s));
        }
}

// The side faces come first and the top last, so the top covers the edges they share. A sideShade
// of 8 gives 10 on the left and 6 on the right.
void IsoBox(Canvas& c, double cx, double groundTop, double halfW, double halfH, double height, int topRamp,
            int topShade, int sideRamp, int sideShade) {
    double left = cx - halfW, right = cx + halfW, midY = groundTop + halfH, botY = groundTop + 2 * halfH;
    // Left face (lit), right face (shade).
    c.FillPolygon({{left, midY - height}, {cx, botY - height}, {cx, botY}, {left, midY}},
                  Shade(sideRamp, sideShade + 2));
    c.FillPolygon({{cx, botY - height}, {right, midY - height}, {right, midY}, {cx, botY}},
                  Shade(sideRamp, sideShade - 2));
    Diamond(c, cx, groundTop - height, halfW, halfH, Shade(topRamp, topShade));
    // Edges: a light ridge on the top's upper edges, a dark line at the base.
    c.Line(static_cast<int>(left), static_cast<int>(midY - height), static_cast<int>(cx),
           static_cast<int>(groundTop - height), Shade(topRamp, topShade + 3));
    // Runs down the near vertical corner between the side faces, two shades lighter than the left
    // one before clamping.
    c.Line(static_cast<int>(cx), static_cast<int>(botY - height), static_cast<int>(cx),
           static_cast<int>(botY) - 1, Shade(sideRamp, sideShade + 4));
}

void OutlineBox(Canvas& c, double cx, double groundTop, double hw, double hh, double height, uint8_t colour,
                bool withTop) {
    // The six corners go clockwise from the back of the top face, so sides 0 and 5 are its two
    // back edges, the ones a roof would hide.
    const Pt p[6] = {{cx, groundTop - height},  {cx + hw, groundTop + hh - height},
                     {cx + hw, groundTop + hh}, {cx, groundTop + 2 * hh},
                     {cx - hw, groundTop + hh}, {cx - hw, groundTop + hh - height}};
    for (int k = 0; k < 6; ++k) {
        if (!withTop && (k == 0 || k == 5))
            continue;
        const Pt& a = p[k];
        const Pt& b = p[(k + 1) % 6];
        c.Line(static_cast<int>(std::lround(a.x)), static_cast<int>(std::lround(a.y)),
               static_cast<int>(std::lround(b.x)), static_cast<int>(std::lround(b.y)), colour);
    }
}

void IsoWindows(Canvas& c, double cx, double groundTop, double halfW, double halfH, double height, int floors,
                uint8_t lit, uint8_t dark, uint32_t seed) {
    Rng rng(seed);
    if (floors <= 0)
        return;
    double floorH = height / floors;
    // Columns are at least 7 pixels apart when a face holds more than one, so snapping them to
    // multiples of 4 cannot merge two windows.
    int cols = std::max(1, static_cast<int>(halfW / 7));
    // The program makes the half and quarter zooms by keeping every second or fourth pixel from the
    // picture's corner: windows start on columns that are multiples of 4 and are 4 rows tall, so every
    // window keeps a pixel at both zooms and the rows of windows survive.
    const int rows = floorH >= 8 ? 4 : std::max(2, static_cast<int>(floorH * 0.45));
    for (int f = 0; f < floors; ++f) {
        double base = floorH * (f + 0.3);
        for (int side = 0; side < 2; ++side)
            for (int k = 0; k < cols; ++k) {
                double t = (k + 0.5) / cols;
                double x = side == 0 ? cx - halfW + t * halfW : cx + t * halfW;
                const int xi = static_cast<int>(std::lround(x / 4.0)) * 4;
                const double faceLeft = side == 0 ? cx - halfW : cx;
                // Drops a window that would touch the face's ends after snapping. This happens
                // before the random draw, so a dropped window uses up no number and the lit
                // pattern depends on which windows fit.
                if (xi < faceLeft + 1 || xi + 3 > faceLeft + halfW - 1)
                    continue;
                // Snapping moved the column, so t is taken again from the window's middle column;
                // otherwise the row would not follow the slanted base line.
                t = (xi + 1 - faceLeft) / halfW;
                double yGround =
                    side == 0 ? groundTop + halfH + t * halfH : groundTop + 2 * halfH - t * halfH;
                // The top of a window sits 0.85 of a floor above that floor's line: with floors of
                // 10 pixels, the lowest starts 8.5 above the ground edge.
                double y = yGround - base - floorH * 0.55;
                uint8_t col = rng.Range(0, 9) < 3 ? lit : dark;
                // Half a pixel down or up per column matches faces twice as wide as they are deep,
                // as in a 64 x 32 cell.
                double slope = side == 0 ? 0.5 : -0.5;
                for (int i = 0; i < 3; ++i)
                    for (int j = 0; j < rows; ++j)
                        c.Put(xi + i, static_cast<int>(y + i * slope) + j, col);
            }
    }
}

// The direction may have any length but not zero, since it is divided by that length. A length of
// 20 and a width of 10 give a head 11 long and a shaft 4.2 wide.
void Arrow(Canvas& c, double tipX, double tipY, double dirX, double dirY, double length, double width,
           uint8_t fill, uint8_t outline) {
    double len = std::sqrt(dirX * dirX + dirY * dirY);
    double ux = dirX / len, uy = dirY / len, nx = -uy, ny = ux;
    double head = length * 0.55, shaft = width * 0.42;
    std::vector<Pt> pts = {
        {tipX, tipY},
        {tipX - ux * head + nx * width / 2, tipY - uy * head + ny * width / 2},
        {tipX - ux * head + nx * shaft / 2, tipY - uy * head + ny * shaft / 2},
        {tipX - ux * length + nx * shaft / 2, tipY - uy * length + ny * shaft / 2},
        {tipX - ux * length - nx * shaft / 2, tipY - uy * length - ny * shaft / 2},
        {tipX - ux * head - nx * shaft / 2, tipY - uy * head - ny * shaft / 2},
        {tipX - ux * head - nx * width / 2, tipY - uy * head - ny * width / 2},
    };
    // Outline by drawing a grown copy first.
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            // Each shift starts from a fresh copy of the points, so the offsets do not add up. The
            // nine copies together reach one pixel beyond the shape, and the fill drawn last
            // leaves that rim as the outline.
            std::vector<Pt> moved = pts;
            for (Pt& p : moved) {
                p.x += dx;
                p.y += dy;
            }
            c.FillPolygon(moved, outline);
        }
    c.FillPolygon(pts, fill);
}

} // namespace datagen
