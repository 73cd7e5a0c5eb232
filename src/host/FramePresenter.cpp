/*
 * Decides which rows of a frame need converting and writes them to the target in runs of
 * neighbouring rows. Present compares size and palette with the last frame, then passes the whole
 * frame or each changed run to ConvertRun, which locks, converts and unlocks. The shown_ flag ties
 * it together: while it is false the next frame is converted whole, and a failed lock or new
 * steady areas clear it.
 */
#include "host/FramePresenter.h"

#include <algorithm>
#include <cstring>

namespace host {

FramePresenter::FramePresenter() : convert_(FastestConvert()) {}

// The whole width goes through the main table first, then the steady areas are converted again
// over it. When the lock fails nothing is written and there is nothing to unlock.
bool FramePresenter::ConvertRun(const uint8_t* pixels, int pitch, int width, int first, int count,
                                Target& target) {
    size_t outPitch = 0;
    uint32_t* out = target.LockRows(first, count, &outPitch);
    if (!out)
        return false;
    convert_(pixels + static_cast<size_t>(first) * pitch, pitch, width, count, argb_, out, outPitch);
    for (const RECT& a : steadyAreas_) {
        // Cuts the area to this run: rows 10 to 30 against a run of 5 from row 20 leave 20 to 25,
        // the end excluded.
        const int top = std::max<int>(a.top, first), bottom = std::min<int>(a.bottom, first + count);
        const int left = std::max<int>(a.left, 0), right = std::min<int>(a.right, width);
        if (top >= bottom || left >= right)
            continue;
        convert_(
            pixels + static_cast<size_t>(top) * pitch + left, pitch, right - left, bottom - top, steadyArgb_,
            reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(out) + (top - first) * outPitch) + left,
            outPitch);
    }
    target.UnlockRows();
    return true;
}

void FramePresenter::SetSteadyAreas(const uint32_t* palette, const RECT* areas, int count) {
    std::vector<RECT> kept;
    uint32_t argb[256] = {};
    if (palette && areas && count > 0) {
        kept.assign(areas, areas + count);
        OpaqueTable(palette, argb);
    }
    const auto same = [](const RECT& a, const RECT& b) {
        return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
    };
    // With no areas before or after, the palette does not matter and the picture is kept.
    const bool unchanged =
        std::equal(kept.begin(), kept.end(), steadyAreas_.begin(), steadyAreas_.end(), same) &&
        (kept.empty() || std::memcmp(argb, steadyArgb_, sizeof argb) == 0);
    if (unchanged)
        return;
    steadyAreas_ = std::move(kept);
    std::memcpy(steadyArgb_, argb, sizeof argb);
    shown_ = false;
}

int FramePresenter::Present(const uint8_t* pixels, int pitch, int width, int height, const uint32_t* palette,
                            const uint8_t* changed, Target& target) {
    if (!pixels || !palette || width <= 0 || height <= 0 || pitch < width)
        return 0;
    // Only the colours matter: a palette equal in RGB keeps the picture.
    bool samePalette = shown_;
    // Starting from shown_ makes a lost picture count as a palette change, which also forces a
    // whole conversion.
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
    // Neighbouring changed rows share one lock: rows 3, 4, 5 and 9 make two runs and the answer 4.
    for (int y = 0; y < height;) {
        if (!changed[y]) {
            ++y;
            continue;
        }
        int end = y + 1;
        while (end < height && changed[end])
            ++end;
        if (!ConvertRun(pixels, pitch, width, y, end - y, target)) {
            // Some rows may already be up to date, but the target no longer matches the frame, so
            // the next one starts over.
            shown_ = false;
            return converted;
        }
        converted += end - y;
        y = end;
    }
    return converted;
}

} // namespace host
