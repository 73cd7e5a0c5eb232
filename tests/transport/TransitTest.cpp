// The transit graph and the stops' packet exchange: the graph's invariants on a generated network of
// stops, routes and airports, capacities added once per route, loads that cannot overflow, the
// passes ending in a bounded number of frames, and pushes and deliveries against a fake demand grid.
#include "WayFixture.h"

#include "host/Random.h"
#include "transport/network/TerminalTrace.h"
#include "transport/transit/BusPath.h"
#include "transport/transit/StopPackets.h"
#include "transport/transit/TransitNet.h"
#include "transport/transit/TransitStages.h"
#include "transport/vehicles/CarBaseClass.h"
#include "transport/vehicles/CarDUnitClass.h"
#include "world/units/PortUnitClass.h"
#include "world/units/StationTypes.h"
#include "world/units/StationUnitClass.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <vector>

using namespace waytest;

namespace {

// Economy cells of a 64 x 64 map, with every call the exchange makes recorded.
class FakeGrid : public DemandGrid {
public:
    struct Call {
        const char* what;
        int column, row;
        float amount;
        int flag;
    };
    // Indexed by row first, then column, so Cell(c, r) reads cells[r][c]. A test that sets a cell
    // directly must keep that order.
    DemandCell cells[7][7];
    std::vector<Call> calls;
    DemandCell* Cell(int c, int r) override {
        return c >= 0 && r >= 0 && c < 7 && r < 7 ? &cells[r][c] : nullptr;
    }
    // This and the five calls below only note their arguments. No cell changes, so a test can
    // gather the same cell again after a delivery and find the same surplus.
    int32_t FillJobs(int c, int r, float a, int f) override {
        calls.push_back({"jobs", c, r, a, f});
        return 0;
    }
    int32_t FillShops(int c, int r, float a, int f) override {
        calls.push_back({"shops", c, r, a, f});
        return 0;
    }
    int32_t SettleImmigrants(int c, int r, float a, int f) override {
        calls.push_back({"settle", c, r, a, f});
        return 0;
    }
    int32_t PlaceInvestment(int c, int r, float a, int f) override {
        calls.push_back({"invest", c, r, a, f});
        return 0;
    }
    int32_t FillWorkerHomes(int c, int r, float a, int f) override {
        calls.push_back({"workers", c, r, a, f});
        return 0;
    }
    int32_t FillConsumerHomes(int c, int r, float a, int f) override {
        calls.push_back({"consumers", c, r, a, f});
        return 0;
    }
};

// Fixture that puts the fake grid behind TheDemandGrid and runs the real transit graph on it.
// Stops and airports are created with new and never deleted by a test: they live in their pools,
// and TearDown destroys them from there.
class TransitTest : public WayTest {
protected:
    void SetUp() override {
        WayTest::SetUp();
        TheTransitNet.Clear();
        TheBusPathManager.Clear();
        StationUnitPool.Reset();
        PortUnitPool.Reset();
        CycleCountSample = 0;
        TheDemandGrid = &grid_;
        // One passenger per bus makes a route's capacity equal to its number of buses, so 70 buses
        // must read as 70 in the graph.
        busKind_.firstValue = 1;
        InstallBusServices();
    }
    // Routes list stops, so they are cleared before the stops are destroyed. The pools are reset
    // only once their units are gone, and the base fixture goes last because SetUp ran it first.
    void TearDown() override {
        TheDemandGrid = saved_;
        TheBusPathManager.Clear();
        DestroyUnits<StationUnitClass>(StationUnitPool);
        DestroyUnits<PortUnitClass>(PortUnitPool);
        StationUnitPool.Reset();
        PortUnitPool.Reset();
        TheTransitNet.Clear();
        TheCarServices = CarServices{};
        WayTest::TearDown();
    }
    StationUnitClass* Stop(int x, int y) {
        auto* s = new StationUnitClass(x, y, 0, 0, &stop_);
        return s;
    }
    // A route of `buses` buses of a kind that carries one passenger each, over a grid of narrow
    // roads every four cells (round the stops), so that its probe bus measures it.
    BusPath* Route(std::vector<StationUnitClass*> stops, int buses) {
        // Lines at 3, 7, ... 59 in both directions. Only cells that read 0 are written, so the
        // stops placed earlier and the roads of an earlier Route call stay as they are.
        for (int a = 3; a < 62; a += 4)
            for (int t = 1; t < 62; ++t) {
                if (TheMapView.GetUnitKindEx(a, t) == 0)
                    TheMapView.SetUnit(a, t, 0x4000 | (1 << 12) | (1 << 6));
                if (TheMapView.GetUnitKindEx(t, a) == 0)
                    TheMapView.SetUnit(t, a, 0x4000 | (2 << 12) | (1 << 6));
            }
        // Crossings come after the roads because the loop above has already filled these cells
        // with a plain road of one direction. They need a value of their own where two lines meet.
        for (int a = 3; a < 62; a += 4)
            for (int b = 3; b < 62; b += 4)
                TheMapView.SetUnit(a, b, 0xC000 | (1 << 8) | (1 << 6));
        BusPath* p = TheBusPathManager.NewPath();
        p->stops.assign(stops.begin(), stops.end());
        p->kind = &busKind_;
        p->busCount = static_cast<uint32_t>(buses);
        return p;
    }
    // Looks the pair up in either order and returns the index of its connection, or -1. Callers
    // that index with the result rely on the pair being there.
    static int Find(uintptr_t a, uintptr_t b) {
        const auto& g = TheTransitNet.connections;
        for (size_t i = 0; i < g.size(); ++i)
            if ((g[i].a == a && g[i].b == b) || (g[i].a == b && g[i].b == a))
                return static_cast<int>(i);
        return -1;
    }
    // A unit's node id in the graph is its address. Ids below kTransitOuterNodes are no addresses
    // but the nodes outside the map, such as the air or a map edge.
    static uintptr_t N(const void* p) { return reinterpret_cast<uintptr_t>(p); }

