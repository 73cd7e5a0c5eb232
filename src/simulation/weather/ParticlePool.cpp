/*
 * Runs one weather or fireworks mode at a time, from palette fade-in to fade-out. Start saves the
 * screen palette in saved_, and that pointer doubles as the sign that a mode is active: Spawn,
 * Update and Draw do nothing without it. While fade is not 0, Update only steps the palette; at 0
 * it spawns and moves particles. Stop turns fade negative, and the Update that brings it back to 0
 * calls Clear, which restores the palette and frees the table. Draw changes no particle, so it can
 * be called apart from Update.
 */
#include "simulation/weather/ParticlePool.h"

#include "host/Random.h"
#include "platform/StartupObjects.h"
#include "platform/graphics/Display.h"
#include "platform/graphics/Draw.h"
#include "platform/sound/SoundManager.h"

#include <algorithm>
#include <cmath>
#include <cstring>

ParticlePool TheParticlePool;

namespace {

constexpr float kPi = 3.14159265358979f;

// A fraction 0..1, drawn anew for every use.
float R() {
    return static_cast<float>(host::rand()) / 32767.0f;
}

// entry is the palette index that Start overwrites with the colour; firework particles carry the
// same index in their tag.
struct Colour {
    int entry;
    BYTE r, g, b;
};
constexpr Colour kFireworksColours[] = {{247, 255, 32, 32}, {248, 32, 255, 32},  {249, 32, 32, 255},
                                        {250, 255, 255, 0}, {251, 0, 255, 255},  {252, 255, 0, 255},
                                        {253, 255, 255, 0}, {254, 254, 254, 254}};
constexpr Colour kRainColour = {254, 184, 184, 184};
constexpr Colour kSnowColour = {254, 255, 255, 255};

// Burst types 6..15: one particle group per listed colour.
constexpr uint16_t kBurstColours[10][3] = {{249, 0, 0},     {251, 0, 0},    {252, 0, 0},   {250, 0, 0},
                                           {253, 0, 0},     {253, 253, 0},  {247, 247, 0}, {248, 248, 0},
                                           {247, 252, 249}, {251, 253, 249}};

// Spark shapes by k: the rectangle (x - a, y - b) to (x + c, y + d), and a highlight of e x f.
struct Shape {
    int a, b, c, d, e, f;
};
constexpr Shape kSparks[6] = {{0, 0, 1, 1, 0, 0}, {1, 1, 1, 1, 0, 0}, {1, 1, 1, 2, 1, 1},
                              {1, 1, 2, 2, 2, 2}, {1, 1, 1, 1, 1, 1}, {0, 0, 1, 1, 0, 0}};

constexpr int kFlakes[3][2] = {{1, 1}, {2, 2}, {2, 3}};

// Left and top edges inside, right and bottom outside.
bool Inside(float x, float y, int right, int bottom) {
    return x >= 0.0f && y >= 0.0f && x < static_cast<float>(right) && y < static_cast<float>(bottom);
}

// entries is the start of a whole table, not of the part to show: index first is read from entries
// + first, so table and screen indexes agree.
void Show(const PALETTEENTRY* entries, int first, int count) {
    if (ScreenPalette)
        ScreenPalette->SetEntries(0, static_cast<DWORD>(first), static_cast<DWORD>(count), entries + first);
}

} // namespace

ParticlePool::ParticlePool() : pool_(kCapacity, sizeof(Particle), alignof(Particle)) {}

ParticlePool::~ParticlePool() {
    delete[] saved_;
}

// 200 becomes 166 at k = 2 and 66 at k = 20. A component of 1 would be cut to 0 by the division
// and is held at 1.
int ParticlePool::Fade(int c, int k) {
    if (c == 0)
        return 0;
    return std::max(1, static_cast<int>(static_cast<float>(c) / (1.0f + 0.1f * static_cast<float>(k))));
}

// The length also sets the depth: 20 steps dim the city to a third for fireworks, 2 steps to about
// five sixths for rain and snow.
int ParticlePool::FadeLength(int m) {
    return m == kFireworks ? 20 : 2;
}

void ParticlePool::StartFireworks() {
    Start(kFireworks);
}
void ParticlePool::StartRain() {
    Start(kRain);
}
void ParticlePool::StartSnow() {
    Start(kSnow);
}

