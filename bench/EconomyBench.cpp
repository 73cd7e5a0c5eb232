// The economy's matching spike, set against presenting one frame: a sweep with every one of the 2500
// cells active (a 500 x 500 city whose homes outnumber their jobs, so no cell leaves the sweep early).
#include "host/Random.h"
#include "simulation/development/DevelopManager.h"
#include "simulation/economy/MapAction.h"
#include "world/mapview/MapView.h"
#include "world/units/MapUnit.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

// Every tile zoned: in each 10 x 10 cell 70 homes of density 128, then 30 shops and works.
void MakeCity(int side) {
    TheMapView.Release();
    TheMapView.CreateBlank(side, side);
    TheMapAction.Step(1);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            _MapUnit& t = *TheMapView.Cell(x, y);
            t.SetTerrain(2, 0);
            const int i = (y % 10) * 10 + x % 10;
            t.SetZoning(i < 70 ? 1 : 2 + i % 2, 0);
            t.At(12) = 1;
            t.At(13) = t.At(16) = 64;
            t.At(14) = i < 70 ? 128 : 32;
        }
    // An odd pass tests no tile for growth: every tile stays open to the fills, whichever pass the last
    // city (another repetition) ended on.
    DevelopManager::PassCount = 1;
    while (DevelopManager::UpdateTiles(5000) == 0) {
    }
    TheMapAction.CompleteDevelopPass();
}

void BM_MovePackets_2500(benchmark::State& state) {
    host::srand(5);
    MakeCity(500);
    auto start = std::make_unique<MapActionCell[]>(MapAction::kCells);
    std::memcpy(static_cast<void*>(start.get()), TheMapAction.cells, sizeof TheMapAction.cells);
    // The tiles and their vitality plane too: left as a sweep leaves them, every reached tile would sit
    // at the vitality cap after a few sweeps, which a city whose vitality decays every pass never sees.
    const size_t tileCount = static_cast<size_t>(TheMapView.width) * TheMapView.height;
    const size_t tileBytes = sizeof(_MapUnit) * tileCount;
    std::vector<uint8_t> tiles(tileBytes), vitality(TheMapView.vitality, TheMapView.vitality + tileCount);
    std::memcpy(tiles.data(), static_cast<const void*>(TheMapView.cells), tileBytes);
    int32_t active = 0;
    for (auto _ : state) {
        // Only the sweep is timed: the cells and tiles it starts from are put back apart from it.
        state.PauseTiming();
        std::memcpy(static_cast<void*>(TheMapView.cells), tiles.data(), tileBytes);
        std::memcpy(TheMapView.vitality, vitality.data(), tileCount);
        std::memcpy(static_cast<void*>(TheMapAction.cells), start.get(), sizeof TheMapAction.cells);
        TheMapAction.RebuildActiveList();
        active = TheMapAction.activeList.count;
        state.ResumeTiming();
        // One call is one whole sweep: 25 offsets, well within the frame's 60.
        if (TheMapAction.MovePackets(60) != 1) {
            state.SkipWithError("the sweep did not end in one call");
            break;
        }
    }
    state.counters["active"] = active;
    TheMapView.Release();
}

// What a sweep of that city could not go below if its fills walked every tile of every cell (theirs
// visit only the tiles each cell's summary says they reach): one pass over the whole map reading only
// each tile's land use, in memory order.
void BM_ReadTiles_500(benchmark::State& state) {
    MakeCity(500);
    const int tiles = TheMapView.width * TheMapView.height;
    for (auto _ : state) {
        unsigned zoned = 0;
        for (int i = 0; i < tiles; ++i)
            zoned += TheMapView.cells[i].LandUse() != 0;
        benchmark::DoNotOptimize(zoned);
    }
    TheMapView.Release();
}

} // namespace

BENCHMARK(BM_MovePackets_2500)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReadTiles_500)->Unit(benchmark::kMicrosecond);
