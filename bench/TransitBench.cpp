// Rebuilding the transit graph of a large city: 1000 stops on a 256 x 256 map, 100 routes of 26
// stops, the close stops joined pairwise, about 5000 connections in all. It runs when a city loads
// and after network edits, so it is set against presenting one frame.
#include "host/Random.h"
#include "transport/transit/BusPath.h"
#include "transport/transit/TransitNet.h"
#include "world/mapview/MapView.h"
#include "world/units/StationTypes.h"
#include "world/units/StationUnitClass.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

constexpr int kSide = 256;
constexpr int kStations = 1000;
constexpr int kRoutes = 100;
constexpr int kStopsPerRoute = 26;

void BM_MakeVein_S1000(benchmark::State& state) {
    TheMapView.Release();
    TheMapView.CreateBlank(kSide, kSide);
    StationUnitPool.Reset();
    TheBusPathManager.Clear();
    TheTransitNet.Clear();
    StopType2 kind(nullptr);
    host::srand(11);
    std::vector<StationUnitClass*> stations;
    for (int i = 0; i < kStations; ++i)
        stations.push_back(new StationUnitClass(host::rand() % kSide, host::rand() % kSide, 0, 0, &kind));
    for (int r = 0; r < kRoutes; ++r) {
        BusPath* p = TheBusPathManager.NewPath();
        p->busCount = static_cast<uint32_t>(1 + r % 20);
        for (int k = 0; k < kStopsPerRoute; ++k)
            p->stops.push_back(stations[static_cast<size_t>(host::rand()) % stations.size()]);
    }
    for (auto _ : state) {
        TheTransitNet.MakeVein();
        benchmark::DoNotOptimize(TheTransitNet.connections.data());
    }
    state.counters["connections"] = static_cast<double>(TheTransitNet.connections.size());
    TheBusPathManager.Clear();
    TheTransitNet.Clear();
    for (StationUnitClass* s : stations)
        delete s;
    StationUnitPool.Reset();
    TheMapView.Release();
}

} // namespace

BENCHMARK(BM_MakeVein_S1000)->Unit(benchmark::kMillisecond);
