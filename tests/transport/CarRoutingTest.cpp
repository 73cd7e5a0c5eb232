// The car's decisions one at a time: signals, junction exits, the service vehicles' search, the
// clearance test and the collision rules.
#include "CarWorld.h"

#include "transport/network/DirStep.h"
#include "transport/vehicles/DirTanTable.h"
#include "world/units/StationTypes.h"
#include "world/units/StationUnitClass.h"

#include <set>

namespace cartest {
namespace {

using CarRouting = CarWorld;

// Puts a car on (x, y) heading in `dir` with its state, flags and way point set by hand; it is listed
// on the cell it was built on, which Move moves it from.
CarDUnitClass* Placed(CarBaseClass* kind, int x, int y, int destX, int destY) {
    auto* car = new CarDUnitClass(x, y, destX, destY, kNoBusRoute, kind);
    EXPECT_EQ(kCarDriving, car->state);
    return car;
}

TEST_F(CarRouting, SignalsRunZeroThreeOneThreeTwoOnTheirTicks) {
    std::vector<std::pair<int, int>> changes; // tick, new phase
    int last = TrafficSignalPhase;
    EXPECT_EQ(0, last);
    for (int tick = 1; tick <= 240; ++tick) {
        TickTrafficSignals();
        if (TrafficSignalPhase != last)
            changes.emplace_back(tick, last = TrafficSignalPhase);
    }
    const std::vector<std::pair<int, int>> expected = {{71, 3},  {77, 1},  {148, 3},
                                                       {154, 2}, {225, 3}, {231, 1}};
    EXPECT_EQ(expected, changes);
}

TEST_F(CarRouting, ARedSignalHoldsACarJustShortOfAFourArmJunctionWithItsSpeed) {
    TwoLaneGrid(8, 40, 8);
    struct Case {
        int phase, dir, length;
        bool stops;
    };
    const Case cases[] = {
        {0, 0, 4, false}, {3, 0, 4, true},  {3, 1, 4, true},  {1, 0, 4, true}, {1, 1, 4, false},
        {2, 1, 4, true},  {2, 0, 4, false}, {3, 0, 6, false}, // half length 3: the way point is not beyond it
    };
    for (const Case& c : cases) {
        CarBaseClass* kind = MakeKind(kCarClassPrivate, static_cast<uint8_t>(c.length));
        // Heading 0 on the right half (x = 17) toward junction cell (17, 17); heading 1 on row 17.
        CarDUnitClass* car = c.dir == 0 ? Placed(kind, 17, 20, 17, 2) : Placed(kind, 14, 17, 40, 17);
        car->SetDir(c.dir);
        car->SetExit(c.dir);
        car->SetLane(1);
        car->SetNextType(kTileCrossing);
        car->turn = TurnRecord{};
        CarDUnitClass::GetWayPoint(c.dir == 0 ? 17 : 16, 17, c.dir, 1, car->wayPoint);
        car->wayPoint[2] = 0;
        car->position[0] = car->wayPoint[0] - (c.dir == 1 ? 3.0f : 0.0f);
        car->position[1] = car->wayPoint[1] + (c.dir == 0 ? 3.0f : 0.0f);
        car->position[2] = 0;
        car->speed = 4.0f;
        TrafficSignalPhase = c.phase;
        const float x = car->position[0], y = car->position[1];
        ASSERT_TRUE(car->IsSignalled());
        car->Move();
        const bool stood = car->position[0] == x && car->position[1] == y;
        EXPECT_EQ(c.stops, stood) << "phase " << c.phase << " dir " << c.dir << " length " << c.length;
        if (c.stops) {
            EXPECT_EQ(4.0f, car->speed) << "a red signal does not take the speed";
        }
        delete car;
        delete kind;
    }
}

TEST_F(CarRouting, AJunctionOfTwoArmsIsNotSignalled) {
    // A bend: a road from the south turning east through a 2 x 2 crossing.
    for (int y = 12; y < 30; ++y)
        for (int k = 0; k < 2; ++k)
            TheMapView.SetUnit(10 + k, y, Road(1, 2, k));
    for (int x = 12; x < 30; ++x)
        for (int k = 0; k < 2; ++k)
            TheMapView.SetUnit(x, 10 + k, Road(2, 2, k));
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j)
            TheMapView.SetUnit(10 + i, 10 + j, Junction(2, 2, i, j));
    CarDUnitClass* car = Placed(privateKind, 11, 12, 20, 10);
    car->SetDir(0);
    EXPECT_FALSE(car->IsSignalled());
    TheMapView.SetUnit(10, 9, Road(1, 2, 0)); // a third arm to the north
    EXPECT_TRUE(car->IsSignalled());
}

TEST_F(CarRouting, JunctionExitsTieStraightThenRightThenLeftAndFarDestinationsAreMirrored) {
    NarrowGrid(8, 40, 8);
    struct Case {
        int destX, destY;
        int exit;
        bool mirrored;
    };
    const Case cases[] = {
        {24, 8, 0, false}, // straight and right equally near: straight
        {8, 8, 0, false},  // straight and left: straight
        {16, 30, 1, true}, // right and left: right; the junction itself is nearer than both
        {18, 18, 1, true}, // every exit leads farther than the junction itself
    };
    for (const Case& c : cases) {
        CarDUnitClass* car = Placed(privateKind, 16, 20, c.destX, c.destY);
        car->SetDir(0);
        car->SetExit(0);
        int x = 16, y = 16;
        car->ChooseExit(&x, &y);
        EXPECT_EQ(c.exit, car->Exit()) << c.destX << "," << c.destY;
        EXPECT_EQ(c.mirrored, car->destination[0] != c.destX) << c.destX << "," << c.destY;
        if (c.mirrored) {
            EXPECT_EQ(TheMapView.width - c.destX, car->destination[0]);
            EXPECT_EQ(TheMapView.height - c.destY, car->destination[1]);
        }
        int ex = 16, ey = 16;
        StepDir8(c.exit, &ex, &ey);
        EXPECT_EQ(ex, x) << "left the junction on its exit";
        EXPECT_EQ(ey, y);
        delete car;
    }
}

TEST_F(CarRouting, ExitCosts) {
    NarrowGrid(8, 40, 8);
    // A lone crossing with no arms: every exit is impossible and the straight one is taken.
    TheMapView.SetUnit(50, 50, Junction(1, 1, 0, 0));
    CarDUnitClass* car = Placed(privateKind, 16, 20, 24, 8);
    int e, rx, ry;
    car->SetDir(0);
    for (int t : {0, 1, -1, 2})
        EXPECT_EQ(99999, car->ExitCost(50, 50, 0, t, &e, &rx, &ry)) << t;
    int x = 50, y = 50;
    car->ChooseExit(&x, &y);
    EXPECT_EQ(0, car->Exit());
    // A U-turn costs a private car 10000 more; a destination one cell past the exit costs 1.
    car->destination[0] = 16, car->destination[1] = 30;
    EXPECT_EQ(6 + 10000, car->ExitCost(16, 16, 0, 2, &e, &rx, &ry));
    EXPECT_EQ(2, e);
    EXPECT_EQ(16, rx);
    EXPECT_EQ(24, ry);
    CarDUnitClass* police = Placed(policeKind, 16, 20, 17, 16);
    EXPECT_EQ(1, police->ExitCost(16, 16, 0, 1, &e, &rx, &ry));
    police->destination[0] = 16, police->destination[1] = 30;
    EXPECT_EQ(6, police->ExitCost(16, 16, 0, 2, &e, &rx, &ry)) << "no U-turn penalty for a service vehicle";
    // Along the wrong axis, and off a dead end.
    TheMapView.SetUnit(16, 15, Road(2, 1, 0));
    EXPECT_EQ(99999, car->ExitCost(16, 16, 0, 0, &e, &rx, &ry));
}

// A stop standing on the road east of the junction at (16, 16): one beside the road ends the scan
// there, 0 when it holds the destination and impossible otherwise; a roadside one is driven through.
TEST_F(CarRouting, ExitCostsReadTheStopsOnTheWay) {
    NarrowGrid(8, 40, 8);
    CarDUnitClass* car = Placed(privateKind, 16, 20, 30, 30);
    StopType beside(nullptr, StationTypeBase::kBusStopGrade3), roadside(nullptr, StationTypeBase::kBusStop);
    auto* stop = new StationUnitClass(19, 16, 0);
    ASSERT_NE(nullptr, stop);
    int e, rx, ry;
    // Beside the road: the stop is 2 x 2 from (19, 16).
    stop->kind = &beside;
    TheMapView.SetUnit(19, 16, WordOfUnit(stop));
    EXPECT_EQ(99999, car->ExitCost(16, 16, 1, 0, &e, &rx, &ry));
    car->destination[0] = 20, car->destination[1] = 17;
    EXPECT_EQ(0, car->ExitCost(16, 16, 1, 0, &e, &rx, &ry));
    EXPECT_EQ(19, rx);
    // Roadside: on to the next junction, and measured from there.
    stop->kind = &roadside;
    car->destination[0] = 30, car->destination[1] = 30;
    EXPECT_EQ(15, car->ExitCost(16, 16, 1, 0, &e, &rx, &ry));
    EXPECT_EQ(24, rx);
    TheMapView.SetUnit(19, 16, Road(2, 1, 0));
    stop->kind = nullptr;
    delete stop;
}

// A car set off from a stop or a building faces away from its front, one from a single unit by the
// unit's rotation; each turns round when nothing lies ahead.
TEST_F(CarRouting, ACarStartsFromAStationABuildingOrASingleUnitByItsFacing) {
    StopType beside(nullptr, StationTypeBase::kBusStopGrade3);
    auto* stop = new StationUnitClass(30, 5, 0);
    ASSERT_NE(nullptr, stop);
    stop->kind = &beside;
    stop->direction = 1;
    TheMapView.SetUnit(30, 5, WordOfUnit(stop));
    TheMapView.SetUnit(30, 4, Road(1, 1, 0)); // ahead of direction (1 + 3) mod 4 = 0
    auto* fromStop = new CarDUnitClass(30, 5, 30, 0, kNoBusRoute, privateKind);
    EXPECT_EQ(kCarDriving, fromStop->state);
    EXPECT_EQ(0, fromStop->Dir());
    // A single unit turned twice: direction 1, with a road ahead; and with none, turned round.
    TheMapView.SetUnit(40, 5, 0x2005);
    TheMapView.SetUnit(41, 5, Road(2, 1, 0));
    auto* fromUnit = new CarDUnitClass(40, 5, 50, 5, kNoBusRoute, privateKind);
    EXPECT_EQ(kCarDriving, fromUnit->state);
    EXPECT_EQ(1, fromUnit->Dir());
    TheMapView.SetUnit(40, 9, 0x2005);
    TheMapView.SetUnit(39, 9, Road(2, 1, 0));
    auto* turned = new CarDUnitClass(40, 9, 30, 9, kNoBusRoute, privateKind);
    EXPECT_EQ(kCarDriving, turned->state);
    EXPECT_EQ(3, turned->Dir());
    ClearCars();
    TheMapView.SetUnit(30, 5, 0);
    stop->kind = nullptr;
    delete stop;
}

TEST_F(CarRouting, AServiceVehicleReachesAReachableTargetAndGivesUpOnAnUnreachableOne) {
    TwoLaneGrid(8, 56, 8);
    // A separate piece of road no junction leads to; (53, 12) lies off every road.
    for (int x = 60; x < 63; ++x)
        for (int k = 0; k < 2; ++k)
            TheMapView.SetUnit(x, 3 + k, Road(2, 2, k));
    static std::vector<CarDUnitClass*> arrived, gone;
    arrived.clear();
    gone.clear();
    TheCarServices.vehicleArrived = [](CarDUnitClass* v) {
        arrived.push_back(v);
        return 0;
    };
    TheCarServices.vehicleGone = [](CarDUnitClass* v) { gone.push_back(v); };
    struct Case {
        int destX, destY;
        bool reachable;
    };
    for (const Case& c : {Case{44, 49, true}, Case{49, 30, true}, Case{24, 44, true}, Case{61, 3, false},
                          Case{53, 12, false}}) {
        arrived.clear();
        gone.clear();
        auto* v = new CarDUnitClass(9, 12, c.destX, c.destY, kNoBusRoute, policeKind);
        ASSERT_EQ(kCarDriving, v->state);
        int frames = 0;
        while (!Cars().empty() && frames < 20000) {
            StepCars();
            ++frames;
        }
        EXPECT_TRUE(Cars().empty()) << c.destX << "," << c.destY << ": still driving after " << frames;
        EXPECT_EQ(c.reachable, arrived.size() == 1u) << c.destX << "," << c.destY;
        EXPECT_EQ(1u, gone.size()) << "the dispatch is told once";
        if (c.reachable) {
            EXPECT_LT(frames, 2000) << "a reachable target is reached, not stumbled upon";
        }
    }
}

TEST_F(CarRouting, ACarWaitingBehindABlockIsRemovedAfter400FramesButNotAtARedSignal) {
    struct Wall : DUnitBaseClass {
        int HitTest(DUnitBaseClass*, float, float, float) override { return 1; }
    };
    for (int y = 2; y < 60; ++y)
        for (int k = 0; k < 2; ++k)
            TheMapView.SetUnit(20 + k, y, Road(1, 2, k));
    Wall wall;
    CarDUnitClass* car = Placed(privateKind, 21, 40, 21, 3);
    TheMapView.AddMover(21, 39, &wall);
    TheMapView.AddMover(21, 40, &wall);
    int frames = 0;
    while (car->Update() != 3 && frames < 1000)
        ++frames;
    EXPECT_GE(frames, 398);
    EXPECT_LE(frames, 402);
    TheMapView.RemoveMover(21, 39, &wall);
    TheMapView.RemoveMover(21, 40, &wall);
    delete car;

    TwoLaneGrid(8, 40, 8);
    TrafficSignalPhase = 3; // held red
    CarDUnitClass* waiting = Placed(privateKind, 17, 22, 17, 2);
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ(0, waiting->Update()) << "frame " << i;
    EXPECT_GT(waiting->speed, 0.0f);
    EXPECT_GT(waiting->position[1], 16 * 20.0f) << "it did not run the red signal";
}

TEST_F(CarRouting, ALostServiceVehicleSaysWhereAndACarBlockedAtOnceStillHasADirection) {
    TwoLaneGrid(8, 40, 8);
    CarDUnitClass* police = Placed(policeKind, 17, 22, 17, 2);
    police->position[2] = 6.0f;
    police->wayPoint[2] = 6.0f;
    EXPECT_EQ(3, police->Update());
    EXPECT_NE(std::string::npos, pixtest::ReadText("error.lst").find("Is High 17 "));
    EXPECT_NE(std::string::npos, pixtest::ReadText("error.lst").find(" 6\n"));
    delete police;
    // A car whose move was undid stands where its step started: its heading still gives a picture
    // and a sorter index.
    for (int dir = 0; dir < 4; ++dir) {
        CarDUnitClass* car = Placed(privateKind, 17, 22, 17, 2);
        car->SetDir(dir);
        car->reference[0] = car->position[0];
        car->reference[1] = car->position[1];
        car->reference[2] = car->position[2];
        const int expected[4] = {6, 0, 2, 4}; // -y, +x, +y, -x among 8
        EXPECT_EQ(expected[dir], car->GetDirection());
        delete car;
    }
}

TEST_F(CarRouting, HitTestKeepsFollowersBackAndLetsOtherLanesAndDirectionsPass) {
    for (int y = 2; y < 60; ++y)
        for (int k = 0; k < 2; ++k)
            TheMapView.SetUnit(20 + k, y, Road(1, 2, k));
    CarDUnitClass* ahead = Placed(privateKind, 21, 30, 21, 3);
    CarDUnitClass* behind = Placed(privateKind, 21, 40, 21, 3);
    auto setup = [](CarDUnitClass* c, int dir, int lane, float x, float y, float z) {
        c->SetDir(dir), c->SetExit(dir), c->SetLane(lane);
        c->position[0] = x, c->position[1] = y, c->position[2] = z;
    };
    struct Case {
        const char* what;
        int dirB, laneB;
        float bx, by, bz;
        int dirA, laneA;
        float ax, ay, az;
        int blocks;
    };
    const Case cases[] = {
        {"follower in the lane", 0, 1, 100, 100, 0, 0, 1, 100, 110, 0, 1},
        {"other lane", 0, 2, 100, 100, 0, 0, 1, 100, 110, 0, 0},
        {"out of reach", 0, 1, 100, 100, 0, 0, 1, 100, 114.5f, 0, 0},
        {"ahead of the one asking", 0, 1, 100, 110, 0, 0, 1, 100, 100, 0, 0},
        {"oncoming", 2, 1, 100, 100, 0, 0, 1, 100, 110, 0, 0},
        {"a level apart", 0, 1, 100, 100, 10, 0, 1, 100, 110, 0, 0},
        {"elevated follower", 0, 1, 100, 100, 10, 0, 1, 100, 110, 10, 1},
        {"elevated other lane", 0, 2, 100, 100, 10, 0, 1, 100, 110, 10, 0},
    };
    for (const Case& c : cases) {
        setup(ahead, c.dirB, c.laneB, c.bx, c.by, c.bz);
        setup(behind, c.dirA, c.laneA, c.ax, c.ay, c.az);
        EXPECT_EQ(c.blocks, ahead->HitTest(behind, c.ax, c.ay, c.az)) << c.what;
    }
}

} // namespace
} // namespace cartest