    // The invariants that every build of the station graph keeps.
    static void ExpectSoundGraph() {
        // Holds for any built graph, so tests call it after each change. The ASSERTs in here leave
        // only this function; the calling test runs on.
        const auto& g = TheTransitNet.connections;
        std::set<std::pair<uintptr_t, uintptr_t>> pairs;
        for (const TransitConnection& c : g) {
            EXPECT_NE(c.a, c.b);
            EXPECT_GT(c.capacity, 0u);
            // The smaller id goes first, so a connection from a to b and one from b to a count as
            // the same pair.
            EXPECT_TRUE(pairs.insert({std::min(c.a, c.b), std::max(c.a, c.b)}).second) << "a pair twice";
            EXPECT_GE(c.load, 0);
            EXPECT_LE(c.load, 99);
        }
        size_t chained = 0;
        for (void* r = StationUnitPool.First(); r; r = StationUnitPool.Next()) {
            auto* s = static_cast<StationUnitClass*>(r);
            // Walks the chain of connections that starts at the stop's transitHead and ends at a
            // negative index. A sound chain visits a connection once at most, so more steps than
            // there are connections means it runs in a circle, and the guard stops it.
            for (int i = s->transitHead, guard = 0; i >= 0; ++guard) {
                ASSERT_LT(i, static_cast<int>(g.size()));
                ASSERT_LE(guard, static_cast<int>(g.size()));
                ASSERT_TRUE(g[static_cast<size_t>(i)].Touches(N(s))) << "a chain leaves its node";
                ++chained;
                // One connection sits in the chains of both its ends: next[0] continues the chain
                // of end a, next[1] that of end b. Taking the wrong one would lead into the other
                // stop's chain.
                i = g[static_cast<size_t>(i)].a == N(s) ? g[static_cast<size_t>(i)].next[0]
                                                        : g[static_cast<size_t>(i)].next[1];
            }
        }
        // Counts the ends that are units: a connection between two stops gives 2, one from a stop
        // to the air gives 1. Comparing this with the steps walked finds connections missing from
        // a chain, which the walk alone cannot notice.
        size_t unitEnds = 0;
        for (const TransitConnection& c : g)
            unitEnds += (c.a >= kTransitOuterNodes) + (c.b >= kTransitOuterNodes);
        EXPECT_EQ(unitEnds, chained) << "every unit end is in its node's chain once";
    }

