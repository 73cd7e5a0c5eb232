/*
 * Gives the rail hooks starting functions that do nothing and find no track.
 */
#include "transport/RailServices.h"

void NoProximityUpdate(int, int, int, int, int) {}

Track* NoStationEntry(UnitBaseClass*, int, int) {
    return nullptr;
}

RailServices TheRailServices{NoProximityUpdate, NoStationEntry};
