/*
 * Supplies the neutral behaviour of a map unit, which classes such as StationUnitClass override
 * where they need more. Loading, saving, drawing and removing do nothing here, and only the level
 * comparison does real work.
 */
#include "world/units/UnitBaseClass.h"

#include "world/mapview/MapView.h"

UnitBaseClass::UnitBaseClass(uint8_t type, int x, int y)
    : x(static_cast<int16_t>(x)), y(static_cast<int16_t>(y)), type(type) {}

void UnitBaseClass::Load(std::FILE*, int) {}
void UnitBaseClass::Save(std::FILE*, int) {}
int32_t UnitBaseClass::Draw(int, int, int) {
    return 0;
}

int32_t UnitBaseClass::Compare(uintptr_t other) {
    const int mine = GetLevel();
    // A word that is no unit counts as level 0, so a unit at level 2 answers 1 against it and one
    // at level -1 answers -1.
    const int theirs = MapView::UnitKind(other) == 1 ? UnitOfWord(other)->GetLevel() : 0;
    return mine > theirs ? 1 : (mine == theirs ? 0 : -1);
}

void UnitBaseClass::GetArea(TilePoint16*, TilePoint16*) {}
int8_t UnitBaseClass::GetLevel() {
    return level;
}
uint8_t UnitBaseClass::GetWidth() {
    return 0;
}
void UnitBaseClass::Remove(UnitBaseClass*) {}
void UnitBaseClass::RemoveFlagged(UnitBaseClass*) {}
int32_t UnitBaseClass::CanShareCell(int, int, int) {
    return 0;
}
bool UnitBaseClass::CellReach(int, int, int, const POINT&, RECT*) {
    return false;
}
int32_t UnitBaseClass::GetState() {
    return 1;
}

UnitBaseClass* UnitOfWord(uintptr_t word) {
    return word >= 0x10000 ? reinterpret_cast<UnitBaseClass*>(word) : nullptr;
}
