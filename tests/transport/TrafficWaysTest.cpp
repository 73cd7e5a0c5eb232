// Private cars from way units on a small map: a two-lane expressway that climbs from a ground road
// through a terminal and runs off the far edge (so the terminal graph labels it), and one that leads
// to no terminal. Cars start only on the labelled one, as often as its terminal is loaded, never on
// the cells a diagonal or a bridge cannot start a car on, and trips that end on a two-lane piece
// start again in the lane beside.
#include "TrafficFixture.h"

#include "host/Random.h"
#include "platform/graphics/Projection.h"
#include "transport/network/Bridge.h"
#include "transport/network/ConnectionKinds.h"
#include "transport/network/Expressway.h"
#include "transport/network/TerminalTrace.h"
#include "transport/network/Track.h"
#include "transport/transit/TransitNet.h"
#include "transport/vehicles/TrafficGenerator.h"
#include "world/units/ConnectionUnitClass.h"
#include "world/units/NodeUnitClass.h"
#include "world/units/SectionUnitClass.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace cartest {
namespace {

constexpr int kSeeds = 1000;

// Whether the draw that seed gives first is below the chance.
bool DrawBelow(unsigned seed, int chance) {
    host::srand(seed);
    return host::rand() % 100 < chance;
}

// A labelled section written straight into the cells it is tried on, not by its way.
void Shape(SectionUnitClass* s, WayTypeBase* way, int dirType, int lanes, int x2, int y2) {
    s->way = way;
    s->x2 = static_cast<int16_t>(x2);
    s->y2 = static_cast<int16_t>(y2);
    s->flags = static_cast<uint16_t>(dirType | lanes << 4);
    s->connectFlag = 1;
}

class TrafficWays : public TrafficFixture {
protected:
    void SetUp() override {
        TrafficFixture::SetUp();
        ResetPools();
        TheTransitNet.Clear();
        TheTrafficGenerator.carLimit = kPrivateCarLimit;

        for (int y = 2; y <= 10; ++y)
            for (int k = 0; k < 2; ++k)
                TheMapView.SetUnit(10 + k, y, Road(1, 2, k));
        labelled = SectionUnitClass::Create(10, 10, 2, 11, 63, &ExpresswayInstance, 2, 0);
        unlabelled = SectionUnitClass::Create(40, 10, 2, 41, 40, &ExpresswayInstance, 2, 0);
        ASSERT_NE(nullptr, labelled);
        ASSERT_NE(nullptr, unlabelled);
        ASSERT_EQ(15, labelled->y) << "the terminal takes y = 11..14";
        terminal = UnitAt<ConnectionUnitClass>(10, 13);
        ASSERT_NE(nullptr, terminal);
        ASSERT_EQ(ConnectionKindBase::kTerminal, terminal->KindByte());
        ASSERT_EQ(1, TraceTerminals(terminal, 0));
        TheTransitNet.LinkTerminals();
        ASSERT_EQ(1u, TheTransitNet.terminalConnections.size());
        const TransitConnection& c = TheTransitNet.terminalConnections[0];
        ASSERT_EQ(reinterpret_cast<uintptr_t>(terminal), c.a);
        ASSERT_EQ(2u, c.b) << "the far y edge";
        ASSERT_EQ(1, labelled->connectFlag);
        ASSERT_EQ(0, unlabelled->connectFlag);
    }
    void TearDown() override {
        TheTrafficGenerator.Reset();
        ClearCars();
        DestroyUnits<ConnectionUnitClass>(ConnectionUnitPool);
        DestroyUnits<SectionUnitClass>(SectionUnitPool);
        ResetPools();
        TheTransitNet.Clear();
        TrafficFixture::TearDown();
    }
    static void ResetPools() {
        NodeUnitPool.Reset();
        SectionUnitPool.Reset();
        ConnectionUnitPool.Reset();
        TrackPool.Reset();
    }
    template <class Unit> static Unit* UnitAt(int x, int y) {
        return static_cast<Unit*>(UnitOfWord(TheMapView.GetUnit(x, y)));
    }
    static void SetLoad(int load) { TheTransitNet.terminalConnections[0].load = load; }
    // Starts over the seeds against the draws that the chance allows.
    static void CountStarts(int x, int y, int chance, int* started, int* allowed) {
        *started = *allowed = 0;
        for (unsigned seed = 0; seed < kSeeds; ++seed) {
            *allowed += DrawBelow(seed, chance);
            host::srand(seed);
            *started += TheTrafficGenerator.ShouldStartCar(x, y);
        }
    }

