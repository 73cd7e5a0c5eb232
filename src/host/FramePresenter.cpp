#include "host/FramePresenter.h"

#include <cstring>

namespace host {

FramePresenter::FramePresenter() : convert_(FastestConvert()) {}

bool FramePresenter::ConvertRun(const uint8_t* pixels, int pitch, int width, int first, int count,
                                Target& target) {
    size_t outPitch = 0;
    uint32_t* out = target.LockRows(first, count, &outPitch);
    if (!out)
        return false;
    convert_(pixels + static_cast<size_t>(first) * pitch, pitch, width, count, argb_, out, outPitch);
    target.UnlockRows();
    return true;
}

int FramePresenter::Present(const uint8_t* pixels, int pitch, int width, int height, const uint32_t* palette,
                            const uint8_t* changed, Target& target) {
    if (!pixels || !palette || width <= 0 || height <= 0 || pitch < width)
        return 0;
    // Only the colours matter: a palette equal in RGB keeps the picture.
    bool samePalette = shown_;
    for (int i = 0; i < 256 && samePalette; ++i)
        samePalette = ((palette[i] ^ palette_[i]) & 0x00FFFFFFu) == 0;
    const bool whole = !changed || !samePalette || width != width_ || height != height_;
    if (!samePalette) {
        std::memcpy(palette_, palette, sizeof palette_);
        OpaqueTable(palette_, argb_);
    }
    width_ = width;
    height_ = height;
    shown_ = true;
    if (whole) {
        shown_ = ConvertRun(pixels, pitch, width, 0, height, target);
        return shown_ ? height : 0;
    }
    int converted = 0;
    for (int y = 0; y < height;) {
        if (!changed[y]) {
            ++y;
            continue;
        }
        int end = y + 1;
        while (end < height && changed[end])
            ++end;
        if (!ConvertRun(pixels, pitch, width, y, end - y, target)) {
            shown_ = false;
            return converted;
        }
        converted += end - y;
        y = end;
    }
    return converted;
}

} // namespace host
