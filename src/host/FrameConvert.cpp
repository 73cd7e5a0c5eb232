#include "host/FrameConvert.h"

#include <cstring>

namespace host {

void ConvertFrame(const uint8_t* pixels, int pitch, int width, int height, const uint32_t* palette,
                  uint32_t* out, size_t outPitch) {
    uint32_t argb[256];
    for (int i = 0; i < 256; ++i)
        argb[i] = 0xFF000000u | (palette[i] & 0x00FFFFFFu);
    for (int y = 0; y < height; ++y) {
        const uint8_t* src = pixels + static_cast<size_t>(y) * pitch;
        uint32_t* dst = reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(out) + y * outPitch);
        int x = 0;
        // Eight indexes per load keeps the loop on the table lookups instead of byte loads.
        for (; x + 8 <= width; x += 8) {
            uint64_t v;
            std::memcpy(&v, src + x, sizeof v);
            dst[x + 0] = argb[v & 0xFF];
            dst[x + 1] = argb[(v >> 8) & 0xFF];
            dst[x + 2] = argb[(v >> 16) & 0xFF];
            dst[x + 3] = argb[(v >> 24) & 0xFF];
            dst[x + 4] = argb[(v >> 32) & 0xFF];
            dst[x + 5] = argb[(v >> 40) & 0xFF];
            dst[x + 6] = argb[(v >> 48) & 0xFF];
            dst[x + 7] = argb[v >> 56];
        }
        for (; x < width; ++x)
            dst[x] = argb[src[x]];
    }
}

} // namespace host
