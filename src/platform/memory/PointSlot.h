// A growable array of points; owners read data[i] and count directly.
#pragma once

#include "host/Win32.h"

#include <cstdint>

class PointSlot {
public:
    PointSlot(int32_t capacity, int32_t growBy);
    virtual ~PointSlot();
    PointSlot(const PointSlot&) = delete;
    PointSlot& operator=(const PointSlot&) = delete;

    void Add(int32_t x, int32_t y);
    // Copies the removed point to out (when given); nothing happens for an index outside 0..count-1.
    void RemoveAt(POINT* out, int32_t index);
    int32_t Find(int32_t x, int32_t y) const;
    // 1 when the first equal point was removed, else 0.
    int32_t Remove(int32_t x, int32_t y);
    bool ExpandMemory();

    POINT* data = nullptr;
    int32_t capacity = 0;
    int32_t count = 0;
    int32_t growBy = 0;
};
