#include "transport/transit/StationFileRecords.h"

#include "platform/DebugLog.h"
#include "transport/network/RailRoad.h"
#include "world/GameFile.h"
#include "world/buildings/BuildingType.h"
#include "world/units/PortUnitClass.h"
#include "world/units/StationTypes.h"
#include "world/units/StationUnitClass.h"

#include <cstdio>
#include <vector>

namespace {

void (*PreviousGather)(std::vector<CityFileKind>*) = nullptr;

void GatherAll(std::vector<CityFileKind>* kinds) {
    if (PreviousGather)
        PreviousGather(kinds);
    GatherStationKinds(kinds);
}

// A station deletes its layout: two stations naming one would delete it twice.
std::vector<uint8_t> LayoutClaims;

bool ClaimLayout(const PortUnitClass*) {
    return true;
}
bool ClaimLayout(StationUnitClass* s) {
    if (Pool::IndexOf(s) == 0)
        LayoutClaims.assign(RailRoadPool.capacity, 0);
    if (!s->layout)
        return true;
    const uint16_t slot = Pool::IndexOf(s->layout);
    if (slot >= LayoutClaims.size() || LayoutClaims[slot]) {
        DebugLog("Station[%d,%d] names layout %u, which another station has\n", s->x, s->y, slot);
        s->layout = nullptr; // it stays with the rail-road list or its first station
        s->kind = nullptr;   // never counted in
        return false;
    }
    LayoutClaims[slot] = 1;
    return true;
}

template <class Unit> bool SaveUnit(const void* o, std::FILE* f) {
    uint8_t r[Unit::kRecordSize];
    static_cast<const Unit*>(o)->SaveRecord(r);
    return std::fwrite(r, 1, sizeof r, f) == sizeof r;
}

template <class Unit> void* LoadUnit(std::FILE* f, bool* kindMissing) {
    uint8_t r[Unit::kRecordSize];
    if (std::fread(r, 1, sizeof r, f) != sizeof r)
        return nullptr;
    auto* u = new Unit(0, 0);
    if (!u)
        return nullptr;
    if (!u->LoadRecord(r, sizeof r)) {
        u->kind = nullptr; // never counted in
        delete u;
        return nullptr;
    }
    if (!ClaimLayout(u)) {
        delete u;
        return nullptr;
    }
    // A station without its entry has no footprint to take off the map: it goes like every other
    // unit whose kind is gone, whether its index is unknown or none.
    if (u->kind)
        AppendBuilding(u->kind->GetBuildingType());
    else
        *kindMissing = true;
    return u;
}

template <class Unit> void DestroyUnit(void* o) {
    delete static_cast<Unit*>(o);
}

} // namespace

void InstallStationFileRecords() {
    if (TheCityFileHooks.gatherKinds != GatherAll) {
        PreviousGather = TheCityFileHooks.gatherKinds;
        TheCityFileHooks.gatherKinds = GatherAll;
    }
    TheCityFileHooks.lists[GameFile::kStations] = {&StationUnitPool, SaveUnit<StationUnitClass>,
                                                   LoadUnit<StationUnitClass>, DestroyUnit<StationUnitClass>};
    TheCityFileHooks.lists[GameFile::kPorts] = {&PortUnitPool, SaveUnit<PortUnitClass>,
                                                LoadUnit<PortUnitClass>, DestroyUnit<PortUnitClass>};
}
