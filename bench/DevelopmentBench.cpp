// The land development against presenting one frame: one slice of the tile pass, the whole pass on
// three map sizes (per cell, to show it grows with the area), and the worst building-growth frame, a
// full request bag whose changes all lie outside the view.
#include "host/Random.h"
#include "platform/memory/PointBag.h"
#include "simulation/development/DevelopManager.h"
#include "simulation/development/DevelopTables.h"
#include "simulation/economy/MapAction.h"
#include "world/CityState.h"
#include "world/mapview/MapView.h"
#include "world/units/MapUnit.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// The data set's own tables.
void ReadTables() {
    std::ifstream in(std::string(ZV_BENCH_DATA_DIR) + "/SingleUnits/Table.dat", std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    TheDevelopTables.Parse(bytes.data(), bytes.size());
    TheMapAction.CopyServiceMasks();
}

// A street every seventh row and column, the blocks between zoned in turn as homes, shops and works,
// settled at densities 1..40.
void MakeTown(int side) {
    TheMapView.Release();
    TheMapView.CreateBlank(side, side);
    TheMapAction.Step(1);
    ReadTables();
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            _MapUnit& t = *TheMapView.Cell(x, y);
            t.SetTerrain(2, 0);
            if (x % 7 == 0 || y % 7 == 0) {
                uint32_t code = 0;
                TheMapView.SetFamily4000Code(&code, x % 7 == 0 ? 1 : 2, 1, 1, 0, y * side + x);
                t.SetZoning(4, 0);
                continue;
            }
            t.SetZoning(1 + (x / 7 + y / 7) % 3, 0);
            t.At(14) = static_cast<uint8_t>(1 + (x * 7 + y * 13) % 40);
        }
    DevelopManager::CalcRoadProximity(-1, -1, -1, -1);
}

void BM_UpdateTiles_5000(benchmark::State& state) {
    host::srand(5);
    MakeTown(256);
    for (auto _ : state)
        benchmark::DoNotOptimize(DevelopManager::UpdateTiles(5000));
    TheMapView.Release();
}

void BM_DevelopPass(benchmark::State& state) {
    host::srand(5);
    const int side = static_cast<int>(state.range(0));
    MakeTown(side);
    for (auto _ : state) {
        while (DevelopManager::UpdateTiles(5000) == 0) {
        }
        TheMapAction.CompleteDevelopPass();
    }
    state.counters["ns_per_cell"] =
        benchmark::Counter(static_cast<double>(side) * side * 1e-9,
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    TheMapView.Release();
}

// Every zoned tile far from the view asks to grow at once: the frame works through the whole bag.
void BM_GrowBuildings_Worst(benchmark::State& state) {
    host::srand(5);
    MakeTown(256);
    MapView::SetZoomLevel(1);
    MapView::SetRotation(0);
    TheMapView.SetViewCenter(0, 0);
    for (int i = 0; i < 256; ++i)
        for (auto& row : TheMapView.variantTable) {
            row[0] = 1100;
            row[i] = 1100;
        }
    std::vector<int> tiles;
    for (int y = 64; y < 256; ++y)
        for (int x = 64; x < 256; ++x)
            if (TheMapView.Cell(x, y)->LandUse() >= 1 && TheMapView.Cell(x, y)->LandUse() <= 3)
                tiles.push_back(y * 256 + x);
    int drained = 0;
    for (auto _ : state) {
        state.PauseTiming();
        TileRequestBag.Clear();
        for (int i : tiles) {
            _MapUnit& t = TheMapView.cells[i];
            t.unit = 0;
            t.At(18) = 1;
            if (!TileRequestBag.Add(static_cast<uint16_t>(i % 256), static_cast<uint16_t>(i / 256), 2))
                break;
        }
        state.ResumeTiming();
        RECT changed;
        benchmark::DoNotOptimize(DevelopManager::GrowBuildings(&changed));
        drained = TileRequestBag.capacity - TileRequestBag.Count();
    }
    state.counters["requests"] = drained;
    TileRequestBag.Clear();
    TheMapView.Release();
}

} // namespace

BENCHMARK(BM_UpdateTiles_5000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DevelopPass)->Arg(64)->Arg(256)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GrowBuildings_Worst)->Unit(benchmark::kMillisecond);
