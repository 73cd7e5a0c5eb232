// A bag of pointers drawn out in random order; it grows like any GeneralSlot.
#pragma once

#include "platform/memory/GeneralSlot.h"

#include <cstdint>

class PtrBag {
public:
    PtrBag(int32_t capacity, int32_t growBy);
    virtual ~PtrBag();
    PtrBag(const PtrBag&) = delete;
    PtrBag& operator=(const PtrBag&) = delete;

    // Appends the pointer; 1 (0 only when the bag could not grow).
    int Add(void* pointer);
    // Null when empty; else a pointer at random, removed.
    void* DrawRandom();
    int32_t Count() const { return items.count; }

    GeneralSlot items;
};
