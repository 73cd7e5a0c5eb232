// A device-independent bitmap as a BMP file holds it: rows padded to 4 bytes, bottom-up unless told,
// 1, 4, 8, 24 or 32 bits per pixel, with its colour table.
#pragma once

#include "host/DDraw.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

namespace host {

struct Dib {
    int width = 0;
    int height = 0; // rows, always positive
    int bitCount = 8;
    int stride = 0;
    bool topDown = false;
    std::vector<uint8_t> bits;
    std::vector<PALETTEENTRY> colours; // peFlags unused

    // The bytes of image row y (0 = top row).
    const uint8_t* Row(int y) const {
        return &bits[static_cast<size_t>(topDown ? y : height - 1 - y) * stride];
    }
    uint8_t* Row(int y) { return &bits[static_cast<size_t>(topDown ? y : height - 1 - y) * stride]; }
    bool Indexed() const { return bitCount <= 8; }
    // The palette index at (x, y) of an indexed bitmap.
    uint8_t IndexAt(int x, int y) const;
    // The colour at (x, y) as 0x00RRGGBB; an index beyond the colour table is black.
    uint32_t ColourAt(int x, int y) const;

    static int StrideFor(int width, int bitCount) { return ((width * bitCount + 31) / 32) * 4; }
};

// Reads a whole BMP file (headers of 40, 52, 56, 108 or 124 bytes, uncompressed). Refuses a bad file with
// a logged reason and answers none; `name` is only for the log.
std::unique_ptr<Dib> ReadBmp(std::FILE* file, const char* name);

} // namespace host
