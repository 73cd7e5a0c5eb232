// The way types: stateless objects that know how one kind of elevated or rail way is written into
// the map cells, removed, tested before building and measured across its lanes. WayType adds to the
// map units' view of a way what only the network knows: its tracks and the shared cell helpers.
#pragma once

#include "world/units/WayTypeBase.h"

#include <cstdint>

class NodeUnitClass;
class SectionUnitClass;
class UnitBaseClass;

class WayType : public WayTypeBase {
public:
    explicit WayType(uint8_t kind) : WayTypeBase(kind) {}

    void RemoveFromMap(uint32_t first, uint32_t last, UnitBaseClass* unit, int flag) override;
    void RemoveCell(int x, int y, UnitBaseClass* unit) override;

    bool CanMakeTrack() override;
    Track* NewTrack() override;
    void LayTrack(Track* track, uint32_t first, uint32_t last, int level0, int level1, int dirType) override;
    void DeleteTrack(Track* track) override;
    int TrackDirType(const Track* track) override;

    // Clears a unit from one cell: the cell is emptied when it holds the unit itself, the unit is taken
    // out of the cell's node chain when it is in one.
    static void ClearUnitFromCell(int x, int y, const UnitBaseClass* unit);
    // Stacks a unit onto whatever the cell holds with a node chain; false (logged) when the nodes it
    // needs cannot be had, and the cell is then as it was.
    static bool ChainIntoCell(int x, int y, UnitBaseClass* unit);
    // Marks the cell as way land (land use 4, value 0).
    static void MarkWayCell(int x, int y);
};

// The section in a cell word (directly or in its node chain) for which `match` answers true.
SectionUnitClass* FindSectionInWord(uintptr_t word, bool (*match)(SectionUnitClass*, void*), void* context);

// Makes the saved records name tracks by their pool slot: an index outside the pool or naming a free
// slot looks up nothing. What the city file installs when it has no track table of its own.
void UseTrackPoolIndexes();
