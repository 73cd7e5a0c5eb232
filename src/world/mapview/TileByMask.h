// The terrain auto-tile table: the tile of a cell by its neighbour mask (bit k set when ring
// position k, in reading order, holds what the centre holds). The generator draws the tiles by it.
#pragma once

#include <cstdint>

extern const uint8_t TileByMask[256];
