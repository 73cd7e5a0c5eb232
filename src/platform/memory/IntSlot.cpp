/*
 * Keeps an ordered list of 32-bit values in one buffer, growing it when count reaches capacity and
 * shifting the tail on insertion and removal.
 */
#include "platform/memory/IntSlot.h"

#include "platform/memory/SlotMemory.h"

#include <cstring>

IntSlot::IntSlot(int32_t capacity_, int32_t growBy_) : growBy(growBy_) {
    data =
        static_cast<uint32_t*>(SlotAllocate(capacity_, sizeof(uint32_t), "Memory allocation->[IntSlotInit]"));
    if (data)
        capacity = capacity_;
}

IntSlot::~IntSlot() {
    SlotFree(data);
}

bool IntSlot::ExpandMemory() {
    return SlotGrow(reinterpret_cast<void**>(&data), capacity, count, growBy, sizeof(uint32_t),
                    "Memory allocation->[IntSlotExpandMemory]");
}

// A successful call returns the new value's index plus one; a result equal to the former count
// means that nothing was stored.
int32_t IntSlot::Add(uint32_t value) {
    if (count == capacity && !ExpandMemory())
        return count;
    data[count++] = value;
    return count;
}

void IntSlot::Insert(uint32_t value, int32_t index) {
    if (index < 0 || index > count)
        return;
    if (count == capacity && !ExpandMemory())
        return;
    // Growth comes first, so there is room for the tail to move up by one.
    std::memmove(data + index + 1, data + index, sizeof(uint32_t) * (count - index));
    data[index] = value;
    ++count;
}

// A stored 0xFFFFFFFF also comes back as -1, so only a prior index check tells the two apart.
int32_t IntSlot::RemoveAt(int32_t index) {
    if (index < 0 || index >= count)
        return -1;
    uint32_t value = data[index];
    std::memmove(data + index, data + index + 1, sizeof(uint32_t) * (count - index - 1));
    --count;
    return static_cast<int32_t>(value);
}

int32_t IntSlot::Find(uint32_t value) const {
    for (int32_t i = 0; i < count; ++i)
        if (data[i] == value)
            return i;
    return -1;
}