    StopType stop_{nullptr, StationTypeBase::kBusStop};
    CarBaseClass busKind_;
    FakeGrid grid_;
    // Read when the fixture is constructed, before SetUp replaces the grid, so TearDown can put
    // the former one back.
    DemandGrid* saved_ = TheDemandGrid;
};

} // namespace

TEST_F(TransitTest, ARouteAddsItsCapacityToAPairOnceAndJoinsCloseStops) {
    StationUnitClass* a = Stop(2, 2);
    StationUnitClass* b = Stop(30, 2);
    StationUnitClass* c = Stop(30, 40);
    StationUnitClass* d = Stop(35, 40); // closer than 10 to c: always joined
    // The pair a and b occurs twice in this route, there and back, and c and a meet both as
    // neighbours and at the closing of the loop. Each pair must still get 70, not 140.
    Route({a, b, a, c}, 70);
    Route({b, c}, 5); // two stops: no closing connection
    Route({a}, 1000); // cannot run: nothing
    // The second build runs over the connections left by the first. Capacities must come out the
    // same, 70 and 5 again, rather than add up from build to build.
    for (int build = 0; build < 2; ++build) {
        TheTransitNet.MakeVein();
        ExpectSoundGraph();
        ASSERT_GE(Find(N(a), N(b)), 0);
        EXPECT_EQ(70u, TheTransitNet.connections[static_cast<size_t>(Find(N(a), N(b)))].capacity) << build;
        EXPECT_EQ(5u, TheTransitNet.connections[static_cast<size_t>(Find(N(b), N(c)))].capacity) << build;
        EXPECT_EQ(70u, TheTransitNet.connections[static_cast<size_t>(Find(N(a), N(c)))].capacity)
            << "the closing connection of a loop of plain stops";
        ASSERT_GE(Find(N(c), N(d)), 0);
        EXPECT_EQ(kUnlimited, TheTransitNet.connections[static_cast<size_t>(Find(N(c), N(d)))].capacity);
    }
    // With the routes gone, only the join of the close stops c and d is set again by the next
    // build.
    TheBusPathManager.Clear();
    TheTransitNet.MakeVein();
    EXPECT_EQ(-1, Find(N(a), N(b))) << "a pair no route sets again is dropped";
    EXPECT_GE(Find(N(c), N(d)), 0);
    ExpectSoundGraph();
}

TEST_F(TransitTest, AddConnectionRefusesEqualEndsAndKeepsModeZeroCapacities) {
    StationUnitClass* a = Stop(2, 2);
    StationUnitClass* b = Stop(40, 2);
    TransitConnection r;
    r.a = r.b = N(a);
    r.capacity = 9;
    EXPECT_EQ(0, TheTransitNet.AddConnection(r, 1, nullptr));
    r.b = N(b);
    EXPECT_EQ(1, TheTransitNet.AddConnection(r, 0, nullptr));
    // The ends are swapped on purpose: the record must be matched to the existing pair, not stored
    // as a second one. Mode 0 then leaves the 9 alone, while mode 1 adds the 4 to make 13.
    r.a = N(b), r.b = N(a), r.capacity = 4;
    EXPECT_EQ(0, TheTransitNet.AddConnection(r, 0, nullptr)) << "mode 0 keeps a set capacity";
    EXPECT_EQ(1, TheTransitNet.AddConnection(r, 1, nullptr));
    ASSERT_EQ(1u, TheTransitNet.connections.size());
    EXPECT_EQ(13u, TheTransitNet.connections[0].capacity);
    EXPECT_EQ(50, TheTransitNet.connections[0].load);
}

