/*
 * Puts units into map cells and takes them out, and handles the tracks that belong to ways. A cell
 * word holds nothing, one unit, or the head of a node chain when several units share the cell, and
 * the helpers here treat these cases apart. Removal runs from RemoveFromMap through the virtual
 * RemoveCell to ClearUnitFromCell. Tracks live in TrackPool, and their slots serve as their names
 * in saved records.
 */
#include "transport/network/WayType.h"

#include "platform/DebugLog.h"
#include "platform/graphics/Draw.h"
#include "transport/network/Track.h"
#include "world/mapview/MapView.h"
#include "world/units/NodeUnitClass.h"
#include "world/units/SectionUnitClass.h"
#include "world/units/UnitFileIndex.h"

// Both corners are inclusive, and `first` must hold the lower x and y, or the loops do nothing.
// Going through the virtual RemoveCell lets a derived way type do its own work in each cell.
void WayType::RemoveFromMap(uint32_t first, uint32_t last, UnitBaseClass* unit, int) {
    for (int x = TileX(first); x <= TileX(last); ++x)
        for (int y = TileY(first); y <= TileY(last); ++y)
            RemoveCell(x, y, unit);
}

void WayType::RemoveCell(int x, int y, UnitBaseClass* unit) {
    ClearUnitFromCell(x, y, unit);
}

void WayType::ClearUnitFromCell(int x, int y, const UnitBaseClass* unit) {
    if (!TheMapView.Cell(x, y) || !unit)
        return;
    const uintptr_t word = TheMapView.GetUnit(x, y);
    if (word == WordOfUnit(unit)) {
        TheMapView.SetUnit(x, y, 0);
        return;
    }
    NodeUnitClass* first = NodeOfWord(word);
    NodeUnitClass* previous = nullptr;
    for (NodeUnitClass* node = first; node; previous = node, node = node->next)
        if (node->held == WordOfUnit(unit)) {
            // The chain is linked one way, so the walk carries `previous` along; it is null when
            // the unit sits in the first node. The node must be unlinked before it is deleted.
            node->RemoveUnit(previous, first);
            delete node;
            return;
        }
}

bool WayType::ChainIntoCell(int x, int y, UnitBaseClass* unit) {
    if (!TheMapView.Cell(x, y))
        return false;
    const uintptr_t word = TheMapView.GetUnit(x, y);
    // A lone unit needs two nodes, one for itself and one for the newcomer. An existing chain or
    // an empty cell needs just one.
    const uint32_t needed = NodeOfWord(word) ? 1 : (word ? 2 : 1);
    if (NodeUnitPool.freeCount < needed) {
        DebugLog("Chain[%d,%d] no node left\n", x, y);
        return false;
    }
    new NodeUnitClass(x, y, word, WordOfUnit(unit));
    return true;
}

void WayType::MarkWayCell(int x, int y) {
    if (_MapUnit* c = TheMapView.Cell(x, y))
        c->SetZoning(4, 0);
}

bool WayType::CanMakeTrack() {
    return TrackPool.freeCount > 0;
}

Track* WayType::NewTrack() {
    return new Track();
}

void WayType::LayTrack(Track* track, uint32_t first, uint32_t last, int level0, int level1, int dirType) {
    if (track)
        track->SetByTiles(first, last, level0, level1, kTrackPlain, dirType);
}

void WayType::DeleteTrack(Track* track) {
    delete track;
}

int WayType::TrackDirType(const Track* track) {
    // 5 lies outside the direction types 1..4, so callers can tell a missing track from a real
    // direction.
    if (!track)
        return 5;
    uint32_t a = 0, b = 0;
    track->GetEndTiles(&a, &b);
    return CalcDirType(a, b, nullptr);
}

// Sections are tried in chain order and the first match ends the search. Units of other types are
// passed over without asking `match`.
SectionUnitClass* FindSectionInWord(uintptr_t word, bool (*match)(SectionUnitClass*, void*), void* context) {
    auto test = [&](uintptr_t w) -> SectionUnitClass* {
        UnitBaseClass* unit = UnitOfWord(w);
        if (!unit || unit->type != UnitBaseClass::Section)
            return nullptr;
        auto* s = static_cast<SectionUnitClass*>(unit);
        return match(s, context) ? s : nullptr;
    };
    if (NodeUnitClass* node = NodeOfWord(word)) {
        for (; node; node = node->next)
            if (SectionUnitClass* s = test(node->held))
                return s;
        return nullptr;
    }
    return test(word);
}

namespace {

uint16_t PoolSlotOfTrack(const Track* track) {
    return track && !TrackPool.IsFree(track) ? Pool::IndexOf(track) : 0xFFFF;
}

// The 0xFFFF that PoolSlotOfTrack gives for no track looks up nothing here, as long as the pool's
// capacity is at most 65535.
Track* TrackOfPoolSlot(uint16_t index) {
    if (index >= TrackPool.capacity)
        return nullptr;
    void* record = TrackPool.GetAt(index);
    return record && !TrackPool.IsFree(record) ? static_cast<Track*>(record) : nullptr;
}

} // namespace

void UseTrackPoolIndexes() {
    TheUnitFileIndex.trackToIndex = PoolSlotOfTrack;
    TheUnitFileIndex.indexToTrack = TrackOfPoolSlot;
}
