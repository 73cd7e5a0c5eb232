/*
 * Stands in for a window by keeping the converted frame in memory as 32-bit pixels. Present passes
 * on to PresentChanged, which matches the frame to the picture's size and hands the presenter this
 * object, whose LockRows gives out the rows to write.
 */
#include "ConvertingBackend.h"

#include <cstddef>

bool ConvertingBackend::OpenWindow(const std::string& title, int width, int height) {
    return HeadlessBackend::OpenWindow(title, width, height) && SetDisplaySize(width, height);
}

bool ConvertingBackend::SetDisplaySize(int width, int height) {
    if (!HeadlessBackend::SetDisplaySize(width, height))
        return false;
    // The buffer is blank after a resize, so the presenter must forget what it showed before. Row
    // pointers from LockRows do not outlast this step.
    frameWidth_ = width;
    frameHeight_ = height;
    frame_.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    presenter_.Forget();
    return true;
}

uint32_t* ConvertingBackend::LockRows(int first, int count, size_t* pitch) {
    // With 600 rows, first 590 and count 10 is accepted, count 11 refused.
    if (first < 0 || count <= 0 || first + count > frameHeight_)
        return nullptr;
    *pitch = static_cast<size_t>(frameWidth_) * sizeof(uint32_t);
    return frame_.data() + static_cast<size_t>(first) * static_cast<size_t>(frameWidth_);
}

void ConvertingBackend::Present(const uint8_t* pixels, int pitch, int width, int height,
                                const uint32_t* palette) {
    PresentChanged(pixels, pitch, width, height, palette, nullptr);
}

void ConvertingBackend::PresentChanged(const uint8_t* pixels, int pitch, int width, int height,
                                       const uint32_t* palette, const uint8_t* changed) {
    // A refused picture leaves both counters as they were.
    if (!pixels || !palette || width <= 0 || height <= 0 || pitch < width)
        return;
    if (width != frameWidth_ || height != frameHeight_)
        SetDisplaySize(width, height);
    rows_ += presenter_.Present(pixels, pitch, width, height, palette, changed, *this);
    ++presents_;
}
