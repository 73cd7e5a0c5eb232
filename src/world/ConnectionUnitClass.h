// Connection units. Least body until the connection units are built: the height query the map's
// level search uses.
#pragma once

#include "world/UnitBaseClass.h"

class ConnectionUnitClass : public UnitBaseClass {
public:
    ConnectionUnitClass(int x, int y) : UnitBaseClass(Connection, x, y) {}
    // The height level of the piece at a cell.
    int GetHeightAt(int x, int y, int flag);
};
