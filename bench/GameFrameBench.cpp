// One whole frame of the game screen as the player sees it, at 1024 x 768 on the generated 256 x 256
// town opened from its template: forty trains of the generated kind with their pictures on ten looped
// lines around the view, up to 500 private cars on the town's roads, an edge scroll every fourth frame,
// and the clock moved by a sixtieth of a second a frame so that the units step on their own gate. The
// frame is the map step (the redraw of what changed), the units stepped, depth-sorted and drawn with
// their masks, the windows, the cursor and the present.
#include "BenchGame.h"
#include "BenchRails.h"
#include "game/MainApp.h"
#include "platform/graphics/Display.h"
#include "transport/network/Track.h"
#include "transport/transit/TransPath.h"
#include "transport/vehicles/CarDUnitClass.h"
#include "transport/vehicles/DUnitSorter.h"
#include "transport/vehicles/MotionConstants.h"
#include "transport/vehicles/TrafficGenerator.h"
#include "transport/vehicles/TrainBaseClass.h"
#include "transport/vehicles/TrainDUnitClass.h"
#include "world/mapview/MapView.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

constexpr int kW = 1024, kH = 768;

int Trains() {
    return static_cast<int>(TrainDUnitPool.capacity - TrainDUnitPool.freeCount);
}

// Ten looped lines of four trains of six carriages around the view's centre.
std::vector<Track*> AddLines(TrainBaseClass* kind) {
    float wx = 0, wy = 0;
    int32_t wh = 0;
    TheMapView.CellToWorld(TheMapView.centerX, TheMapView.centerY, &wx, &wy, &wh);
    std::vector<Track*> tracks;
    for (int loop = 0; loop < 10; ++loop) {
        TransPath* line = AddLoopLine(kind, wx - 500.0f, wy - 1000.0f + loop * 200.0f, 150, &tracks);
        line->carriages = 6;
        line->trainCount = 4;
    }
    return tracks;
}

// The lines send their trains out and the town fills with cars before the clock starts.
void WarmUp(BenchGame& bench, int cars) {
    TheTrafficGenerator.carLimit = static_cast<uint32_t>(cars);
    for (int frame = 0; frame < 20000 && (Trains() < 40 || TrafficGenerator::GetCarCount() < cars); ++frame)
        bench.Frame();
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
    TrainBaseClass kind("Commuter");
    std::vector<Track*> tracks = AddLines(&kind);
    WarmUp(bench, 500);
    state.counters["trains"] = Trains();
    state.counters["cars"] = TrafficGenerator::GetCarCount();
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
    if (bench.Backend().Presents() - before != static_cast<int>(state.iterations()))
        state.SkipWithError("a frame was not presented");
    ReleaseTrains(&tracks);
}
BENCHMARK(BM_GameFrame_256)->Unit(benchmark::kMicrosecond);

// The drawing of one frame's moving units through the depth sorter, in the sorter's order, with the
// upper layer's masks: the carriages of the forty trains and the town's cars, 500 in all.
void BM_DrawVehicles_500(benchmark::State& state) {
    BenchGame bench(kW, kH);
    if (!bench.Ok()) {
        state.SkipWithError(bench.Why());
        return;
    }
    TrainBaseClass kind("Commuter");
    std::vector<Track*> tracks = AddLines(&kind);
    WarmUp(bench, 260);
    int drawn = 0;
    for (auto _ : state) {
        drawn = TheDUnitSorter.Draw(0, -1, 0);
        benchmark::DoNotOptimize(BackBuffer->Bits());
        benchmark::ClobberMemory();
    }
    state.counters["drawn"] = drawn;
    ReleaseTrains(&tracks);
}
BENCHMARK(BM_DrawVehicles_500)->Unit(benchmark::kMicrosecond);

} // namespace
