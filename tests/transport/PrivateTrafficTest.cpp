// Private traffic on a dense road grid: spawn points and new cars only in the active area round the
// view and never more than the car limit, the area following the view and vanishing at the smallest
// zoom, an occupied start cell retried once a tick, and destinations that never divide by zero.
#include "TrafficFixture.h"

#include "host/Random.h"
#include "platform/graphics/Projection.h"
#include "transport/vehicles/TrafficGenerator.h"
#include "world/units/MapUnit.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

namespace cartest {
namespace {

class TrafficWorld : public TrafficFixture {
protected:
    void SetUp() override {
        TrafficFixture::SetUp();
        RegisterCarKind(policeKind);
        host::srand(5);
    }
    // Two-lane roads every four cells over the whole map, every road cell an open end, every cell
    // of the densest kind, so that nearly every newly visible road cell wants a car.
    static void DenseCity() {
        TwoLaneGrid(2, 61, 4);
        for (int y = 0; y < TheMapView.height; ++y)
            for (int x = 0; x < TheMapView.width; ++x) {
                _MapUnit* c = TheMapView.Cell(x, y);
                c->At(14) = 255;
                if ((c->unit & 0xC000) == 0x4000)
                    c->unit |= 4;
            }
    }
    static void Centre(int x, int y) {
        TheMapView.centerX = x;
        TheMapView.centerY = y;
    }
    static bool Near(const TrafficArea& a, int x, int y, int margin) {
        return x >= a.left - margin && y >= a.top - margin && x < a.right + margin && y < a.bottom + margin;
    }
};

TEST_F(TrafficWorld, CarsStartOnlyRoundTheViewAndNeverBeyondTheLimit) {
    DenseCity();
    Centre(32, 8);
    TrafficGenerator& t = TheTrafficGenerator;
    t.Rebuild();
    // The view-relative corners (-24, 0) and (17, 41) from the centre.
    EXPECT_EQ(8, t.area.left);
    EXPECT_EQ(8, t.area.top);
    EXPECT_EQ(49, t.area.right);
    EXPECT_EQ(49, t.area.bottom);
    EXPECT_EQ(kPrivateCarLimit, t.carLimit);
    ASSERT_FALSE(t.spawnPoints.empty());
    for (const TrafficCell& s : t.spawnPoints)
        EXPECT_TRUE(t.area.Contains(s.x, s.y)) << s.x << "," << s.y;
    EXPECT_EQ(static_cast<int>(kPrivateCarLimit), TrafficGenerator::GetCarCount())
        << "far more road cells wanted a car than the limit allows";
    for (CarDUnitClass* c : Cars())
        EXPECT_TRUE(Near(t.area, CellOf(c->position[0]), CellOf(c->position[1]), 1)) << Describe(c);
    for (int i = 0; i < 20; ++i)
        t.Update();
    EXPECT_EQ(static_cast<int>(kPrivateCarLimit), TrafficGenerator::GetCarCount())
        << "at the limit no trip starts";

    // Cars come and go; new ones start only round the view, and the count never passes the limit.
    std::set<const void*> known;
    for (CarDUnitClass* c : Cars())
        known.insert(c);
    int started = 0;
    for (int tick = 0; tick < 200; ++tick) {
        if (tick % 20 == 0) {
            std::vector<CarDUnitClass*> cars = Cars();
            for (size_t i = 0; i < cars.size() && i < 5; ++i) {
                known.erase(cars[i]); // gone off the map or arrived; its slot may come back
                delete cars[i];
            }
        }
        for (CarDUnitClass* c : Cars())
            if (c->Update() == 3) {
                known.erase(c);
                delete c;
            }
        t.Update();
        ASSERT_LE(TrafficGenerator::GetCarCount(), static_cast<int>(kPrivateCarLimit));
        for (CarDUnitClass* c : Cars())
            if (known.insert(c).second) {
                ++started;
                // A car that could not be placed still holds its start cell as it was given.
                const bool placed = c->reference[0] >= 0.0f;
                const int x = placed ? CellOf(c->position[0]) : static_cast<int>(c->position[0]);
                const int y = placed ? CellOf(c->position[1]) : static_cast<int>(c->position[1]);
                EXPECT_TRUE(Near(t.area, x, y, 3)) << Describe(c);
            }
    }
    EXPECT_GT(started, 0) << "cars that leave are replaced";

    // The view moves down: spawn points that left the area go, new ones come from the new rows.
    Centre(32, 20);
    t.Rebuild();
    EXPECT_EQ(20, t.area.top);
    for (const TrafficCell& s : t.spawnPoints)
        EXPECT_TRUE(t.area.Contains(s.x, s.y)) << s.x << "," << s.y;
    EXPECT_LE(TrafficGenerator::GetCarCount(), static_cast<int>(kPrivateCarLimit));
}

TEST_F(TrafficWorld, AtTheSmallestZoomThereIsNoAreaAndNoTraffic) {
    DenseCity();
    Centre(32, 32);
    TheTrafficGenerator.Rebuild();
    ASSERT_FALSE(TheTrafficGenerator.spawnPoints.empty());
    ClearCars();
    ZoomDivisor = 4;
    TheTrafficGenerator.Rebuild();
    EXPECT_TRUE(TheTrafficGenerator.area.Empty());
    EXPECT_TRUE(TheTrafficGenerator.spawnPoints.empty());
    for (int i = 0; i < 10; ++i)
        TheTrafficGenerator.Update();
    EXPECT_EQ(0, TrafficGenerator::GetCarCount());

    // Without a private car kind nothing is rebuilt at all.
    ZoomDivisor = 1;
    ClearCarKinds();
    RegisterCarKind(policeKind);
    TheTrafficGenerator.Rebuild();
    EXPECT_TRUE(TheTrafficGenerator.area.Empty());
    EXPECT_EQ(0, TrafficGenerator::GetCarCount());
}

TEST_F(TrafficWorld, AnOccupiedStartIsRetriedOnceATick) {
    TwoLaneGrid(4, 60, 12);
    TheTrafficGenerator.carLimit = kPrivateCarLimit;
    auto* blocker = new CarDUnitClass(16, 34, 16, 60, kNoBusRoute, privateKind);
    ASSERT_EQ(kCarDriving, blocker->state);
    const int bx = CellOf(blocker->position[0]), by = CellOf(blocker->position[1]);
    ASSERT_NE(nullptr, TheMapView.GetMovers(bx, by));
    EXPECT_EQ(nullptr, TheTrafficGenerator.SpawnCar(bx, by, 1));
    ASSERT_EQ(1u, TheTrafficGenerator.pendingTrips.size());
    for (int i = 0; i < 3; ++i) {
        TheTrafficGenerator.Update();
        EXPECT_EQ(1u, TheTrafficGenerator.pendingTrips.size()) << "queued anew, not twice";
        EXPECT_EQ(1, TrafficGenerator::GetCarCount());
    }
    delete blocker;
    TheTrafficGenerator.Update();
    EXPECT_TRUE(TheTrafficGenerator.pendingTrips.empty());
    ASSERT_EQ(1, TrafficGenerator::GetCarCount());
    EXPECT_EQ(privateKind, Cars()[0]->kind) << "a retried trip is a private car of class 1";
}

TEST_F(TrafficWorld, DestinationsLieOnTheEdgesTowardTheReferenceEvenAtACorner) {
    const int w = TheMapView.width, h = TheMapView.height;
    struct Case {
        TrafficCell r;
        int x, y;
    } cases[] = {
        {{w, h}, 10, 10}, // the reference is the far corner itself: nothing to divide by
        {{0, 0}, 10, 10}, // the near corner itself
        {{30, 30}, 10, 50},
        {{30, 30}, 50, 10},
    };
    for (const Case& c : cases)
        for (int seed = 0; seed < 200; ++seed) {
            host::srand(static_cast<unsigned>(seed));
            TrafficCell out;
            EXPECT_EQ(0, TheTrafficGenerator.PickDestination(c.r, c.x, c.y, &out, 0));
            EXPECT_TRUE(out.x >= 0 && out.x <= w && out.y >= 0 && out.y <= h) << out.x << "," << out.y;
            EXPECT_TRUE(out.x == 0 || out.x == w || out.y == 0 || out.y == h)
                << "on an edge: " << out.x << "," << out.y;
        }
    TheTrafficGenerator.spawnPoints.push_back(TrafficCell{7, 9});
    int toSpawn = 0;
    for (int seed = 0; seed < 200; ++seed) {
        host::srand(static_cast<unsigned>(seed));
        TrafficCell out;
        if (TheTrafficGenerator.PickDestination(TrafficCell{30, 30}, 10, 10, &out, 0) == 5) {
            ++toSpawn;
            EXPECT_EQ(7, out.x);
            EXPECT_EQ(9, out.y);
        }
    }
    EXPECT_GT(toSpawn, 10) << "about one trip in five heads for a spawn point";
    EXPECT_LT(toSpawn, 80);
}

} // namespace
} // namespace cartest
