// The construction grid of a sinking module building. Least body until the grid is built: there is
// never a grid, so no cell lies in it.
#pragma once

#include <cstdint>

struct ConstructCell {
    uint16_t targetDepth;
    int16_t depth;
    uint32_t animation;
    uint8_t mode;
    uint8_t pictureFlag;
};

class ConstructGrid {
public:
    // The grid cell at a map cell, or none.
    static ConstructCell* Lookup(int x, int y);
};