TEST_F(TransitTest, LoadsStayInRangeWithoutOverflow) {
    struct Case {
        int32_t load;
        uint32_t capacity;
        // m is the capacity left over and n the weight of the average. The used share in percent,
        // (c - m) x 100 / c, plus 5 is averaged with n - 1 parts of the old load, rounded down and
        // held to 0..99. A capacity of 0 counts as unused instead of being divided by. The
        // unlimited row skips the average, which could give no more than (2 x 50 + 5 + 100) / 3 =
        // 68.
        int32_t m, n, expected;
    } cases[] = {
        {50, 100, 100, 1, 5},                 // nothing used: (5 + 0) / 1
        {50, 100, 0, 1, 99},                  // all used, clamped
        {0, 2000000000u, 0, 1, 99},           // (c - m) x 100 would overflow 32 bits
        {40, 2000000000u, 1000000000, 2, 47}, // (40 + 5 + 50) / 2
        {0, 100, 500, 1, 0},                  // more left than the capacity: clamped at 0
        {50, kUnlimited, 1000000, 3, 99},     // unlimited reads full
        {0, 0, 0, 1, 5},
        {90, 100, 100, 20, 81}, // n clamped to 10: (9 x 90 + 5) / 10
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, TransitNet::NextLoad(c.load, c.capacity, c.m, c.n))
            << c.load << " " << c.capacity << " " << c.m << " " << c.n;
}

TEST_F(TransitTest, AverageLoadCountsOnlyLimitedConnections) {
    StationUnitClass* a = Stop(2, 2);
    StationUnitClass* b = Stop(5, 2);
    TheTransitNet.MakeVein();
    ASSERT_EQ(1u, TheTransitNet.connections.size());
    // The two stops are 3 apart, so their only connection is the unlimited join. With nothing
    // limited to count, the average is 0 rather than a division by zero, and both outputs may be
    // null.
    EXPECT_EQ(0.0, TheTransitNet.GetAverageLoad(nullptr, nullptr));
    Route({a, b}, 200);
    TheTransitNet.MakeVein();
    // Load is a percentage: 50 of a capacity of 200 gives the 100 expected below, and 100 / 200
    // the average of 0.5.
    TheTransitNet.connections[0].load = 50;
    int64_t cap = 0, load = 0;
    // The route set the pair's capacity first; the join of close stops keeps it.
    EXPECT_DOUBLE_EQ(0.5, TheTransitNet.GetAverageLoad(&cap, &load));
    EXPECT_EQ(200, cap);
    EXPECT_EQ(100, load);
}

