/*
 * Takes section units from a fixed pool of 5000 slots; operator new is noexcept, so a null from it
 * skips the constructor.
 */
#include "world/SectionUnitClass.h"

Pool SectionUnitPool(5000, sizeof(SectionUnitClass), alignof(SectionUnitClass));

SectionUnitClass::SectionUnitClass(int x, int y, int level) : UnitBaseClass(Section, x, y) {
    this->level = static_cast<int8_t>(level);
}

void* SectionUnitClass::operator new(std::size_t) noexcept {
    return SectionUnitPool.New();
}

void SectionUnitClass::operator delete(void* record) noexcept {
    SectionUnitPool.Delete(record);
}
