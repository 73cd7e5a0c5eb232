// The mover lists of the map's cells, as the moving units use them: pushed at the head, unlinked from
// anywhere, and asked about collisions on the cell and the next one ahead.
#include "world/WorldTestSupport.h"

#include "transport/vehicles/DUnitBaseClass.h"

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

} // namespace
