// Bus routes on a grid of narrow roads: measuring by the probe bus (a stop it cannot reach is
// refused), the bus limits, starting buses on their interval, running counts that follow the buses'
// tags also after a route is deleted, buses going round their stops, and the PATHDATA record.
#include "CarWorld.h"

#include "transport/transit/BusPath.h"
#include "transport/transit/TransPath.h"
#include "world/units/StationTypes.h"
#include "world/units/StationUnitClass.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace cartest {

// Lays a fresh grid of narrow roads for each test, with empty station and route lists, and checks
// how bus routes behave on it. Stops and routes are built through the fixture's helpers, then the
// tests call UpdateBuses to put buses on the road and step them. A bus belongs to a route through
// its tag, which is the route's index in TheBusPathManager, so the tests compare each route's
// running count with the tags of the cars. Notices go into a list instead of a box on screen.
// Routes are cleared before the cars and stops they use.
class BusWorld : public CarWorld {
protected:
    void SetUp() override {
        CarWorld::SetUp();
        StationUnitPool.Reset();
        TheBusPathManager.Clear();
        InstallBusServices();
        notices.clear();
        savedNotice = LineNoticeBox;
        // A plain function pointer takes a lambda only if it captures nothing, which is why
        // notices and answer are static members. A yes-no question gets answer and a plain notice
        // gets 0.
        LineNoticeBox = [](const char* text, int yesNo) {
            notices.emplace_back(text);
            return yesNo ? answer : 0;
        };
        answer = 0;
        busKind = MakeKind(2, 12);
        // Narrow roads along x and y every 8 cells from 4 to 60.
        NarrowGrid(4, 60, 8);
    }
    void TearDown() override {
        TheBusPathManager.Clear();
        ClearCars();
        // The pool keeps the place of the walk itself, so Next takes no argument and the station
        // just deleted is not read again.
        for (void* p = StationUnitPool.First(); p; p = StationUnitPool.Next())
            delete static_cast<StationUnitClass*>(p);
        StationUnitPool.Reset();
        LineNoticeBox = savedNotice;
        CarWorld::TearDown();
        // The kind goes last because routes and cars hold plain pointers to it.
        delete busKind;
    }
    // A roadside stop at (x, y) facing the road at x - 1.
    StationUnitClass* Stop(int x, int y) { return new StationUnitClass(x, y, 0, 0, &stopKind); }
    // The helper returns a value, so a refused stop is reported with EXPECT: the ASSERT macros
    // need a function that returns void.
    BusPath* Route(std::vector<UnitBaseClass*> stops) {
        BusPath* r = TheBusPathManager.NewPath();
        r->kind = busKind;
        for (UnitBaseClass* s : stops)
            EXPECT_EQ(1, r->AddStop(s));
        return r;
    }
    // Counts from the cars alone and never reads a route's running field, so it can serve as a
    // check on that field.
    static int CarsOf(int tag) {
        int n = 0;
        for (CarDUnitClass* c : Cars())
            n += c->tag == tag;
        return n;
    }

    static inline std::vector<std::string> notices;
    static inline int answer = 0;
    int (*savedNotice)(const char*, int) = nullptr;
    // The stations point at this kind. As a fixture member it outlives them, since TearDown
    // deletes the stations before the members go.
    StopType2 stopKind{nullptr};
    CarBaseClass* busKind = nullptr;
};

