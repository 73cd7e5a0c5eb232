#include "host/FrameConvert.h"

#include <gtest/gtest.h>

#include <vector>

// Widths around the eight-pixel step, with a padded pitch on both sides.
TEST(FrameConvert, EveryPixelGoesThroughThePaletteAtAnyWidth) {
    uint32_t palette[256];
    for (int i = 0; i < 256; ++i)
        palette[i] = 0xAB000000u | static_cast<uint32_t>(i * 0x010203);
    for (int width : {1, 7, 8, 9, 17, 803}) {
        const int height = 3, pitch = width + 5, outWidth = width + 2;
        std::vector<uint8_t> pixels(static_cast<size_t>(pitch) * height);
        for (size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = static_cast<uint8_t>(i * 37 + 11);
        std::vector<uint32_t> out(static_cast<size_t>(outWidth) * height, 0x12345678u);
        host::ConvertFrame(pixels.data(), pitch, width, height, palette, out.data(), outWidth * 4);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const uint32_t want = 0xFF000000u | (palette[pixels[y * pitch + x]] & 0xFFFFFFu);
                ASSERT_EQ(want, out[y * outWidth + x]) << width << " at " << x << "," << y;
            }
            // The row's padding is left alone.
            EXPECT_EQ(0x12345678u, out[y * outWidth + width]);
        }
    }
}
