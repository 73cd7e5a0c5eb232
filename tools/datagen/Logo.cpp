/*
 * Builds a gold word picture from line segments. DrawLogo strokes the letters into three separate
 * masks, then colours the target canvas from them, so that at each pixel the fill wins over the
 * outline and the outline over the shadow. Pixels outside the masks keep what the canvas already
 * held.
 */
#include "Logo.h"

#include "Palette.h"

#include <cmath>
#include <vector>

namespace datagen {
namespace {

struct Seg {
    double x0, y0, x1, y1;
};

// Letters on a 4 x 6 grid.
std::vector<Seg> Letter(char ch) {
    switch (ch) {
    case 'Z':
        return {{0, 0, 4, 0}, {4, 0, 0, 6}, {0, 6, 4, 6}};
    case 'O':
        return {{1, 0, 3, 0}, {3, 0, 4, 1}, {4, 1, 4, 5}, {4, 5, 3, 6},
                {3, 6, 1, 6}, {1, 6, 0, 5}, {0, 5, 0, 1}, {0, 1, 1, 0}};
    case 'R':
        return {{0, 6, 0, 0}, {0, 0, 3, 0}, {3, 0, 4, 1}, {4, 1, 4, 2},
                {4, 2, 3, 3}, {3, 3, 0, 3}, {2, 3, 4, 6}};
    case 'V':
        return {{0, 0, 2, 6}, {2, 6, 4, 0}};
    case 'A':
        return {{0, 6, 2, 0}, {2, 0, 4, 6}, {0.9, 3.8, 3.1, 3.8}};
    case 'N':
        return {{0, 6, 0, 0}, {0, 0, 4, 6}, {4, 6, 4, 0}};
    case 'E':
        return {{4, 0, 0, 0}, {0, 0, 0, 6}, {0, 6, 4, 6}, {0, 3, 3, 3}};
    default:
        return {};
    }
}

constexpr const char* kName = "ZORVANE";

} // namespace

// Seven letters of 4 units, six gaps of 1.6 and 1.2 for the stroke make 38.8 units; height 24 has
// a unit of 4 and gives 155. The counts are fixed here, so a change of kName must change them too.
int LogoWidth(int letterHeight) {
    double unit = letterHeight / 6.0;
    return static_cast<int>(7 * 4 * unit + 6 * 1.6 * unit + unit * 1.2);
}

int DrawLogo(Canvas& c, int x, int y, int letterHeight) {
    double unit = letterHeight / 6.0, stroke = unit * 0.95;
    int w = LogoWidth(letterHeight), h = letterHeight + static_cast<int>(unit * 2);
    // Mask of the strokes at three widths: shadow, outline, fill.
    auto draw = [&](Canvas& m, double width, double ox, double oy) {
        double pen = ox + stroke / 2 + 1;
        for (const char* p = kName; *p; ++p) {
            // Heights are squeezed by the stroke so that the thick ends stay within the letter
            // height: at 24 the stroke is 3.8 and the centre lines span 20.2.
            for (const Seg& s : Letter(*p))
                m.ThickLine(pen + s.x0 * unit,
                            oy + stroke / 2 + 1 + s.y0 * unit * (letterHeight - stroke) / letterHeight,
                            pen + s.x1 * unit,
                            oy + stroke / 2 + 1 + s.y1 * unit * (letterHeight - stroke) / letterHeight, width,
                            1);
            pen += 5.6 * unit;
        }
    };
    Canvas shadow(w + 8, h + 8), outline(w + 8, h + 8), fill(w + 8, h + 8);
    draw(shadow, stroke + 4, 3, 4);
    draw(outline, stroke + 3, 0, 0);
    draw(fill, stroke, 0, 0);
    for (int yy = 0; yy < fill.Height(); ++yy)
        for (int xx = 0; xx < fill.Width(); ++xx) {
            if (shadow.Get(xx, yy))
                c.Put(x + xx, y + yy, ui::kOpaqueBlack);
        }
    for (int yy = 0; yy < fill.Height(); ++yy)
        for (int xx = 0; xx < fill.Width(); ++xx) {
            if (outline.Get(xx, yy))
                c.Put(x + xx, y + yy, 226);
            if (fill.Get(xx, yy)) {
                double t = yy / double(letterHeight + stroke);
                // Bright band across the upper third, deeper gold below: a polished bevel.
                double shade = t < 0.35 ? 7.4 - t * 4 : 6.2 - (t - 0.35) * 5.5;
                // The position pattern adds 0 to 15/16 before rounding down, which dithers between
                // neighbouring shades: 6.2 becomes 7 at 3 of 16 pattern values and 6 at the rest.
                // Near the top the sum can reach 8, hence the clamp.
                int s = static_cast<int>(std::floor(shade + ((xx * 7 + yy * 3) % 16) / 16.0));
                s = s < 0 ? 0 : s > 7 ? 7 : s;
                // Pixels with no fill above or to the left take the brightest gold, as if lit from
                // the upper left.
                bool edgeTop = !fill.Get(xx, yy - 1) || !fill.Get(xx - 1, yy);
                c.Put(x + xx, y + yy, edgeTop ? 233 : static_cast<uint8_t>(226 + s));
            }
        }
    return w;
}

} // namespace datagen
