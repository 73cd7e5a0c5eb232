// Connection units: a junction piece of a way. Least body until the connection units are built: the
// pool every connection comes from and the height query the map's level search uses.
#pragma once

#include "platform/Pool.h"
#include "world/UnitBaseClass.h"

#include <cstddef>

class ConnectionUnitClass final : public UnitBaseClass {
public:
    ConnectionUnitClass(int x, int y, int level = 0);
    ~ConnectionUnitClass() = default;

    // A full pool answers none and no constructor runs.
    static void* operator new(std::size_t size) noexcept;
    static void operator delete(void* record) noexcept;

    // The height level of the piece at a cell.
    int GetHeightAt(int x, int y, int flag);
};

extern Pool ConnectionUnitPool;
