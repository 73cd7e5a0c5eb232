// Station units: a train station, a rapid-transit station or a bus stop standing on the map, placed
// from its catalogue entry. Rail stations own their track layout; every station carries a name made
// from its pool slot, a service radius, the values of the transit exchange and the head of its
// connections in the transit graph.
#pragma once

#include "platform/memory/Pool.h"
#include "world/units/UnitBaseClass.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>

class RailRoad;
class StationTypeBase;
class WayTypeBase;

// Catchment radii in tiles: rows by grade, columns train station, rapid-transit station, bus stop.
// The development model replaces them with the table of its data file.
extern int32_t StationCoverageTable[3][3];

// A stretch of railway a station cut away when it was placed, laid again when it goes.
struct StationRailCut {
    WayTypeBase* way = nullptr;
    int16_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    int8_t level = 0;
};

class StationUnitClass final : public UnitBaseClass {
public:
    static constexpr size_t kRecordSize = 24;
    static constexpr int kNameSize = 15;
    static constexpr int kMaxRailCuts = 4;

    // Places the station and counts it in; rail stations read their layout turned to `direction`. A
    // station built near one just removed takes back its name and places (the `placed` hook).
    StationUnitClass(int x, int y, int level, int direction, StationTypeBase* kind);
    // A station of no kind at one tile, in no cell.
    StationUnitClass(int x, int y, int level = 0);
    // The city file's record; the cells are restored by the file.
    StationUnitClass(std::FILE* file, int version);
    ~StationUnitClass();

    // A full pool answers none and no constructor runs.
    static void* operator new(std::size_t size) noexcept;
    static void operator delete(void* record) noexcept;

    void Load(std::FILE* file, int version) override;
    void Save(std::FILE* file, int flag) override;
    int32_t Draw(int x, int y, int height) override;
    void GetArea(TilePoint16* first, TilePoint16* last) override;
    void Remove(UnitBaseClass* unit) override;
    void RemoveFlagged(UnitBaseClass* unit) override;
    int32_t CanShareCell(int x, int y, int level) override;
    // A station never gives way to a new way.
    int32_t GetState() override;

    // The 24-byte record: x, y, kind index, layout index (0xFFFF none), name, direction. LoadRecord
    // answers false (logged) for a short record or a layout index the file does not hold; a kind it
    // no longer knows leaves the station without one.
    void SaveRecord(uint8_t* out) const;
    bool LoadRecord(const uint8_t* in, size_t size);

    int ContainsTile(int x, int y) const;
    int GetServiceRadius(int force) const;
    int IsHighSpeedStation() const;
    int GetCategory() const;
    int GetXSize() const;
    int GetYSize() const;

    StationTypeBase* kind = nullptr;
    RailRoad* layout = nullptr; // owned
    char name[kNameSize] = {};
    uint8_t direction = 0;
    // The transit exchange.
    uint8_t ChackFlag = 0;
    int32_t amount = 0;
    int32_t remaining = 0;
    int32_t transitHead = -1; // first connection in the transit graph, -1 none
    // Not stored with the city: a loaded station restores no railway when it goes.
    StationRailCut railCuts[kMaxRailCuts];
    int railCutCount = 0;

private:
    void Detach();
};

extern Pool StationUnitPool;
// How the path records of a city file name a station: its pool slot, Pool::None for none; and back,
// none for a slot out of range or free.
uint16_t StationPoolIndex(const UnitBaseClass* station);
UnitBaseClass* StationAtPoolIndex(uint16_t index);

// The development model's marks of a station's land and the removal memory of the line editor: none
// until those are built, and a station then marks nothing. `placed` runs at the end of the placing
// constructor only, once the new station is named: a loaded station is no new building.
struct StationHooks {
    void (*markArea)(StationUnitClass* station);
    void (*recalcArea)(StationUnitClass* station);
    void (*remember)(StationUnitClass* station);
    void (*placed)(StationUnitClass* station);
    // Filled by the track layouts: a rail station's layout read from its type, turned to its
    // direction and placed at it; its release; 1 when an entry track of the layout lies in the cell.
    RailRoad* (*newLayout)(StationUnitClass* station);
    void (*deleteLayout)(RailRoad* layout);
    int (*layoutEntryAt)(RailRoad* layout, int x, int y);
    // Filled by the rail lines and the bus routes: a leaving station is taken out of every line that
    // stops at it.
    void (*leaveRailLines)(StationUnitClass* station);
    void (*leaveBusRoutes)(StationUnitClass* station);
};
extern StationHooks TheStationHooks;
