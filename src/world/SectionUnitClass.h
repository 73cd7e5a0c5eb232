// Section units: a straight stretch of a way over one or more cells. Least body until the section
// units are built: the pool every section comes from.
#pragma once

#include "platform/Pool.h"
#include "world/UnitBaseClass.h"

#include <cstddef>

class SectionUnitClass final : public UnitBaseClass {
public:
    SectionUnitClass(int x, int y, int level = 0);
    ~SectionUnitClass() = default;

    // A full pool answers none and no constructor runs.
    static void* operator new(std::size_t size) noexcept;
    static void operator delete(void* record) noexcept;
};

extern Pool SectionUnitPool;
