// What the map and its units ask of the land development and the demand grid, which are built above
// the map: a new map resets them, buildings count into the service coverage while they stand, and
// zoning, railways and airports change the land around them. The game fills the seams when it starts;
// an empty seam does nothing, so the map can be built and tested on its own.
#pragma once

class BuildingUnitClass;

struct DevelopSeams {
    // A new map: the development state is reset and the demand grid stepped once with the reset flag.
    void (*newMap)() = nullptr;
    void (*addServiceCoverage)(BuildingUnitClass* building) = nullptr;
    void (*removeServiceCoverage)(BuildingUnitClass* building) = nullptr;
    void (*markObjectArea)(BuildingUnitClass* building) = nullptr;
    void (*recalcObjectArea)(BuildingUnitClass* building) = nullptr;
    // The same-zone neighbourhood values over a rectangle.
    void (*calcAssemble)(int x1, int y1, int x2, int y2) = nullptr;
    // The proximity of a public kind (1 zoning, 2 railway, 3 airport) over a rectangle.
    void (*calcProximityKind)(int kind, int x1, int y1, int x2, int y2) = nullptr;
};

extern DevelopSeams TheDevelopSeams;
