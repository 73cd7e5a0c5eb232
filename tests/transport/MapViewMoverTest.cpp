// The mover lists of the map's cells, as the moving units use them: pushed at the head, unlinked from
// anywhere, and asked about collisions on the cell and the next one ahead.
#include "world/WorldTestSupport.h"

#include "transport/vehicles/DUnitBaseClass.h"

#include <cfloat>
#include <cmath>
#include <limits>

namespace {

using MapViewMoverTest = MapTest;

TEST_F(MapViewMoverTest, MoverLists) {
    ASSERT_EQ(1, TheMapView.CreateBlank(6, 6));
    DUnitBaseClass a, b, c, stranger;
    TheMapView.AddMover(2, 2, &a);
    TheMapView.AddMover(2, 2, &b);
    TheMapView.AddMover(2, 2, &c);
    EXPECT_EQ(&c, TheMapView.GetMovers(2, 2));
    TheMapView.RemoveMover(2, 2, &stranger);
    EXPECT_EQ(&c, TheMapView.GetMovers(2, 2));
    EXPECT_EQ(&b, c.nextOnCell);
    TheMapView.RemoveMover(2, 2, &b);
    EXPECT_EQ(&a, c.nextOnCell);
    EXPECT_EQ(nullptr, b.nextOnCell);
    TheMapView.RemoveMover(2, 2, &c);
    EXPECT_EQ(&a, TheMapView.GetMovers(2, 2));
}

// A mover that answers the collision question as told and remembers how it was asked.
class Blocker : public DUnitBaseClass {
public:
    explicit Blocker(int blocks) : blocks(blocks) {}
    int HitTest(DUnitBaseClass* asking, float x, float y, float z) override {
        ++asked;
        lastAsking = asking;
        last[0] = x;
        last[1] = y;
        last[2] = z;
        return blocks;
    }
    int blocks;
    int asked = 0;
    DUnitBaseClass* lastAsking = nullptr;
    float last[3] = {};
};

TEST_F(MapViewMoverTest, CollisionOnTheCellAndTheNextCellAhead) {
    ASSERT_EQ(1, TheMapView.CreateBlank(7, 7));
    struct Case {
        const char* name;
        float a, b;         // the point the mover wants to reach, from (50, 50)
        int blockX, blockY; // where the blocking mover stands
        int expected;
    };
    const Case cases[] = {
        {"on the cell itself", 52, 50, 3, 3, 1},
        {"ahead along +x", 60, 50, 4, 3, 1},
        {"ahead along +y", 50, 60, 3, 4, 1},
        {"ahead along -x", 40, 50, 2, 3, 1},
        {"ahead along -y", 50, 40, 3, 2, 1},
        {"mostly +x, a little -y", 60, 47, 4, 3, 1},
        {"mostly -y, a little -x", 48, 40, 3, 2, 1},
        {"behind", 60, 50, 2, 3, 0},
        {"beside", 60, 50, 3, 4, 0},
        {"diagonal cell", 60, 60, 4, 4, 0},
        {"standing still: only the own cell counts", 50, 50, 4, 3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Blocker self(1), quiet(0), blocker(1);
        self.position[0] = self.position[1] = 50.0f;
        // The mover's own entry and a mover that never blocks share its cell, the quiet one asked first.
        TheMapView.AddMover(c.blockX, c.blockY, &blocker);
        TheMapView.AddMover(3, 3, &self);
        TheMapView.AddMover(3, 3, &quiet);
        EXPECT_EQ(c.expected, TheMapView.CheckCollision(3, 3, &self, c.a, c.b, 7.0f));
        EXPECT_EQ(0, self.asked);
        EXPECT_EQ(1, quiet.asked);
        EXPECT_EQ(&self, quiet.lastAsking);
        if (c.expected) {
            EXPECT_EQ(1, blocker.asked);
            EXPECT_EQ(&self, blocker.lastAsking);
            EXPECT_FLOAT_EQ(c.a, blocker.last[0]);
            EXPECT_FLOAT_EQ(c.b, blocker.last[1]);
            EXPECT_FLOAT_EQ(7.0f, blocker.last[2]);
        }
        TheMapView.RemoveMover(3, 3, &self);
        TheMapView.RemoveMover(3, 3, &quiet);
        TheMapView.RemoveMover(c.blockX, c.blockY, &blocker);
    }
    // Outside the map, or at the edge heading out of it, nothing is asked.
    Blocker self(0), blocker(1);
    TheMapView.AddMover(0, 0, &blocker);
    EXPECT_EQ(0, TheMapView.CheckCollision(-1, 0, &self, 10, 0, 0));
    EXPECT_EQ(0, TheMapView.CheckCollision(7, 7, &self, 10, 0, 0));
    self.position[0] = 10.0f;
    EXPECT_EQ(0, TheMapView.CheckCollision(6, 0, &self, 20.0f, 0, 0));
    EXPECT_EQ(0, blocker.asked);
    EXPECT_EQ(1, TheMapView.CheckCollision(1, 0, &self, 0.0f, 0, 0)); // heading -x onto (0, 0)
    TheMapView.RemoveMover(0, 0, &blocker);
}

// The heading by the quotient alone, as the collision test took it before the sides were compared.
int HeadingByQuotient(float x1, float y1, float x2, float y2) {
    const float fx = x2 - x1, fe = y1 - y2;
    if (fe == 0.0f)
        return fx == 0.0f ? -1 : (fx > 0.0f ? 0 : 2);
    const double dx = static_cast<double>(x2) - x1, e = static_cast<double>(y1) - y2;
    const int k = std::fabs(dx / e) <= std::tan(3.1415926535 / 4) ? 0 : 1;
    const int i = fx >= 0.0f ? (fe > 0.0f ? k : 2 - k) : (fe < 0.0f ? k + 2 : 4 - k);
    return (i + 3) % 4;
}

// The sides of the step settle the sector away from the diagonal, and the signs are joined without
// branches; the answers stay the quotient's at the half and double ratios where
// that stops, around the diagonal, along the axes, and for the infinite and undefined steps.
TEST(QuarterHeading, AnswersAsTheQuotientDoes) {
    constexpr float inf = std::numeric_limits<float>::infinity();
    const float nan = std::nanf("");
    auto agree = [](float x1, float y1, float x2, float y2) {
        const int want = HeadingByQuotient(x1, y1, x2, y2), got = QuarterHeading(x1, y1, x2, y2);
        if (want == got)
            return testing::AssertionSuccess();
        return testing::AssertionFailure()
               << "(" << x1 << ", " << y1 << ") to (" << x2 << ", " << y2 << "): " << got << ", not " << want;
    };
    const float table[][4] = {
        {0, 0, 0, 0},           {0, 0, 5, 10},         {0, 0, 10, 5},      {0, 0, -5, -10},
        {0, 0, 20, -10},        {0, 0, 7, 7},          {0, 0, -7, 7},      {0, 0, 0, 3},
        {0, 0, 3, 0},           {-0.0f, 0, 0, 2},      {0, 0, inf, 1},     {0, 0, 1, inf},
        {0, 0, inf, inf},       {0, 0, -inf, inf},     {0, 0, nan, 1},     {0, 0, 1, nan},
        {inf, 0, 1, 2},         {0, 0, FLT_MAX, 1},    {0, 0, 1, FLT_MAX}, {-FLT_MAX, 0, FLT_MAX, 1},
        {1e-45f, 0, 0, 1e-45f}, {0, 3e-45f, 1e-45f, 0}};
    for (const auto& v : table)
        EXPECT_TRUE(agree(v[0], v[1], v[2], v[3]));
    // From world positions, steps whose sides stand near half, once and twice each other, a few
    // float steps either way.
    uint32_t seed = 3;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return seed;
    };
    for (int i = 0; i < 20000; ++i) {
        const float x1 = static_cast<float>(next() >> 12) / 61.0f,
                    y1 = static_cast<float>(next() >> 12) / 59.0f;
        const float side = static_cast<float>(next() >> 16) / 977.0f + 1e-3f;
        for (float ratio : {0.5f, 1.0f, 2.0f}) {
            float other = side * ratio;
            for (int k = 0; k < 4; ++k)
                other = std::nextafter(other, 0.0f);
            for (int k = 0; k < 8; ++k, other = std::nextafter(other, inf)) {
                const float sx = next() & 1 ? 1.0f : -1.0f, sy = next() & 1 ? 1.0f : -1.0f;
                ASSERT_TRUE(agree(x1, y1, x1 + sx * other, y1 + sy * side));
                ASSERT_TRUE(agree(x1, y1, x1 + sx * side, y1 + sy * other));
                ASSERT_TRUE(agree(x1, y1, x1 + sx * other, y1));
                ASSERT_TRUE(agree(x1, y1, x1, y1 + sy * other));
            }
        }
    }
}

} // namespace
