// Stands in for the connection's height along its slope: the unit's own level everywhere.
#include "world/ConnectionUnitClass.h"

int ConnectionUnitClass::GetHeightAt(int, int, int) {
    return level;
}