namespace {

TEST_F(BusWorld, AProbeBusMeasuresARouteAndAStopItCannotReachIsRefused) {
    StationUnitClass* a = Stop(13, 18);
    StationUnitClass* b = Stop(29, 42);
    BusPath* route = Route({a, b});
    // CalcLength answers with a letter: 'O' when the route was measured, 'X' when there was
    // nothing to measure.
    ASSERT_EQ('O', route->CalcLength());
    // The probe drives from (12, 18) to the stop near (29, 42) over the grid: at least the
    // Manhattan distance between them.
    EXPECT_GE(route->length, 16 + 24 - 2 * 2);
    // The lower bound is 16 + 24 = 40 cells less 2 at each end, so 36, because a bus counts as
    // being at its stop from two cells out. The upper bound catches a probe that wandered over the
    // grid before arriving.
    EXPECT_LT(route->length, 200);
    const int32_t measured = route->length;

    // A stop beside a road that no road of the grid reaches: the probe loses its road at the dead
    // end, which must not count as having arrived.
    for (int y = 1; y <= 3; ++y)
        TheMapView.SetUnit(62, y, Road(1, 1, 0));
    // Column 62 lies outside the grid, whose roads end at 60, so this stop has a road in front of
    // it that leads nowhere.
    StationUnitClass* cut = Stop(63, 2);
    notices.clear();
    EXPECT_EQ(0, route->AddStop(cut));
    ASSERT_EQ(1u, notices.size());
    EXPECT_EQ("無法指定，可能是路線未連接或距離過長。", notices[0]);
    EXPECT_EQ(2, route->StopCount()) << "the refused stop is not kept";
    EXPECT_EQ(measured, route->length);

    // Starting from the cut-off road the probe runs into the stops standing on both its ends and is
    // stopped (state 5): that is no arrival either.
    Stop(62, 0);
    Stop(62, 4);
    // A first stop is taken without measuring, so even the cut-off one is accepted here. Only the
    // second stop sends out a probe.
    BusPath* lone = Route({cut});
    notices.clear();
    EXPECT_EQ(0, lone->AddStop(a));
    EXPECT_EQ(1u, notices.size());
    EXPECT_EQ(1, lone->StopCount());
    EXPECT_EQ('X', lone->CalcLength()) << "one stop is never measured";
    EXPECT_EQ(0, lone->length);
    // No route has started a bus yet, so every slot of the car pool must be free again once the
    // probes are done.
    EXPECT_EQ(CarDUnitPool.capacity, CarDUnitPool.freeCount) << "no probe stays behind";
    EXPECT_EQ(0u, route->running) << "probes are not counted as buses";
}

TEST_F(BusWorld, ABusIsAtItsStopStraightOutFromAFaceOrTouchingIt) {
    StationUnitClass* stop = Stop(13, 18); // one cell
    // The reach is two cells straight out from a face: x = 11 is two west of the stop and counts,
    // x = 10 does not. Diagonally only a touching cell counts, so (12, 17) is at the stop and (11,
    // 17) is not.
    struct Case {
        int x, y;
        bool at;
    } cases[] = {
        {13, 18, true}, {12, 18, true},  {11, 18, true},  {10, 18, false}, // out of the west face
        {13, 20, true}, {13, 21, false}, {15, 18, true},  {16, 18, false},
        {12, 17, true}, {14, 19, true},  {11, 17, false}, {12, 20, false}, // touching; past a corner
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.at, BusAtStop(stop, c.x, c.y)) << c.x << ", " << c.y;
}

TEST_F(BusWorld, RouteLimitsNamesAndBusCounts) {
    BusPath* route = TheBusPathManager.NewPath();
    int number = -1;
    ASSERT_EQ(1, std::sscanf(route->name, "%d", &number));
    // Building the name again from the parsed number also catches leading zeros and trailing text:
    // "007路" would parse as 7 and then differ from "7路".
    EXPECT_EQ(std::to_string(number) + "路", route->name);
    EXPECT_GE(number, 0);
    EXPECT_LT(number, 1000);
    // The limit grows with the route but stays within 2 and 20. With a bus length of 12, a route
    // of 56 holds 10 buses and one of 112 holds 20, while 100000 still gives 20 and 0 still gives
    // 2. A bus length of 0 must not be divided by.
    struct Case {
        int32_t length;
        uint8_t busLength;
        int expected;
    } cases[] = {{0, 12, 2}, {10, 12, 2}, {112, 12, 20}, {56, 12, 10}, {100000, 12, 20}, {109, 0, 20}};
    for (const Case& c : cases) {
        route->length = c.length;
        busKind->length = c.busLength;
        route->kind = busKind;
        EXPECT_EQ(c.expected, route->MaxBuses()) << c.length << " " << int(c.busLength);
    }
    // The last row left a bus length of 0 behind, so the figures that allow 10 buses are set
    // again. 11 is then the first count refused and 10 the last one taken.
    route->length = 56;
    busKind->length = 12;
    notices.clear();
    EXPECT_EQ(0, route->SetBusCount(11));
    ASSERT_EQ(1u, notices.size());
    EXPECT_EQ("路線長度只能容納[10]輛公車", notices[0]);
    EXPECT_EQ(1, route->SetBusCount(10));
    EXPECT_EQ(10u, route->busCount);
    EXPECT_EQ(10 * busKind->firstValue, route->TransitValue());
    EXPECT_EQ(10 * busKind->thirdValue, TheBusPathManager.TotalBusValue());

    // The route made above counts too. The loop ends when the list is full, and one more request
    // must give null.
    while (TheBusPathManager.GetCount() < kMaxBusRoutes)
        ASSERT_NE(nullptr, TheBusPathManager.NewPath());
    EXPECT_EQ(nullptr, TheBusPathManager.NewPath()) << "bus tags have room for 254 routes";
}

TEST_F(BusWorld, BusesStartOnTheirIntervalAndNeverDivideByZero) {
    BusPath* route = Route({Stop(13, 18), Stop(29, 42)});
    ASSERT_GT(route->length, 0);
    // Written straight into the field, since the test wants the route's own handling of a count of
    // 0.
    route->busCount = 0;
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(nullptr, route->UpdateBuses(0, 1)) << "a route of no buses starts none";
    EXPECT_EQ(0, route->LaunchInterval());

    busKind->speedValue = 0.0f; // a kind that says nothing of its speed is not divided by
    route->busCount = 2;
    // For a length of 60 and two buses this is 60 / 2.6 * 10 = 230.7, cut to 230. A speedValue of
    // 0 leaves that figure as it is, and a speedValue of 2 halves it to 115.
    const int interval = static_cast<int>(route->length / (2 * 1.3) * 10.0);
    EXPECT_EQ(interval, route->LaunchInterval());
    busKind->speedValue = 2.0f;
    EXPECT_EQ(static_cast<int>(interval / 2.0f), route->LaunchInterval());

    CarDUnitClass* first = route->UpdateBuses(0, 1);
    ASSERT_NE(nullptr, first) << "the first bus starts at once";
    EXPECT_EQ(0, first->tag);
    EXPECT_EQ(1u, route->running);
    int waited = 0;
    CarDUnitClass* second = nullptr;
    // Only calls that start nothing are counted. With an interval of 115 the second bus comes on
    // the 116th call, after 115 empty ones.
    while (!second && waited < 10000) {
        second = route->UpdateBuses(0, 1);
        waited += second ? 0 : 1;
    }
    EXPECT_EQ(route->LaunchInterval(), waited);
    EXPECT_EQ(2u, route->running);
    // More than three whole intervals pass with both buses still running, since no car is stepped
    // here, so a third start would show.
    for (int i = 0; i < 3 * route->LaunchInterval() + 3; ++i)
        EXPECT_EQ(nullptr, route->UpdateBuses(0, 1)) << "no more buses than the count";
}

TEST_F(BusWorld, RunningCountsFollowTheTagsWhenARouteIsDeleted) {
    std::vector<BusPath*> routes = {Route({Stop(13, 10), Stop(13, 34)}), Route({Stop(21, 10), Stop(29, 50)}),
                                    Route({Stop(37, 18), Stop(53, 26)})};
    // Remembers each bus's route by address, because the tags are expected to change when a route
    // is deleted.
    std::map<CarDUnitClass*, BusPath*> owner;
    for (BusPath* r : routes) {
        r->busCount = 2;
        for (int k = 0; k < 2; ++k) {
            // Puts the counter far beyond any interval these routes can have, so the next call
            // starts a bus without the wait.
            r->launchCounter = 1 << 20;
            CarDUnitClass* bus = r->UpdateBuses(0, 1);
            ASSERT_NE(nullptr, bus);
            owner[bus] = r;
        }
    }
    for (int frame = 0; frame < 30; ++frame)
        StepCars();
    // The third route moves from index 2 to index 1, so its buses must be retagged from 2 to 1.
    // Buses left with the old tag would point past the end of the list.
    TheBusPathManager.DeletePathAt(1);
    ASSERT_EQ(2, TheBusPathManager.GetCount());
    for (CarDUnitClass* c : Cars()) {
        ASSERT_TRUE(owner.count(c));
        // The deleted route's pointer is only compared here, not followed.
        ASSERT_NE(routes[1], owner[c]) << "the deleted route's buses go with it";
        EXPECT_EQ(owner[c], TheBusPathManager.GetPath(c->tag)) << "a bus stays with its own route";
    }
    for (int i = 0; i < TheBusPathManager.GetCount(); ++i)
        EXPECT_EQ(static_cast<int>(TheBusPathManager.GetPath(i)->running), CarsOf(i)) << i;
    // The editor's recount agrees.
    for (BusPath* r : TheBusPathManager.paths)
        r->running = 7;
    // Each count was just set to 7, which no route can have with two buses, so a right answer must
    // come from counting the cars again.
    TheBusPathManager.ResetBusCounts();
    for (int i = 0; i < TheBusPathManager.GetCount(); ++i)
        EXPECT_EQ(static_cast<int>(TheBusPathManager.GetPath(i)->running), CarsOf(i)) << i;
    // A bus that goes lowers its own route's count.
    CarDUnitClass* last = Cars().back();
    // The tag has to be read before the delete, because the bus is gone when its route is looked
    // up.
    const int tag = last->tag;
    delete last;
    EXPECT_EQ(static_cast<int>(TheBusPathManager.GetPath(tag)->running), CarsOf(tag));
}

TEST_F(BusWorld, ABusGoesRoundItsStopsAndASurplusBusLeavesAtTheFirstStop) {
    StationUnitClass* a = Stop(13, 18);
    StationUnitClass* b = Stop(37, 42);
    BusPath* route = Route({a, b});
    route->busCount = 1;
    CarDUnitClass* bus = route->UpdateBuses(0, 1);
    ASSERT_NE(nullptr, bus);
    ASSERT_EQ(kCarDriving, bus->state);
    EXPECT_EQ(1, bus->stopIndex) << "a bus starts heading for the second stop";
    std::vector<int> visited;
    bool leftStop = false;
    for (int frame = 0; frame < 6000 && visited.size() < 3; ++frame) {
        const int before = bus->stopIndex;
        ASSERT_EQ(0, bus->Update()) << Describe(bus);
        leftStop = leftStop || bus->state == kCarLeavingStop;
        // stopIndex names the stop the bus is heading for, so it changes on arrival. Reaching b,
        // at index 1, records 0, which is why the expected list is 0, 1, 0.
        if (bus->stopIndex != before)
            visited.push_back(bus->stopIndex);
        ASSERT_EQ("", CheckInvariants());
    }
    ASSERT_EQ(3u, visited.size()) << "the bus reached b, then a, then b again";
    EXPECT_EQ((std::vector<int>{0, 1, 0}), visited);
    EXPECT_TRUE(leftStop) << "it crawls off each stop";
    // With fewer buses wanted than run, the bus leaves when it next reaches the first stop.
    route->busCount = 0;
    int frames = 0;
    // Update gives 0 while the bus goes on and 3 when it is finished. The bus is heading for stop
    // 0 at this point, so on arrival its index has already moved on to 1 when it stops.
    while (bus->Update() != 3 && frames < 6000)
        ++frames;
    EXPECT_LT(frames, 6000);
    EXPECT_EQ(kCarFinished, bus->state);
    EXPECT_EQ(1, bus->stopIndex);
}

TEST_F(BusWorld, PathDataRoutesRoundTripAndBadRecordsAreRefused) {
    StationUnitClass* a = Stop(13, 18);
    StationUnitClass* b = Stop(29, 42);
    StationUnitClass* c = Stop(45, 10);
    // The loaded route can only get this same kind back if it is registered.
    ASSERT_EQ(1, RegisterCarKind(busKind));
    BusPath* one = Route({a, b, c});
    one->busCount = 3;
    std::strcpy(one->name, "環城線");
    BusPath* two = Route({c, a});
    two->kind = nullptr;
    two->busCount = 1;
    const int32_t lengths[2] = {one->length, two->length};
    ByteWriter out;
    TheBusPathManager.Save(out);
    // Two bytes of route count, then for each route 38 fixed bytes, 30 of them the name, and 2
    // bytes per stop: 2 + 44 + 42 = 88.
    EXPECT_EQ(2u + (30 + 2 + 4 + 2 + 3 * 2) + (30 + 2 + 4 + 2 + 2 * 2), out.bytes.size());
    TheBusPathManager.Clear();
    {
        ByteReader in(out.bytes.data(), out.bytes.size());
        ASSERT_TRUE(TheBusPathManager.Load(in));
        EXPECT_EQ(out.bytes.size(), in.Position());
    }
    ASSERT_EQ(2, TheBusPathManager.GetCount());
    BusPath* r = TheBusPathManager.GetPath(0);
    EXPECT_STREQ("環城線", r->name);
    EXPECT_EQ(busKind, r->kind);
    EXPECT_EQ(3u, r->busCount);
    // The stations were not touched by clearing the routes, so the stops must come back as the
    // very same objects.
    EXPECT_EQ((std::vector<UnitBaseClass*>{a, b, c}), r->stops);
    EXPECT_EQ(lengths[0], r->length) << "a loaded route is measured again";
    EXPECT_EQ(nullptr, TheBusPathManager.GetPath(1)->kind);
    EXPECT_EQ(lengths[1], TheBusPathManager.GetPath(1)->length);

    // The offsets follow the record layout. Byte 40 is the low byte of the first route's first
    // stop. Byte 1 is the high byte of the route count, so setting it to 1 turns 2 into 258, over
    // the limit of 254.
    struct Bad {
        const char* what;
        size_t at; // a byte to change, or the size to cut to
        uint8_t value;
        bool cut;
        const char* logged;
    } bad[] = {
        {"cut inside the stops", out.bytes.size() - 1, 0, true, "stops cut short"},
        {"cut inside the head", 2 + 20, 0, true, "Bus route cut short"},
        {"a stop naming no station", 2 + 38, 0xFE, false, "names no bus stop"},
        {"more routes than tags", 1, 0x01, false, "more than 254"},
    };
    for (const Bad& c2 : bad) {
        std::vector<uint8_t> bytes = out.bytes;
        if (c2.cut)
            bytes.resize(c2.at);
        else
            bytes[c2.at] = c2.value;
        TheBusPathManager.Clear();
        std::remove("error.lst");
        ByteReader in(bytes.data(), bytes.size());
        EXPECT_FALSE(TheBusPathManager.Load(in)) << c2.what;
        EXPECT_NE(std::string::npos, pixtest::ReadText("error.lst").find(c2.logged)) << c2.what;
        // The first route has three buses and the second has one. When the cut falls in the second
        // route's stops the first may stay, but a half-read second one would show a count other
        // than 3.
        for (const BusPath* p : TheBusPathManager.paths)
            EXPECT_EQ(3u, p->busCount) << "only whole routes are kept: " << c2.what;
    }
    // The kind has to leave the registry before TearDown deletes it.
    TheBusPathManager.Clear();
    ClearCarKinds();
}

} // namespace
} // namespace cartest
