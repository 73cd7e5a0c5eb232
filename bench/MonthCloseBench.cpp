// The month close as the game screen runs it, set against presenting one frame: the generated town
// with the vehicle scene's rail lines, the city's own mood, bankruptcy and level hooks, and one whole
// development pass behind it, so that the books read the town's figures, its lines' carriages and its
// network's loads. Each round moves the day on to the first of the next month and runs the frame's
// monthly update, which then books one month. A notice the close raises is answered at once.
#include "TrainScene.h"
#include "game/SimulationCycle.h"
#include "simulation/development/DevelopManager.h"
#include "simulation/economy/MapAction.h"
#include "simulation/events/EventManager.h"
#include "transport/transit/TransPath.h"
#include "transport/transit/TransitNet.h"
#include "world/CensusData.h"
#include "world/CityState.h"

#include <benchmark/benchmark.h>

namespace {

int Notices = 0;

uint16_t AnswerAtOnce(uint16_t, uint16_t, const char*) {
    ++Notices;
    return IDOK;
}

void BM_MonthClose_256(benchmark::State& state) {
    TrainScene scene;
    if (!scene.Ok()) {
        state.SkipWithError(scene.Why());
        return;
    }
    const auto showBox = TheEventSeams.showBox;
    TheEventSeams.showBox = AnswerAtOnce;
    Notices = 0;
    while (DevelopManager::UpdateTiles(5000) == 0) {
    }
    TheMapAction.CompleteDevelopPass();
    const uint32_t day = GameDate;
    long rounds = 0, booked = 0;
    for (auto _ : state) {
        const int32_t cursor = Census.rings[0].cursor;
        GameDate = (GameDate / 30 + 1) * 30;
        TheCyclePasses.monthlyUpdate();
        // A booked month moves the history's monthly ring on.
        booked += Census.rings[0].cursor != cursor;
        ++rounds;
        benchmark::DoNotOptimize(Census.values[31][0]);
    }
    state.counters["notices"] = Notices;
    state.counters["connections"] = static_cast<double>(TheTransitNet.connections.size());
    state.counters["lines"] = TheTransPathManager.GetCount(0) + TheTransPathManager.GetCount(1);
    GameDate = day;
    TheEventSeams.showBox = showBox;
    if (booked != rounds)
        state.SkipWithError("a round booked no month");
}

} // namespace

BENCHMARK(BM_MonthClose_256)->Unit(benchmark::kMicrosecond);
