// The generated town on the largest map a city file holds, 1000 x 1000, against the same town on its
// own 256 x 256 map. A frame of the game screen is the frame of BM_GameFrame_256 (the vehicle scene's
// trains and the town's traffic, an edge scroll every fourth frame): the screen shows as much on either
// map. A whole simulation cycle (all twenty stages, the development pass over every cell) is counted
// from one cycle's close to the next, with the clock still so that only the work is measured.
#include "BenchGame.h"
#include "SceneFrames.h"
#include "TrainScene.h"
#include "game/MainApp.h"
#include "world/mapview/MapView.h"

#include <benchmark/benchmark.h>

namespace {

void BM_GameFrame_1000(benchmark::State& state) {
    TrainScene scene(1000);
    if (!scene.Ok()) {
        state.SkipWithError(scene.Why());
        return;
    }
    if (TheMapView.width != 1000) {
        state.SkipWithError("the town is not on the larger map");
        return;
    }
    RunSceneFrames(state, scene);
}
BENCHMARK(BM_GameFrame_1000)->Unit(benchmark::kMicrosecond);

void BM_SimulationCycle(benchmark::State& state) {
    const int side = static_cast<int>(state.range(0));
    BenchGame bench(800, 600, side);
    if (!bench.Ok()) {
        state.SkipWithError(bench.Why());
        return;
    }
    if (TheMapView.width != side) {
        state.SkipWithError("the map is not of the asked size");
        return;
    }
    SimulationCycle& cycle = bench.Game().cycle;
    // The first cycle links the terminals and lays the veins: it is left out.
    for (uint32_t first = cycle.CycleCount; cycle.CycleCount == first;)
        cycle.Update(false);
    long slices = 0;
    for (auto _ : state) {
        const uint32_t count = cycle.CycleCount;
        while (cycle.CycleCount == count) {
            cycle.Update(false);
            ++slices;
        }
    }
    state.counters["slices"] =
        benchmark::Counter(static_cast<double>(slices), benchmark::Counter::kAvgIterations);
}
// A fixed count: the cycles of a town differ, and a count chosen by the time the trial runs took would
// average different ones from run to run.
BENCHMARK(BM_SimulationCycle)->Arg(256)->Arg(1000)->Iterations(200)->Unit(benchmark::kMillisecond);

} // namespace
