// A growable array of 32-bit integers; owners read data[i] and count directly.
#pragma once

#include <cstdint>

class IntSlot {
public:
    IntSlot(int32_t capacity, int32_t growBy);
    virtual ~IntSlot();
    IntSlot(const IntSlot&) = delete;
    IntSlot& operator=(const IntSlot&) = delete;

    // Returns the new count; a slot that cannot grow takes nothing and keeps its count.
    int32_t Add(uint32_t value);
    // 0 <= index <= count is the caller's duty; an index outside it is ignored.
    void Insert(uint32_t value, int32_t index);
    // The removed value, or -1 when index is not in 0..count-1.
    int32_t RemoveAt(int32_t index);
    int32_t Find(uint32_t value) const;
    bool ExpandMemory();

    uint32_t* data = nullptr;
    int32_t capacity = 0;
    int32_t count = 0;
    int32_t growBy = 0;
};
