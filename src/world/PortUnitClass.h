// Port units: an airport standing on the map. Least body until the port units are built: the pool
// every port comes from, and the state the map drawing reads.
#pragma once

#include "platform/Pool.h"
#include "world/UnitBaseClass.h"

#include <cstddef>

class PortUnitClass final : public UnitBaseClass {
public:
    PortUnitClass(int x, int y, int level = 0);
    ~PortUnitClass() = default;

    // A full pool answers none and no constructor runs.
    static void* operator new(std::size_t size) noexcept;
    static void operator delete(void* record) noexcept;

    // A port never gives way to a new way.
    int32_t GetState() override;
};

extern Pool PortUnitPool;
