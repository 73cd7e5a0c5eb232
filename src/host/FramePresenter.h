// Keeps a shown 32-bit picture equal to the 8-bit frames handed to it while converting only what
// changed: the rows a frame marks as changed, or every row after a new size or palette.
#pragma once

#include "host/FrameConvert.h"
#include "host/Win32.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace host {

class FramePresenter {
public:
    // Where the converted rows go. The picture keeps the rows it is not handed, so a run of rows is
    // locked and written whole; nothing of the rows around it is read or written.
    class Target {
    public:
        virtual ~Target() = default;
        // Row `first` of count rows, each *pitch bytes after the one before; null when the picture
        // cannot be had (the presenter then converts everything the next time).
        virtual uint32_t* LockRows(int first, int count, size_t* pitch) = 0;
        virtual void UnlockRows() = 0;
    };

    FramePresenter();

    // Brings the target's picture to this frame. changed holds a byte a row, non-zero where the row
    // may differ from the last frame presented; null: every row may. How many rows were converted.
    int Present(const uint8_t* pixels, int pitch, int width, int height, const uint32_t* palette,
                const uint8_t* changed, Target& target);
    // The target lost its picture (a new texture, say): the next frame is converted whole.
    void Forget() { shown_ = false; }
    // Areas converted through a palette of their own (see Backend::SetSteadyAreas); a change
    // converts the next frame whole.
    void SetSteadyAreas(const uint32_t* palette, const RECT* areas, int count);

private:
    bool ConvertRun(const uint8_t* pixels, int pitch, int width, int first, int count, Target& target);

    ConvertRowsFn convert_;
    bool shown_ = false;
    int width_ = 0;
    int height_ = 0;
    uint32_t palette_[256] = {};
    uint32_t argb_[256] = {};
    std::vector<RECT> steadyAreas_;
    uint32_t steadyArgb_[256] = {};
};

} // namespace host
