// What the map redraw asks of the parts of the program that stand on the map but are built apart from
// it: the moving units and effects drawn into a photo, a building's screen box, and the names and
// kinds that choose the name tags. Each seam is empty until its owner sets it; an empty seam draws or
// answers nothing.
#pragma once

#include "host/DDraw.h"

class UnitBaseClass;

struct RedrawSeams {
    // Filled by the moving units: draws cars, trains, effects and aircraft into the photo target
    // (depth sorter cleared, trains and effects stepped, aircraft outside the map deleted).
    void (*drawMovingUnits)(LPDIRECTDRAWSURFACE target) = nullptr;
    // Filled by the effects: a screen rectangle whose effects are drawn again with the next frame.
    void (*addEffectRect)(const RECT* rect) = nullptr;
    // Filled by the building units: the screen rectangle of a building, 1 when it has one.
    int (*buildingScreenRect)(UnitBaseClass* building, RECT* out) = nullptr;
    // Filled by the building types: 1 for a custom building, whose name is shown in a tag.
    int (*isCustomBuilding)(UnitBaseClass* building) = nullptr;
    // Filled by the station types: the category of a station (1 train, 2 and 3 bus stops, 4 rapid
    // transit), which picks its tag style.
    int (*stationCategory)(UnitBaseClass* station) = nullptr;
    // Filled by stations, airports and buildings: the name a tag shows, or none.
    const char* (*unitName)(UnitBaseClass* unit) = nullptr;
    // Filled by the way drawing: paints a section or connection standing in a cell (at the cell's
    // ground height) from the way sheets; 1 when it did, 0 to leave it to the unit's own way type or
    // kind (bridges draw from their own strips).
    int (*drawWayPiece)(UnitBaseClass* piece, int x, int y, int height) = nullptr;
};

extern RedrawSeams MapRedrawSeams;