TEST_F(TransitTest, AGeneratedNetworkKeepsItsInvariantsAndEveryStageEnds) {
    // A fixed seed keeps the network the same on each run, so a failure can be repeated.
    host::srand(7);
    std::vector<StationUnitClass*> stops;
    for (int i = 0; i < 60; ++i)
        stops.push_back(Stop(host::rand() % 60, host::rand() % 60));
    for (int r = 0; r < 15; ++r) {
        std::vector<StationUnitClass*> route;
        const int n = 2 + host::rand() % 6;
        // Stops are drawn with repetition, so a route may name the same stop twice, even in a row.
        // The graph must then still hold no connection from a stop to itself.
        for (int k = 0; k < n; ++k)
            route.push_back(stops[static_cast<size_t>(host::rand()) % stops.size()]);
        Route(route, 10 + host::rand() % 500);
    }
    new PortUnitClass(30, 30, 0, 0, nullptr);
    for (int cy = 0; cy < 7; ++cy)
        for (int cx = 0; cx < 7; ++cx)
            for (int m = 0; m < 4; ++m) {
                // Outstanding and capacity are drawn independently, so some cells have a surplus
                // and others a lack, and the pushes have both sources and targets.
                grid_.cells[cy][cx].outstanding[m] = static_cast<float>(host::rand() % 300);
                grid_.cells[cy][cx].capacity[m] = static_cast<float>(host::rand() % 300);
            }
    TheTransitNet.MakeVein();
    ExpectSoundGraph();
    bool air = false;
    for (const TransitConnection& c : TheTransitNet.connections)
        air = air || c.a == kTransitAir || c.b == kTransitAir;
    EXPECT_TRUE(air) << "stops near the airport reach the air";
    for (int k = 0; k < 4; ++k)
        for (int e = 0; e < 5; ++e)
            TheTransitNet.outside[k][e] = 500;
    for (int cycle = 0; cycle < 3; ++cycle) {
        CycleCountSample = cycle;
        CompleteDemandStage();
        // The stages run in ascending order, each to its end before the next starts, as later ones
        // work on what earlier ones gathered and pushed.
        for (int stage = 3; stage <= 20; ++stage) {
            int frames = 0;
            // One call stands for one frame and returns nonzero once the stage is done. The bound
            // turns a stage that never finishes into a failure instead of a hang.
            while (!RunTransitStage(stage))
                ASSERT_LT(++frames, 200) << TransitStageName(stage) << " does not end";
            EXPECT_EQ(-1, TheTransitNet.phase);
        }
        CloseTransitCycle(false, true);
        ExpectSoundGraph();
        // Gathering marks a cell and delivering takes the mark back. A mark left over would keep
        // the cell from being gathered in a later pass.
        for (const DemandCell(&row)[7] : grid_.cells)
            for (const DemandCell& cell : row)
                EXPECT_EQ(0, cell.flags & kDemandMark) << "a mark outlived its pass";
    }
    EXPECT_FALSE(grid_.calls.empty()) << "the exchange delivered nothing";
}

TEST_F(TransitTest, WithoutStopsTheOutsidePassEndsAtOnce) {
    EXPECT_EQ(3, TheTransitNet.UpdateSlice(2, 3));
    EXPECT_EQ(1, TheTransitNet.ProcessStations(0, 60, 3));
}

TEST_F(TransitTest, PushesFillALackFirstAndRespectEdgeCapacities) {
    StationUnitClass* src = Stop(2, 2);
    StationUnitClass* lack = Stop(5, 2);
    TheTransitNet.MakeVein();
    ASSERT_EQ(1u, TheTransitNet.connections.size());
    TheTransitNet.ResetLoads();
    // A negative amount is a lack. remaining starts equal to amount and moves towards 0 as packets
    // find their way: of the 100 arriving, 40 bring it from -40 to 0 and 60 come back.
    lack->amount = lack->remaining = -40;
    // An amount arriving fills the lack and the rest goes back.
    EXPECT_EQ(60, PushPackets(lack, 0, 100));
    EXPECT_EQ(0, lack->remaining);
    EXPECT_EQ(0, lack->ChackFlag);

    // A stop's own push across an edge with 30 of capacity left sends 30. The flags stay for the rest
    // of a pass, which clears them after every push.
    TheTransitNet.ClearStationFlags();
    // Far more than src can send, so the edge alone limits this push: 30 of 100 pass, src keeps 70
    // and the lack goes from -1000 to -970.
    lack->amount = lack->remaining = -1000;
    src->amount = src->remaining = 100;
    TheTransitNet.connections[0].remaining[0] = 30;
    EXPECT_EQ(70, PushPackets(src, 0, 0));
    EXPECT_EQ(70, src->remaining);
    EXPECT_EQ(-970, lack->remaining);
    EXPECT_EQ(0, TheTransitNet.connections[0].remaining[0]);
    // Immigrants ignore the remaining capacities.
    TheTransitNet.ClearStationFlags();
    // Only src is filled up again. The lack goes on from -970, so the full 100 must bring it to
    // -870 although the edge has nothing left for the first kind.
    src->amount = src->remaining = 100;
    EXPECT_EQ(0, PushPackets(src, 2, 0));
    EXPECT_EQ(-870, lack->remaining);
    // A neighbour already visited takes nothing: the whole amount comes back.
    TheTransitNet.ClearStationFlags();
    src->amount = src->remaining = 100;
    lack->ChackFlag = 1;
    EXPECT_EQ(100, PushPackets(src, 2, 0));
}

