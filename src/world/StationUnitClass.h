// Station units: a station or stop standing on the map. Least body until the station units are
// built: the pool every station comes from, and the state the map drawing reads.
#pragma once

#include "platform/Pool.h"
#include "world/UnitBaseClass.h"

#include <cstddef>

class StationUnitClass final : public UnitBaseClass {
public:
    StationUnitClass(int x, int y, int level = 0);
    ~StationUnitClass() = default;

    // A full pool answers none and no constructor runs.
    static void* operator new(std::size_t size) noexcept;
    static void operator delete(void* record) noexcept;

    // A station never gives way to a new way.
    int32_t GetState() override;
};

extern Pool StationUnitPool;
