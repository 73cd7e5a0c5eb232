// The present's hot loop: an 8-bit frame through its palette into 32-bit ARGB pixels, in a plain form
// and in the vector forms this machine can run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace host {

// palette holds 256 colours as 0x00RRGGBB; argb receives them opaque, as 0xFFRRGGBB.
void OpaqueTable(const uint32_t* palette, uint32_t* argb);

// Converts height rows of width indexes (pitch bytes apart) through the opaque table argb into out,
// outPitch bytes a row; what lies past width in an out row is left alone.
using ConvertRowsFn = void (*)(const uint8_t* pixels, int pitch, int width, int height, const uint32_t* argb,
                               uint32_t* out, size_t outPitch);

struct ConvertForm {
    const char* name;
    ConvertRowsFn convert;
};

// The plain form first, then every vector form the processor supports; each gives the same pixels.
std::vector<ConvertForm> ConvertForms();
// The fastest of them, chosen once.
ConvertRowsFn FastestConvert();

// palette holds 256 colours as 0x00RRGGBB; out receives opaque 0xFFRRGGBB, outPitch bytes a row.
void ConvertFrame(const uint8_t* pixels, int pitch, int width, int height, const uint32_t* palette,
                  uint32_t* out, size_t outPitch);

} // namespace host