void ParticlePool::Start(int16_t m) {
    // A start during a running mode is refused, because the palette on screen is then the dimmed
    // one and would be saved as the original.
    if (saved_ || !ScreenPalette)
        return;
    saved_ = new PALETTEENTRY[256];
    ScreenPalette->GetEntries(0, 0, 256, saved_);
    SetSteadyPalette(saved_);
    PALETTEENTRY working[256];
    std::memcpy(working, saved_, sizeof working);
    // SetFaded stops below the effect entries, so the highlight is dimmed here in one go, to the
    // same third that the fireworks fade reaches.
    if (m == kFireworks || m == kRain) {
        PALETTEENTRY& h = working[kHighlight];
        h.peRed = static_cast<BYTE>(saved_[kHighlight].peRed / 3);
        h.peGreen = static_cast<BYTE>(saved_[kHighlight].peGreen / 3);
        h.peBlue = static_cast<BYTE>(saved_[kHighlight].peBlue / 3);
    }
    auto set = [&working](const Colour& c) { working[c.entry] = PALETTEENTRY{c.r, c.g, c.b, 0}; };
    if (m == kFireworks)
        for (const Colour& c : kFireworksColours)
            set(c);
    else if (m == kRain)
        set(kRainColour);
    else
        set(kSnowColour);
    mode = m;
    fade = static_cast<int16_t>(FadeLength(m));
    Show(working, 0, 256);
}

// Fireworks go to -20; the next Update makes that -19 and shows fade step 19, and so on up to the
// original colours. Calling it again during the fade-out starts the count anew.
void ParticlePool::Stop() {
    if (mode != kNone)
        fade = static_cast<int16_t>(-FadeLength(mode));
}

void ParticlePool::Clear() {
    pool_.Reset();
    if (saved_) {
        // Every entry comes back, the effect colours and the highlight too: a dimmed entry left in
        // place would be saved as the original by the next start and drift darker each time.
        Show(saved_, 0, 256);
        delete[] saved_;
        saved_ = nullptr;
        SetSteadyPalette(nullptr);
    }
    mode = kNone;
    fade = 0;
}

// Each step is worked out from the saved palette and not from the one on screen, so rounding does
// not add up. Needs saved_ to be set.
void ParticlePool::SetFaded(int k) {
    PALETTEENTRY faded[kFirstEffectEntry];
    for (int i = 0; i < kFirstEffectEntry; ++i)
        faded[i] = PALETTEENTRY{static_cast<BYTE>(Fade(saved_[i].peRed, k)),
                                static_cast<BYTE>(Fade(saved_[i].peGreen, k)),
                                static_cast<BYTE>(Fade(saved_[i].peBlue, k)), saved_[i].peFlags};
    Show(faded, 0, kFirstEffectEntry);
}

// Calls must come in pairs. After the first one saved_ holds the dimmed colours, and a Clear or a
// fade step before the second would take those for the original.
void ParticlePool::SwapPalette() {
    if (!saved_ || !ScreenPalette)
        return;
    PALETTEENTRY shown[256];
    ScreenPalette->GetEntries(0, 0, 256, shown);
    Show(saved_, 0, 256);
    std::memcpy(saved_, shown, sizeof shown);
}

int ParticlePool::Spawn(int16_t x, int16_t y, int count, int ageOffset, uint16_t tag) {
    if (!saved_)
        return InUse();
    // A full pool ends the batch early without an error.
    for (int i = 0; i < count; ++i) {
        auto* p = static_cast<Particle*>(pool_.New());
        if (!p)
            break;
        p->x0 = x, p->y0 = y;
        p->x = x, p->y = y;
        if (mode == kFireworks) {
            // a is any direction and b at most 45 degrees, so a spark moves up to about 12.7
            // pixels sideways and up to 18 upward; negative vy is up.
            const float a = 2.0f * kPi * R();
            const float b = kPi / 4.0f * R();
            p->vx = 18.0f * std::cos(a) * std::sin(b);
            p->vy = -18.0f * R() * std::cos(b);
        } else if (mode == kRain) {
            // Rain slants left and falls 20 to 49 pixels per update for tags 0 to 29, which
            // spreads a batch into drops of different speed.
            p->vx = -8.0f;
            p->vy = static_cast<float>(tag) + 20.0f;
        } else {
            p->vx = 0.0f;
            p->vy = 3.0f + 0.3f * static_cast<float>(tag);
        }
        // The remainder of a negative number is 0, -1 or -2. With an offset of 10 the age starts
        // between -10 and -12, and the particle stays hidden and still until it reaches 0.
        p->age = static_cast<int16_t>((-host::rand()) % 3 - ageOffset);
        p->tag = tag;
    }
    return InUse();
}

int ParticlePool::Update() {
    if (!saved_)
        return 0;
    if (fade > 0) {
        --fade;
        // Fade-in counts up in k: for fireworks the first Update brings fade to 19 and shows step
        // 1, the last brings it to 0 and shows step 20.
        SetFaded(FadeLength(mode) - fade);
        return InUse();
    }
    if (fade < 0) {
        ++fade;
        if (fade == 0) {
            Clear();
            return 0;
        }
        SetFaded(-fade);
        return InUse();
    }
    SpawnStep();
    MoveStep();
    return InUse();
}

