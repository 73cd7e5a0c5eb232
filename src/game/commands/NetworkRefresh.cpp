/*
 * Two passes bring the network up to date after an edit. One retraces the terminals from each
 * connection unit and deletes the units whose trace fails; the other deletes edge tracks that lead
 * nowhere and then relocates the trains. Each ends by either updating TheTransitNet at once or
 * setting its own flag on the cycle, depending on CycleState.
 */
#include "game/commands/NetworkRefresh.h"

#include "game/SimulationCycle.h"
#include "platform/DebugLog.h"
#include "platform/memory/GeneralSlot.h"
#include "transport/network/TerminalTrace.h"
#include "transport/network/Track.h"
#include "transport/transit/TransPath.h"
#include "transport/transit/TransitNet.h"
#include "transport/vehicles/TrainDUnitClass.h"
#include "world/units/ConnectionUnitClass.h"
#include "world/units/SectionUnitClass.h"

#include <vector>

namespace {

bool EarlyStage(const SimulationCycle& cycle) {
    return cycle.CycleState == 1 || cycle.CycleState == 2;
}

} // namespace

void TerminalResearch(SimulationCycle& cycle) {
    DebugLog("TR..");
    for (void* p = SectionUnitPool.First(); p; p = SectionUnitPool.Next())
        static_cast<SectionUnitClass*>(p)->SetConnectFlag(0);
    DebugLog("1..");
    std::vector<ConnectionUnitClass*> lost;
    for (void* p = ConnectionUnitPool.First(); p; p = ConnectionUnitPool.Next()) {
        auto* piece = static_cast<ConnectionUnitClass*>(p);
        if (!TraceTerminals(piece, 0))
            lost.push_back(piece);
    }
    // Deleting while walking the pool would lose the walk's place.
    for (ConnectionUnitClass* piece : lost)
        delete piece;
    DebugLog("2..");
    if (EarlyStage(cycle))
        TheTransitNet.LinkTerminals();
    else
        cycle.TerminalsChanged = 1;
    DebugLog("OK\n");
}

void PruneEdgeTracks(SimulationCycle& cycle) {
    for (GeneralSlot* list : TrackEdgeLists) {
        if (!list)
            continue;
        // Dead tracks are gathered before any is removed, so the index loop never runs over a
        // changing list.
        std::vector<Track*> dead;
        for (int32_t i = 0; i < list->count; ++i) {
            auto* track = static_cast<Track*>(list->data[i]);
            // A track that answers itself in both directions has no neighbour; one with a
            // neighbour on a single side stays.
            if (track && track->PickNext(0) == track && track->PickNext(1) == track)
                dead.push_back(track);
        }
        for (Track* track : dead) {
            // Both calls take the track's pointer, so the delete has to come last.
            TheTransPathManager.RemoveStopsAt(track);
            list->Remove(track);
            delete track;
        }
    }
    RelocateTrains();
    if (EarlyStage(cycle))
        TheTransitNet.MakeVein();
    else
        cycle.NetworkChanged = 1;
}
