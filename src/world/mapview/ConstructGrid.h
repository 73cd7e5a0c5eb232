// The construction grid of a sinking module building: the cells of its footprint, each with the depth
// it has sunk to and the dust animation played over it, which the map drawing reads while the grid
// runs. The cells start sinking one after another in spiral order around a seed cell near the middle.
#pragma once

#include <cstdint>

struct ConstructCell {
    uint16_t targetDepth;
    int16_t depth;
    uint32_t animation; // dust frame + 1 while it plays (1..10); 0 none
    uint8_t mode;
    uint8_t pictureFlag; // 1: the first dust sheet, 0: the second
};

class ConstructGrid {
public:
    // A grid of zeroed cells over the footprint; its seed cell near the middle starts at depth 1.
    static void Start(int x0, int y0, int width, int height);
    // The footprint cell (x, y within the footprint) sinks to `target` pixels; its dust sheet is chosen
    // at random.
    static void SetTarget(int x, int y, int target);
    // The grid cell at a map cell, or none (no grid, or outside the footprint).
    static ConstructCell* Lookup(int x, int y);
    // False when no grid runs: Lookup then answers none for every cell.
    static bool Running();
    // Starts up to max(n, 1) more cells in spiral order, then moves every started cell one step.
    // Answers how many cells still move; at 0 the grid has ended.
    static int Grow(int n);
    // The grid ends: no cell lies in it.
    static void Clear();
    // The seed cell, within the footprint.
    static int SeedX();
    static int SeedY();
};

// One step of a frame counter; answers the new mode. Mode 0 loops from low to high (a negative low
// restarts at a random value in low+1..0), modes 1 and 2 swing between low and high, mode 3 counts up
// past high once and then answers 16; other modes leave the value alone.
int StepAnimation(int32_t* value, int mode, int low, int high, int step);
