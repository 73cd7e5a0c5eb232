#include "transport/transit/StationFileRecords.h"

#include "world/GameFile.h"
#include "world/buildings/BuildingType.h"
#include "world/units/PortUnitClass.h"
#include "world/units/StationTypes.h"
#include "world/units/StationUnitClass.h"

#include <cstdio>

namespace {

void (*PreviousGather)(std::vector<CityFileKind>*) = nullptr;

void GatherAll(std::vector<CityFileKind>* kinds) {
    if (PreviousGather)
        PreviousGather(kinds);
    GatherStationKinds(kinds);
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
        delete u;
        return nullptr;
    }
    const uint16_t kindIndex = static_cast<uint16_t>(r[4] | r[5] << 8);
    if (u->kind)
        AppendBuilding(u->kind->GetBuildingType());
    else if (kindIndex != GameFile::kNone)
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
