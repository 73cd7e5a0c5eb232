// The pictures of incidents on the map: an animated effect over a footprint of cells, which keeps a
// private picture of the map standing in front of it so that those things stay drawn over it, and
// the invisible unit that only marks a cell of an incident. EffectRect gathers the screen areas in
// which the map was redrawn, so that the pictures they touch are made again.
#pragma once

#include "host/DDraw.h"
#include "platform/memory/Pool.h"
#include "transport/vehicles/DUnitBaseClass.h"

#include <cstddef>
#include <cstdint>

struct FootprintSprite;

class NullEffectDUnitClass : public DUnitBaseClass {
public:
    // Only the cell is kept: tag 0, the cell's corner as position, the cell itself as reference point.
    NullEffectDUnitClass(int cellX, int cellY, int width, int height, FootprintSprite* sprite);
    static void* operator new(std::size_t) noexcept;
    static void operator delete(void* record) noexcept;
};

// Effect states: animating, stopped at once, played to the end.
constexpr uint8_t kEffectAnimating = 0;
constexpr uint8_t kEffectStop = 2;
constexpr uint8_t kEffectPlayOut = 3;
// Frames at or below this: the effect has ended.
constexpr int16_t kEffectEnded = -100;

class EffectDUnitClass : public DUnitBaseClass {
public:
    EffectDUnitClass(uint16_t cellX, uint16_t cellY, uint8_t width, uint8_t height, FootprintSprite* sprite,
                     uint8_t tag, uint8_t frameDelay);
    ~EffectDUnitClass() override;
    static void* operator new(std::size_t) noexcept;
    static void operator delete(void* record) noexcept;

    int Draw() override;
    int SoundUpdate() override { return 0; }
    int Update() override;
    int HitTest(DUnitBaseClass*, float, float, float) override { return 0; }
    int Location() override { return 0; }
    int GetDirection() override { return 0; }
    int GetDirectionCount() override { return 4; }
    int GetLength() override { return footprintWidth * 20 - 2; }
    int GetWidth() override { return footprintHeight * 20 - 2; }
    void GetHalfSize(float* halfLength, float* halfWidth) override;

    void SetAnimation(int mode, int first, int last);
    // Measures where the effect stands on the screen and decides whether its picture still holds;
    // `changed` is the screen area in which the map was redrawn, or none.
    void UpdateSurface(const RECT* changed);
    void DrawSprites();
    // Full-size pixels: 32 (w + h) wide, the sprite's base offset + 16 (w + h) high.
    void GetPixelSize(int* width, int* height) const;
    // The footprint's cells as offsets from the first, in the painter's order of the rotation;
    // answers how many were written (at most `max`).
    static int PaintOrder(int rotation, int width, int height, POINT* out, int max);

    LPDIRECTDRAWSURFACE surface = nullptr;
    uint16_t cellX = 0, cellY = 0;
    uint8_t footprintWidth = 1, footprintHeight = 1;
    RECT screenRect{0, 0, 0, 0};
    int32_t pictureValid = 0;
    int16_t frame = 0;
    uint8_t frameDelay = 0;
    uint8_t delayCount = 0;
    uint8_t animationMode = 0;
    uint8_t lastFrame = 0;
    uint8_t firstFrame = 0;
    FootprintSprite* sprite = nullptr;

private:
    void ReleaseSurface();
};

constexpr int kEffectPoolSize = 1000;
extern Pool NullEffectDUnitPool;
extern Pool EffectDUnitPool;

// The screen area waiting to be handed to the effects; empty (all 0) when nothing is pending.
class EffectRect {
public:
    static void Add(const RECT* rect);
    // Every effect of the pool measures itself against the pending area, which is then emptied.
    static void Flush();
    static RECT pending;
};

// The effects' part of a frame: each steps once, those that ended are deleted, the others go to the
// depth sorter with their screen rectangle's size as margins. Answers how many remain.
int UpdateEffectUnits();
// Deletes every effect and null effect (a city closing).
void ReleaseEffectUnits();
// Points the map redraw's effect-rectangle seam at EffectRect::Add.
void InstallEffectSeams();
