// The frames of a small interface animation and how to step through them. A BitmapStrip reads its
// frames from one bitmap, stacked from top to bottom.
#pragma once

#include "host/DDraw.h"

#include <cstdint>

class FrameStrip {
public:
    FrameStrip() = default;
    FrameStrip(int32_t frames, int32_t width, int32_t height)
        : count(frames), frameWidth(width), frameHeight(height) {}
    virtual ~FrameStrip() = default;
    FrameStrip(const FrameStrip&) = delete;
    FrameStrip& operator=(const FrameStrip&) = delete;

    virtual int32_t GetWidth() const { return frameWidth; }
    virtual int32_t GetHeight() const { return frameHeight; }
    virtual int32_t GetCount() const { return count; }
    virtual int32_t GetFirst() const { return 0; }
    virtual int32_t GetLast() const { return count - 1; }
    // Past the last frame comes the first again, and the pass counter (when given) grows.
    virtual int32_t StepForward(int32_t frame, int32_t* loops) const;
    virtual int32_t StepBack(int32_t frame, int32_t* loops) const;
    virtual void Draw(int32_t, LPDIRECTDRAWSURFACE, int32_t, int32_t) {}

    int32_t count = 0;
    int32_t frameWidth = 0;
    int32_t frameHeight = 0;
};

class BitmapStrip : public FrameStrip {
public:
    // Loads "folder\file"; without the bitmap the strip has no surface and no frames.
    BitmapStrip(const char* folder, const char* file, int32_t frames, int32_t first, int colourKey);
    ~BitmapStrip() override;

    int32_t GetFirst() const override { return firstFrame; }
    // Blits the frame with the source colour key onto the surface at (x, y).
    void Draw(int32_t frame, LPDIRECTDRAWSURFACE target, int32_t x, int32_t y) override;
    // The frame's rectangle inside the bitmap.
    RECT FrameRect(int32_t frame) const;

    LPDIRECTDRAWSURFACE surface = nullptr;
    int32_t bitmapWidth = 0;
    int32_t bitmapHeight = 0;
    int32_t firstFrame = 0;
};
