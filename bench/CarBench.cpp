// Cars set against presenting one frame: 2000 cars, a tenth of them service vehicles, on a 256 x 256
// map with a two-lane road every 8 cells, all stepped once with drawing off.
#include "transport/vehicles/CarBaseClass.h"
#include "transport/vehicles/CarDUnitClass.h"
#include "transport/vehicles/CarStepping.h"
#include "transport/vehicles/MotionConstants.h"
#include "world/mapview/MapView.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

namespace {

uintptr_t Road(int axis, int across) {
    return 0x4000 | (axis << 12) | (2 << 6) | (across << 4);
}

uintptr_t Junction(int posX, int posY) {
    return 0xC000 | (2 << 8) | (2 << 6) | (posX << 4) | (posY << 2);
}

void BM_StepCars_2000(benchmark::State& state) {
    SetMotionScale(0.8f);
    ResetTrafficSignals();
    TheMapView.Release();
    TheMapView.CreateBlank(256, 256);
    constexpr int kFirst = 4, kLast = 252, kSpacing = 8;
    for (int a = kFirst; a + 1 <= kLast; a += kSpacing)
        for (int t = kFirst; t <= kLast + 1; ++t)
            for (int k = 0; k < 2; ++k) {
                TheMapView.SetUnit(a + k, t, Road(1, k));
                TheMapView.SetUnit(t, a + k, Road(2, k));
            }
    for (int a = kFirst; a + 1 <= kLast; a += kSpacing)
        for (int b = kFirst; b + 1 <= kLast; b += kSpacing)
            for (int i = 0; i < 2; ++i)
                for (int j = 0; j < 2; ++j)
                    TheMapView.SetUnit(a + i, b + j, Junction(i, j));
    std::vector<std::pair<int, int>> roads;
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x)
            if (TheMapView.GetCode(x, y, nullptr) == 3)
                roads.emplace_back(x, y);
    CarBaseClass privateKind, serviceKind;
    privateKind.vehicleClass = kCarClassPrivate;
    serviceKind.vehicleClass = kCarClassPolice;
    privateKind.length = serviceKind.length = 9;
    privateKind.width = serviceKind.width = 4;
    uint32_t seed = 12345;
    auto next = [&seed](size_t n) {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<size_t>(seed >> 8) % n;
    };
    int made = 0;
    auto fill = [&] {
        while (CarDUnitPool.freeCount > 0) {
            const auto& s = roads[next(roads.size())];
            if (TheMapView.GetMovers(s.first, s.second))
                continue;
            const auto& d = roads[next(roads.size())];
            new CarDUnitClass(s.first, s.second, d.first, d.second, kNoBusRoute,
                              made++ % 10 == 9 ? &serviceKind : &privateKind);
        }
    };
    auto stepAll = [] { StepCarPool(nullptr, nullptr); };
    fill();
    for (int frame = 0; frame < 100; ++frame) {
        TickTrafficSignals();
        stepAll();
        fill();
    }
    // Where each car stood before the step, by pool slot, to tell the share of steps that moved a car.
    std::vector<float> lastX(CarDUnitPool.capacity), lastY(CarDUnitPool.capacity);
    auto note = [&] {
        for (void* p = CarDUnitPool.First(); p; p = CarDUnitPool.Next()) {
            const auto* car = static_cast<CarDUnitClass*>(p);
            lastX[Pool::IndexOf(p)] = car->position[0];
            lastY[Pool::IndexOf(p)] = car->position[1];
        }
    };
    int64_t steps = 0, moved = 0, ended = 0;
    note();
    for (auto _ : state) {
        const uint32_t before = CarDUnitPool.capacity - CarDUnitPool.freeCount;
        stepAll();
        state.PauseTiming();
        // Slots freed by the step are not walked; no car has joined yet.
        const uint32_t after = CarDUnitPool.capacity - CarDUnitPool.freeCount;
        ended += before - after;
        for (void* p = CarDUnitPool.First(); p; p = CarDUnitPool.Next()) {
            const auto* car = static_cast<CarDUnitClass*>(p);
            ++steps;
            moved +=
                car->position[0] != lastX[Pool::IndexOf(p)] || car->position[1] != lastY[Pool::IndexOf(p)];
        }
        TickTrafficSignals();
        fill();
        note();
        state.ResumeTiming();
    }
    state.counters["cars"] = static_cast<double>(CarDUnitPool.capacity - CarDUnitPool.freeCount);
    // A steady town: most cars move in each step and few end, so that every step times the same work.
    state.counters["moved"] = steps ? static_cast<double>(moved) / static_cast<double>(steps) : 0.0;
    state.counters["ended"] =
        static_cast<double>(ended) / static_cast<double>(std::max<int64_t>(state.iterations(), 1));
    for (void* p = CarDUnitPool.First(); p; p = CarDUnitPool.Next())
        delete static_cast<CarDUnitClass*>(p);
    TheMapView.Release();
}
BENCHMARK(BM_StepCars_2000)->Unit(benchmark::kMicrosecond);

} // namespace
