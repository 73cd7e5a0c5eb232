/*
 * Supplies the service table with defaults that do nothing, along with StationLayoutEntry, which
 * must be installed in it before rail code can find a station's own tracks.
 */
#include "transport/network/RailServices.h"

#include "transport/network/RailRoad.h"
#include "world/units/StationUnitClass.h"

void NoProximityUpdate(int, int, int, int, int) {}

Track* NoStationEntry(UnitBaseClass*, int, int) {
    return nullptr;
}

Track* StationLayoutEntry(UnitBaseClass* station, int x, int y) {
    if (!station || station->type != UnitBaseClass::Station)
        return nullptr;
    const RailRoad* layout = static_cast<StationUnitClass*>(station)->layout;
    return layout ? layout->FindEntry(x, y) : nullptr;
}

RailServices TheRailServices{NoProximityUpdate, NoStationEntry};