void ParticlePool::SpawnStep() {
    const int used = InUse();
    if (mode == kFireworks) {
        // A burst comes in 94 of 100 updates while fewer than 1000 particles are in use, otherwise
        // in 5 of 100.
        const bool burst = used < 1000 ? !(host::rand() % 100 <= 5) : host::rand() % 100 < 5;
        if (!burst)
            return;
        const int type = host::rand() % 10 + 6;
        const int x = host::rand() % std::max(1, ScreenWidth - 200) + 100;
        const int y = host::rand() % std::max(1, ScreenHeight - 300) + 100;
        // Each colour group starts 5 updates after the one before it; a 0 in the table means no
        // group.
        for (int j = 0; j < 3; ++j) {
            const uint16_t colour = kBurstColours[type - 6][j];
            if (colour != 0)
                Spawn(static_cast<int16_t>(x), static_cast<int16_t>(y), host::rand() % 300 + 200, 5 * j,
                      colour);
        }
        if (SoundRecord* s = EffectSounds[PutDown01Sound])
            s->Play(0, 0);
    } else if (mode == kRain) {
        // Tested once per batch of 30, so the count can pass 2000 by a few drops, far below the
        // pool's capacity.
        if (used >= 2000)
            return;
        for (int i = 0; i < 30; ++i)
            Spawn(static_cast<int16_t>(host::rand() % (ScreenWidth + 300)), 0, 1, 0,
                  static_cast<uint16_t>(i));
    } else if (mode == kSnow) {
        if (used >= 1000)
            return;
        const int span = std::max(1, ScreenWidth - 20);
        Spawn(static_cast<int16_t>(host::rand() % span), 0, 1, 0, 0);
        Spawn(static_cast<int16_t>(host::rand() % span + 10), 0, 1, 0, 1);
        Spawn(static_cast<int16_t>(host::rand() % span + 10), 0, 1, 0, 2);
    }
}

void ParticlePool::MoveStep() {
    for (Particle* p = First(); p; p = Next()) {
        // Negative ages only count up here; the particle neither moves nor is tested against the
        // edges.
        ++p->age;
        if (p->age < 0)
            continue;
        bool keep = true;
        if (mode == kFireworks) {
            if (p->age > 30) {
                keep = false;
            } else {
                const float t = p->age;
                // The position is taken from the burst point each time, while vy grows with age as
                // gravity. With vy = -10, age 1 stands 10 pixels above the burst and age 2 stands
                // 19.94 above it.
                p->x = static_cast<float>(p->x0) + p->vx * t;
                p->y = static_cast<float>(p->y0) + p->vy * t;
                p->vy += 0.03f * t;
                keep = Inside(p->x, p->y, ScreenWidth, ScreenHeight);
            }
        } else {
            // Keeps the position before the move, from which Draw pulls the rain streak.
            p->x0 = static_cast<int16_t>(p->x);
            p->y0 = static_cast<int16_t>(p->y);
            p->x = static_cast<float>(p->x0) + p->vx;
            p->y = static_cast<float>(p->y0) + p->vy;
            if (mode == kRain) {
                // Drops blow left, so those up to 200 pixels right of the screen are kept to drift
                // into view.
                keep = Inside(p->x, p->y, ScreenWidth + 200, ScreenHeight + 30);
            } else {
                // A random sideways walk: beyond 2 either way the change is 0 or 1 back toward the
                // middle, which holds vx between -3 and 3.
                if (p->vx > 2.0f)
                    p->vx -= static_cast<float>(host::rand() % 2);
                else if (p->vx < -2.0f)
                    p->vx += static_cast<float>(host::rand() % 2);
                else
                    p->vx += static_cast<float>(host::rand() % 3 - 1);
                keep = Inside(p->x, p->y, ScreenWidth, ScreenHeight);
            }
        }
        // The particle is deleted while the walk stands on it, so Next must still find the
        // following one afterwards.
        if (!keep)
            pool_.Delete(p);
    }
}

int ParticlePool::Draw(LPDIRECTDRAWSURFACE surface) {
    if (!saved_)
        return 0;
    SurfaceBits bits;
    if (!LockSurfaceBits(surface ? surface : BackBuffer, &bits))
        return InUse();
    for (Particle* p = First(); p; p = Next()) {
        if (p->age < 0)
            continue;
        const int x = static_cast<int>(p->x), y = static_cast<int>(p->y);
        if (mode == kFireworks) {
            // Shapes run from index 5 for a young spark down to 0 at age 30. Age 12 gives 18 / 5 =
            // 3, the largest shape; age 0 gives 6 and is clamped to 5.
            const Shape& s = kSparks[std::clamp((30 - p->age) / 5, 0, 5)];
            FillPixels(&bits, x - s.a, y - s.b, x + s.c, y + s.d, p->tag);
            if (s.e != 0)
                FillPixels(&bits, x, y, x + s.e, y + s.f, kHighlight);
        } else if (mode == kRain) {
            DrawLine(&bits, p->x0, p->y0, x, y, 254);
        } else if (mode == kSnow) {
            const int* f = kFlakes[std::min<int>(p->tag, 2)];
            FillPixels(&bits, x, y, x + f[0], y + f[1], 254);
        }
    }
    return InUse();
}
