// Rain, snow and fireworks drawn over the finished frame: while a mode runs the screen palette is
// dimmed step by step, a cloud of small particles moves with simple physics, and each frame they are
// drawn as pixels, small rectangles or streaks into the back buffer. Stopping fades the palette back
// and clears everything.
#pragma once

#include "host/DDraw.h"
#include "platform/memory/Pool.h"

#include <cstdint>

struct Particle {
    int16_t x0 = 0, y0 = 0; // fireworks: the burst point; rain and snow: the position before the move
    float x = 0, y = 0;     // screen pixels
    float vx = 0, vy = 0;   // pixels per update
    int16_t age = 0;        // shown from 0 on
    uint16_t tag = 0;       // fireworks: the palette index; rain: the index in its batch; snow: size 0..2
};

class ParticlePool {
public:
    static constexpr uint32_t kCapacity = 4096;
    enum Mode : int16_t { kNone = 0, kFireworks = 1, kRain = 2, kSnow = 3 };
    // The effect colours (fireworks 247-254, rain and snow 254) and the highlight.
    static constexpr int kFirstEffectEntry = 247;
    static constexpr int kHighlight = 255;

    ParticlePool();
    ~ParticlePool();
    ParticlePool(const ParticlePool&) = delete;
    ParticlePool& operator=(const ParticlePool&) = delete;

    // Each does nothing while a mode is active (or without a screen palette).
    void StartFireworks();
    void StartRain();
    void StartSnow();
    // The fade-out; the particles stay until it ends.
    void Stop();
    // Everything ends at once and the palette is as it was before the mode started.
    void Clear();
    // Count particles at (x, y) with the mode's velocities, each age offset younger; answers the
    // particles in use.
    int Spawn(int16_t x, int16_t y, int count, int ageOffset, uint16_t tag);
    // One step: a fade step, or spawning and moving. Answers the particles in use.
    int Update();
    // Into the surface, or the back buffer for none. Answers the particles in use.
    int Draw(LPDIRECTDRAWSURFACE surface = nullptr);
    // While a mode is active: the saved palette shown and the shown one kept, so a screen run over
    // the city between two calls is seen undimmed.
    void SwapPalette();

    bool Active() const { return saved_ != nullptr; }
    int InUse() const { return static_cast<int>(pool_.capacity - pool_.freeCount); }
    // Walk of the particles in use, newest first.
    Particle* First() { return static_cast<Particle*>(pool_.First()); }
    Particle* Next() { return static_cast<Particle*>(pool_.Next()); }
    // A colour component k fade steps down; never 0 unless it was 0.
    static int Fade(int c, int k);
    static int FadeLength(int mode);

    int16_t mode = kNone;
    int16_t fade = 0; // > 0 fading in (steps left), < 0 fading out, 0 steady

private:
    void Start(int16_t m);
    void SetFaded(int k);
    void SpawnStep();
    void MoveStep();

    Pool pool_;
    PALETTEENTRY* saved_ = nullptr;
};

extern ParticlePool TheParticlePool;
