// Direction geometry: quantised headings for every direction count, at and beside the sector borders;
// cell steps, pair codes, the four-way measures and the motion constants.
#include "transport/network/DirStep.h"
#include "transport/vehicles/DirTanTable.h"
#include "transport/vehicles/MotionConstants.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

constexpr double kPi = 3.14159265358979323846;

// The sector of an angle measured from +x towards +y, for vectors well inside a sector.
int SectorOf(double angle, int n) {
    const double step = 2 * kPi / n;
    // Adding half a sector centres sector 0 on the +x axis. With n = 8, 350 degrees gives 350 / 45
    // + 0.5 = 8.28, floored to 8, and the modulo wraps it to 0.
    int s = static_cast<int>(std::floor(angle / step + 0.5)) % n;
    // The remainder of a negative number is negative in C++, so an angle below zero needs n added.
    return s < 0 ? s + n : s;
}

} // namespace

// The start is off the origin, and the third and sixth arguments differ (0 and 5), yet the
// expected heading follows from dx and dy alone.
TEST(DirectionTest, EightWayAxesAndDiagonal) {
    const struct {
        float dx, dy;
        int dir;
    } cases[] = {{1, 0, 0}, {0, 1, 2},  {-1, 0, 4},  {0, -1, 6},
                 {1, 1, 1}, {-1, 1, 3}, {-1, -1, 5}, {1, -1, 7}};
    for (const auto& c : cases)
        EXPECT_EQ(c.dir, TheDirTanTable.QuantizeDirection(10, 10, 0, 10 + c.dx, 10 + c.dy, 5, 8))
            << c.dx << ',' << c.dy;
}

TEST(DirectionTest, EveryCountMatchesTheAngleAwayFromBorders) {
    for (int n : {4, 8, 16, 32, 64})
        for (int k = 0; k < 720; ++k) {
            const double a = (k + 0.37) * 2 * kPi / 720;
            const float dx = static_cast<float>(100 * std::cos(a)),
                        dy = static_cast<float>(100 * std::sin(a));
            // The remainder is near 0 just past a border and near a full sector just before one.
            // Such samples are skipped because rounding could tip them: with n = 64 a border lies
            // at 39.375 half-degree steps and k = 39 samples 39.37, only about 4e-5 radians away.
            const double border = std::fmod(a + kPi / n, 2 * kPi / n);
            if (border < 1e-3 || border > 2 * kPi / n - 1e-3)
                continue;
            EXPECT_EQ(SectorOf(a, n), TheDirTanTable.QuantizeDirection(0, 0, 0, dx, dy, 0, n))
                << "n " << n << " angle " << a;
        }
}

TEST(DirectionTest, JustInsideAndOutsideEachBorder) {
    // Beside the border between sector j and j + 1 (counting from +x towards +y) in each quadrant.
    for (int n : {4, 8, 16, 32, 64})
        for (int j = 0; j < n; ++j) {
            const double border = (2 * j + 1) * kPi / n;
            // The offset is far smaller than half of the narrowest sector (pi / 64, about 0.049),
            // so it crosses this one border and no other.
            for (double side : {-1e-4, 1e-4}) {
                const double a = border + side;
                const float dx = static_cast<float>(1000 * std::cos(a)),
                            dy = static_cast<float>(1000 * std::sin(a));
                // Past the last border the heading wraps: with n = 8 and j = 7 the border is at
                // 337.5 degrees and the sector after it is 0.
                const int expected = side < 0 ? j : (j + 1) % n;
                EXPECT_EQ(expected, TheDirTanTable.QuantizeDirection(0, 0, 0, dx, dy, 0, n))
                    << "n " << n << " border " << j << (side < 0 ? " before" : " after");
            }
        }
}

