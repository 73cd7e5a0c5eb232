/*
 * Times whole game frames under a view that scrolls to and fro, then adds a vehicle scene's unit
 * counts.
 */
#include "SceneFrames.h"

#include "BenchGame.h"
#include "TrainScene.h"
#include "world/mapview/MapView.h"

void RunScrollingFrames(benchmark::State& state, BenchGame& bench) {
    long frame = 0;
    // Warm-up frames may already have presented, so only the difference is checked.
    const int before = bench.Backend().Presents();
    for (auto _ : state) {
        // Frames 0, 4, 8 and 12 use direction 3, frames 16 to 28 direction 7.
        if (frame % 4 == 0)
            TheMapView.EdgeScroll((frame / 16) % 2 ? 7 : 3, 1);
        bench.Frame();
        ++frame;
        benchmark::DoNotOptimize(bench.Backend().Frame());
        benchmark::ClobberMemory();
    }
    if (bench.Backend().Presents() - before != static_cast<int>(state.iterations()))
        state.SkipWithError("a frame was not presented");
}

void RunSceneFrames(benchmark::State& state, TrainScene& scene) {
    RunScrollingFrames(state, scene.Game());
    // Counted after the timed loop, as the last frame left the scene.
    state.counters["trains"] = TrainScene::Trains();
    state.counters["carriages"] = TrainScene::Carriages();
    state.counters["cars"] = TrainScene::Cars();
    state.counters["shown"] = TrainScene::Shown();
}
