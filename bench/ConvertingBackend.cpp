#include "ConvertingBackend.h"

#include <cstddef>

bool ConvertingBackend::OpenWindow(const std::string&, int width, int height) {
    window_ = true;
    return SetDisplaySize(width, height);
}

bool ConvertingBackend::SetDisplaySize(int width, int height) {
    if (width <= 0 || height <= 0)
        return false;
    frameWidth_ = width;
    frame_.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    return true;
}

void ConvertingBackend::Present(const uint8_t* pixels, int pitch, int width, int height,
                                const uint32_t* palette) {
    if (!pixels || !palette || width <= 0 || height <= 0 || pitch < width)
        return;
    if (width != frameWidth_ || static_cast<size_t>(width) * static_cast<size_t>(height) != frame_.size())
        SetDisplaySize(width, height);
    uint32_t argb[256];
    for (int i = 0; i < 256; ++i)
        argb[i] = 0xFF000000u | (palette[i] & 0x00FFFFFFu);
    for (int y = 0; y < height; ++y) {
        const uint8_t* src = pixels + static_cast<size_t>(y) * pitch;
        uint32_t* dst = frame_.data() + static_cast<size_t>(y) * frameWidth_;
        for (int x = 0; x < width; ++x)
            dst[x] = argb[src[x]];
    }
    ++presents_;
}
