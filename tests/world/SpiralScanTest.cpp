/*
 * Checks the distance-ordered table of cell offsets, the scan that walks it around a centre, the
 * construction grid and the animation stepper. A scan keeps its position in a SpiralScan record,
 * which Begin sets up and Next advances until either returns 0. The construction grid is shared
 * static state: Start lays it out, SetTarget gives cells their depths, and repeated Grow calls
 * sink them until the grid is gone. Random choices are seeded first, so that a test either repeats
 * exactly or tries a range of seeds.
 */
#include "host/Random.h"
#include "world/mapview/ConstructGrid.h"
#include "world/mapview/SpiralTable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

namespace {

// Collects cells in visiting order. Begin already stands on the first hit, so the cell is stored
// before Next is called. The same centre, clip and distance must go to both.
std::vector<std::pair<int, int>> ScanAll(int cx, int cy, RECT clip, float maxDistance) {
    std::vector<std::pair<int, int>> cells;
    SpiralScan scan;
    for (int more = SpiralScan::Begin(&scan, cx, cy, &clip, maxDistance); more;
         more = SpiralScan::Next(&scan, cx, cy, &clip, maxDistance))
        cells.emplace_back(scan.x, scan.y);
    return cells;
}

TEST(SpiralTableTest, SortedByDistanceWithTiesRowMajor) {
    const SpiralTable& t = TheSpiralTable;
    ASSERT_EQ(101 * 101, t.Count());
    EXPECT_EQ(0, t.At(0).dx);
    EXPECT_EQ(0, t.At(0).dy);
    for (int i = 1; i < t.Count(); ++i) {
        const SpiralEntry &a = t.At(i - 1), &b = t.At(i);
        // Neighbouring pairs are enough to prove the order of the whole table. Equal distances
        // must run by dy, then dx, which makes the scan order predictable.
        ASSERT_LE(a.distance, b.distance) << i;
        if (a.distance == b.distance) {
            ASSERT_TRUE(a.dy < b.dy || (a.dy == b.dy && a.dx < b.dx)) << i;
        }
        EXPECT_FLOAT_EQ(std::sqrt(static_cast<float>(b.dx * b.dx + b.dy * b.dy)), b.distance);
    }
    // Insert keeps the rule for a table built entry by entry.
    SpiralTable small(1);
    // The new entry goes behind the four already at distance 1, although row-major order would put
    // (-1, 0) before (0, 1). The first diagonal, at the square root of 2, moves from index 5 to 6.
    small.Insert(SpiralEntry{-1, 0, 1.0f});
    EXPECT_EQ(0, small.At(4).dx); // (0,-1), (-1,0), (1,0), (0,1), then the new entry of distance 1
    EXPECT_EQ(1, small.At(4).dy);
    EXPECT_EQ(-1, small.At(5).dx);
    EXPECT_EQ(0, small.At(5).dy);
    EXPECT_FLOAT_EQ(std::sqrt(2.0f), small.At(6).distance);
}

TEST(SpiralTableTest, ScanSkipsCellsOutsideTheClipAndStopsAtTheDistance) {
    const RECT map{0, 0, 9, 9};
    // All nine cells around (0, 0) are within 1.5, as the diagonal is about 1.41, but five have a
    // negative coordinate and are clipped.
    const auto corner = ScanAll(0, 0, map, 1.5f);
    const std::vector<std::pair<int, int>> expected{{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    EXPECT_EQ(expected, corner);
    // The distance limit is exclusive: the four neighbours lie at exactly 1.0 and are left out.
    // That is why the radius 3 disc below is asked for with 3.01.
    EXPECT_EQ((std::vector<std::pair<int, int>>{{5, 5}}), ScanAll(5, 5, map, 1.0f));
    // The whole disc of radius 3 inside the map, and nothing once the scan has ended.
    EXPECT_EQ(29u, ScanAll(5, 5, map, 3.01f).size());
    SpiralScan scan;
    EXPECT_EQ(1, SpiralScan::Begin(&scan, 5, 5, &map, 1.0f));
    EXPECT_EQ(0, SpiralScan::Next(&scan, 5, 5, &map, 1.0f));
    EXPECT_EQ(0, SpiralScan::Next(&scan, 5, 5, &map, 1.0f));
    // The nearest cell of this clip is about 28 away, so Begin itself reports an empty scan.
    const RECT away{20, 20, 30, 30};
    EXPECT_EQ(0, SpiralScan::Begin(&scan, 0, 0, &away, 5.0f));
}

TEST(ConstructGridTest, SeedLiesInTheMiddleOfTheFootprint) {
    // The seed bounds must hold whatever the random sequence, hence many seeds. SeedX and SeedY
    // count from the footprint's corner, while Lookup takes map coordinates: a 1 x 1 footprint at
    // (10, 20) has seed (0, 0).
    for (unsigned seed = 1; seed < 60; ++seed) {
        host::srand(seed);
        ConstructGrid::Start(10, 20, 1, 1);
        EXPECT_EQ(0, ConstructGrid::SeedX());
        EXPECT_EQ(0, ConstructGrid::SeedY());
        ASSERT_NE(nullptr, ConstructGrid::Lookup(10, 20));
        EXPECT_EQ(1, ConstructGrid::Lookup(10, 20)->depth);
        ConstructGrid::Start(0, 0, 5, 4);
        EXPECT_GE(ConstructGrid::SeedX(), 1);
        EXPECT_LE(ConstructGrid::SeedX(), 2);
        EXPECT_GE(ConstructGrid::SeedY(), 1);
        EXPECT_LE(ConstructGrid::SeedY(), 2);
    }
    // Column 5 is the first one past a footprint five wide, so the right edge is exclusive.
    EXPECT_EQ(nullptr, ConstructGrid::Lookup(5, 0));
    ConstructGrid::Clear();
    EXPECT_EQ(nullptr, ConstructGrid::Lookup(0, 0));
}

TEST(ConstructGridTest, CellsSinkOneMorePerPassUntilTheGridEnds) {
    host::srand(7);
    ConstructGrid::Start(0, 0, 3, 1); // seed (1, 0); the spiral then gives (0, 0) and (2, 0)
    ASSERT_EQ(1, ConstructGrid::SeedX());
    ConstructGrid::SetTarget(0, 0, 20);
    ConstructGrid::SetTarget(1, 0, 20);
    ConstructGrid::SetTarget(2, 0, 0); // never starts, never moves
    std::vector<int> seedDepths;
    int passes = 0, moving = 0;
    // Grow takes the pass number, counted from 1, and returns how many cells still move. While
    // that is above 0 the grid exists, so the lookups in the loop can be followed.
    for (int n = 1; (moving = ConstructGrid::Grow(n)) > 0; ++n) {
        ASSERT_LT(++passes, 100);
        const ConstructCell* seed = ConstructGrid::Lookup(1, 0);
        seedDepths.push_back(seed->depth);
        EXPECT_EQ(0, ConstructGrid::Lookup(2, 0)->depth);
        if (n == 1) {
            EXPECT_EQ(2, ConstructGrid::Lookup(0, 0)->depth); // started (1) and moved once (2)
        }
    }
    EXPECT_EQ(0, moving);
    // From depth 1 the seed sinks by 1, 1, 1, 2, 2, 2, 3, 3 and 4, which adds up to the target of
    // 20. The size is asserted first because nine elements are then copied.
    const std::vector<int> expectedStart{2, 3, 4, 6, 8, 10, 13, 16, 20};
    ASSERT_GE(seedDepths.size(), expectedStart.size());
    EXPECT_EQ(expectedStart, std::vector<int>(seedDepths.begin(), seedDepths.begin() + 9));
    EXPECT_EQ(nullptr, ConstructGrid::Lookup(1, 0)); // the grid ended
    EXPECT_EQ(0, ConstructGrid::Grow(1));
}

TEST(ConstructGridTest, StepAnimationModes) {
    // StepAnimation changes the value in place and returns the next mode. Mode 0 climbs and
    // restarts at low; 1 climbs and turns into 2 at high; 2 descends and turns into 1 at low. Mode
    // 3 climbs past high to 11, then holds there and returns 16. Mode 9 leaves everything as it
    // was.
    struct Case {
        int value, mode, low, high, step;
        int value2, mode2;
    } cases[] = {
        {4, 0, 1, 5, 1, 5, 0},    {5, 0, 1, 5, 1, 1, 0},     {7, 1, 3, 8, 1, 8, 2},
        {6, 1, 3, 8, 1, 7, 1},    {4, 2, 3, 8, 1, 3, 1},     {6, 2, 3, 8, 1, 5, 2},
        {10, 3, 1, 10, 1, 11, 3}, {11, 3, 1, 10, 1, 11, 16}, {5, 9, 1, 10, 1, 5, 9},
    };
    for (const Case& c : cases) {
        int32_t v = c.value;
        EXPECT_EQ(c.mode2, StepAnimation(&v, c.mode, c.low, c.high, c.step)) << c.value << " " << c.mode;
        EXPECT_EQ(c.value2, v) << c.value << " " << c.mode;
    }
    for (unsigned seed = 1; seed < 30; ++seed) { // a negative low restarts in low+1..0
        host::srand(seed);
        int32_t v = 5;
        EXPECT_EQ(0, StepAnimation(&v, 0, -4, 5, 1));
        EXPECT_LE(v, 0);
        EXPECT_GT(v, -4);
    }
}

} // namespace
