// What the rail pieces ask of the layers above the transport network: the proximity information of
// the city simulation, and the entry tracks of the stations. Each is a function installed by its
// owner; until it is installed, the default answers as if nothing were there.
#pragma once

class Track;
class UnitBaseClass;

struct RailServices {
    // Recomputes the proximity information of kind 1, 2 or 3 over the rectangle between the two
    // corners widened by the kind's radius. The default recomputes nothing: the city simulation,
    // which keeps that information, installs its own.
    void (*calcProximityKind)(int kind, int x1, int y1, int x2, int y2);
    // The entry track at the tile of a rail station (the railway outside joins it there), none for a
    // station that is no rail station or has no entry there. The default knows no station layout.
    Track* (*stationEntryAt)(UnitBaseClass* station, int x, int y);
};

extern RailServices TheRailServices;

// The defaults, for restoring them.
void NoProximityUpdate(int kind, int x1, int y1, int x2, int y2);
Track* NoStationEntry(UnitBaseClass* station, int x, int y);
// The entry of a station's own track layout at the tile.
Track* StationLayoutEntry(UnitBaseClass* station, int x, int y);
