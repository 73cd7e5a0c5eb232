#include "transport/vehicles/Distance2D.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace {

uint32_t Bits(float f) {
    uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return u;
}

// The way length must round exactly as the library's float hypot, or a moved train's stop and
// carriages land a bit away from where the saved cities and seeded runs put them.
TEST(Distance2D, RoundsAsTheLibraryHypot) {
    constexpr float inf = std::numeric_limits<float>::infinity();
    const float table[][2] = {{0, 0},
                              {3, 4},
                              {-3, 4},
                              {1e-3f, 7.5f},
                              {1200.5f, -0.25f},
                              {FLT_MAX, FLT_MAX},
                              {FLT_MIN, FLT_MIN},
                              {1e-45f, 3e-45f},
                              {1e30f, 1e-30f},
                              {inf, 2},
                              {-inf, std::nanf("")}};
    for (const auto& v : table) {
        const float want = std::hypot(v[0], v[1]), got = Distance2D(v[0], v[1]);
        EXPECT_EQ(Bits(want), Bits(got)) << v[0] << ", " << v[1];
    }
    // Values along a way: world positions of a 1000-cell map and the small steps between them.
    uint32_t seed = 1;
    for (int i = 0; i < 200000; ++i) {
        seed = seed * 1664525u + 1013904223u;
        const float dx = static_cast<float>(static_cast<int32_t>(seed) >> 8) / 397.0f;
        seed = seed * 1664525u + 1013904223u;
        const float dy = static_cast<float>(static_cast<int32_t>(seed) >> 12) / 1301.0f;
        ASSERT_EQ(Bits(std::hypot(dx, dy)), Bits(Distance2D(dx, dy))) << dx << ", " << dy;
    }
}

// Short of the limit the length is the one Distance2D gives; past it, whatever comes is past it too.
// The limits lie within a few steps of the length, where the squares alone cannot tell.
TEST(Distance2D, WithinALimitAgreesWithTheLengthOnWhichSideItLies) {
    constexpr float inf = std::numeric_limits<float>::infinity();
    auto agree = [](float dx, float dy, float limit) {
        const float want = Distance2D(dx, dy), got = Distance2DWithin(dx, dy, limit);
        if ((want > limit) != (got > limit))
            return testing::AssertionFailure() << dx << ", " << dy << " against " << limit;
        if (!(want > limit) && Bits(want) != Bits(got))
            return testing::AssertionFailure() << dx << ", " << dy << " against " << limit << ": " << got;
        return testing::AssertionSuccess();
    };
    const float table[][3] = {
        {3, 4, 5},      {3, 4, 4.9999995f},    {3, 4, 5.0000005f},         {0, 0, 0},
        {1e-45f, 0, 0}, {inf, 2, 1},           {std::nanf(""), 1, 1},      {inf, std::nanf(""), 3},
        {1, 1, inf},    {1, 1, std::nanf("")}, {FLT_MAX, FLT_MAX, FLT_MAX}};
    for (const auto& v : table)
        EXPECT_TRUE(agree(v[0], v[1], v[2]));
    uint32_t seed = 5;
    for (int i = 0; i < 100000; ++i) {
        seed = seed * 1664525u + 1013904223u;
        const float dx = static_cast<float>(static_cast<int32_t>(seed) >> 8) / 4093.0f;
        seed = seed * 1664525u + 1013904223u;
        const float dy = static_cast<float>(static_cast<int32_t>(seed) >> 14) / 977.0f;
        float limit = Distance2D(dx, dy);
        for (int k = 0; k < 24; ++k)
            limit = std::nextafter(limit, 0.0f);
        for (int k = 0; k < 48; ++k, limit = std::nextafter(limit, inf))
            ASSERT_TRUE(agree(dx, dy, limit));
    }
}

// Whether the length falls short of a limit by less than a step is the plain test's answer on the
// length, wherever the limit or the limit less the step lies within a few float steps of it, with
// steps above and below half the limit, and for the infinite and undefined ones.
TEST(Distance2D, JustShortOfALimitAsThePlainTestOnTheLength) {
    constexpr float inf = std::numeric_limits<float>::infinity();
    const float nan = std::nanf("");
    auto agree = [](float dx, float dy, float limit, float step) {
        const float d = Distance2D(dx, dy);
        const bool want = d < limit && limit - d < step;
        if (want == Distance2DJustShort(dx, dy, limit, step))
            return testing::AssertionSuccess();
        return testing::AssertionFailure()
               << dx << ", " << dy << " short of " << limit << " by less than " << step << ": not " << want;
    };
    const float table[][4] = {{3, 4, 9, 5},
                              {3, 4, 9, 4},
                              {3, 4, 9, 3.9999998f},
                              {3, 4, 5, 1},
                              {3, 4, 5.0000005f, 1},
                              {0, 0, 9, 9},
                              {0, 0, 9, 8.9999990f},
                              {0, 0, 0, 1},
                              {3, 4, 0, 1},
                              {3, 4, -1, 10},
                              {3, 4, 9, -2},
                              {3, 4, 9, 0},
                              {3, 4, 9, inf},
                              {3, 4, inf, 1},
                              {inf, 0, 9, 1},
                              {nan, 0, 9, 1},
                              {3, 4, nan, 1},
                              {3, 4, 9, nan},
                              {3, 4, 9, 1e-30f},
                              {3, 4, 5, 1e-30f},
                              {FLT_MAX, 0, FLT_MAX, 1},
                              {1e-45f, 0, 1e-45f, 1e-45f}};
    for (const auto& v : table)
        EXPECT_TRUE(agree(v[0], v[1], v[2], v[3]));
    uint32_t seed = 9;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<int32_t>(seed);
    };
    for (int i = 0; i < 20000; ++i) {
        const float dx = static_cast<float>(next() >> 16) / 4093.0f,
                    dy = static_cast<float>(next() >> 18) / 977.0f;
        const float d = Distance2D(dx, dy);
        for (float share : {0.1f, 0.45f, 0.5f, 0.55f, 0.9f}) {
            // The limit just about the length, then the step just about the limit less the length.
            float limit = d;
            for (int k = 0; k < 6; ++k)
                limit = std::nextafter(limit, 0.0f);
            for (int k = 0; k < 12; ++k, limit = std::nextafter(limit, inf))
                ASSERT_TRUE(agree(dx, dy, limit, limit * share));
            const float far = d / (1 - share);
            float step = far - d;
            for (int k = 0; k < 6; ++k)
                step = std::nextafter(step, 0.0f);
            for (int k = 0; k < 12; ++k, step = std::nextafter(step, inf))
                ASSERT_TRUE(agree(dx, dy, far, step));
        }
    }
}

} // namespace
