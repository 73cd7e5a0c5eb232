// A growable array of pointers, the general list; it never owns what its pointers point to.
#pragma once

#include <cstdint>

class GeneralSlot {
public:
    GeneralSlot(int32_t capacity, int32_t growBy);
    virtual ~GeneralSlot();
    GeneralSlot(const GeneralSlot&) = delete;
    GeneralSlot& operator=(const GeneralSlot&) = delete;

    void Add(void* pointer);
    // 0 <= index <= count is the caller's duty; an index outside it is ignored.
    void Insert(void* pointer, int32_t index);
    // The removed pointer, or null when index is not in 0..count-1.
    void* RemoveAt(int32_t index);
    // 1 when the first equal pointer was removed, else 0.
    int32_t Remove(const void* pointer);
    // Index of the first equal pointer, or -1 (full pointer width: never compared as 32 bits).
    int32_t Find(const void* pointer) const;
    bool ExpandMemory();

    void** data = nullptr;
    int32_t capacity = 0;
    int32_t count = 0;
    int32_t growBy = 0;
};
