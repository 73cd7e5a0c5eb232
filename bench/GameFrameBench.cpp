// One whole frame of the game screen as the player sees it, at 1024 x 768 on the generated 256 x 256
// town opened from its template: forty trains of the generated kind with their pictures on ten looped
// lines around the view, the private cars the town's own traffic runs (at most its limit), an edge scroll
// every fourth frame, and the clock moved by a sixtieth of a second a frame so that the units step on their
// own gate. The frame is the map step (the redraw of what changed), the units stepped, depth-sorted and drawn
// with their masks, the windows, the cursor and the present.
#include "BenchGame.h"
#include "BenchRails.h"
#include "game/MainApp.h"
#include "platform/graphics/Display.h"
#include "transport/network/Track.h"
#include "transport/transit/TransPath.h"
#include "transport/vehicles/CarBaseClass.h"
#include "transport/vehicles/CarDUnitClass.h"
#include "transport/vehicles/DUnitSorter.h"
#include "transport/vehicles/MotionConstants.h"
#include "transport/vehicles/TrafficGenerator.h"
#include "transport/vehicles/TrainBaseClass.h"
#include "transport/vehicles/TrainDUnitClass.h"
#include "world/mapview/MapView.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

constexpr int kW = 1024, kH = 768;

int Trains() {
    return static_cast<int>(TrainDUnitPool.capacity - TrainDUnitPool.freeCount);
}

// The middle of the view moved onto the town: the middle of its roads.
void CentreOnTown() {
    long sx = 0, sy = 0, n = 0;
    for (int y = 0; y < TheMapView.height; ++y)
        for (int x = 0; x < TheMapView.width; ++x)
            if (TheMapView.GetCode(x, y, nullptr) == 3)
                sx += x, sy += y, ++n;
    if (n == 0)
        return;
    POINT middle{};
    TheMapView.ScreenToCell(kW / 2, kH / 2, &middle);
    TheMapView.MoveViewCenter(static_cast<int>(sx / n) - middle.x, static_cast<int>(sy / n) - middle.y);
    PendingScroll = POINT{0, 0};
}

// Ten looped lines of four trains of six carriages around the middle of the view.
std::vector<Track*> AddLines(TrainBaseClass* kind) {
    POINT middle{};
    TheMapView.ScreenToCell(kW / 2, kH / 2, &middle);
    float wx = 0, wy = 0;
    int32_t wh = 0;
    TheMapView.CellToWorld(middle.x, middle.y, &wx, &wy, &wh);
    std::vector<Track*> tracks;
    for (int loop = 0; loop < 10; ++loop) {
        TransPath* line = AddLoopLine(kind, wx - 500.0f, wy - 1000.0f + loop * 200.0f, 150, &tracks);
        line->carriages = 6;
        line->trainCount = 4;
    }
    return tracks;
}

// The lines send their trains out and the town fills with cars before the clock starts.
// The town's own traffic is given ten seconds more once the trains run.
void WarmUp(BenchGame& bench) {
    int after = 0;
    for (int frame = 0; frame < 20000 && after < 600; ++frame) {
        bench.Frame();
        after += Trains() >= 40;
    }
}

void ReleaseTrains(std::vector<Track*>* tracks) {
    std::vector<TrainDUnitClass*> trains;
    for (void* p = TrainDUnitPool.First(); p; p = TrainDUnitPool.Next())
        trains.push_back(static_cast<TrainDUnitClass*>(p));
    for (TrainDUnitClass* t : trains)
        delete t;
    TheDUnitSorter.Clear();
    TheTransPathManager.Clear();
    ReleaseLoopLines(tracks);
}

