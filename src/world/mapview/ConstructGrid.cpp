/*
 * Runs a single construction grid, held in one static Grid, whose cells sink to their target
 * depths while a dust counter plays on each. Start picks the seed cell and prepares the spiral,
 * SetTarget gives cells a depth to reach, and repeated Grow calls start further cells and move the
 * started ones. An empty cell vector means that no grid runs, and Grow empties it by itself once
 * nothing moves. Targets therefore have to be set after Start and before the first Grow, which
 * would otherwise end the grid at once.
 */
#include "world/mapview/ConstructGrid.h"

#include "host/Random.h"
#include "world/mapview/SpiralTable.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace {

constexpr float kScanDistance = 10000.0f;
// Lies outside the modes StepAnimation steps, so passing it back in leaves the counter alone and
// answers it again.
constexpr int kAnimationDone = 16;

struct Grid {
    int x0 = 0, y0 = 0, width = 0, height = 0;
    int seedX = 0, seedY = 0;
    SpiralScan scan;
    bool scanLeft = false;            // the spiral still has cells to hand out
    std::vector<ConstructCell> cells; // empty: no grid
};

Grid& TheGrid() {
    static Grid grid;
    return grid;
}

RECT FootprintClip(const Grid& g) {
    return RECT{0, 0, g.width - 1, g.height - 1};
}

} // namespace

int StepAnimation(int32_t* value, int mode, int low, int high, int step) {
    switch (mode) {
    case 0:
        *value += step;
        if (*value > high)
            *value = low >= 0 ? low : -(host::rand() % -low);
        return 0;
    case 1:
        *value += step;
        return *value >= high ? 2 : 1;
    case 2:
        *value -= step;
        return *value <= low ? 1 : 2;
    case 3:
        // The test comes before the step, so the counter stops one past high: with high 10 it goes
        // from 10 to 11 and still answers 3, and the next call answers 16 with 11 unchanged.
        if (*value > high)
            return kAnimationDone;
        *value += step;
        return 3;
    default:
        return mode;
    }
}

void ConstructGrid::Start(int x0, int y0, int width, int height) {
    Grid& g = TheGrid();
    g = Grid{};
    if (width < 1 || height < 1)
        return;
    g.x0 = x0;
    g.y0 = y0;
    g.width = width;
    g.height = height;
    // The seed is drawn from a block of half the width and height set in the middle; a side of 1
    // stays 1 so that the remainder below never divides by zero. For 6 by 4 cells the block is 3
    // by 2, and r = 4 gives seedX 4 % 3 + 1 = 2 and seedY 4 / 3 + 1 = 2.
    const int hw = width < 2 ? width : width / 2, hh = height < 2 ? height : height / 2;
    const int r = static_cast<uint16_t>(host::rand() % (hw * hh));
    g.seedX = r % hw + (width - hw) / 2;
    g.seedY = r / hw + (height - hh) / 2;
    g.cells.assign(static_cast<std::size_t>(width) * height, ConstructCell{});
    const RECT clip = FootprintClip(g);
    g.scanLeft = SpiralScan::Begin(&g.scan, g.seedX, g.seedY, &clip, kScanDistance) != 0;
    // Grow advances the spiral before it looks at a cell, so the seed is started here.
    g.cells[static_cast<std::size_t>(g.seedY) * width + g.seedX].depth = 1;
}

void ConstructGrid::SetTarget(int x, int y, int target) {
    Grid& g = TheGrid();
    if (g.cells.empty() || x < 0 || y < 0 || x >= g.width || y >= g.height)
        return;
    ConstructCell& c = g.cells[static_cast<std::size_t>(y) * g.width + x];
    c.targetDepth = static_cast<uint16_t>(target);
    c.animation = 0;
    c.pictureFlag = host::rand() % 2 == 0 ? 1 : 0;
    c.mode = 1;
}

// The pointer leads into the cell vector and is dead after Start, Clear or the Grow call that ends
// the grid.
ConstructCell* ConstructGrid::Lookup(int x, int y) {
    Grid& g = TheGrid();
    const int i = x - g.x0, j = y - g.y0;
    if (g.cells.empty() || i < 0 || j < 0 || i >= g.width || j >= g.height)
        return nullptr;
    return &g.cells[static_cast<std::size_t>(j) * g.width + i];
}

bool ConstructGrid::Running() {
    return !TheGrid().cells.empty();
}

int ConstructGrid::Grow(int n) {
    Grid& g = TheGrid();
    if (g.cells.empty())
        return 0;
    const RECT clip = FootprintClip(g);
    for (int started = 0; started < std::max(n, 1) && g.scanLeft;) {
        g.scanLeft = SpiralScan::Next(&g.scan, g.seedX, g.seedY, &clip, kScanDistance) != 0;
        if (!g.scanLeft)
            break;
        ConstructCell& c = g.cells[static_cast<std::size_t>(g.scan.y) * g.width + g.scan.x];
        // Cells without a target or already sinking are passed over and do not count towards n.
        if (c.targetDepth > 0 && c.depth == 0) {
            c.depth = 1;
            ++started;
        }
    }
    int moving = 0;
    for (ConstructCell& c : g.cells) {
        if (c.depth <= 0 || c.targetDepth == 0)
            continue;
        int32_t value = static_cast<int32_t>(c.animation);
        if (c.depth < c.targetDepth) {
            // Sinking speeds up with depth: 1, 2, 3, 4, 6, 8, 10, 13. A depth of 0 would never
            // grow, which is why a cell starts at 1, and the last step may overshoot the target.
            c.depth = static_cast<int16_t>(std::trunc(c.depth + std::sqrt(static_cast<float>(c.depth))));
            c.mode = static_cast<uint8_t>(StepAnimation(&value, c.mode, 3, 8, 1));
            ++moving;
        } else if (c.mode != kAnimationDone) {
            // At its depth the cell leaves the swing between 3 and 8 and lets the counter run out
            // from where it stands, still counting as moving until the mode is done.
            c.mode = static_cast<uint8_t>(StepAnimation(&value, 3, 1, 10, 1));
            if (c.mode != kAnimationDone)
                ++moving;
        }
        c.animation = static_cast<uint32_t>(value);
    }
    if (moving == 0)
        Clear();
    return moving;
}

void ConstructGrid::Clear() {
    TheGrid() = Grid{};
}

int ConstructGrid::SeedX() {
    return TheGrid().seedX;
}

int ConstructGrid::SeedY() {
    return TheGrid().seedY;
}
