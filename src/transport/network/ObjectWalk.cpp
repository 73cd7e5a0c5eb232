#include "transport/network/ObjectWalk.h"

#include "transport/network/DirStep.h"
#include "world/mapview/MapView.h"
#include "world/units/NodeUnitClass.h"
#include "world/units/UnitBaseClass.h"

namespace {

bool CellHolds(int x, int y, const UnitBaseClass* object) {
    if (TheMapView.GetUnitKindEx(x, y) != 1)
        return false;
    const uintptr_t word = TheMapView.GetUnit(x, y);
    const UnitBaseClass* unit = UnitOfWord(word);
    if (unit == object)
        return true;
    for (const NodeUnitClass* n = NodeOfWord(word); n; n = n->next)
        if (n->held == WordOfUnit(object))
            return true;
    return false;
}

int Opposite(int d) {
    return d < 4 ? (d + 2) % 4 : (d - 2) % 4 + 4;
}

} // namespace

int StepPastObject(int d, int* x, int* y, const UnitBaseClass* object) {
    if (d < 0 || d > 7 || !object)
        return 1;
    // Off the map every cell is empty, so the walk ends there at the latest.
    const int limit = TheMapView.width + TheMapView.height + 2;
    for (int i = 0; i < limit; ++i) {
        StepDir8(d, x, y);
        if (!CellHolds(*x, *y, object))
            break;
    }
    if (object->type == UnitBaseClass::Section)
        StepDir8(Opposite(d), x, y);
    return 1;
}

UnitBaseClass* FindObjectByDir(int x, int y, int d) {
    if (TheMapView.GetUnitKindEx(x, y) != 1)
        return nullptr;
    const uintptr_t word = TheMapView.GetUnit(x, y);
    UnitBaseClass* unit = UnitOfWord(word);
    if (!unit)
        return nullptr;
    if (unit->type == UnitBaseClass::Node) {
        for (const NodeUnitClass* n = static_cast<NodeUnitClass*>(unit); n; n = n->next)
            if (UnitBaseClass* held = UnitOfWord(n->held); held && held->GetLevel() == d)
                return held;
        return nullptr;
    }
    if (unit->type == UnitBaseClass::Section)
        return unit->GetLevel() == d ? unit : nullptr;
    // A connection answers by its direction at the cell, which the joint code provides once the way
    // placement is built; until then no connection is found by direction.
    return nullptr;
}
