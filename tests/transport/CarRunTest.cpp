// Scripted runs of many cars on synthetic road maps, with the invariants checked after every frame.
#include "CarWorld.h"

#include "host/Random.h"
#include "transport/network/Expressway.h"
#include "world/units/ConnectionKindBase.h"
#include "world/units/ConnectionUnitClass.h"
#include "world/units/NodeUnitClass.h"
#include "world/units/SectionUnitClass.h"

#include <set>

namespace cartest {
namespace {

// Fixture shared by the runs below: Spawn fills a map with cars and Run steps them, returning
// totals that the tests compare with loose lower bounds rather than exact paths.
class CarRun : public CarWorld {
protected:
    // Cars on random road cells heading for random road cells; every tenth a police car.
    void Spawn(int count, const std::vector<std::pair<int, int>>& roads) {
        // `count` is the number of attempts, not of cars. A cell that is occupied or too close to
        // another car uses up its turn, so callers read Cars().size() when they need the real
        // number.
        for (int i = 0; i < count; ++i) {
            const auto& s = roads[static_cast<size_t>(host::rand()) % roads.size()];
            if (TheMapView.GetMovers(s.first, s.second) || TheMapView.GetMovers(s.first, s.second - 1) ||
                TheMapView.GetMovers(s.first, s.second + 1) || TheMapView.GetMovers(s.first - 1, s.second) ||
                TheMapView.GetMovers(s.first + 1, s.second))
                continue; // the traffic starts cars only where the road is free
            // The destination is drawn only once the start is accepted, so a skipped attempt takes
            // one random number and a placed car two. Changing this order changes the whole run
            // for a given seed. Start and destination may be the same cell.
            const auto& d = roads[static_cast<size_t>(host::rand()) % roads.size()];
            new CarDUnitClass(s.first, s.second, d.first, d.second, kNoBusRoute,
                              i % 10 == 9 ? policeKind : privateKind);
        }
    }
    // Collects the cells row by row, so the same map and seed give the same starts. Call it after
    // the roads are laid; Spawn takes a remainder by the list's size, so the list must not be
    // empty.
    static std::vector<std::pair<int, int>> WayCells() {
        std::vector<std::pair<int, int>> out;
        for (int y = 0; y < TheMapView.height; ++y)
            for (int x = 0; x < TheMapView.width; ++x)
                if (TheMapView.GetCode(x, y, nullptr) == 3)
                    out.emplace_back(x, y);
        return out;
    }
    // Runs the frames, ticking the signals each frame; fails at the first broken invariant.
    struct Figures {
        float travelled = 0;
        int turns = 0;
        // Counted in car-frames: one car held for 50 frames adds 50.
        int waitingAtRed = 0;
        int removed = 0;
    };
    Figures Run(int frames) {
        Figures f;
        std::map<CarDUnitClass*, int> direction;
        for (int i = 0; i < frames; ++i) {
            TickTrafficSignals();
            // Positions are taken before the step and looked up by pointer afterwards. The second
            // loop walks the current list again, so a car removed by StepCars is never
            // dereferenced.
            std::map<CarDUnitClass*, std::pair<float, float>> before;
            for (CarDUnitClass* c : Cars())
                before[c] = {c->position[0], c->position[1]};
            f.removed += StepCars();
            for (CarDUnitClass* c : Cars()) {
                auto it = before.find(c);
                if (it == before.end())
                    continue;
                const float moved =
                    std::hypot(c->position[0] - it->second.first, c->position[1] - it->second.second);
                f.travelled += moved;
                // A red signal stops a car without taking its speed, so standing still with speed
                // left marks the wait. Phase 0 is left out because it holds neither heading.
                if (moved == 0.0f && c->speed > 0.0f && c->NextType() == kTileCrossing &&
                    TrafficSignalPhase != 0)
                    ++f.waitingAtRed;
                auto d = direction.find(c);
                // A car seen for the first time has no earlier heading and counts no turn; a
                // U-turn counts as one.
                if (d != direction.end() && d->second != c->Dir())
                    ++f.turns;
                direction[c] = c->Dir();
            }
            const std::string broken = CheckInvariants();
            if (!broken.empty()) {
                // This records the failure without ending the test, so the caller still checks its
                // bounds against the totals gathered so far.
                ADD_FAILURE() << "frame " << i << ": " << broken;
                return f;
            }
        }
        return f;
    }
};

TEST_F(CarRun, TwoLaneGridWithSignalledJunctions) {
    host::srand(7);
    TwoLaneGrid(8, 56, 8);
    Spawn(400, WayCells());
    const int placed = static_cast<int>(Cars().size());
    ASSERT_GT(placed, 150);
    const Figures f = Run(1500);
    // Positions run at 16 to a cell, so 200 per car is an average of 12.5 cells.
    EXPECT_GT(f.travelled, placed * 200.0f) << "cars hardly moved";
    EXPECT_GT(f.turns, 100) << "cars never turned at the junctions";
    EXPECT_GT(f.waitingAtRed, 100) << "no car waited at a red signal";
}

TEST_F(CarRun, NarrowRoadsWithOneCellJunctions) {
    host::srand(11);
    NarrowGrid(6, 54, 8);
    Spawn(150, WayCells());
    const Figures f = Run(1200);
    // The bound uses the 150 attempts, so it asks more of each car when fewer were placed.
    EXPECT_GT(f.travelled, 150 * 100.0f);
    EXPECT_GT(f.turns, 50);
}

TEST_F(CarRun, DeadEndRemovesTheCarsThatReachIt) {
    // One two-lane road along y ending at y = 10 with nothing beyond.
    for (int y = 10; y < 50; ++y)
        for (int k = 0; k < 2; ++k)
            TheMapView.SetUnit(20 + k, y, Road(1, 2, k));
    // Starts at y = 45, 40, 35, 30 and 25, all heading for y = 2, which lies past the end of the
    // road.
    for (int i = 0; i < 5; ++i)
        new CarDUnitClass(21, 45 - 5 * i, 21, 2, kNoBusRoute, privateKind);
    ASSERT_EQ(5u, Cars().size());
    const Figures f = Run(1500);
    EXPECT_EQ(5, f.removed);
    EXPECT_TRUE(Cars().empty());
}

TEST_F(CarRun, ALoopOverAnExpresswayClimbsItsTerminalsAndComesDown) {
    // The pools are emptied first because the terminals are found below by walking the whole
    // connection pool, which must hold only this deck's.
    NodeUnitPool.Reset();
    SectionUnitPool.Reset();
    ConnectionUnitPool.Reset();
    // A rectangle of two-lane roads with bends at its corners; its west side, x = 10..11, rises onto an
    // expressway at level 2 between y = 10 and y = 40.
    auto roadY = [](int x, int y1, int y2) {
        for (int y = y1; y <= y2; ++y)
            for (int k = 0; k < 2; ++k)
                TheMapView.SetUnit(x + k, y, Road(1, 2, k));
    };
    auto roadX = [](int y, int x1, int x2) {
        for (int x = x1; x <= x2; ++x)
            for (int k = 0; k < 2; ++k)
                TheMapView.SetUnit(x, y + k, Road(2, 2, k));
    };
    // The two western stretches leave rows 11 to 39 without road; the deck spans that gap and
    // overlaps them at rows 10 and 40.
    roadY(10, 6, 10);
    roadY(10, 40, 52);
    roadY(30, 6, 52);
    roadX(4, 12, 29);
    roadX(53, 12, 29);
    for (int cx : {10, 30})
        for (int cy : {4, 53})
            for (int i = 0; i < 2; ++i)
                for (int j = 0; j < 2; ++j)
                    TheMapView.SetUnit(cx + i, cy + j, Junction(2, 2, i, j));
    SectionUnitClass* deck = SectionUnitClass::Create(10, 10, 2, 11, 40, &ExpresswayInstance, 2, 0);
    ASSERT_NE(nullptr, deck);
    std::vector<ConnectionUnitClass*> ends;
    for (void* p = ConnectionUnitPool.First(); p; p = ConnectionUnitPool.Next())
        ends.push_back(static_cast<ConnectionUnitClass*>(p));
    ASSERT_EQ(2u, ends.size());
    for (ConnectionUnitClass* t : ends)
        ASSERT_EQ(ConnectionKindBase::kTerminal, t->KindByte());
    // The tracing of road terminals is not part of this map: each end is linked to the other.
    ends[0]->link[0] = ends[1];
    ends[1]->link[0] = ends[0];
    host::srand(3);
    std::vector<std::pair<int, int>> ground = WayCells();
    Spawn(40, ground);
    // And a few started on the deck itself.
    for (int y = 17; y <= 33; y += 4)
        for (int x = 10; x <= 11; ++x)
            new CarDUnitClass(x, y, 30, 50, kNoBusRoute, privateKind);
    // Five rows (17, 21, 25, 29, 33) by two lanes make ten cars. The exact count also shows that
    // no car from Spawn began at deck height.
    int onDeck = 0;
    for (CarDUnitClass* c : Cars())
        onDeck += c->position[2] == 30.0f && c->state == kCarDriving;
    EXPECT_EQ(10, onDeck) << "cars start on a section at its height";
    ASSERT_GT(Cars().size(), 30u);
    float highest = 0;
    int crossings = 0;
    // Remembers the last clear level of each car. Heights between 0 and 25 leave it alone, so a
    // car going 30, 12, 0 counts one descent at 0, and wavering on the slope counts none.
    std::map<CarDUnitClass*, bool> wasUp;
    // Stepped here instead of through Run because the heights have to be read after every frame.
    for (int i = 0; i < 3000; ++i) {
        TickTrafficSignals();
        StepCars();
        for (CarDUnitClass* c : Cars()) {
            highest = std::max(highest, c->position[2]);
            const bool up = c->position[2] > 25.0f;
            if (wasUp[c] && c->position[2] == 0.0f)
                ++crossings;
            if (up || c->position[2] == 0.0f)
                wasUp[c] = up;
        }
        const std::string broken = CheckInvariants();
        ASSERT_EQ("", broken) << "frame " << i;
    }
    EXPECT_GE(highest, 29.9f) << "no car drove on the deck";
    EXPECT_GT(crossings, 10) << "cars came down the far terminal onto the road";
    EXPECT_GT(Cars().size(), 10u) << "the expressway swallowed the cars";
    // Cars go first, while the units they drive on still exist, then the terminals, then the
    // section they were created with.
    ClearCars();
    DestroyUnits<ConnectionUnitClass>(ConnectionUnitPool);
    DestroyUnits<SectionUnitClass>(SectionUnitPool);
    NodeUnitPool.Reset();
}

} // namespace
} // namespace cartest
