/*
 * Steps animated incident pictures and paints them so that nearer things of the map stay in front.
 * UpdateEffectUnits advances the effects and hands the living ones to the depth sorter, while
 * EffectRect::Flush has the same pool measure itself against the area gathered by Add. That
 * measuring sets screenRect, creates the surface and clears pictureValid where the picture no
 * longer holds. Draw needs it to have run: it paints the sprites, has the map redraw into a stale
 * surface and lays that over them.
 */
#include "transport/vehicles/EffectDUnitClass.h"

#include "host/Random.h"
#include "platform/graphics/Display.h"
#include "platform/graphics/Draw.h"
#include "platform/graphics/Projection.h"
#include "transport/vehicles/DUnitSorter.h"
#include "world/buildings/FootprintSprite.h"
#include "world/mapview/ConstructGrid.h"
#include "world/mapview/MapView.h"
#include "world/mapview/RedrawSeams.h"

#include <algorithm>

Pool NullEffectDUnitPool(kEffectPoolSize, sizeof(NullEffectDUnitClass), alignof(NullEffectDUnitClass));
Pool EffectDUnitPool(kEffectPoolSize, sizeof(EffectDUnitClass), alignof(EffectDUnitClass));
RECT EffectRect::pending = {0, 0, 0, 0};

namespace {

bool Outside(const RECT& r, const RECT& s) {
    return r.left >= s.right || r.top >= s.bottom || r.right <= s.left || r.bottom <= s.top;
}

bool Inside(const RECT& r, const RECT& s) {
    return r.left >= s.left && r.top >= s.top && r.right <= s.right && r.bottom <= s.bottom;
}

bool Meet(const RECT& a, const RECT& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

bool Empty(const RECT& r) {
    return r.left == 0 && r.top == 0 && r.right == 0 && r.bottom == 0;
}

} // namespace

NullEffectDUnitClass::NullEffectDUnitClass(int x, int y, int, int, FootprintSprite*) {
    tag = 0;
    // Cells are 20 units apart: cell 1 starts at 1, cell 5 at 81.
    position[0] = static_cast<float>(x * 20 - 19);
    position[1] = static_cast<float>(y * 20 - 19);
    reference[0] = static_cast<float>(x);
    reference[1] = static_cast<float>(y);
}

// Being noexcept, it lets a null answer from the pool become a null new-expression without the
// constructor running.
void* NullEffectDUnitClass::operator new(std::size_t) noexcept {
    return NullEffectDUnitPool.New();
}

void NullEffectDUnitClass::operator delete(void* record) noexcept {
    NullEffectDUnitPool.Delete(record);
}

EffectDUnitClass::EffectDUnitClass(uint16_t x, uint16_t y, uint8_t w, uint8_t h, FootprintSprite* s,
                                   uint8_t t, uint8_t delay)
    : cellX(x), cellY(y), footprintWidth(w), footprintHeight(h), frameDelay(delay), sprite(s) {
    tag = t;
    position[0] = static_cast<float>(x * 20 - 19);
    position[1] = static_cast<float>(y * 20 - 19);
    int pw, ph;
    GetPixelSize(&pw, &ph);
    screenRect = RECT{-pw, -ph, 0, 0};
    lastFrame = static_cast<uint8_t>(s ? s->columns * s->rows : 0);
    // The effects of one incident start within 1 to 10 frames of each other.
    frame = static_cast<int16_t>(-1 - host::rand() % 10);
}

EffectDUnitClass::~EffectDUnitClass() {
    ReleaseSurface();
}

void* EffectDUnitClass::operator new(std::size_t) noexcept {
    return EffectDUnitPool.New();
}

void EffectDUnitClass::operator delete(void* record) noexcept {
    EffectDUnitPool.Delete(record);
}

void EffectDUnitClass::ReleaseSurface() {
    if (surface)
        surface->Release();
    surface = nullptr;
}

void EffectDUnitClass::GetHalfSize(float* halfLength, float* halfWidth) {
    if (halfLength)
        *halfLength = 0;
    if (halfWidth)
        *halfWidth = static_cast<float>(GetWidth());
}

void EffectDUnitClass::SetAnimation(int mode, int first, int last) {
    animationMode = static_cast<uint8_t>(mode);
    firstFrame = static_cast<uint8_t>(first);
    lastFrame = static_cast<uint8_t>(last);
}

// A footprint of 2 by 1 with a base offset of 10 gives 96 by 58 pixels: across is 3, so 32 * 3 and
// 10 + 16 * 3.
void EffectDUnitClass::GetPixelSize(int* width, int* height) const {
    const int across = footprintWidth + footprintHeight;
    *width = 32 * across;
    *height = (sprite ? sprite->baseOffset : 0) + 16 * across;
}

// Answers 3 once the effect is over, which makes UpdateEffectUnits delete it, and 0 while it goes
// on.
int EffectDUnitClass::Update() {
    if (!sprite || frame <= kEffectEnded)
        return 3;
    // Negative frames are the waiting time: from -3 it takes three calls to reach 0. The state is
    // not looked at until then, so a stop also waits.
    if (frame < 0) {
        ++frame;
        return 0;
    }
    switch (state) {
    case kEffectAnimating:
        // With a frameDelay of 2 the frame moves on at every third call.
        if (++delayCount > frameDelay) {
            delayCount = 0;
            int32_t value = frame;
            animationMode =
                static_cast<uint8_t>(StepAnimation(&value, animationMode, firstFrame, lastFrame, 1));
            frame = static_cast<int16_t>(value);
        }
        return 0;
    case kEffectStop:
        frame = kEffectEnded;
        return 3;
    case kEffectPlayOut:
        // Playing out ignores frameDelay. With 4 columns and 2 rows, frame 7 steps to 8 and
        // becomes kEffectEnded; the next call then answers 3.
        if (++frame >= sprite->columns * sprite->rows)
            frame = kEffectEnded;
        return 0;
    default:
        return 0;
    }
}

namespace {

// Far cells first, as the map walk paints them: the depth on the screen grows with y - x in
// rotation 0, x + y in 1, x - y in 2 and -(x + y) in 3.
template <typename Visit> void ForEachCellFarToNear(int rotation, int w, int h, Visit visit) {
    // For 2 by 2 cells in rotation 0 the order is (1,0), (0,0), (1,1), (0,1), with y - x going -1,
    // 0, 0, 1.
    switch (rotation & 3) {
    case 0:
        for (int j = 0; j < h; ++j)
            for (int i = w - 1; i >= 0; --i)
                visit(i, j);
        break;
    case 1:
        for (int i = 0; i < w; ++i)
            for (int j = 0; j < h; ++j)
                visit(i, j);
        break;
    case 2:
        for (int j = h - 1; j >= 0; --j)
            for (int i = 0; i < w; ++i)
                visit(i, j);
        break;
    default:
        for (int i = w - 1; i >= 0; --i)
            for (int j = h - 1; j >= 0; --j)
                visit(i, j);
        break;
    }
}

} // namespace

int EffectDUnitClass::PaintOrder(int rotation, int w, int h, POINT* out, int max) {
    int n = 0;
    ForEachCellFarToNear(rotation, w, h, [&](int i, int j) {
        if (n < max)
            out[n++] = POINT{i, j};
    });
    return n;
}

void EffectDUnitClass::DrawSprites() {
    if (!sprite || frame < 0)
        return;
    ForEachCellFarToNear(ViewRotation, footprintWidth, footprintHeight,
                         [this](int i, int j) { sprite->Draw(BackBuffer, cellX + i, cellY + j, frame); });
}

void EffectDUnitClass::UpdateSurface(const RECT* changed) {
    int pw, ph;
    GetPixelSize(&pw, &ph);
    POINT corner{0, 0};
    GetFootprintCorner(&corner, cellX, cellY, footprintWidth, footprintHeight,
                       sprite ? sprite->baseOffset : 0);
    const RECT r{corner.x, corner.y, corner.x + static_cast<LONG>(pw * ZoomScale),
                 corner.y + static_cast<LONG>(ph * ZoomScale)};
    const RECT& s = ScreenFullRect;
    if (Outside(r, s)) {
        // Off screen the surface is freed, and a later one starts without a picture, so the flag
        // must fall with it.
        pictureValid = 0;
        ReleaseSurface();
    } else {
        const bool touched = changed && Meet(*changed, r);
        // A rectangle wholly on the screen may have moved and still keeps its picture, provided
        // the last one was wholly on the screen too. One cut by the screen's edge keeps it only
        // while its coordinates stay the same. A touching redraw spoils the picture in both cases.
        if (Inside(r, s)) {
            if (touched || !Inside(screenRect, s))
                pictureValid = 0;
        } else if (touched || r.left != screenRect.left || r.top != screenRect.top ||
                   r.right != screenRect.right || r.bottom != screenRect.bottom) {
            pictureValid = 0;
        }
        // Full size whatever the zoom, so that a zoom never needs a new surface.
        if (!surface)
            surface = CreateOffscreenSurface(pw, ph, 0, DDSCAPS_SYSTEMMEMORY);
    }
    screenRect = r;
}

int EffectDUnitClass::Draw() {
    if (Outside(screenRect, ScreenFullRect))
        return 0;
    // The sprites go down first, because the surface blitted afterwards holds what must cover
    // them.
    DrawSprites();
    if (tag == 2)
        return 1;
    if (!surface)
        return 0;
    if (!pictureValid) {
        ColorFill(surface, 0, nullptr);
        DrawRedirect redirect{surface, screenRect};
        // The redirect is a local, so the global pointer to it must be cleared before this block
        // ends.
        DrawRedirectTarget = &redirect;
        // The cell bounds are inclusive: cellX 10 with a width of 3 gives 10 to 12.
        const RECT cells{cellX, cellY, cellX + footprintWidth - 1, cellY + footprintHeight - 1};
        TheMapView.RedrawRect(&screenRect, &cells);
        DrawRedirectTarget = nullptr;
        pictureValid = 1;
    }
    int pw, ph;
    GetPixelSize(&pw, &ph);
    // Source and screenRect have the same scaled size, so nothing is stretched; a dest.left 10
    // pixels past the left edge moves src.left to 10.
    RECT src{0, 0, static_cast<LONG>(pw * ZoomScale), static_cast<LONG>(ph * ZoomScale)};
    RECT dest = screenRect;
    const RECT& s = ScreenFullRect;
    // Source and destination are cut together where the destination leaves the screen.
    if (dest.left < s.left)
        src.left += s.left - dest.left, dest.left = s.left;
    if (dest.top < s.top)
        src.top += s.top - dest.top, dest.top = s.top;
    if (dest.right > s.right)
        src.right -= dest.right - s.right, dest.right = s.right;
    if (dest.bottom > s.bottom)
        src.bottom -= dest.bottom - s.bottom, dest.bottom = s.bottom;
    if (src.right <= src.left || src.bottom <= src.top || !BackBuffer)
        return 1;
    // Pixels in the surface's source key colour are skipped, which leaves the sprites below
    // visible there.
    BackBuffer->Blt(&dest, surface, &src, DDBLT_KEYSRC | DDBLT_WAIT, nullptr);
    return 1;
}

void EffectRect::Add(const RECT* rect) {
    if (!rect)
        return;
    // Copied rather than united when empty, or the zero rectangle would pull the area out to the
    // origin.
    if (Empty(pending))
        pending = *rect;
    else
        UnionRect(&pending, rect);
}

void EffectRect::Flush() {
    // The effects are measured even with nothing pending, as their place on the screen may have
    // changed with the view.
    const RECT* changed = Empty(pending) ? nullptr : &pending;
    for (void* p = EffectDUnitPool.First(); p; p = EffectDUnitPool.Next())
        static_cast<EffectDUnitClass*>(p)->UpdateSurface(changed);
    pending = RECT{0, 0, 0, 0};
}

int UpdateEffectUnits() {
    int left = 0;
    for (void* p = EffectDUnitPool.First(); p; p = EffectDUnitPool.Next()) {
        auto* e = static_cast<EffectDUnitClass*>(p);
        if (e->Update() == 3) {
            // Deleting inside the walk relies on the pool's Next going on correctly after the
            // current record has been freed.
            delete e;
            continue;
        }
        TheDUnitSorter.Add(e, e->screenRect.right - e->screenRect.left,
                           e->screenRect.bottom - e->screenRect.top);
        ++left;
    }
    return left;
}

void ReleaseEffectUnits() {
    for (void* p = EffectDUnitPool.First(); p; p = EffectDUnitPool.Next())
        delete static_cast<EffectDUnitClass*>(p);
    for (void* p = NullEffectDUnitPool.First(); p; p = NullEffectDUnitPool.Next())
        delete static_cast<NullEffectDUnitClass*>(p);
}

void InstallEffectSeams() {
    MapRedrawSeams.addEffectRect = EffectRect::Add;
}