// Against the quadrant chosen by plain branches, for every kind of vector: on the axes and in each
// quadrant, with tiny, huge and infinite parts, and NaN.
TEST(DirectionTest, QuadrantsMatchThePlainChoice) {
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    const float values[] = {0.0f, -0.0f, 1e-30f, -1e-30f, 0.4f, -0.4f, 1,  -1,
                            3,    -3,    1e30f,  -1e30f,  inf,  -inf,  nan};
    for (int n : {4, 8, 16, 32, 64}) {
        const double* part = TheDirTanTable.Part(n);
        ASSERT_NE(nullptr, part);
        for (float x : values)
            for (float y : values) {
                // e is start minus end, so it is positive when the vector points towards -y.
                const double dx = static_cast<double>(x) - 0.0f, e = static_cast<double>(0.0f) - y;
                int expected = 0;
                // Handled first because the ratio below divides by e. A zero vector has no heading
                // and gives -1.
                if (e == 0) {
                    expected = dx == 0 ? -1 : (dx > 0 ? 0 : n / 2);
                } else {
                    // k counts the border tangents that the slope exceeds. Comparisons with NaN
                    // are false, so infinity over infinity leaves k at 0.
                    const double r = std::fabs(dx / e);
                    int k = 0;
                    for (int j = 0; j < n / 4; ++j)
                        k += r > part[j];
                    // i counts sectors from -y by way of +x. For (1, 1) with n = 8, e is -1 and
                    // the ratio 1 passes one tangent, so i = 4 - 1 = 3.
                    int i = 0;
                    if (dx >= 0)
                        i = e > 0 ? k : n / 2 - k;
                    else
                        i = e < 0 ? k + n / 2 : n - k;
                    // Turns the count so that 0 is +x: i = 3 gives (3 + 6) % 8 = 1. The modulo
                    // also folds i = n, reached with negative dx and k = 0.
                    expected = (i + 3 * n / 4) % n;
                }
                EXPECT_EQ(expected, TheDirTanTable.QuantizeDirection(0, 0, 0, x, y, 0, n))
                    << "n " << n << " vector " << x << ',' << y;
            }
    }
}

TEST(DirectionTest, BorderTangentsOfEachCount) {
    for (int n : {4, 8, 16, 32, 64}) {
        const double* part = TheDirTanTable.Part(n);
        ASSERT_NE(nullptr, part);
        // The slope of tan is 1 + tan squared, so this tolerance allows about the same error in
        // angle at steep borders as at flat ones.
        for (int k = 0; k < n / 4; ++k)
            EXPECT_NEAR(std::tan((2 * k + 1) * kPi / n), part[k], 1e-8 * (1 + part[k] * part[k]))
                << n << ' ' << k;
    }
    EXPECT_EQ(nullptr, TheDirTanTable.Part(12));
    // The table's pi is a little short, so the four-way border lies just below the diagonal and an
    // exact diagonal falls to the x axis.
    EXPECT_LT(TheDirTanTable.table[0], 1.0);
    EXPECT_EQ(0, TheDirTanTable.QuantizeDirection(0, 0, 0, 1, 1, 0, 4));
    EXPECT_EQ(2, TheDirTanTable.QuantizeDirection(0, 0, 0, -1, 1, 0, 4));
}

TEST(DirectionTest, NoLengthGivesNoIndexIntoATable) {
    EXPECT_EQ(-1, TheDirTanTable.QuantizeDirection(3, 4, 0, 3, 4, 9, 8));
    const struct {
        // A keep outside the count must still give a usable index: 6 of 4 becomes 2, while -1 of 8
        // becomes 0, not the 7 a plain bit mask would give.
        int n, keep, expected;
    } cases[] = {{8, 5, 5}, {8, -1, 0}, {4, 6, 2}, {64, 63, 63}, {12, 3, 0}};
    for (const auto& c : cases) {
        const int d = TheDirTanTable.QuantizeOr(3, 4, 3, 4, c.n, c.keep);
        EXPECT_EQ(c.expected, d) << c.n << ' ' << c.keep;
        EXPECT_GE(d, 0);
    }
    EXPECT_EQ(2, TheDirTanTable.QuantizeOr(0, 0, 0, 5, 8, 7));           // a real vector ignores keep
    EXPECT_EQ(0, TheDirTanTable.QuantizeDirection(0, 0, 0, 1, 1, 0, 7)); // not a direction count
}

