/*
 * Backs station units with a pool of 1000 records, which the class's own new and delete take from
 * and return to; their state is always 0.
 */
#include "world/StationUnitClass.h"

Pool StationUnitPool(1000, sizeof(StationUnitClass), alignof(StationUnitClass));

StationUnitClass::StationUnitClass(int x, int y, int level) : UnitBaseClass(Station, x, y) {
    this->level = static_cast<int8_t>(level);
}

void* StationUnitClass::operator new(std::size_t) noexcept {
    return StationUnitPool.New();
}

void StationUnitClass::operator delete(void* record) noexcept {
    StationUnitPool.Delete(record);
}

int32_t StationUnitClass::GetState() {
    return 0;
}
