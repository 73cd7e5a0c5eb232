// The frame's car step against a plain walk of the pool: the same cars in the same places after
// every frame, and the same cars told that they stayed or ended.
#include "CarWorld.h"

#include "host/Random.h"
#include "transport/vehicles/CarStepping.h"
#include "transport/vehicles/TurnRecord.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace cartest {
namespace {

std::vector<uint32_t>* Told = nullptr;

uint32_t Bits(float f) {
    uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return u;
}

// What a car shows after its step, as exact bits.
void Note(std::vector<uint32_t>* into, const CarDUnitClass* car, uint32_t mark) {
    into->insert(into->end(), {mark, Bits(car->position[0]), Bits(car->position[1]), Bits(car->position[2]),
                               Bits(car->speed), car->flags, car->state});
}

class CarStepping : public CarWorld {
protected:
    // The 64 x 64 grid of two-lane roads, and its road cells.
    static std::vector<std::pair<int, int>> RoadGrid() {
        TwoLaneGrid(8, 56, 8);
        std::vector<std::pair<int, int>> roads;
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
                if (TheMapView.GetCode(x, y, nullptr) == 3)
                    roads.emplace_back(x, y);
        return roads;
    }
    // Up to n cars, the last a police car, each from a random road cell to another where the start is
    // free and the pool has room.
    void JoinCars(const std::vector<std::pair<int, int>>& roads, int n) {
        for (int i = 0; i < n; ++i) {
            const auto& s = roads[static_cast<size_t>(host::rand()) % roads.size()];
            const auto& d = roads[static_cast<size_t>(host::rand()) % roads.size()];
            if (!TheMapView.GetMovers(s.first, s.second) && CarDUnitPool.freeCount > 0)
                new CarDUnitClass(s.first, s.second, d.first, d.second, kNoBusRoute,
                                  i == n - 1 ? policeKind : privateKind);
        }
    }
    // A fresh grid with seeded cars; answers the trace of `frames` frames of `step`.
    std::vector<uint32_t> Trace(void (*step)(), int frames) {
        ClearCars();
        TheMapView.Release();
        EXPECT_EQ(1, TheMapView.CreateBlank(64, 64));
        ResetTrafficSignals();
        host::srand(23);
        const std::vector<std::pair<int, int>> roads = RoadGrid();
        std::vector<uint32_t> trace;
        Told = &trace;
        for (int frame = 0; frame < frames; ++frame) {
            TickTrafficSignals();
            // New cars keep joining where the road is free, so that cars also end and slots recycle;
            // every fourth frame none joins, so that the pool's order can stand from one frame to the
            // next.
            if (frame % 4 != 3)
                JoinCars(roads, 6);
            step();
            for (const CarDUnitClass* car : Cars())
                Note(&trace, car, 0);
        }
        Told = nullptr;
        return trace;
    }
};

// The walk the frame made before: every car of the pool in its order, the ended ones deleted after.
void PlainStep() {
    std::vector<CarDUnitClass*> cars, ended;
    for (void* p = CarDUnitPool.First(); p; p = CarDUnitPool.Next())
        cars.push_back(static_cast<CarDUnitClass*>(p));
    for (CarDUnitClass* car : cars) {
        if (car->Update() == 3)
            ended.push_back(car);
        else
            Note(Told, car, 1);
    }
    for (CarDUnitClass* car : ended) {
        Note(Told, car, 3);
        delete car;
    }
}

void PoolStep() {
    StepCarPool([](CarDUnitClass* car) { Note(Told, car, 1); },
                [](CarDUnitClass* car) { Note(Told, car, 3); });
}

TEST_F(CarStepping, MatchesAPlainWalkOfThePoolFrameByFrame) {
    const std::vector<uint32_t> plain = Trace(PlainStep, 400);
    const std::vector<uint32_t> pooled = Trace(PoolStep, 400);
    size_t ended = 0;
    for (size_t i = 0; i < plain.size(); i += 7)
        ended += plain[i] == 3;
    EXPECT_GT(ended, 20u) << "too few cars ended to show their order";
    ASSERT_EQ(plain.size(), pooled.size());
    for (size_t i = 0; i < plain.size(); ++i)
        ASSERT_EQ(plain[i], pooled[i]) << "record " << i / 7 << " field " << i % 7;
}

// The car step's own paths answer as the plain ones on a busy grid, for every car after every frame:
// its collision test as the map's through the seams (towards points on its cell, on each cell around
// it, straight and aslant, and its own position; unhinted, with the cells it guesses before its step,
// and with hints of every heading), and its straight step as StepTowards4's without a
// turn (towards its way point and the probe points, by its speed and by more than the way).
TEST_F(CarStepping, FastPathsMatchThePlainOnesOnABusyGrid) {
    host::srand(41);
    const std::vector<std::pair<int, int>> roads = RoadGrid();
    static constexpr float kProbes[][2] = {{0, 0},  {3, 0},   {-3, 0}, {0, 3},  {0, -3}, {12, 0},  {-12, 0},
                                           {0, 12}, {0, -12}, {9, 4},  {-4, 9}, {7, -7}, {-10, -3}};
    int blocked = 0, free = 0, shortSteps = 0, reached = 0;
    for (int frame = 0; frame < 150; ++frame) {
        JoinCars(roads, 8);
        TickTrafficSignals();
        StepCarPool(nullptr, nullptr);
        for (CarDUnitClass* car : Cars())
            for (const auto& p : kProbes) {
                const float a = car->position[0] + p[0], b = car->position[1] + p[1], c = car->position[2];
                const int x = CellOf(a), y = CellOf(b);
                const int expected = TheMapView.CheckCollision(x, y, car, a, b, c);
                ASSERT_EQ(expected, car->Blocked(x, y, a, b, c))
                    << "frame " << frame << " " << Describe(car) << " towards " << p[0] << "," << p[1];
                // With the car's own hint, and with a hint of the probe's cell and each neighbour.
                ASSERT_EQ(expected, car->Blocked(x, y, a, b, c, car->HintCells()))
                    << "frame " << frame << " " << Describe(car) << " towards " << p[0] << "," << p[1];
                for (int h = 0; h < 4; ++h) {
                    static constexpr int kNext[4][2] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
                    const CarDUnitClass::CellHint hint{
                        TheMapView.Cell(x, y), TheMapView.Cell(x + kNext[h][0], y + kNext[h][1]), x, y, h};
                    ASSERT_EQ(expected, car->Blocked(x, y, a, b, c, hint))
                        << "frame " << frame << " " << Describe(car) << " towards " << p[0] << "," << p[1]
                        << " hinted heading " << h;
                }
                (expected ? blocked : free)++;
                const MotionPoint from{car->position[0], car->position[1], car->position[2]};
                const MotionPoint way{car->wayPoint[0], car->wayPoint[1], car->wayPoint[2]};
                for (const MotionPoint& to : {way, MotionPoint{a, b, c + 3}})
                    for (float step : {car->speed, 0.5f, 14.0f}) {
                        TurnRecord none;
                        MotionPoint plain, fast;
                        const float left = StepTowards4(from, to, step, &plain, &none);
                        ASSERT_EQ(Bits(left), Bits(StepStraight(from, to, step, &fast)));
                        ASSERT_EQ(Bits(plain.x), Bits(fast.x));
                        ASSERT_EQ(Bits(plain.y), Bits(fast.y));
                        ASSERT_EQ(Bits(plain.z), Bits(fast.z));
                        (left > 0 ? shortSteps : reached)++;
                    }
            }
    }
    EXPECT_GT(shortSteps, 2000) << "too few steps short of the point to compare";
    EXPECT_GT(reached, 2000) << "too few steps that reach the point to compare";
    EXPECT_GT(blocked, 2000) << "too few blocked answers to compare";
    EXPECT_GT(free, 2000);
}

// The speed's step towards its target, as the two tests that Update made in turn: every case of
// above, below and on the target before and after the first step, and the infinite, undefined and
// signed zero speeds and steps.
TEST(CarSpeed, StepsTowardsTheTargetAsTheTwoTestsDid) {
    constexpr float inf = std::numeric_limits<float>::infinity();
    const float nan = std::nanf("");
    auto plain = [](float speed, float target, float step) {
        if (speed > target)
            speed -= step;
        if (speed < target)
            speed += step;
        return speed;
    };
    const float values[] = {0.0f,   -0.0f, 0.04f, 0.768f, 0.96f, 0.9600001f, 1.0f,
                            1.152f, 3.36f, -1.0f, inf,    -inf,  nan};
    const float steps[] = {0.04f, 0.0f, -0.0f, 0.5f, 2.0f, -0.04f, inf, nan};
    for (float speed : values)
        for (float target : values)
            for (float step : steps)
                ASSERT_EQ(Bits(plain(speed, target, step)), Bits(SpeedTowards(speed, target, step)))
                    << speed << " towards " << target << " by " << step;
}

} // namespace
} // namespace cartest
