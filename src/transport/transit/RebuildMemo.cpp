/*
 * Carries the name and line places of a removed station over to its replacement. The station hooks
 * drive it: a removal fills the single memo, and the next placement either takes everything from
 * it or empties it. Links hold bare pointers to lines and routes, so Forget must be called when
 * one is deleted, and Restore checks each against its manager before using it.
 */
#include "transport/transit/RebuildMemo.h"

#include "platform/DebugLog.h"
#include "transport/network/RailRoad.h"
#include "transport/transit/BusPath.h"
#include "transport/transit/TransPath.h"
#include "world/units/StationTypes.h"
#include "world/units/StationUnitClass.h"

#include <cstdlib>
#include <cstring>

RebuildMemo TheRebuildMemo;

namespace {

void CentreOf(StationUnitClass* s, int* x, int* y) {
    TilePoint16 a, b;
    s->GetArea(&a, &b);
    *x = (a.x + b.x) / 2;
    *y = (a.y + b.y) / 2;
}

// Remember and Restore must both decide by this test, since it alone tells whether a link's
// untyped pointer is a BusPath or a TransPath.
bool IsBusKind(int kind) {
    return kind == StationTypeBase::kBusStopGrade3 || kind == StationTypeBase::kBusStop;
}

int RailList(int kind) {
    return kind == StationTypeBase::kRapidTransit ? 1 : 0;
}

// Compares addresses without following the pointer, so it can be asked about a line that no longer
// exists.
bool LineListed(int list, const void* line) {
    for (int i = 0; i < TheTransPathManager.GetCount(list); ++i)
        if (TheTransPathManager.GetPath(list, i) == line)
            return true;
    return false;
}

} // namespace

void InstallRebuildMemo() {
    TheStationHooks.remember = [](StationUnitClass* s) { TheRebuildMemo.Remember(s); };
    TheStationHooks.placed = [](StationUnitClass* s) { TheRebuildMemo.GiveTo(s); };
}

int RebuildMemo::GiveTo(StationUnitClass* station) {
    if (Matches(station))
        return Restore(station);
    Clear();
    return 0;
}

void RebuildMemo::Clear() {
    kind = 0;
    name[0] = '\0';
    centreX = centreY = 0;
    links.clear();
}

void RebuildMemo::Forget(const void* path) {
    // Runs backwards so that an erase does not shift links still to be visited.
    for (size_t i = links.size(); i-- > 0;)
        if (links[i].path == path)
            links.erase(links.begin() + static_cast<long>(i));
}

// Has to run while the station still stands on its lines, because the places are found by
// searching them. A station without a category leaves the memo empty.
void RebuildMemo::Remember(StationUnitClass* station) {
    Clear();
    if (!station)
        return;
    const int category = station->GetCategory();
    if (category <= 0)
        return;
    kind = static_cast<uint8_t>(category);
    std::memcpy(name, station->name, sizeof name);
    name[kNameSize - 1] = '\0';
    int cx, cy;
    CentreOf(station, &cx, &cy);
    centreX = static_cast<int16_t>(cx);
    centreY = static_cast<int16_t>(cy);
    if (IsBusKind(kind)) {
        for (BusPath* route : TheBusPathManager.paths)
            for (int j = 0; j < route->StopCount(); ++j)
                if (route->GetStop(j) == station)
                    links.push_back(Link{route, j, 0});
        return;
    }
    const int list = RailList(kind);
    for (int i = 0; i < TheTransPathManager.GetCount(list); ++i) {
        TransPath* line = TheTransPathManager.GetPath(list, i);
        for (int j = 0; j < line->StopCount(); ++j)
            if (StopDataClass* stop = line->Stop(j); stop && stop->object == station)
                links.push_back(Link{line, j, stop->slot});
    }
}

bool RebuildMemo::Matches(StationUnitClass* station) const {
    if (!station || kind == 0 || station->GetCategory() != kind)
        return false;
    int cx, cy;
    CentreOf(station, &cx, &cy);
    // The distance is the sum of both offsets: 12 and 7 make 19 and match, 12 and 8 make 20 and do
    // not.
    return std::abs(cx - centreX) + std::abs(cy - centreY) < kNearby;
}

int RebuildMemo::Restore(StationUnitClass* station) {
    if (!station || kind == 0)
        return 0;
    std::memcpy(station->name, name, sizeof station->name);
    int kept = 0;
    // Links of one line are stored in rising order, and each insertion makes room for the next. A
    // station at places 1 and 3 of four leaves two stops; inserting at 1 makes three, and place 3
    // is then just the end.
    for (const Link& link : links) {
        if (IsBusKind(kind)) {
            auto* route = static_cast<BusPath*>(link.path);
            if (TheBusPathManager.IndexOf(route) < 0)
                continue;
            if (link.index > route->StopCount()) {
                DebugLog("Rebuilt stop %s: place %d past the %d stops of route %s, dropped\n", name,
                         link.index, route->StopCount(), route->name);
                continue;
            }
            kept += route->InsertStop(station, link.index);
            continue;
        }
        auto* line = static_cast<TransPath*>(link.path);
        if (!LineListed(RailList(kind), line))
            continue;
        if (link.index > line->StopCount()) {
            DebugLog("Rebuilt station %s: place %d past the %d stops of line %s, dropped\n", name, link.index,
                     line->StopCount(), line->name);
            continue;
        }
        const int tracks = station->layout ? station->layout->trackCount : 0;
        // The new station may have fewer tracks: slot 4 on a station with two becomes slot 1.
        const uint8_t slot = link.slot > tracks ? 1 : link.slot;
        auto* stop = new StopDataClass(station, slot);
        if (!stop)
            continue;
        // The line keeps the stop only when it accepts it; a refused one is still ours to delete.
        if (line->InsertStop(stop, link.index))
            ++kept;
        else
            delete stop;
    }
    Clear();
    return kept;
}
