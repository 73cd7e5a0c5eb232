// Aircraft in flight and on the ground: the first update, the speed each state aims at, waiting at a
// berth and at the runway, the push-back, the straight flight off the map and the world's bounds that
// follow the map's size, and a day of arrivals and departures on the generated airport.
#include "AircraftWorld.h"

#include "support/DatagenFolder.h"
#include "transport/transit/AirportSeams.h"
#include "world/units/PortUnitClass.h"

#include <cmath>
#include <set>

namespace airtest {
namespace {

AirDUnitClass* FreeFlight(float x, float y) {
    return new AirDUnitClass(static_cast<int>(x), static_cast<int>(y), 100, nullptr, nullptr, 1);
}

TEST_F(AircraftTest, FirstUpdateTakesOffFromCreationAndSpeedsSettleWithinAStep) {
    AirDUnitClass* a = FreeFlight(1000, 1000);
    EXPECT_EQ(kAirFlying, a->state) << "never left in state 0";
    EXPECT_EQ(kAirCreated, a->previousState);
    EXPECT_EQ(0, a->Draw()) << "drawn, not skipped as new";
    struct Case {
        uint8_t state;
        float from, after;
    } cases[] = {
        {kAirToBerth, 1.5f, 1.5f},  // 1.5 - 0.32 = 1.18 < 1.28, back up by 0.32
        {kAirTaxiing, 1.0f, 1.32f}, // below 2.24: up a step
        {kAirLanding, 16.0f, 15.68f},
        // A speed at its target stays there.
        {kAirPushBack, AirDUnitClass::TargetSpeed(kAirPushBack), AirDUnitClass::TargetSpeed(kAirPushBack)},
        {kAirFlying, AirDUnitClass::TargetSpeed(kAirFlying), AirDUnitClass::TargetSpeed(kAirFlying)},
    };
    for (const Case& c : cases) {
        a->state = a->previousState = c.state;
        a->speed = c.from;
        a->Update();
        EXPECT_NEAR(c.after, a->speed, 1e-4) << "state " << int(c.state);
    }
}

// Off its route an aircraft keeps to the axis of its last step; the world it may stay in is the map
// and a margin, so a large map keeps aircraft spawned at its far edge.
TEST_F(AircraftTest, StraightFlightLeavesTheWorldThatFollowsTheMapSize) {
    AirDUnitClass* a = FreeFlight(5000, 100);
    a->reference[0] = 5000, a->reference[1] = 90;
    a->position[0] = 5000, a->position[1] = 100;
    const float step = a->speed;
    a->Update();
    EXPECT_FLOAT_EQ(5000, a->position[0]);
    EXPECT_FLOAT_EQ(100 + step, a->position[1]);
    TheMapView.width = TheMapView.height = 500;
    int frames = 0;
    while (AircraftInWorld(a->position[0], a->position[1]) && frames < 2000) {
        a->Update();
        ++frames;
    }
    EXPECT_GT(a->position[1], 10500) << "the world of a 500-cell map ends at 10500";
    EXPECT_LT(a->position[1], 10500 + 2 * step);
    struct Case {
        int cells;
        float x, y;
        bool inside;
    } cases[] = {
        {1000, 19900, 19900, true}, {1000, 20499, 100, true}, {1000, 20501, 100, false},
        {100, 2400, 100, true},     {100, 2600, 100, false},  {1000, -499, 100, true},
        {1000, 100, -501, false},
    };
    for (const Case& c : cases) {
        TheMapView.width = TheMapView.height = c.cells;
        EXPECT_EQ(c.inside, AircraftInWorld(c.x, c.y)) << c.cells << " cells at " << c.x << "," << c.y;
    }
    // The frame removes the aircraft only once it has left.
    TheMapView.width = TheMapView.height = 1000;
    a->position[0] = 19000, a->position[1] = 19000;
    StepAircraft(0);
    EXPECT_EQ(1u, Aircraft().size()) << "an aircraft at the far edge of a large map vanished";
    a->position[1] = 21000;
    StepAircraft(0);
    EXPECT_TRUE(Aircraft().empty());
}

// A lane whose runway is taken keeps its aircraft circling within 300 of each side of it, and hands
// it on as soon as the runway is clear.
TEST_F(AircraftTest, LaneKeepsItsAircraftCirclingUntilTheRunwayIsClear) {
    RouteList list;
    ASSERT_TRUE(list.Parse(RouteText({{{400, 100, 100, {2, 0, 0}, 0, "LANE"},
                                       {100, 100, 0, {3, 0, 0}, 0, "RUNWAYIN"},
                                       {20, 100, 0, {0, 0, 0}, 0, "RUNWAYOUT"}}}),
                           1000, 1000, 80, 80, 0))
        << Log();
    RouteNode** n = list.routes[0];
    AirDUnitClass* blocker = FreeFlight(1000, 1000);
    ASSERT_EQ(1, n[2]->Enter(blocker, 1020, 1100, 0, 0, 4));
    blocker->state = blocker->previousState = kAirWaiting;
    blocker->waitTimer = 60000;
    auto* a = new AirDUnitClass(2000, 1100, 100, n[0], nullptr, 3);
    ASSERT_EQ(n[0], a->currentNode);
    float farthest = 0, travelled = 0;
    for (int f = 0; f < 600; ++f) {
        const float x = a->position[0], y = a->position[1];
        a->Update();
        ExpectRouteInvariants(list, "frame " + std::to_string(f));
        if (f > 40) { // past the approach
            const float dx = a->position[0] - 1400, dy = a->position[1] - 1100;
            farthest = std::max(farthest, std::sqrt(dx * dx + dy * dy));
        }
        travelled += std::hypot(a->position[0] - x, a->position[1] - y);
    }
    EXPECT_EQ(n[0], a->currentNode) << "entered the runway while it was taken";
    EXPECT_LE(farthest, 601.0f);
    EXPECT_GT(travelled, 600 * 10.0f) << "stood still in the air";
    blocker->LeaveRoute();
    for (int f = 0; f < 400 && a->currentNode == n[0]; ++f)
        a->Update();
    EXPECT_EQ(n[1], a->currentNode) << "still circling with the runway clear";
    ExpectRouteInvariants(list, "on the runway");
}

// The generated airport: a parked aircraft waits 2000 to 4999 frames without moving, a departing one
// holds 30 frames at the runway start, and a pushed-back one stays pushed back until it has left
// its push-back point.
class AirportDay : public AircraftTest {
protected:
    void SetUp() override {
        AircraftTest::SetUp();
        InstallAirportSeams();
        routes_ = static_cast<RouteList*>(ThePortHooks.loadRoutes("airport", 2000, 2000, 80, 80, 0));
        ASSERT_NE(nullptr, routes_);
        ASSERT_EQ(1, routes_->routeCount) << data_.Log();
    }
    void TearDown() override {
        ThePortHooks.freeRoutes(routes_);
        ThePortHooks = PortHooks{nullptr, nullptr, nullptr, nullptr};
        AircraftTest::TearDown();
    }
    // An arrival at the edge the airport's approach faces, as an airport lets one come.
    AirDUnitClass* Arrive(int r) {
        float px, py, qx, qy;
        void* node = nullptr;
        if (!ThePortHooks.entryOf(routes_, &px, &py, &qx, &qy, &node))
            return nullptr;
        const SpawnPoint s =
            PortUnitClass::PickSpawnPoint(px, py, qx, qy, r, TheMapView.width, TheMapView.height);
        return static_cast<AirDUnitClass*>(ThePortHooks.newPlane(s.x, s.y, node, 0, s.edge));
    }
    const RouteNode* NodeOf(int type) const {
        for (int i = 0; i < routes_->counts[0]; ++i)
            if (routes_->routes[0][i]->type == type)
                return routes_->routes[0][i];
        return nullptr;
    }

