// One mouse move of the road tool's drag on the generated 256 x 256 town at 1024 x 768: the preview of
// a 100-cell road from the press to the cell under the mouse with its cost, and the cost text, as the
// frame draws them after the map. The end alternates between two cells so every move is a new one.
#include "BenchGame.h"
#include "game/MainApp.h"
#include "game/commands/ToolState.h"
#include "world/mapview/MapView.h"

#include <benchmark/benchmark.h>

namespace {

void BM_PreviewRoad_Drag(benchmark::State& state) {
    BenchGame bench(1024, 768);
    if (!bench.Ok()) {
        state.SkipWithError(bench.Why());
        return;
    }
    MainApp& game = bench.Game();
    game.MainCommand(275u << 16);
    game.MainCommand(258u << 16);
    POINT middle{};
    TheMapView.ScreenToCell(512, 384, &middle);
    const int y = middle.y;
    DownCell = POINT{middle.x - 50, y};
    POINT ends[2];
    TheMapView.CellToScreen(middle.x + 49, y, TheMapView.GetGroundHeight(middle.x + 49, y, 0), &ends[0], 0);
    TheMapView.CellToScreen(middle.x + 48, y, TheMapView.GetGroundHeight(middle.x + 48, y, 0), &ends[1], 0);
    MouseAction = kMouseLine;
    long moves = 0;
    uint32_t cost = 0;
    for (auto _ : state) {
        MousePoint = ends[moves++ & 1];
        game.DrawToolPreview();
        game.DrawCostText();
        cost = BuildCost.cost;
        benchmark::DoNotOptimize(cost);
    }
    state.counters["cells"] = static_cast<double>(FootprintWidth);
    state.counters["cost"] = static_cast<double>(cost);
    MouseAction = kMouseIdle;
}
BENCHMARK(BM_PreviewRoad_Drag)->Unit(benchmark::kMicrosecond);

} // namespace
