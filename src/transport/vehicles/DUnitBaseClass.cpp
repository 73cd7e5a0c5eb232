#include "transport/vehicles/DUnitBaseClass.h"

#include "transport/vehicles/DUnitSorter.h"
#include "transport/vehicles/DirTanTable.h"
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

int DUnitBaseClass::GetDirection() {
    return TheDirTanTable.QuantizeDirection(reference[0], reference[1], reference[2], position[0],
                                            position[1], position[2], GetDirectionCount());
}

void DUnitBaseClass::GetHalfSize(float* halfLength, float* halfWidth) {
    if (halfLength)
        *halfLength = static_cast<float>(GetLength() / 2);
    if (halfWidth)
        *halfWidth = static_cast<float>(GetWidth() / 2);
}
