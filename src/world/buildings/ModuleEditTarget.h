// What a placed module building needs of the building editor's edit view to be opened in it: the
// editor's view answers these calls (the editors sit above the world, so the world sees only this).
#pragma once

#include <cstdint>

class ModuleEditTarget {
public:
    virtual ~ModuleEditTarget() = default;
    // Axis 8 with a count sets the floor count, keeping the contents.
    virtual void SetSize(int axis, int n) = 0;
    // A negative floor writes the ground layer; cells outside the grid are left alone.
    virtual void SetCell(int x, int y, int floor, uint16_t value) = 0;
    // Which 1 the X offset, 2 the Y offset of the floor.
    virtual void SetFloorInfo(int which, int value, int floor) = 0;
    // The floor's own height; the floors above move with it.
    virtual void SetFloorHeight(int height, int floor) = 0;
    virtual void SetBaseHeight(int32_t height) = 0;
};