TEST_F(TransitTest, DeliveryHandsOutTheShareThatFoundItsWay) {
    // a is the amount gathered and p what is left of it; the share is (a - p) / a. For a lack both
    // signs cancel: (-80 + 20) / -80 = 0.75. It is 0 when a is 0 and when more is left than was
    // gathered.
    struct Case {
        int32_t a, p;
        float share;
    } shares[] = {{100, 40, 0.6f},   {100, 100, 0.0f}, {100, 0, 1.0f},
                  {-80, -20, 0.75f}, {0, 0, 0.0f},     {50, 80, 0.0f}};
    for (const Case& c : shares)
        EXPECT_FLOAT_EQ(c.share, DeliveredShare(c.a, c.p)) << c.a << " " << c.p;

    StationUnitClass* s = Stop(12, 12); // economy cell (1, 1)
    RingOffset centre{0, 0, 0, 0.0f};
    DemandCell& cell = grid_.cells[1][1];
    // The stop gathers the surplus, 200 - 50 = 150, but delivery applies its share to the
    // outstanding 200, hence 120 rather than 90.
    cell.outstanding[0] = 200;
    cell.capacity[0] = 50;
    CollectPackets(s, 0, centre);
    EXPECT_EQ(150, s->amount);
    EXPECT_TRUE(cell.flags & kDemandMark);
    s->remaining = 60; // 90 of 150 found their way
    DeliverPackets(s, 0, centre);
    ASSERT_EQ(1u, grid_.calls.size());
    EXPECT_STREQ("workers", grid_.calls[0].what);
    EXPECT_FLOAT_EQ(120.0f, grid_.calls[0].amount) << "0.6 of the outstanding 200";
    EXPECT_EQ(1, grid_.calls[0].flag);
    EXPECT_FALSE(cell.flags & kDemandMark);

    // Amount 0: nothing is handed out, but the mark is cleared.
    cell.outstanding[1] = cell.capacity[1] = 30;
    CollectPackets(s, 1, centre);
    // Reads 0 and not 150: the amount gathered in the previous pass does not carry over.
    EXPECT_EQ(0, s->amount);
    DeliverPackets(s, 1, centre);
    EXPECT_EQ(1u, grid_.calls.size());
    EXPECT_FALSE(cell.flags & kDemandMark);
    // A cell marked by one stop is not gathered by another in the same pass.
    StationUnitClass* t = Stop(14, 14);
    // The delivery above cleared the mark, so s can gather the cell again. Its new mark is what
    // leaves t, in the same cell, with 0.
    CollectPackets(s, 0, centre);
    CollectPackets(t, 0, centre);
    EXPECT_EQ(150, s->amount);
    EXPECT_EQ(0, t->amount);
}

TEST_F(TransitTest, TracingMarksTheSectionsOnTheWayAndEndsOnTheBorder) {
    SectionUnitClass* road = Express(40, 10, 1, 63, 10, 1, 2);
    ASSERT_NE(nullptr, road);
    const uintptr_t exit = FollowRoad(1, 40, 10, 1, 0);
    ASSERT_TRUE(IsMapExitMarker(exit));
    EXPECT_EQ(63, MapExitColumn(exit));
    EXPECT_EQ(10, MapExitRow(exit));
    EXPECT_EQ(3, MapExitEdge(exit));
    EXPECT_EQ(0, road->connectFlag) << "edge number 0 leaves the flags alone";
    FollowRoad(1, 40, 10, 1, 7);
    EXPECT_EQ(7, road->connectFlag);
    // Nothing at that height: nothing reached, and not on the border.
    EXPECT_EQ(0u, FollowRoad(1, 40, 10, 2, 0));
    struct Edge {
        int x, y, edge;
    } edges[] = {{0, 5, 1}, {63, 5, 3}, {5, 63, 2}, {5, 0, 0}};
    // Edges are numbered 0 for y = 0, 1 for x = 0, 2 for y = 63 and 3 for x = 63.
    for (const Edge& e : edges)
        EXPECT_EQ(e.edge, MapExitEdge(MakeMapExitMarker(e.x, e.y)));
}

