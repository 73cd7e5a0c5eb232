// The game frame of the 256 x 256 town at 1024 x 768 with the command panel up: its page of the
// transport menu with the way sub-panel open and the status strip redrawn every frame, against the
// same frame with the panel taken off the screen.
#include "BenchGame.h"
#include "SceneFrames.h"
#include "game/MainApp.h"
#include "game/panel/CommandPanel.h"
#include "host/Release.h"
#include "platform/graphics/ImagePack.h"

#include <benchmark/benchmark.h>

namespace {

void RunFrames(benchmark::State& state, bool withPanel) {
    // The panel's pictures come from the interface pack, which the player's game has open.
    InterfaceIFC = new ImagePack("Interface.ICF", ZV_BENCH_DATA_DIR "/Collection");
    {
        BenchGame bench(1024, 768);
        if (!bench.Ok() || !GameCommandPanel) {
            state.SkipWithError(bench.Ok() ? "no command panel" : bench.Why());
        } else {
            if (withPanel) {
                GameCommandPanel->ShowPage(2);
                GameCommandPanel->ShowRoadTools();
            } else {
                GameCommandPanel->SurfaceWindow::Hide();
            }
            for (int i = 0; i < 10; ++i)
                bench.Frame();
            RunScrollingFrames(state, bench);
            state.counters["subpanel"] = GameCommandPanel->host.current ? 1 : 0;
        }
    }
    SafeDelete(InterfaceIFC);
}

void BM_GameFrame_Panel(benchmark::State& state) {
    RunFrames(state, true);
}
BENCHMARK(BM_GameFrame_Panel)->Unit(benchmark::kMicrosecond);

void BM_GameFrame_NoPanel(benchmark::State& state) {
    RunFrames(state, false);
}
BENCHMARK(BM_GameFrame_NoPanel)->Unit(benchmark::kMicrosecond);

} // namespace
