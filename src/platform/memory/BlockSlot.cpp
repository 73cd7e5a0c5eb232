/*
 * Stores equal-sized blocks back to back in one buffer, copying them in and growing when count
 * reaches capacity.
 */
#include "platform/memory/BlockSlot.h"

#include "platform/memory/SlotMemory.h"

#include <cstring>

BlockSlot::BlockSlot(int32_t capacity_, int32_t growBy_, int32_t recordSize_)
    : growBy(growBy_), recordSize(recordSize_ > 0 ? recordSize_ : 0) {
    // A size of zero or less is held as 0, and capacity stays 0. Add then has to call
    // ExpandMemory, which refuses, so nothing is copied.
    if (recordSize > 0)
        data =
            static_cast<uint8_t*>(SlotAllocate(capacity_, recordSize, "Memory allocation->[BlockSlotInit]"));
    else
        ReportSlotFailure("Memory allocation->[BlockSlotInit]");
    if (data)
        capacity = capacity_;
}

BlockSlot::~BlockSlot() {
    SlotFree(data);
}

bool BlockSlot::ExpandMemory() {
    if (recordSize <= 0) {
        ReportSlotFailure("Memory allocation->[BlockSlotExpandMemory]");
        return false;
    }
    return SlotGrow(reinterpret_cast<void**>(&data), capacity, count, growBy, recordSize,
                    "Memory allocation->[BlockSlotExpandMemory]");
}

void BlockSlot::Add(const void* block) {
    if (count == capacity && !ExpandMemory())
        return;
    // The address is computed after any growth, since growing may replace data.
    std::memcpy(At(count), block, recordSize);
    ++count;
}

void BlockSlot::SetAt(int32_t index, const void* block) {
    if (index < 0 || index >= count)
        return;
    std::memcpy(At(index), block, recordSize);
}
