// A growable array of fixed-size blocks.
#pragma once

#include <cstdint>

class BlockSlot {
public:
    BlockSlot(int32_t capacity, int32_t growBy, int32_t recordSize);
    virtual ~BlockSlot();
    BlockSlot(const BlockSlot&) = delete;
    BlockSlot& operator=(const BlockSlot&) = delete;

    // The block at index (no index test, as with data).
    uint8_t* At(int32_t index) const { return data + static_cast<intptr_t>(index) * recordSize; }

    // Copies recordSize bytes from block.
    void Add(const void* block);
    // Overwrites the block at index; an index outside 0..count-1 is ignored.
    void SetAt(int32_t index, const void* block);
    bool ExpandMemory();

    uint8_t* data = nullptr;
    int32_t capacity = 0;
    int32_t count = 0;
    int32_t growBy = 0;
    int32_t recordSize = 0;
};
