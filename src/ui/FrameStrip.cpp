/*
 * Steps through an animation's frames and cuts them out of one bitmap. Stepping changes no state:
 * the caller keeps the frame number and pass counter, and the strip supplies the limits. The
 * bitmap constructor sets the frame count last, so a failed load leaves it 0.
 */
#include "ui/FrameStrip.h"

#include "platform/DebugLog.h"
#include "platform/graphics/Display.h"
#include "platform/graphics/Draw.h"

#include <cstdio>

// With first frame 1 and four frames, 3 steps to 4, passes the last frame and returns 1; back from
// 1 returns 3. Both wraps add to the counter.
int32_t FrameStrip::StepForward(int32_t frame, int32_t* loops) const {
    ++frame;
    if (frame > GetLast()) {
        frame = GetFirst();
        if (loops)
            ++*loops;
    }
    return frame;
}

int32_t FrameStrip::StepBack(int32_t frame, int32_t* loops) const {
    --frame;
    if (frame < GetFirst()) {
        frame = GetLast();
        if (loops)
            ++*loops;
    }
    return frame;
}

BitmapStrip::BitmapStrip(const char* folder, const char* file, int32_t frames, int32_t first, int colourKey)
    : firstFrame(first) {
    char path[260];
    std::snprintf(path, sizeof(path), "%s\\%s", folder ? folder : "", file ? file : "");
    if (frames < 1) {
        DebugLog("BitmapStrip %s: %d frames\n", path, static_cast<int>(frames));
        return;
    }
    surface = LoadBitmapSurface(path);
    if (!surface) {
        DebugLog("BitmapStrip %s: no picture\n", path);
        return;
    }
    SetColorKey(surface, colourKey);
    GetSurfaceSize(surface, &bitmapWidth, &bitmapHeight);
    if (bitmapHeight < frames)
        DebugLog("BitmapStrip %s: %d rows cannot hold %d frames: they draw nothing\n", path,
                 static_cast<int>(bitmapHeight), static_cast<int>(frames));
    count = frames;
    frameWidth = bitmapWidth;
    // Whole rows only: 100 rows for 8 frames give 12 each, and the last 4 rows are unused.
    frameHeight = bitmapHeight / frames;
}

BitmapStrip::~BitmapStrip() {
    if (surface)
        surface->Release();
}

RECT BitmapStrip::FrameRect(int32_t frame) const {
    return RECT{0, frame * frameHeight, frameWidth, (frame + 1) * frameHeight};
}

void BitmapStrip::Draw(int32_t frame, LPDIRECTDRAWSURFACE target, int32_t x, int32_t y) {
    // BltFast takes unsigned coordinates, so a negative one would turn into a huge offset.
    if (!surface || !target || x < 0 || y < 0)
        return;
    RECT src = FrameRect(frame);
    target->BltFast(static_cast<DWORD>(x), static_cast<DWORD>(y), surface, &src,
                    DDBLTFAST_SRCCOLORKEY | DDBLTFAST_WAIT);
}
