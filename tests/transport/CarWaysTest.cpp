// Cars on the pieces of the expressway: ramps down to the roads they cross and up again, junctions
// onto diagonal sections, and the open ends of road cells.
#include "CarWorld.h"

#include "host/Random.h"
#include "transport/ConnectionKinds.h"
#include "transport/Expressway.h"
#include "transport/TerminalTrace.h"
#include "world/ConnectionKindBase.h"
#include "world/ConnectionUnitClass.h"
#include "world/NodeUnitClass.h"
#include "world/SectionUnitClass.h"

#include <cstdio>
#include <set>

namespace cartest {
namespace {

class CarWays : public CarWorld {
protected:
    void SetUp() override {
        CarWorld::SetUp();
        NodeUnitPool.Reset();
        SectionUnitPool.Reset();
        ConnectionUnitPool.Reset();
    }
    void TearDown() override {
        ClearCars();
        DestroyUnits<ConnectionUnitClass>(ConnectionUnitPool);
        DestroyUnits<SectionUnitClass>(SectionUnitPool);
        NodeUnitPool.Reset();
        CarWorld::TearDown();
    }
    static SectionUnitClass* Express(int x1, int y1, int level, int x2, int y2, int lanes = 1, int dir = 0) {
        return SectionUnitClass::Create(x1, y1, level, x2, y2, &ExpresswayInstance, lanes, dir);
    }
    static std::vector<ConnectionUnitClass*> Pieces(int kind) {
        std::vector<ConnectionUnitClass*> out;
        for (void* p = ConnectionUnitPool.First(); p; p = ConnectionUnitPool.Next())
            if (static_cast<ConnectionUnitClass*>(p)->KindByte() == kind)
                out.push_back(static_cast<ConnectionUnitClass*>(p));
        return out;
    }
    static ConnectionUnitClass* TerminalAt(int x, int y) {
        for (ConnectionUnitClass* c : Pieces(ConnectionKindBase::kTerminal))
            if (c->x <= x && x <= c->x2 && c->y <= y && y <= c->y2)
                return c;
        return nullptr;
    }
    // A ramp cut into the expressway where it crosses the road at (x, y).
    static ConnectionUnitClass* Ramp(int x, int y) {
        uint32_t first = 0, last = 0;
        SectionUnitClass* upper = static_cast<SectionUnitClass*>(RampKindInstance.FindJoint(x, y, &first, &last));
        if (!upper || !upper->Split(first, last))
            return nullptr;
        return ConnectionUnitClass::Create(TileX(first), TileY(first), TileX(last), TileY(last), upper, nullptr,
                                           &RampKindInstance);
    }
    // Narrow roads every 8 cells from 6 to 54; two expressways at level 2 along y on columns 20 and 36
    // between rows 12 and 48, each climbing from a short road at either end; a ramp on each down to a
    // road it crosses; a diagonal between them with junctions where it meets them.
    void Network() {
        NarrowGrid(6, 54, 8);
        for (int x : {20, 36}) {
            for (int y = 7; y <= 12; ++y)
                TheMapView.SetUnit(x, y, Road(1, 1, 0));
            for (int y = 48; y <= 53; ++y)
                TheMapView.SetUnit(x, y, Road(1, 1, 0));
            TheMapView.SetUnit(x, 6, Junction(1, 1, 0, 0));
            TheMapView.SetUnit(x, 54, Junction(1, 1, 0, 0));
        }
        west = Express(20, 12, 2, 20, 48);
        east = Express(36, 12, 2, 36, 48);
        ASSERT_NE(nullptr, west);
        ASSERT_NE(nullptr, east);
        westRamp = Ramp(20, 22);
        eastRamp = Ramp(36, 38);
        ASSERT_NE(nullptr, westRamp);
        ASSERT_NE(nullptr, eastRamp);
        diagonal = Express(20, 20, 2, 36, 36, 1, 3);
        ASSERT_NE(nullptr, diagonal);
        // The tracing of road links is not part of this map: each ramp leads to the terminals at the
        // ends of its expressway, and each terminal to the ramp.
        for (auto [ramp, x] : {std::pair{westRamp, 20}, std::pair{eastRamp, 36}}) {
            ConnectionUnitClass* north = TerminalAt(x, 14);
            ConnectionUnitClass* south = TerminalAt(x, 45);
            ASSERT_NE(nullptr, north);
            ASSERT_NE(nullptr, south);
            ramp->link[0] = south;
            ramp->link[1] = north;
            north->link[0] = south->link[0] = ramp;
        }
    }
    SectionUnitClass* west = nullptr;
    SectionUnitClass* east = nullptr;
    SectionUnitClass* diagonal = nullptr;
    ConnectionUnitClass* westRamp = nullptr;
    ConnectionUnitClass* eastRamp = nullptr;
};

// Where the car stands: its cell and height.
struct Seen {
    int x, y;
    float z;
    int dir;
};

TEST_F(CarWays, ACarLeavesByARampOnlyWhenTheRoadBelowLeadsNearerAndPassesOverOtherwise) {
    Network();
    struct Case {
        const char* what;
        int destX, destY;
        bool down;
    };
    const Case cases[] = {
        {"bound for the road it crosses", 44, 22, true},
        {"bound for the far end of the expressway", 20, 58, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (int lane = 0; lane < 2; ++lane) {
            host::srand(static_cast<unsigned>(lane + 1));
            auto* car = new CarDUnitClass(20, 17, c.destX, c.destY, kNoBusRoute, privateKind);
            ASSERT_EQ(kCarDriving, car->state);
            std::vector<Seen> path;
            for (int i = 0; i < 400 && !Cars().empty(); ++i) {
                StepCars();
                ASSERT_EQ("", CheckInvariants()) << "frame " << i;
                if (Cars().empty())
                    break;
                path.push_back({CellOf(car->position[0]), CellOf(car->position[1]), car->position[2], car->Dir()});
            }
            bool atMiddle = false, onRoadEast = false, overRamp = false, past = false;
            for (const Seen& s : path) {
                atMiddle |= s.x == 20 && s.y == 22 && s.z < 0.5f;
                onRoadEast |= s.y == 22 && s.x > 21 && s.z == 0.0f && s.dir == 1;
                if (s.x == 20 && s.y > 18 && s.y < 26)
                    overRamp |= s.z > 29.0f;
                past |= s.x == 20 && s.y >= 28 && s.z == 30.0f;
            }
            EXPECT_EQ(c.down, atMiddle) << "came down to the road under the ramp";
            EXPECT_EQ(c.down, onRoadEast) << "drove off along the road toward its destination";
            EXPECT_EQ(!c.down, overRamp) << "stayed on the deck over the ramp";
            EXPECT_EQ(!c.down, past) << "went on along the expressway";
            ClearCars();
        }
    }
}

} // namespace
} // namespace cartest
