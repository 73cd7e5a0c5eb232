// Stands in for the building unit's surface repair: nothing to lay without building types.
#include "world/BuildingUnitClass.h"

void BuildingUnitClass::ApplySurfaceAt(int, int) {}