namespace cartest {
namespace {

// A bus route stand-in: route 0 has a stop at one tile; entering it makes the bus leave the stop.
struct FakeRoute {
    static inline int stopX = 0, stopY = 0, entered = 0, stops = 0, gone = -1;
    static int Count() { return 1; }
    static void NextStop(CarDUnitClass* bus, int x, int y) {
        ++entered;
        if (x == stopX && y == stopY && bus->state == kCarDriving) {
            ++stops;
            bus->state = kCarLeavingStop;
        }
    }
    static void Gone(int tag) { gone = tag; }
};

TEST_F(CarWorld, ABusAsksItsRouteAtEveryTileCrawlsOffAStopAndIsCountedOffWhenGone) {
    for (int y = 2; y < 60; ++y)
        for (int k = 0; k < 2; ++k)
            TheMapView.SetUnit(20 + k, y, Road(1, 2, k));
    FakeRoute::stopX = 21, FakeRoute::stopY = 40, FakeRoute::entered = FakeRoute::stops = 0;
    FakeRoute::gone = -1;
    TheCarServices.busRouteCount = FakeRoute::Count;
    TheCarServices.nextStop = FakeRoute::NextStop;
    TheCarServices.busGone = FakeRoute::Gone;
    CarBaseClass* busKind = MakeKind(2, 16);
    busKind->halfLength = 8.0f;
    auto* bus = new CarDUnitClass(21, 50, 21, 3, 0, busKind);
    ASSERT_EQ(kCarDriving, bus->state);
    EXPECT_GE(FakeRoute::entered, 2) << "the constructor and the start ask the route";
    bool crawled = false, haltedAfter = false;
    float last = bus->speed;
    for (int i = 0; i < 300 && !haltedAfter; ++i) {
        const uint8_t before = bus->state;
        ASSERT_EQ(0, bus->Update());
        if (before == kCarLeavingStop && bus->state == kCarLeavingStop) {
            crawled = true;
            EXPECT_LE(bus->speed, last) << "a bus leaving a stop slows toward a crawl";
        }
        if (before == kCarLeavingStop && bus->state == kCarDriving)
            haltedAfter = bus->speed < busKind->speedValue * MotionConstants[4] + 0.001f;
        last = bus->speed;
    }
    EXPECT_EQ(1, FakeRoute::stops);
    EXPECT_TRUE(crawled);
    EXPECT_TRUE(haltedAfter) << "the bus halts for a moment at its next way point";
    delete bus;
    EXPECT_EQ(0, FakeRoute::gone);
    delete busKind;
}

} // namespace
} // namespace cartest
