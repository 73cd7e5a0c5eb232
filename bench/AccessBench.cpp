// The stations' access over the map, set against presenting one frame: 100 stops of the larger bus
// stop kind spread over a 256 x 256 map, served by ten bus routes of ten stops, each route along a
// band of the map so that neighbouring stops share routes. Every round is a forced recount: the
// access marks cleared, each stop's circle scored by the lines its tiles reach directly, and the
// plain stops' circles raised.
#include "host/Random.h"
#include "simulation/development/DevelopManager.h"
#include "transport/transit/BusPath.h"
#include "world/mapview/MapView.h"
#include "world/units/MapUnit.h"
#include "world/units/StationTypes.h"
#include "world/units/StationUnitClass.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

constexpr int kSide = 256;
constexpr int kRoutes = 10, kStopsPerRoute = 10;

void BM_CalcAccess_100(benchmark::State& state) {
    TheMapView.Release();
    TheMapView.CreateBlank(kSide, kSide);
    for (int i = 0; i < kSide * kSide; ++i)
        TheMapView.cells[i].SetTerrain(2, 0);
    StationUnitPool.Reset();
    TheBusPathManager.Clear();
    StopType kind(nullptr, StationTypeBase::kBusStopGrade3);
    host::srand(17);
    std::vector<StationUnitClass*> stations;
    for (int r = 0; r < kRoutes; ++r) {
        BusPath* route = TheBusPathManager.NewPath();
        route->busCount = 4;
        const int band = r * kSide / kRoutes;
        for (int k = 0; k < kStopsPerRoute; ++k) {
            const int x = 8 + host::rand() % (kSide - 16);
            const int y = band + 4 + host::rand() % (kSide / kRoutes - 8);
            stations.push_back(new StationUnitClass(x, y, 0, 0, &kind));
            route->stops.push_back(stations.back());
        }
    }
    long reached = 0;
    for (auto _ : state) {
        DevelopManager::CalcAccess(1);
        benchmark::ClobberMemory();
    }
    for (int i = 0; i < kSide * kSide; ++i)
        reached += (TheMapView.cells[i].At(12) >> 2) != 0;
    state.counters["stations"] = static_cast<double>(StationUnitPool.capacity - StationUnitPool.freeCount);
    state.counters["tiles_reached"] = static_cast<double>(reached);
    if (reached == 0)
        state.SkipWithError("no tile was given access");
    TheBusPathManager.Clear();
    for (StationUnitClass* s : stations)
        delete s;
    StationUnitPool.Reset();
    TheMapView.Release();
}

} // namespace

BENCHMARK(BM_CalcAccess_100)->Unit(benchmark::kMicrosecond);