void BM_GameFrame_256(benchmark::State& state) {
    BenchGame bench(kW, kH);
    if (!bench.Ok()) {
        state.SkipWithError(bench.Why());
        return;
    }
    CentreOnTown();
    TrainBaseClass kind("Commuter");
    std::vector<Track*> tracks = AddLines(&kind);
    WarmUp(bench);
    state.counters["trains"] = Trains();
    // Four scroll steps one way, four back, one every fourth frame.
    long frame = 0;
    const int before = bench.Backend().Presents();
    for (auto _ : state) {
        if (frame % 4 == 0)
            TheMapView.EdgeScroll((frame / 16) % 2 ? 7 : 3, 1);
        bench.Frame();
        ++frame;
        benchmark::DoNotOptimize(bench.Backend().Frame());
        benchmark::ClobberMemory();
    }
    state.counters["cars"] = TrafficGenerator::GetCarCount();
    if (bench.Backend().Presents() - before != static_cast<int>(state.iterations()))
        state.SkipWithError("a frame was not presented");
    ReleaseTrains(&tracks);
}
BENCHMARK(BM_GameFrame_256)->Unit(benchmark::kMicrosecond);

// The drawing of one frame's moving units through the depth sorter, in the sorter's order, with the
// upper layer's masks: the forty trains with their carriages and the town's cars (the counters say how many).
void BM_DrawVehicles_500(benchmark::State& state) {
    BenchGame bench(kW, kH);
    if (!bench.Ok()) {
        state.SkipWithError(bench.Why());
        return;
    }
    CentreOnTown();
    TrainBaseClass kind("Commuter");
    std::vector<Track*> tracks = AddLines(&kind);
    WarmUp(bench);
    // Cars of the kinds the traffic picks stand on the roads the screen shows until the frame holds
    // 500 units; they are not stepped here, only drawn.
    std::vector<POINT> roads;
    for (int y = 0; y < TheMapView.height; ++y)
        for (int x = 0; x < TheMapView.width; ++x) {
            POINT pt{};
            TheMapView.CellToScreen(x, y, 0, &pt, -1);
            if (TheMapView.GetCode(x, y, nullptr) == 3 && pt.x >= 0 && pt.x < kW && pt.y >= 0 && pt.y < kH)
                roads.push_back(POINT{x, y});
        }
    auto onScreen = [] {
        int n = 0;
        for (void* p = TrainDUnitPool.First(); p; p = TrainDUnitPool.Next()) {
            POINT pt{};
            auto* t = static_cast<TrainDUnitClass*>(p);
            TheMapView.WorldToScreen(t->position[0], t->position[1], t->position[2], &pt);
            n += pt.x >= 0 && pt.x < kW && pt.y >= 0 && pt.y < kH;
        }
        return n;
    };
    const int trainsShown = onScreen();
    for (size_t i = 0; !roads.empty() && trainsShown + TrafficGenerator::GetCarCount() < 500 && i < 5000;
         ++i) {
        const POINT& from = roads[(i * 7919) % roads.size()];
        const POINT& to = roads[(i * 104729 + 17) % roads.size()];
        if (CarBaseClass* carKind = TheTrafficGenerator.PickCarKind(0))
            new CarDUnitClass(from.x, from.y, to.x, to.y, kNoBusRoute, carKind);
    }
    // Every unit of the frame handed to the sorter, with the margins the game gives them, in order.
    TheDUnitSorter.Clear();
    // The pools' walk is one cursor each, which adding a unit may move: the units are listed first.
    std::vector<DUnitBaseClass*> units;
    for (void* p = CarDUnitPool.First(); p; p = CarDUnitPool.Next())
        units.push_back(static_cast<CarDUnitClass*>(p));
    for (void* p = TrainDUnitPool.First(); p; p = TrainDUnitPool.Next())
        units.push_back(static_cast<TrainDUnitClass*>(p));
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
    std::vector<CarDUnitClass*> cars;
    for (void* p = CarDUnitPool.First(); p; p = CarDUnitPool.Next())
        cars.push_back(static_cast<CarDUnitClass*>(p));
    for (CarDUnitClass* car : cars)
        delete car;
    ReleaseTrains(&tracks);
}
BENCHMARK(BM_DrawVehicles_500)->Unit(benchmark::kMicrosecond);

} // namespace
