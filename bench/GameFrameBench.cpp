// One whole frame of the game screen as the player sees it, at 1024 x 768 on the generated 256 x 256
// town opened from its template, with the vehicle scene's trains and the town's own private traffic
// (the game keeps that to its limit of 60 cars: the rest of the frame's moving units are the trains'
// engines and carriages; the counters say how many of each ran and how many stood on the screen). An
// edge scroll every fourth frame, and the clock moved by a sixtieth of a second a frame so that the
// units step on their own gate. The frame is the map step (the redraw of what changed), the units
// stepped, depth-sorted and drawn with their masks, the windows, the cursor and the present.
//
// The vehicle drawing alone: 500 units on the screen of that frame (the engines and carriages there,
// the town's cars, and cars of the kinds the traffic picks standing on the roads it shows) drawn
// through the depth sorter in its order, with the upper layer's masks.
#include "SceneFrames.h"
#include "TrainScene.h"
#include "platform/graphics/Display.h"
#include "transport/vehicles/CarBaseClass.h"
#include "transport/vehicles/CarDUnitClass.h"
#include "transport/vehicles/DUnitSorter.h"
#include "transport/vehicles/TrafficGenerator.h"
#include "transport/vehicles/TrainDUnitClass.h"
#include "world/mapview/MapView.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

constexpr int kW = TrainScene::kWidth, kH = TrainScene::kHeight;

void BM_GameFrame_256(benchmark::State& state) {
    TrainScene scene;
    if (!scene.Ok()) {
        state.SkipWithError(scene.Why());
        return;
    }
    RunSceneFrames(state, scene);
}
BENCHMARK(BM_GameFrame_256)->Unit(benchmark::kMicrosecond);

void BM_DrawVehicles_500(benchmark::State& state) {
    TrainScene scene;
    if (!scene.Ok()) {
        state.SkipWithError(scene.Why());
        return;
    }
    std::vector<POINT> roads;
    for (int y = 0; y < TheMapView.height; ++y)
        for (int x = 0; x < TheMapView.width; ++x) {
            POINT pt{};
            TheMapView.CellToScreen(x, y, 0, &pt, -1);
            if (TheMapView.GetCode(x, y, nullptr) == 3 && pt.x >= 0 && pt.x < kW && pt.y >= 0 && pt.y < kH)
                roads.push_back(POINT{x, y});
        }
    // Only what the screen shows is handed to the sorter: cars are added on the shown roads until
    // the frame holds 500 units. They are not stepped here, only drawn.
    std::vector<DUnitBaseClass*> units;
    auto shown = [](DUnitBaseClass* unit) {
        POINT pt{};
        TheMapView.WorldToScreen(unit->position[0], unit->position[1], unit->position[2], &pt);
        return pt.x >= 0 && pt.x < kW && pt.y >= 0 && pt.y < kH;
    };
    for (void* p = TrainDUnitPool.First(); p; p = TrainDUnitPool.Next())
        if (shown(static_cast<TrainDUnitClass*>(p)))
            units.push_back(static_cast<TrainDUnitClass*>(p));
    for (void* p = CarriageDUnitPool.First(); p; p = CarriageDUnitPool.Next())
        if (shown(static_cast<CarriageDUnitClass*>(p)))
            units.push_back(static_cast<CarriageDUnitClass*>(p));
    for (void* p = CarDUnitPool.First(); p; p = CarDUnitPool.Next())
        if (shown(static_cast<CarDUnitClass*>(p)))
            units.push_back(static_cast<CarDUnitClass*>(p));
    for (size_t i = 0; !roads.empty() && units.size() < 500 && i < 5000; ++i) {
        const POINT& from = roads[(i * 7919) % roads.size()];
        const POINT& to = roads[(i * 104729 + 17) % roads.size()];
        if (CarBaseClass* carKind = TheTrafficGenerator.PickCarKind(0)) {
            auto* car = new CarDUnitClass(from.x, from.y, to.x, to.y, kNoBusRoute, carKind);
            if (shown(car))
                units.push_back(car);
        }
    }
    state.counters["cars"] = TrainScene::Cars();
    // Every unit handed to the sorter with the margins the game gives them, in order.
    TheDUnitSorter.Clear();
    int sorted = 0;
    for (DUnitBaseClass* unit : units)
        sorted += TheDUnitSorter.Add(unit, 60, 60) == 1;
    state.counters["sorted"] = sorted;
    state.counters["units"] = static_cast<double>(units.size());
    int drawn = TheDUnitSorter.Draw(1, -1, 0);
    for (auto _ : state) {
        drawn = TheDUnitSorter.Draw(0, -1, 0);
        benchmark::DoNotOptimize(BackBuffer->Bits());
        benchmark::ClobberMemory();
    }
    state.counters["drawn"] = drawn;
}
BENCHMARK(BM_DrawVehicles_500)->Unit(benchmark::kMicrosecond);

} // namespace
