// The cells around a centre, nearest first: a table of offsets sorted by distance (equal distances in
// row-major order), and the scan record a caller keeps to walk it inside a clipping rectangle.
#pragma once

#include "host/Win32.h"

#include <cstddef>
#include <cstdint>
#include <vector>

struct SpiralEntry {
    int16_t dx;
    int16_t dy;
    float distance;
};

class SpiralTable {
public:
    static constexpr int kRadius = 50;

    explicit SpiralTable(int radius);

    // Puts the entry after every entry of smaller or equal distance.
    void Insert(const SpiralEntry& entry);

    int Radius() const { return radius_; }
    int Count() const { return static_cast<int>(entries_.size()); }
    const SpiralEntry& At(int i) const { return entries_[static_cast<size_t>(i)]; }

private:
    int radius_;
    std::vector<SpiralEntry> entries_;
};

extern const SpiralTable TheSpiralTable;

// One walk over the spiral table; callers keep their own.
struct SpiralScan {
    uint16_t next = 0;
    int16_t x = 0;
    int16_t y = 0;
    float distance = 0.0f;

    // The first (Begin) or next (Next) cell around (cx, cy) inside the clip (edges included) and
    // nearer than maxDistance: 1 with the cell in x, y and distance, 0 when none is left.
    static int Begin(SpiralScan* scan, int cx, int cy, const RECT* clip, float maxDistance);
    static int Next(SpiralScan* scan, int cx, int cy, const RECT* clip, float maxDistance);
};
