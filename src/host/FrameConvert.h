// The present's hot loop: an 8-bit frame through its palette into 32-bit ARGB pixels.
#pragma once

#include <cstddef>
#include <cstdint>

namespace host {

// palette holds 256 colours as 0x00RRGGBB; out receives opaque 0xFFRRGGBB, outPitch bytes a row.
void ConvertFrame(const uint8_t* pixels, int pitch, int width, int height, const uint32_t* palette,
                  uint32_t* out, size_t outPitch);

} // namespace host
