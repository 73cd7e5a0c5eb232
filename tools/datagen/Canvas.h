// An 8-bit picture in palette indexes and the drawing the generator does on it.
#pragma once

#include <cstdint>
#include <vector>

namespace datagen {

struct Pt {
    double x, y;
};

class Canvas {
public:
    Canvas() = default;
    Canvas(int width, int height, uint8_t fill = 0);

    int Width() const { return width_; }
    int Height() const { return height_; }
    const std::vector<uint8_t>& Pixels() const { return pixels_; }

    uint8_t Get(int x, int y) const;
    void Put(int x, int y, uint8_t c);
    bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }

    void Fill(uint8_t c);
    void FillRect(int x, int y, int w, int h, uint8_t c);
    void Frame(int x, int y, int w, int h, uint8_t c);
    void HLine(int x0, int x1, int y, uint8_t c);
    void VLine(int x, int y0, int y1, uint8_t c);
    void Line(int x0, int y0, int x1, int y1, uint8_t c);
    void ThickLine(double x0, double y0, double x1, double y1, double width, uint8_t c);
    // Even-odd scanline fill, pixel centres inside the outline are set.
    void FillPolygon(const std::vector<Pt>& pts, uint8_t c);
    void FillEllipse(double cx, double cy, double rx, double ry, uint8_t c);
    void Replace(uint8_t from, uint8_t to);

    // Copies src (or its rectangle) to (dx, dy); pixels equal to key (when key >= 0) are skipped.
    void Blit(const Canvas& src, int dx, int dy, int key = -1);
    void BlitRect(const Canvas& src, int sx, int sy, int w, int h, int dx, int dy, int key = -1);
    Canvas Crop(int x, int y, int w, int h) const;
    // Nearest-pixel scaling.
    Canvas Scaled(int w, int h) const;

private:
    int width_ = 0;
    int height_ = 0;
    std::vector<uint8_t> pixels_;
};

// A small fixed-seed generator so that every run draws the same pictures.
class Rng {
public:
    explicit Rng(uint32_t seed) : state_(seed) {}
    uint32_t Next() {
        state_ = state_ * 1664525u + 1013904223u;
        return state_ >> 8;
    }
    int Range(int lo, int hi) { return lo + static_cast<int>(Next() % static_cast<uint32_t>(hi - lo + 1)); }
    double Unit() { return (Next() & 0xFFFFFF) / double(0x1000000); }

private:
    uint32_t state_;
};

// 4x4 ordered-dither threshold in 0..1 for a pixel.
double Bayer(int x, int y);

} // namespace datagen
