#include "ConvertingBackend.h"

#include "host/FrameConvert.h"

#include <cstddef>

bool ConvertingBackend::OpenWindow(const std::string& title, int width, int height) {
    return HeadlessBackend::OpenWindow(title, width, height) && SetDisplaySize(width, height);
}

bool ConvertingBackend::SetDisplaySize(int width, int height) {
    if (!HeadlessBackend::SetDisplaySize(width, height))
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
    host::ConvertFrame(pixels, pitch, width, height, palette, frame_.data(),
                       static_cast<size_t>(frameWidth_) * sizeof(uint32_t));
    ++presents_;
}
