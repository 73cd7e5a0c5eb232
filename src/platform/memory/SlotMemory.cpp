#include "platform/memory/SlotMemory.h"

#include "platform/graphics/Display.h"

#include <cstdlib>
#include <cstring>

namespace {

// Blocks above this are refused outright rather than asked of the allocator.
constexpr size_t MaxSlotBytes = size_t(1) << 31;

void* AllocateBytes(int64_t count, size_t elementSize) {
    if (count < 0 || elementSize == 0)
        return nullptr;
    size_t bytes = static_cast<size_t>(count) * elementSize;
    if (static_cast<size_t>(count) > MaxSlotBytes / elementSize)
        return nullptr;
    // A zero-sized block is still a block: the slot is valid and grows on its first Add.
    return std::calloc(bytes == 0 ? 1 : bytes, 1);
}

} // namespace

void ReportSlotFailure(const char* failureText) {
    ReportError(failureText);
}

void* SlotAllocate(int32_t count, size_t elementSize, const char* failureText) {
    void* block = AllocateBytes(count, elementSize);
    if (!block)
        ReportSlotFailure(failureText);
    return block;
}

void SlotFree(void* block) {
    std::free(block);
}

bool SlotGrow(void** block, int32_t& capacity, int32_t count, int32_t growBy, size_t elementSize,
              const char* failureText) {
    int64_t newCapacity = int64_t(capacity) + (growBy > 0 ? growBy : 1);
    void* grown = newCapacity <= INT32_MAX ? AllocateBytes(newCapacity, elementSize) : nullptr;
    if (!grown) {
        ReportSlotFailure(failureText);
        return false;
    }
    if (*block && count > 0)
        std::memcpy(grown, *block, static_cast<size_t>(count) * elementSize);
    std::free(*block);
    *block = grown;
    capacity = static_cast<int32_t>(newCapacity);
    return true;
}
