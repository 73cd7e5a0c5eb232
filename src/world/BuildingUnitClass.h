// Building units. Least body until the building units are built: only what the map repair calls.
#pragma once

#include "world/UnitBaseClass.h"

class BuildingUnitClass : public UnitBaseClass {
public:
    BuildingUnitClass(int x, int y) : UnitBaseClass(Building, x, y) {}
    // Lays the building type's ground surface again at a cell.
    void ApplySurfaceAt(int x, int y);
};