    datatest::LinkedDataFolder data_;
    RouteList* routes_ = nullptr;
};

TEST_F(AirportDay, ParkingHoldingAndPushBackFollowTheirRules) {
    AirDUnitClass* a = Arrive(1);
    ASSERT_NE(nullptr, a);
    EXPECT_EQ(routes_->routes[0][0], a->currentNode);
    int frames = 0;
    auto runUntil = [&](auto done) {
        for (int i = 0; i < 20000 && !done(); ++i, ++frames) {
            a->Update();
            ExpectRouteInvariants(*routes_, "frame " + std::to_string(frames));
            if (HasFailure())
                return;
        }
    };
    runUntil([&] { return a->state == kAirWaiting && a->previousState == kAirParked; });
    ASSERT_EQ(kAirWaiting, a->state) << "never parked";
    EXPECT_TRUE(a->currentNode->IsBerth());
    EXPECT_GE(a->waitTimer, 1999);
    EXPECT_LE(a->waitTimer, 4998);
    const float parked[2] = {a->position[0], a->position[1]};
    int waited = 1;
    while (a->state == kAirWaiting) {
        a->Update();
        ++waited;
        ASSERT_FLOAT_EQ(parked[0], a->position[0]) << "moved while parked";
        ASSERT_FLOAT_EQ(parked[1], a->position[1]);
    }
    EXPECT_GE(waited, 2000);
    EXPECT_LE(waited, 4999);
    EXPECT_EQ(AirDUnitClass::kDeparting, a->routeFlag);
    // Pushed back onto the track behind the berth, and taxiing only once it leaves that track.
    runUntil([&] { return a->state == kAirPushBack; });
    ASSERT_EQ(kAirPushBack, a->state);
    runUntil([&] { return a->currentNode->type == kNodeTrack; });
    ASSERT_EQ(kNodeTrack, a->currentNode->type);
    EXPECT_EQ(kAirPushBack, a->state) << "entering the track ended the push-back";
    const RouteNode* pushBack = a->currentNode;
    runUntil([&] { return a->state != kAirPushBack; });
    EXPECT_NE(pushBack, a->currentNode);
    EXPECT_EQ(kAirTaxiing, a->state);
    // Holding at the runway start: 30 frames without a route step.
    runUntil([&] { return a->state == kAirHolding || a->state == kAirWaiting; });
    ASSERT_EQ(NodeOf(kNodeRunwayIn), a->currentNode);
    int still = 1; // the frame it stopped in, as for the berth
    const float at[2] = {a->position[0], a->position[1]};
    while (a->state == kAirHolding || a->state == kAirWaiting) {
        a->Update();
        ++still;
        ASSERT_FLOAT_EQ(at[0], a->position[0]);
        ASSERT_FLOAT_EQ(at[1], a->position[1]);
    }
    EXPECT_EQ(30, still);
    // It takes off and leaves the route by the climb-out, flying straight on to the west.
    runUntil([&] { return a->currentNode == nullptr; });
    ASSERT_EQ(nullptr, a->currentNode);
    const float x = a->position[0];
    a->Update();
    EXPECT_LT(a->position[0], x);
    ExpectRouteInvariants(*routes_, "after the take-off");
    EXPECT_EQ(3, NodeOf(kNodeCheckIn)->allowed) << "the departed aircraft kept a check-in place";
}

// A scripted day: arrivals now and then from every side, stepped by the game frame's own step; after
// every frame nodes and aircraft agree and no check-in place is lost or made up.
TEST_F(AirportDay, ADayOfArrivalsAndDeparturesKeepsTheRouteInvariants) {
    constexpr int kFrames = 40000;
    int arrivals = 0, departures = 0, mostParked = 0, mostOnRoute = 0;
    std::set<const AirDUnitClass*> departed;
    for (int f = 0; f < kFrames; ++f) {
        if (f % 300 == 0 && Arrive(f / 300 % 3))
            ++arrivals;
        StepAircraft(1);
        int parked = 0, onRoute = 0;
        for (AirDUnitClass* a : Aircraft()) {
            parked += a->state == kAirWaiting && a->routeFlag == AirDUnitClass::kArriving;
            onRoute += a->currentNode != nullptr;
            if (!a->currentNode && a->routeFlag == AirDUnitClass::kDeparting && departed.insert(a).second)
                ++departures;
        }
        mostParked = std::max(mostParked, parked);
        mostOnRoute = std::max(mostOnRoute, onRoute);
        ExpectRouteInvariants(*routes_, "frame " + std::to_string(f));
        ASSERT_FALSE(HasFailure()) << "frame " << f;
        for (auto it = departed.begin(); it != departed.end();)
            it = AirDUnitPool.IsFree(*it) ? departed.erase(it) : std::next(it);
    }
    EXPECT_GE(arrivals, 8);
    EXPECT_GE(departures, 5) << "aircraft landed but few took off again";
    EXPECT_EQ(3, mostParked) << "every berth in use at the busiest time, and no more";
    EXPECT_LE(routes_->CountOccupied(-1), 4) << "more aircraft than 1.2 x the berths";
    EXPECT_LE(mostOnRoute, 4);
}

} // namespace
} // namespace airtest
