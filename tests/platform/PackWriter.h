// Writes image packs in their file layout for the tests: five header words, one separator byte,
// the count, 40-byte directory entries and the image records.
#pragma once

#include "support/PixelsTestSupport.h"

#include <cstring>
#include <string>
#include <vector>

namespace pixtest {

struct PackImage {
    std::string name;
    uint32_t width, height;
    std::vector<uint8_t> pixels; // width x height, top row first
    uint32_t bytesPerPixel = 1;
};

// Pixel (x, y) of a test picture: distinct in every position of a small image.
inline uint8_t PackPixel(int x, int y, int seed) {
    return static_cast<uint8_t>(1 + (x + 7 * y + seed) % 250);
}

inline PackImage Picture(const std::string& name, uint32_t w, uint32_t h, int seed = 0) {
    PackImage p{name, w, h, {}};
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x)
            p.pixels.push_back(PackPixel(int(x), int(y), seed));
    return p;
}

struct PackLayout {
    std::string header = "ZVPACK 1 images 8bit\tend";
    std::string separator = "\n";
    int64_t countDelta = 0; // added to the true count
};

inline std::vector<uint8_t> MakePack(const std::vector<PackImage>& images, const PackLayout& layout = {}) {
    std::vector<uint8_t> o(layout.header.begin(), layout.header.end());
    o.insert(o.end(), layout.separator.begin(), layout.separator.end());
    Le32(o, static_cast<uint32_t>(static_cast<int64_t>(images.size()) + layout.countDelta));
    const size_t directory = o.size();
    o.resize(directory + 40 * images.size(), 0);
    for (size_t i = 0; i < images.size(); ++i) {
        const PackImage& img = images[i];
        const uint64_t position = o.size();
        uint8_t* entry = &o[directory + 40 * i];
        std::memcpy(entry, img.name.data(), std::min<size_t>(img.name.size(), 32));
        for (int b = 0; b < 8; ++b)
            entry[32 + b] = static_cast<uint8_t>(position >> (8 * b));
        Le32(o, img.width);
        Le32(o, img.height);
        Le32(o, img.bytesPerPixel);
        o.insert(o.end(), img.pixels.begin(), img.pixels.end());
        Le32(o, 0xDEADBEEF);
    }
    return o;
}

} // namespace pixtest
