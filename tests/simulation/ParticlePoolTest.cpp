// Rain, snow and fireworks over the frame: the palette dimmed and given back, the sparks' shapes,
// the fade lengths, and the particle counts the spawn steps keep to.
#include "support/DisplayFixture.h"

#include "host/Random.h"
#include "host/Release.h"
#include "platform/graphics/Draw.h"
#include "simulation/weather/ParticlePool.h"

#include <array>
#include <cstring>
#include <functional>

namespace {

using Palette = std::array<PALETTEENTRY, 256>;

class ParticlePoolTest : public DisplayTest {
protected:
    void SetUp() override {
        DisplayTest::SetUp();
        TheParticlePool.Clear();
        host::srand(7);
        // A palette with every component distinct from its neighbours, the top entries bright.
        PALETTEENTRY e[256];
        for (int i = 0; i < 256; ++i)
            e[i] = PALETTEENTRY{BYTE(i), BYTE(255 - i), BYTE((i * 7) & 255), 0};
        // Not the primary's: a palette change there presents a frame, which thousands of fade steps
        // need not wait for.
        shown = ScreenPalette;
        ASSERT_EQ(DD_OK, DirectDrawObject->CreatePalette(DDPCAPS_8BIT, e, &ScreenPalette, nullptr));
    }
    void TearDown() override {
        TheParticlePool.Clear();
        SafeRelease(canvas);
        SafeRelease(ScreenPalette);
        ScreenPalette = shown;
        DisplayTest::TearDown();
    }
    static Palette Shown() {
        Palette p;
        ScreenPalette->GetEntries(0, 0, 256, p.data());
        return p;
    }
    static bool Same(const PALETTEENTRY& a, const PALETTEENTRY& b) {
        return a.peRed == b.peRed && a.peGreen == b.peGreen && a.peBlue == b.peBlue;
    }
    static void Start(int mode) {
        if (mode == ParticlePool::kFireworks)
            TheParticlePool.StartFireworks();
        else if (mode == ParticlePool::kRain)
            TheParticlePool.StartRain();
        else
            TheParticlePool.StartSnow();
    }
    // Through the fade-in to the running state.
    static void Steady() {
        while (TheParticlePool.fade > 0)
            TheParticlePool.Update();
    }
    LPDIRECTDRAWSURFACE Canvas(int w, int h) {
        SafeRelease(canvas);
        canvas = CreateOffscreenSurface(w, h, 0, DDSCAPS_SYSTEMMEMORY);
        FillSurface(canvas, nullptr, 0);
        return canvas;
    }
    LPDIRECTDRAWSURFACE canvas = nullptr;
    LPDIRECTDRAWPALETTE shown = nullptr;
};

TEST_F(ParticlePoolTest, SparkShapesFollowTheirAge) {
    struct Case {
        int age;
        RECT box;       // pixels drawn, relative to the spark at (50, 50), end exclusive
        int highlights; // of them in index 255
    };
    const Case cases[] = {
        {30, {0, 0, 1, 1}, 0},   {25, {-1, -1, 1, 1}, 0}, {20, {-1, -1, 1, 2}, 1},
        {12, {-1, -1, 2, 2}, 4}, {10, {-1, -1, 1, 1}, 1}, {0, {0, 0, 1, 1}, 0},
    };
    TheParticlePool.StartFireworks();
    Steady();
    ASSERT_EQ(1, TheParticlePool.Spawn(50, 50, 1, 0, 249));
    Particle* p = TheParticlePool.First();
    ASSERT_NE(nullptr, p);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.age);
        p->age = static_cast<int16_t>(c.age);
        p->x = p->y = 50.0f;
        LPDIRECTDRAWSURFACE s = Canvas(100, 100);
        TheParticlePool.Draw(s);
        int colour = 0, highlight = 0, outside = 0;
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 100; ++x) {
                const int v = At(s, x, y);
                if (v == 0)
                    continue;
                const bool in = x - 50 >= c.box.left && x - 50 < c.box.right && y - 50 >= c.box.top &&
                                y - 50 < c.box.bottom;
                outside += in ? 0 : 1;
                (v == 255 ? highlight : colour) += v == 255 || v == 249 ? 1 : 0;
            }
        const int area = (c.box.right - c.box.left) * (c.box.bottom - c.box.top);
        EXPECT_EQ(0, outside);
        EXPECT_EQ(c.highlights, highlight);
        EXPECT_EQ(area - c.highlights, colour);
    }
    // The age-12 square: a 3 x 3 square with its lower right 2 x 2 in the highlight.
    p->age = 12;
    LPDIRECTDRAWSURFACE s = Canvas(100, 100);
    TheParticlePool.Draw(s);
    EXPECT_EQ(249, At(s, 49, 49));
    EXPECT_EQ(249, At(s, 51, 49));
    EXPECT_EQ(255, At(s, 50, 50));
    EXPECT_EQ(255, At(s, 51, 51));
    // A spark not yet born is not drawn.
    p->age = -1;
    s = Canvas(100, 100);
    TheParticlePool.Draw(s);
    EXPECT_EQ(0, At(s, 50, 50));
}

