// Building units: one building standing on the map. Least body until the building units are built:
// the pool every building comes from, the state the map repair reads and the surface repair it calls.
#pragma once

#include "platform/Pool.h"
#include "world/UnitBaseClass.h"

#include <cstddef>

class BuildingUnitClass final : public UnitBaseClass {
public:
    BuildingUnitClass(int x, int y, int level = 0);
    ~BuildingUnitClass() = default;

    // A full pool answers none and no constructor runs.
    static void* operator new(std::size_t size) noexcept;
    static void operator delete(void* record) noexcept;

    int32_t GetState() override;
    // Lays the building type's ground surface again at a cell.
    void ApplySurfaceAt(int x, int y);

    uint32_t state = 0; // 1: the building may give way to a new way and is laid again after a load
};

extern Pool BuildingUnitPool;
