/*
 * Keeps port units in a fixed pool of 20 slots, which operator new and delete use in place of the
 * heap; GetState answers a constant 0.
 */
#include "world/PortUnitClass.h"

Pool PortUnitPool(20, sizeof(PortUnitClass), alignof(PortUnitClass));

PortUnitClass::PortUnitClass(int x, int y, int level) : UnitBaseClass(Port, x, y) {
    this->level = static_cast<int8_t>(level);
}

void* PortUnitClass::operator new(std::size_t) noexcept {
    return PortUnitPool.New();
}

void PortUnitClass::operator delete(void* record) noexcept {
    PortUnitPool.Delete(record);
}

int32_t PortUnitClass::GetState() {
    return 0;
}
