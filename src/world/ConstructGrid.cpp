/*
 * Keeps the program's one construction grid: Start sizes it and picks a seed cell near the middle,
 * SetTarget then works by position inside the grid, and Lookup takes map cells.
 */
#include "world/ConstructGrid.h"

#include "host/Random.h"

#include <cstddef>
#include <vector>

namespace {

struct Grid {
    int x0 = 0, y0 = 0, width = 0, height = 0;
    int seedX = 0, seedY = 0;
    std::vector<ConstructCell> cells; // empty: no grid
};

Grid& TheGrid() {
    static Grid grid;
    return grid;
}

} // namespace

void ConstructGrid::Start(int x0, int y0, int width, int height) {
    Grid& g = TheGrid();
    g = Grid{};
    if (width < 1 || height < 1)
        return;
    g.x0 = x0;
    g.y0 = y0;
    g.width = width;
    g.height = height;
    // The seed stays in the middle half of each side: width 10 gives hw 5, so seedX lies in 2 to
    // 6.
    const int hw = width < 2 ? width : width / 2, hh = height < 2 ? height : height / 2;
    const int r = static_cast<uint16_t>(host::rand() % (hw * hh));
    g.seedX = r % hw + (width - hw) / 2;
    g.seedY = r / hw + (height - hh) / 2;
    g.cells.assign(static_cast<std::size_t>(width) * height, ConstructCell{});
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

// Takes map coordinates, unlike SetTarget. The pointer goes into the cell vector, so it is good
// only until the next Start or Clear.
ConstructCell* ConstructGrid::Lookup(int x, int y) {
    Grid& g = TheGrid();
    const int i = x - g.x0, j = y - g.y0;
    if (g.cells.empty() || i < 0 || j < 0 || i >= g.width || j >= g.height)
        return nullptr;
    return &g.cells[static_cast<std::size_t>(j) * g.width + i];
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