TEST(DirectionTest, StepDir8MovesOneCell) {
    // These codes are numbered differently from the quantised headings: 0 to 3 are the sides
    // starting at -y and 4 to 7 the diagonals, whereas heading 0 is +x. An index from one scheme
    // must not be passed to the other.
    const int dx[8] = {0, 1, 0, -1, -1, 1, 1, -1}, dy[8] = {-1, 0, 1, 0, -1, -1, 1, 1};
    for (int d = -1; d <= 8; ++d) {
        int x = 10, y = 20;
        StepDir8(d, &x, &y);
        const bool valid = d >= 0 && d < 8;
        EXPECT_EQ(10 + (valid ? dx[d] : 0), x) << d;
        EXPECT_EQ(20 + (valid ? dy[d] : 0), y) << d;
    }
}

TEST(DirectionTest, DirPairCodes) {
    const struct {
        // The order of the pair matters: (0, 1) gives 4 but (1, 0) gives 5. In the last two cases
        // the first direction is out of range and the second comes back unchanged.
        int a, b, code;
    } cases[] = {{0, 5, 5}, {0, 1, 4}, {1, 7, 6}, {1, 0, 5}, {2, 1, 7}, {2, 2, 6},
                 {3, 6, 7}, {3, 3, 4}, {4, 7, 3}, {4, 0, 0}, {5, 6, 1}, {5, 5, 0},
                 {6, 0, 2}, {6, 6, 1}, {7, 5, 2}, {7, 7, 3}, {8, 3, 3}, {-1, 6, 6}};
    for (const auto& c : cases)
        EXPECT_EQ(c.code, DirPairCode(c.a, c.b)) << c.a << ',' << c.b;
}

TEST(DirectionTest, FourWayMeasures) {
    const struct {
        float fx, fy, tx, ty;
        // Here 0 is -y, 1 is +x, 2 is +y and 3 is -x. An exact diagonal goes to the y axis, unlike
        // the four-way quantiser, and a zero vector gives 3 instead of -1.
        int dir;
    } dirs[] = {{0, 0, 0, 0, 3}, {0, 0, 0, 5, 2}, {0, 0, 0, -5, 0},
                {0, 0, 5, 5, 2}, {0, 0, 6, 5, 1}, {0, 0, -6, 5, 3}};
    for (const auto& c : dirs)
        EXPECT_EQ(c.dir, Dir4Of(c.fx, c.fy, c.tx, c.ty)) << c.tx << ',' << c.ty;
    EXPECT_EQ(1, TurnCode4(1, 0));
    // The turn is the first direction less the second, taken the short way round: 0 - 3 = -3 wraps
    // to 1.
    EXPECT_EQ(1, TurnCode4(0, 3));
    EXPECT_EQ(-1, TurnCode4(3, 0));
    EXPECT_EQ(2, TurnCode4(2, 0));
    EXPECT_EQ(1, TurnCode8(0, 7));
    EXPECT_EQ(-1, TurnCode8(7, 0));
    EXPECT_NEAR(0.0, AngleOf(0, 0, 5, 0), 1e-9);
    EXPECT_NEAR(kPi / 2, AngleOf(0, 0, 0, 5), 1e-9);
    EXPECT_NEAR(kPi, AngleOf(0, 0, -5, 0), 1e-6);
    // Angles run from 0 up to a full turn, so -y is three quarters of a turn and not minus a
    // quarter.
    EXPECT_NEAR(3 * kPi / 2, AngleOf(0, 0, 0, -5), 1e-9);
    EXPECT_NEAR(7 * kPi / 4, AngleOf(0, 0, 5, -5), 1e-9);
    EXPECT_NEAR(5 * kPi / 4, AngleOf(10, 10, 5, 5), 1e-6);
}

TEST(DirectionTest, MotionScale) {
    SetMotionScale(0.8f);
    EXPECT_FLOAT_EQ(0.96f, MotionConstants[1]);
    EXPECT_FLOAT_EQ(16.0f, MotionConstants[5]);
    EXPECT_FLOAT_EQ(0.008f, MotionConstants[14]);
    EXPECT_FLOAT_EQ(0.4f, MotionConstants[13]);
    // Entry 13 returns to 0.5 after having been 0.4, so a new scale replaces the old one and does
    // not multiply into it. The table is shared, so this also leaves scale 1 for whatever runs
    // next in the process.
    SetMotionScale(1.0f);
    EXPECT_FLOAT_EQ(0.5f, MotionConstants[13]);
}
