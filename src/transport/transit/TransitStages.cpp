/*
 * Turns a stage number into one slice of work on the shared TheTransitNet, deriving a kind and a
 * flags value and returning 1 once the stage is done. Separate entry points reset the loads and
 * close the cycle.
 */
#include "transport/transit/TransitStages.h"

#include "transport/transit/TransitNet.h"

namespace {

constexpr int kTrafficBudget = 60;

const char* const kNames[21] = {
    "",           "",           "ACTION   ", "OUTSIDE1 ", "OUTSIDE2 ", "OUTSIDE21 ", "OUTSIDE22 ",
    "OUTSIDE31 ", "OUTSIDE32 ", "TRAFFIC1 ", "TRAFFIC2 ", "TRAFFIC3 ", "TRAFFIC4 ",  "TRAFFIC21",
    "TRAFFIC22",  "TRAFFIC23",  "TRAFFIC24", "TRAFFIC31", "TRAFFIC32", "TRAFFIC33",  "TRAFFIC34"};

} // namespace

const char* TransitStageName(int stage) {
    return stage >= 0 && stage <= 20 ? kNames[stage] : "";
}

int RunTransitStage(int stage) {
    if (stage >= 3 && stage <= 8) {
        // Kinds 2 and 3 in turn; both families, then the stations, then the terminals.
        const int kind = stage % 2 ? 2 : 3;
        const int flags = stage <= 4 ? 3 : stage <= 6 ? 1 : 2;
        return TheTransitNet.UpdateSlice(kind, flags) == 3 ? 1 : 0;
    }
    if (stage >= 9 && stage <= 20) {
        // Stage 14, for example, runs kind 1 with flags 1.
        const int kind = (stage - 9) % 4;
        const int flags = stage <= 12 ? 3 : stage <= 16 ? 1 : 2;
        return TheTransitNet.ProcessStations(kind, kTrafficBudget, flags);
    }
    // A number outside both ranges counts as complete at once.
    return 1;
}

void CompleteDemandStage() {
    TheTransitNet.ResetLoads();
}

void CloseTransitCycle(bool terminalsChanged, bool networkChanged) {
    // Runs before the rebuilds, so the loads come from the connections that served this cycle.
    TheTransitNet.UpdateLoads();
    if (terminalsChanged)
        TheTransitNet.LinkTerminals();
    if (terminalsChanged || networkChanged)
        TheTransitNet.MakeVein();
}
