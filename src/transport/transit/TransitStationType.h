// The train and rapid-transit station entry: a station type whose building stands on the railway. It
// cuts the railway sections under its footprint, joins its layout's entry tracks to the railway
// outside, builds the track mask of its footprint, and on removal lays the railway it cut again.
#pragma once

#include "world/units/StationTypes.h"

#include <cstdint>

class Track;

class TransitStationType final : public StationType {
public:
    // Category 1 when the building type's record is a train station (火車站), else 4.
    TransitStationType(const char* name, BuildingType* type);

    void PlaceOnMap(int x, int y, int direction, UnitBaseClass* unit) override;
    void RemoveFromMap(int x, int y, UnitBaseClass* unit) override;
    // Marks the track cells 10 d + l (d the track's direction type, l its level) in the footprint's
    // mask turned by `direction`; positions outside the mask are left out.
    uint8_t* BuildTrackMask(int direction) override;

    // 1 when a station of this entry can stand on the clicked road: a way piece as wide as the
    // footprint is long (XSize + YSize - 1). Writes the corners and the piece's rotation only then.
    int ProbeEntrance(int x, int y, StationCorner* first, StationCorner* second, uint16_t* direction) const;

    // Joins the station track to the railway at the tile: rail sections, terminals, joints and
    // crossings of the track's level that run along `axis` (1 along y, 2 along x). Always 1.
    static int LinkEntranceTrack(int x, int y, int axis, Track* stationTrack, float px, float py);
};