TEST_F(TransitTest, ARampTracedOffTheMapJoinsTheEdgeAndGathersUpToItsLanes) {
    // A two-lane ramp along x at level 1 whose expressway runs off the right edge.
    auto* ramp = new ConnectionUnitClass(30, 20, 1);
    ramp->kind = &RampKindInstance;
    ramp->x2 = 33, ramp->y2 = 21;
    ramp->dirType = 2;
    RampKindInstance.Place(ramp->First(), ramp->Last(), ramp);
    // Starts at x = 34, right after the ramp's last column 33, so the trace can step from the ramp
    // onto the road.
    SectionUnitClass* road = Express(34, 20, 1, 63, 20, 1, 2);
    ASSERT_NE(nullptr, road);
    ASSERT_EQ(1, TraceTerminals(ramp, 0));
    // A link holds either a unit's address or a map exit marker in the same pointer field. It must
    // be tested with IsMapExitMarker before it is used as a pointer.
    const uintptr_t exit = reinterpret_cast<uintptr_t>(ramp->link[0]);
    ASSERT_TRUE(IsMapExitMarker(exit));
    EXPECT_EQ(63, MapExitColumn(exit));
    EXPECT_EQ(nullptr, ramp->link[1]) << "nothing on the other side";

    TheTransitNet.LinkTerminals();
    ASSERT_EQ(1u, TheTransitNet.records.size());
    ASSERT_EQ(1u, TheTransitNet.terminalConnections.size());
    const TransitConnection& c = TheTransitNet.terminalConnections[0];
    EXPECT_EQ(reinterpret_cast<uintptr_t>(ramp), c.a);
    EXPECT_EQ(3u, c.b) << "the far x edge";
    EXPECT_EQ(30000u, c.capacity);
    // The flag stores the connection's index plus 1 because FollowRoad takes 0 to mean that no
    // flag is to be written.
    EXPECT_EQ(1, road->connectFlag) << "the road carries edge 0 + 1";
    EXPECT_EQ(0, TheTransitNet.records[0].head);

    // Each cell around offers 20000 workers; two lanes stop gathering at 30000.
    for (auto& row : grid_.cells)
        for (DemandCell& cell : row)
            cell.outstanding[0] = 20000;
    TheTransitNet.BuildRingOffsets();
    // The limit is checked before a cell is taken, not after: 20000 is below 30000, so a second
    // cell is added, and the total ends at 40000 instead of being cut to 30000.
    for (const RingOffset& o : *TheTransitNet.ringOffsets)
        CollectPackets(ramp, 0, o);
    EXPECT_EQ(40000, TheTransitNet.records[0].amount);
    EXPECT_EQ(2, TheTransitNet.records[0].count);
    grid_.calls.clear();
    // Offers the same offsets as the gathering, so the delivery comes past both marked cells. The
    // other cells, never marked by this ramp, cause no call.
    for (const RingOffset& o : *TheTransitNet.ringOffsets)
        DeliverPackets(ramp, 0, o);
    EXPECT_EQ(0, TheTransitNet.records[0].count) << "every mark is taken back";
    ASSERT_EQ(2u, grid_.calls.size());
    for (const FakeGrid::Call& call : grid_.calls) {
        EXPECT_STREQ("workers", call.what);
        EXPECT_EQ(0.0f, call.amount) << "nothing was pushed, so nothing found its way";
        EXPECT_EQ(0, call.flag);
    }
    // The test deletes the ramp itself, since this fixture's TearDown destroys only stations and
    // airports.
    delete ramp;
}
