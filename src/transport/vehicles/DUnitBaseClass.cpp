#include "transport/vehicles/DUnitBaseClass.h"

#include "transport/vehicles/DUnitSorter.h"
#include "world/mapview/MoverSeams.h"

int TestFlag = 0;

namespace {

// Set wherever the moving units are linked in, so every car that stands on the map is chained.
const bool kCellMoverSeams = [] {
    CellMoverSeams.nextOnCell = [](DUnitBaseClass* unit) { return &unit->nextOnCell; };
    CellMoverSeams.blocks = [](DUnitBaseClass* other, DUnitBaseClass* mover, float x, float y, float z) {
        return other->HitTest(mover, x, y, z);
    };
    CellMoverSeams.position = [](const DUnitBaseClass* unit, float* x, float* y) {
        *x = unit->position[0];
        *y = unit->position[1];
    };
    return true;
}();

} // namespace

DUnitBaseClass::~DUnitBaseClass() {
    TheDUnitSorter.Remove(this);
}
