// Walking along map objects and finding them by direction, on a small blank map.
#include "transport/network/ObjectWalk.h"
#include "world/mapview/MapView.h"
#include "world/units/NodeUnitClass.h"

#include <gtest/gtest.h>

namespace {

// A unit of a chosen type whose level slot carries its direction, as sections do.
class Thing : public UnitBaseClass {
public:
    Thing(uint8_t type, int direction) : UnitBaseClass(type, 0, 0) { level = static_cast<int8_t>(direction); }
};

class ObjectWalkTest : public testing::Test {
protected:
    void SetUp() override {
        TheMapView.Release();
        NodeUnitPool.Reset();
        ASSERT_EQ(1, TheMapView.CreateBlank(10, 10));
    }
    void TearDown() override {
        TheMapView.Release();
        NodeUnitPool.Reset();
    }
    void Cover(const UnitBaseClass& u, int x0, int x1, int y) {
        for (int x = x0; x <= x1; ++x)
            TheMapView.SetUnit(x, y, WordOfUnit(&u));
    }
};

} // namespace

TEST_F(ObjectWalkTest, StepPastObjectEndsBeyondOrOnTheLastCell) {
    Thing section(UnitBaseClass::Section, 1), building(UnitBaseClass::Building, 0),
        other(UnitBaseClass::Section, 3);
    Cover(section, 2, 5, 3);
    Cover(building, 2, 5, 6);
    // A node chain on the section's cell still belongs to the walk.
    new NodeUnitClass(4, 3, TheMapView.GetUnit(4, 3), WordOfUnit(&other));
    const struct {
        const UnitBaseClass* object;
        int d, x, y, endX, endY;
    } cases[] = {
        {&section, 1, 2, 3, 5, 3},                              // +x to the last cell of the section
        {&section, 3, 5, 3, 2, 3},                              // -x back to its first
        {&building, 1, 2, 6, 6, 6},                             // any other object: the first cell past it
        {&section, 0, 3, 3, 3, 3},                              // across the section: one step off and back
        {&section, 1, 5, 3, 5, 3},                              // already on the last cell
        {&building, 1, 4, 6, 6, 6}, {&building, 6, 5, 6, 6, 7}, // diagonal, off at once
    };
    for (const auto& c : cases) {
        int x = c.x, y = c.y;
        EXPECT_EQ(1, StepPastObject(c.d, &x, &y, c.object));
        EXPECT_EQ(c.endX, x) << "from " << c.x << ',' << c.y << " direction " << c.d;
        EXPECT_EQ(c.endY, y) << "from " << c.x << ',' << c.y << " direction " << c.d;
    }
    // Off the edge of the map the walk ends.
    Cover(building, 0, 9, 8);
    int x = 0, y = 8;
    StepPastObject(1, &x, &y, &building);
    EXPECT_EQ(10, x);
}

TEST_F(ObjectWalkTest, FindObjectByDirOnSectionsAndChains) {
    Thing section(UnitBaseClass::Section, 2), crossing(UnitBaseClass::Section, 5),
        building(UnitBaseClass::Building, 0);
    Cover(section, 1, 1, 1);
    EXPECT_EQ(&section, FindObjectByDir(1, 1, 2));
    EXPECT_EQ(nullptr, FindObjectByDir(1, 1, 5));
    new NodeUnitClass(1, 1, TheMapView.GetUnit(1, 1), WordOfUnit(&crossing));
    EXPECT_EQ(&crossing, FindObjectByDir(1, 1, 5));
    EXPECT_EQ(&section, FindObjectByDir(1, 1, 2));
    EXPECT_EQ(nullptr, FindObjectByDir(1, 1, 7));
    Cover(building, 3, 3, 3);
    EXPECT_EQ(nullptr, FindObjectByDir(3, 3, 0)); // a building is no way
    EXPECT_EQ(nullptr, FindObjectByDir(4, 4, 0)); // an empty cell
    TheMapView.SetUnit(5, 5, 0x4040);             // a cell code
    EXPECT_EQ(nullptr, FindObjectByDir(5, 5, 0));
    EXPECT_EQ(nullptr, FindObjectByDir(-1, 50, 0));
}