// Starting dims entries 0..246, sets the effect colours and a third of the highlight; every way a
// mode ends gives back the whole palette, however often it runs.
TEST_F(ParticlePoolTest, ThePaletteComesBackWholeAfterAThousandFades) {
    const Palette before = Shown();
    for (int run = 0; run < 1000; ++run) {
        const int mode = 1 + run % 3;
        Start(mode);
        if (run % 7 == 0) {
            // A screen run over the city in the middle of the fade: shown undimmed, then dimmed again.
            TheParticlePool.SwapPalette();
            ASSERT_TRUE(Same(before[100], Shown()[100]));
            TheParticlePool.SwapPalette();
        }
        for (int step = 0; step < 3; ++step)
            TheParticlePool.Update();
        if (run % 5 == 0) {
            TheParticlePool.Clear(); // the event manager's reset ends it at once
        } else {
            TheParticlePool.Stop();
            while (TheParticlePool.Active())
                TheParticlePool.Update();
        }
    }
    const Palette after = Shown();
    for (int i = 0; i < 256; ++i)
        EXPECT_TRUE(Same(before[i], after[i])) << "entry " << i;
}

TEST_F(ParticlePoolTest, EachModeDimsForItsFadeAndEndsAfterItsFadeOut) {
    struct Case {
        int mode;
        int steps;
        PALETTEENTRY effect254;
    };
    const Case cases[] = {{ParticlePool::kFireworks, 20, {254, 254, 254, 0}},
                          {ParticlePool::kRain, 2, {184, 184, 184, 0}},
                          {ParticlePool::kSnow, 2, {255, 255, 255, 0}}};
    const Palette before = Shown();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        Start(c.mode);
        EXPECT_TRUE(Same(c.effect254, Shown()[254]));
        const bool thirdOfHighlight = c.mode != ParticlePool::kSnow;
        EXPECT_EQ(thirdOfHighlight ? before[255].peGreen / 3 : before[255].peGreen, Shown()[255].peGreen);
        for (int s = 0; s < c.steps; ++s) {
            EXPECT_GT(TheParticlePool.fade, 0);
            EXPECT_EQ(0, TheParticlePool.Update()); // nothing spawns while the palette fades
        }
        EXPECT_EQ(0, TheParticlePool.fade);
        // At the end of the fade-in: the colours over 1 + 0.1 k with k the fade length.
        EXPECT_EQ(static_cast<int>(200 / (1.0f + 0.1f * c.steps)), Shown()[200].peRed);
        for (int s = 0; s < 5; ++s)
            TheParticlePool.Update();
        EXPECT_GT(TheParticlePool.InUse(), 0);
        TheParticlePool.Stop();
        for (int s = 0; s < c.steps - 1; ++s) {
            TheParticlePool.Update();
            EXPECT_TRUE(TheParticlePool.Active());
            EXPECT_GT(TheParticlePool.InUse(), 0) << "the particles stay through the fade-out";
        }
        TheParticlePool.Update();
        EXPECT_FALSE(TheParticlePool.Active());
        EXPECT_EQ(0, TheParticlePool.InUse());
        EXPECT_TRUE(Same(before[200], Shown()[200]));
    }
}

