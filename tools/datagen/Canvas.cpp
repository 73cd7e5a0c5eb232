/*
 * Holds a picture as one palette index per pixel, row after row in a single array, and draws
 * shapes, lines and copies of other canvases into it. Coordinates may lie outside the picture:
 * some primitives clip pixel by pixel through Put, while FillRect and FillPolygon limit their
 * ranges first and write the array directly. Thick lines are reduced to polygons or dots, and
 * cropping to a rectangle copy, so the clipping rules of those routines apply there too.
 */
#include "Canvas.h"

#include <algorithm>
#include <cmath>

namespace datagen {

Canvas::Canvas(int width, int height, uint8_t fill)
    : width_(width), height_(height), pixels_(static_cast<size_t>(width) * height, fill) {}

// Outside the picture this yields 0, which a caller can't tell from a stored index 0.
uint8_t Canvas::Get(int x, int y) const {
    return Inside(x, y) ? pixels_[static_cast<size_t>(y) * width_ + x] : 0;
}

void Canvas::Put(int x, int y, uint8_t c) {
    if (Inside(x, y))
        pixels_[static_cast<size_t>(y) * width_ + x] = c;
}

void Canvas::Fill(uint8_t c) {
    std::fill(pixels_.begin(), pixels_.end(), c);
}

void Canvas::FillRect(int x, int y, int w, int h, uint8_t c) {
    int x0 = std::max(x, 0), y0 = std::max(y, 0);
    int x1 = std::min(x + w, width_), y1 = std::min(y + h, height_);
    // Taking the larger of x0 and x1 makes a rectangle wholly beside the picture an empty range
    // instead of a reversed one.
    for (int yy = y0; yy < y1; ++yy)
        std::fill(pixels_.begin() + static_cast<size_t>(yy) * width_ + x0,
                  pixels_.begin() + static_cast<size_t>(yy) * width_ + std::max(x0, x1), c);
}

void Canvas::Frame(int x, int y, int w, int h, uint8_t c) {
    // HLine and VLine swap reversed ends, so without this test a width of 0 would still paint
    // columns x - 1 and x.
    if (w <= 0 || h <= 0)
        return;
    HLine(x, x + w - 1, y, c);
    HLine(x, x + w - 1, y + h - 1, c);
    VLine(x, y, y + h - 1, c);
    VLine(x + w - 1, y, y + h - 1, c);
}

void Canvas::HLine(int x0, int x1, int y, uint8_t c) {
    if (x0 > x1)
        std::swap(x0, x1);
    for (int x = x0; x <= x1; ++x)
        Put(x, y, c);
}

void Canvas::VLine(int x, int y0, int y1, uint8_t c) {
    if (y0 > y1)
        std::swap(y0, y1);
    for (int y = y0; y <= y1; ++y)
        Put(x, y, c);
}

void Canvas::Line(int x0, int y0, int x1, int y1, uint8_t c) {
    int dx = std::abs(x1 - x0), sx = x0 < x1 ? 1 : -1;
    int dy = -std::abs(y1 - y0), sy = y0 < y1 ? 1 : -1;
    // dy is kept negative, so err balances both axes in integers. From (0,0) to (3,1) it starts at
    // 2 and the pixels are (0,0), (1,0), (2,1), (3,1).
    int err = dx + dy;
    for (;;) {
        Put(x0, y0, c);
        if (x0 == x1 && y0 == y1)
            break;
        // Both tests below must see the same error value, so it is taken before either changes
        // err.
        int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x0 += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y0 += sy;
        }
    }
}

void Canvas::ThickLine(double x0, double y0, double x1, double y1, double width, uint8_t c) {
    double dx = x1 - x0, dy = y1 - y0;
    double len = std::sqrt(dx * dx + dy * dy);
    // A line without length has no direction to build a normal from, so it becomes a round dot.
    if (len < 1e-9) {
        FillEllipse(x0, y0, width / 2, width / 2, c);
        return;
    }
    double nx = -dy / len * width / 2, ny = dx / len * width / 2;
    FillPolygon({{x0 + nx, y0 + ny}, {x1 + nx, y1 + ny}, {x1 - nx, y1 - ny}, {x0 - nx, y0 - ny}}, c);
}