    SectionUnitClass* labelled = nullptr;
    SectionUnitClass* unlabelled = nullptr;
    ConnectionUnitClass* terminal = nullptr;
};

TEST_F(TrafficWays, ALabelledExpresswayStartsCarsAsOftenAsItsTerminalIsLoaded) {
    struct Case {
        int load, chance;
    } loads[] = {{0, 5}, {3, 5}, {40, 40}, {99, 99}};
    for (const Case& c : loads) {
        SetLoad(c.load);
        int started = 0, allowed = 0;
        CountStarts(10, 30, c.chance, &started, &allowed);
        EXPECT_EQ(allowed, started) << "load " << c.load;
        EXPECT_NEAR(c.chance * kSeeds / 100, started, kSeeds / 25) << "load " << c.load;
        CountStarts(40, 20, c.chance, &started, &allowed);
        EXPECT_EQ(0, started) << "a section without a label, load " << c.load;
    }
    // A label left from a bigger graph names nothing.
    labelled->connectFlag = 2;
    int started = 0, allowed = 0;
    CountStarts(10, 30, 99, &started, &allowed);
    EXPECT_EQ(0, started);
    labelled->connectFlag = 1;
    // Nor does a cell already in view.
    TheTrafficGenerator.area = TrafficArea{5, 25, 20, 35};
    CountStarts(10, 30, 99, &started, &allowed);
    EXPECT_EQ(0, started);
}

TEST_F(TrafficWays, ComingIntoViewOnlyTheLabelledExpresswayGetsCarsAndMoreOfThemUnderLoad) {
    // The view-relative corners round a centre at (32, 8) give the area 8..48 both ways: the labelled
    // expressway from y = 15, the unlabelled one whole, and the top of the ground road.
    TheMapView.centerX = 32;
    TheMapView.centerY = 8;
    int onLabelled[2] = {0, 0};
    const int load[2] = {5, 60};
    for (int run = 0; run < 2; ++run) {
        ClearCars();
        TheTrafficGenerator.Reset();
        SetLoad(load[run]);
        host::srand(7);
        TheTrafficGenerator.Rebuild();
        ASSERT_EQ(8, TheTrafficGenerator.area.top);
        for (CarDUnitClass* car : Cars()) {
            const bool placed = car->reference[0] >= 0.0f;
            const int x = placed ? CellOf(car->position[0]) : static_cast<int>(car->position[0]);
            const int y = placed ? CellOf(car->position[1]) : static_cast<int>(car->position[1]);
            if (UnitAt<UnitBaseClass>(x, y) == labelled) {
                ++onLabelled[run];
                EXPECT_TRUE(placed) << "a car on the expressway drives at its height";
            } else {
                EXPECT_EQ(3, TheMapView.GetCode(x, y, nullptr))
                    << "a car off the labelled expressway at " << x << "," << y << ": " << Describe(car);
            }
        }
    }
    EXPECT_GT(onLabelled[0], 0);
    EXPECT_GT(onLabelled[1], 3 * onLabelled[0]) << "68 labelled cells at 5% and at 60%";
}

TEST_F(TrafficWays, DiagonalEdgesAndBridgeTilesWithoutALaneNeverStartACar) {
    Bridge bridge("none", WayTypeBase::kRoadBridge);
    bridge.width = 3; // its outermost tiles carry no lane
    SectionUnitClass pieces[4] = {{20, 20, 2}, {20, 20, 2}, {20, 20, 2}, {20, 20, 2}};
    Shape(&pieces[0], &ExpresswayInstance, 3, 1, 30, 30); // lane index x + y - 50
    Shape(&pieces[1], &ExpresswayInstance, 4, 2, 30, 30); // lane index x - y - 1
    Shape(&pieces[2], &ExpresswayInstance, 1, 2, 21, 30); // straight: no cell left out
    Shape(&pieces[3], &bridge, 1, 2, 22, 30);
    struct Case {
        int piece, x, y;
        bool starts;
    } cases[] = {
        {0, 25, 25, true}, {0, 25, 26, false}, {0, 25, 24, false}, {0, 25, 27, true},  {1, 25, 24, true},
        {1, 25, 25, true}, {1, 25, 23, false}, {1, 25, 26, false}, {2, 20, 25, true},  {2, 21, 25, true},
        {2, 24, 25, true}, {3, 20, 25, false}, {3, 21, 25, true},  {3, 22, 25, false},
    };
    SetLoad(50);
    for (const Case& c : cases) {
        TheMapView.SetUnit(c.x, c.y, WordOfUnit(&pieces[c.piece]));
        int started = 0, allowed = 0;
        CountStarts(c.x, c.y, 50, &started, &allowed);
        EXPECT_EQ(c.starts ? allowed : 0, started) << "piece " << c.piece << " at " << c.x << "," << c.y;
        TheMapView.SetUnit(c.x, c.y, 0);
    }
    for (SectionUnitClass& p : pieces)
        p.way = nullptr; // never placed by their ways: nothing for a way to take away
}

TEST_F(TrafficWays, ATripEndingOnATwoLanePieceStartsAgainInTheLaneBeside) {
    // Every cell holds a car, so each trip is queued at exactly the cell it would start from.
    auto* blocker = new CarDUnitClass(0, 0, 0, 0, kNoBusRoute, privateKind);
    for (int y = 0; y < TheMapView.height; ++y)
        for (int x = 0; x < TheMapView.width; ++x)
            TheMapView.SetMovers(x, y, blocker);
    SectionUnitClass pieces[4] = {{20, 50, 2}, {20, 20, 2}, {20, 20, 2}, {20, 20, 2}};
    Shape(&pieces[0], &ExpresswayInstance, 2, 2, 30, 51); // along x: lane 0 at y = 50, 1 at y = 51
    Shape(&pieces[1], &ExpresswayInstance, 3, 2, 30, 30); // lane index x + y - 51
    Shape(&pieces[2], &ExpresswayInstance, 4, 2, 30, 30); // lane index x - y - 1
    Shape(&pieces[3], &ExpresswayInstance, 1, 1, 20, 30); // one lane
    ConnectionUnitClass across(20, 40, 0), narrow(20, 44, 0), junction(20, 46, 0);
    across.kind = narrow.kind = &TerminalKindInstance;
    across.dirType = narrow.dirType = 2;
    across.x2 = 23, across.y2 = 41;
    narrow.x2 = 23;
    junction.kind = &ExpresswayJunctionKindInstance;
    UnitBaseClass* const units[] = {&pieces[0], &pieces[1], &pieces[2], &pieces[3],
                                    &across,    &narrow,    &junction};
    struct Case {
        const char* what;
        UnitBaseClass* unit; // none: the cell is left as the map has it
        int x, y;
        bool starts;
        int sx, sy;
    } cases[] = {
        {"labelled, lane 0", nullptr, 10, 30, true, 11, 30},
        {"labelled, lane 1", nullptr, 11, 30, true, 10, 30},
        {"unlabelled", nullptr, 40, 20, false, 0, 0},
        {"terminal, end 0", nullptr, 10, 13, true, 11, 13},
        {"terminal, end 1", nullptr, 11, 13, true, 10, 13},
        {"along x, lane 0", units[0], 25, 50, true, 25, 51},
        {"along x, lane 1", units[0], 25, 51, true, 25, 50},
        {"diagonal +x-y, lane -1", units[1], 25, 25, true, 26, 25},
        {"diagonal +x-y, lane 1", units[1], 25, 27, true, 23, 27},
        {"diagonal +x+y, lane 0", units[2], 25, 24, true, 25, 25},
        {"diagonal +x+y, lane -2", units[2], 25, 26, true, 25, 24},
        {"one lane", units[3], 20, 25, true, 20, 25},
        {"terminal along x, end 0", units[4], 21, 40, true, 21, 41},
        {"terminal along x, end 1", units[4], 21, 41, true, 21, 40},
        {"one-lane terminal", units[5], 21, 44, true, 21, 44},
        {"junction", units[6], 20, 46, false, 0, 0},
    };
    for (const Case& c : cases) {
        if (c.unit)
            TheMapView.SetUnit(c.x, c.y, WordOfUnit(c.unit));
        TheTrafficGenerator.pendingTrips.clear();
        TheTrafficGenerator.StartTrip(c.x, c.y, 0);
        if (c.starts) {
            ASSERT_EQ(1u, TheTrafficGenerator.pendingTrips.size()) << c.what;
            EXPECT_EQ(c.sx, TheTrafficGenerator.pendingTrips[0].x) << c.what;
            EXPECT_EQ(c.sy, TheTrafficGenerator.pendingTrips[0].y) << c.what;
        } else {
            EXPECT_TRUE(TheTrafficGenerator.pendingTrips.empty()) << c.what;
        }
        if (c.unit)
            TheMapView.SetUnit(c.x, c.y, 0);
    }
    // An unlabelled two-lane piece starts nothing either.
    pieces[0].connectFlag = 0;
    TheTrafficGenerator.pendingTrips.clear();
    TheMapView.SetUnit(25, 50, WordOfUnit(&pieces[0]));
    TheTrafficGenerator.StartTrip(25, 50, 0);
    EXPECT_TRUE(TheTrafficGenerator.pendingTrips.empty());
    TheMapView.SetUnit(25, 50, 0);

    for (SectionUnitClass& p : pieces)
        p.way = nullptr; // never placed by their ways or kinds: nothing to take away
    across.kind = narrow.kind = junction.kind = nullptr;
    for (int y = 0; y < TheMapView.height; ++y)
        for (int x = 0; x < TheMapView.width; ++x)
            TheMapView.SetMovers(x, y, nullptr);
    delete blocker;
}

} // namespace
} // namespace cartest
