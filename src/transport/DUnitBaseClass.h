// Moving units as the map's mover lists see them. Least body until the moving units are built: the
// link that chains the units standing on one cell.
#pragma once

class DUnitBaseClass {
public:
    virtual ~DUnitBaseClass() = default;
    DUnitBaseClass* nextOnCell = nullptr;
};
