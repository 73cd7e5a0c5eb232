#include "world/BuildingUnitClass.h"

Pool BuildingUnitPool(25000, sizeof(BuildingUnitClass), alignof(BuildingUnitClass));

BuildingUnitClass::BuildingUnitClass(int x, int y, int level) : UnitBaseClass(Building, x, y) {
    this->level = static_cast<int8_t>(level);
}

void* BuildingUnitClass::operator new(std::size_t) noexcept {
    return BuildingUnitPool.New();
}

void BuildingUnitClass::operator delete(void* record) noexcept {
    BuildingUnitPool.Delete(record);
}

int32_t BuildingUnitClass::GetState() {
    return static_cast<int32_t>(state);
}

// The building types lay the surface; until they exist there is nothing to lay.
void BuildingUnitClass::ApplySurfaceAt(int, int) {}