TEST_F(ParticlePoolTest, ANewModeStartsOnlyFromIdle) {
    TheParticlePool.StartFireworks();
    const Palette dimmed = Shown();
    TheParticlePool.StartRain();
    EXPECT_EQ(ParticlePool::kFireworks, TheParticlePool.mode);
    EXPECT_TRUE(Same(dimmed[254], Shown()[254]));
    // Without a mode nothing spawns, moves or draws.
    TheParticlePool.Clear();
    EXPECT_EQ(0, TheParticlePool.Spawn(10, 10, 50, 0, 249));
    EXPECT_EQ(0, TheParticlePool.Update());
    TheParticlePool.Stop();
    EXPECT_EQ(0, TheParticlePool.fade);
}

TEST_F(ParticlePoolTest, FadeKeepsEveryLitComponentLit) {
    for (int k = 0; k <= 20; ++k) {
        EXPECT_EQ(0, ParticlePool::Fade(0, k));
        for (int c = 1; c < 256; ++c) {
            const int f = ParticlePool::Fade(c, k);
            ASSERT_GE(f, 1) << c << " at " << k;
            ASSERT_LE(f, c);
        }
    }
    EXPECT_EQ(85, ParticlePool::Fade(255, 20));
}

// Long runs of each mode: the counts stay under their caps, nothing lives off its area, sparks die
// after 30 updates, and rain streaks and flakes are drawn in index 254.
TEST_F(ParticlePoolTest, LongRunsKeepTheirCapsAndAreas) {
    struct Case {
        int mode;
        int cap;
        int right, bottom;
    };
    // Fireworks only slow down past 1000: a rare burst there may still add up to 1500 more.
    const Case cases[] = {{ParticlePool::kFireworks, ParticlePool::kCapacity, 800, 600},
                          {ParticlePool::kRain, 2000 + 30, 800 + 200, 600 + 30},
                          {ParticlePool::kSnow, 1000 + 3, 800, 600}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        Start(c.mode);
        Steady();
        int most = 0;
        for (int step = 0; step < 600; ++step) {
            most = std::max(most, TheParticlePool.Update());
            for (Particle* p = TheParticlePool.First(); p; p = TheParticlePool.Next()) {
                if (p->age < 0)
                    continue;
                ASSERT_TRUE(p->x >= 0 && p->y >= 0 && p->x < c.right && p->y < c.bottom)
                    << p->x << "," << p->y;
                if (c.mode == ParticlePool::kFireworks) {
                    ASSERT_LE(p->age, 30);
                }
            }
        }
        EXPECT_LE(most, c.cap);
        EXPECT_GT(most, c.mode == ParticlePool::kFireworks ? 500 : 300);
        LPDIRECTDRAWSURFACE s = Canvas(800, 600);
        TheParticlePool.Draw(s);
        int lit = 0;
        for (int y = 0; y < 600; ++y)
            for (int x = 0; x < 800; ++x)
                lit += At(s, x, y) != 0 ? 1 : 0;
        EXPECT_GT(lit, 100);
        if (c.mode != ParticlePool::kFireworks) {
            int other = 0;
            for (int y = 0; y < 600; ++y)
                for (int x = 0; x < 800; ++x)
                    other += At(s, x, y) != 0 && At(s, x, y) != 254 ? 1 : 0;
            EXPECT_EQ(0, other);
        }
        TheParticlePool.Clear();
    }
}

} // namespace