void Canvas::FillPolygon(const std::vector<Pt>& pts, uint8_t c) {
    if (pts.size() < 3)
        return;
    double minY = pts[0].y, maxY = pts[0].y;
    for (const Pt& p : pts) {
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    int y0 = std::max(0, static_cast<int>(std::floor(minY)));
    int y1 = std::min(height_ - 1, static_cast<int>(std::ceil(maxY)));
    std::vector<double> xs;
    for (int y = y0; y <= y1; ++y) {
        double sy = y + 0.5;
        xs.clear();
        for (size_t i = 0; i < pts.size(); ++i) {
            const Pt& a = pts[i];
            const Pt& b = pts[(i + 1) % pts.size()];
            // Counting only one end of each edge keeps a vertex on the sample row from being
            // counted twice, and skips horizontal edges, which would divide by zero.
            if ((a.y <= sy && b.y > sy) || (b.y <= sy && a.y > sy))
                xs.push_back(a.x + (sy - a.y) / (b.y - a.y) * (b.x - a.x));
        }
        std::sort(xs.begin(), xs.end());
        for (size_t i = 0; i + 1 < xs.size(); i += 2) {
            // A pixel belongs to the span when its centre does, right end excluded: 2.0 to 5.0
            // fills 2, 3 and 4, and a neighbour starting at 5.0 begins at 5 without overlap.
            int xa = static_cast<int>(std::ceil(xs[i] - 0.5));
            int xb = static_cast<int>(std::ceil(xs[i + 1] - 0.5)) - 1;
            for (int x = std::max(xa, 0); x <= std::min(xb, width_ - 1); ++x)
                pixels_[static_cast<size_t>(y) * width_ + x] = c;
        }
    }
}

void Canvas::FillEllipse(double cx, double cy, double rx, double ry, uint8_t c) {
    if (rx <= 0 || ry <= 0)
        return;
    int y0 = static_cast<int>(std::floor(cy - ry)), y1 = static_cast<int>(std::ceil(cy + ry));
    int x0 = static_cast<int>(std::floor(cx - rx)), x1 = static_cast<int>(std::ceil(cx + rx));
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            double u = (x + 0.5 - cx) / rx, v = (y + 0.5 - cy) / ry;
            if (u * u + v * v <= 1.0)
                Put(x, y, c);
        }
}

void Canvas::Replace(uint8_t from, uint8_t to) {
    std::replace(pixels_.begin(), pixels_.end(), from, to);
}

void Canvas::Blit(const Canvas& src, int dx, int dy, int key) {
    BlitRect(src, 0, 0, src.width_, src.height_, dx, dy, key);
}

void Canvas::BlitRect(const Canvas& src, int sx, int sy, int w, int h, int dx, int dy, int key) {
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Skipped so that Get's 0 for outside pixels never overwrites the destination.
            if (!src.Inside(sx + x, sy + y))
                continue;
            uint8_t c = src.Get(sx + x, sy + y);
            // A negative key turns transparency off.
            if (key >= 0 && c == key)
                continue;
            Put(dx + x, dy + y, c);
        }
}

Canvas Canvas::Crop(int x, int y, int w, int h) const {
    Canvas out(w, h);
    out.BlitRect(*this, x, y, w, h, 0, 0);
    return out;
}

// Nearest-pixel sampling, since palette indices can't be averaged; going from width 4 to 8, column
// 5 reads column 2.
Canvas Canvas::Scaled(int w, int h) const {
    Canvas out(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            out.Put(x, y, Get(x * width_ / w, y * height_ / h));
    return out;
}

// Ordered-dither threshold, repeating every 4 pixels and strictly between 0 and 1 (0.03125 to
// 0.96875).
double Bayer(int x, int y) {
    static const int m[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    return (m[y & 3][x & 3] + 0.5) / 16.0;
}

} // namespace datagen
