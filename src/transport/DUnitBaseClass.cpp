/*
 * Works out a moving unit's heading index from its reference point and position through the
 * direction table, and its half sizes, skipping an output whose pointer is null.
 */
#include "transport/DUnitBaseClass.h"

#include "transport/DirTanTable.h"

int TestFlag = 0;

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
