/*
 * Keeps an ordered list of pointers in one buffer that grows when count reaches capacity;
 * inserting and removing shift the tail so that no gaps remain.
 */
#include "platform/memory/GeneralSlot.h"

#include "platform/memory/SlotMemory.h"

#include <cstring>

GeneralSlot::GeneralSlot(int32_t capacity_, int32_t growBy_) : growBy(growBy_) {
    data =
        static_cast<void**>(SlotAllocate(capacity_, sizeof(void*), "Memory allocation->[GeneralSlotInit]"));
    // After a failed allocation capacity stays 0, so the first Add tries to grow before it writes.
    if (data)
        capacity = capacity_;
}

GeneralSlot::~GeneralSlot() {
    SlotFree(data);
}

bool GeneralSlot::ExpandMemory() {
    return SlotGrow(reinterpret_cast<void**>(&data), capacity, count, growBy, sizeof(void*),
                    "Memory allocation->[GeneralSlotExpandMemory]");
}

void GeneralSlot::Add(void* pointer) {
    if (count == capacity && !ExpandMemory())
        return;
    data[count++] = pointer;
}

void GeneralSlot::Insert(void* pointer, int32_t index) {
    if (index < 0 || index > count)
        return;
    if (count == capacity && !ExpandMemory())
        return;
    // Source and destination overlap, hence memmove. With count 5 and index 2, three pointers move
    // up; at index 5 none do.
    std::memmove(data + index + 1, data + index, sizeof(void*) * (count - index));
    data[index] = pointer;
    ++count;
}

void* GeneralSlot::RemoveAt(int32_t index) {
    if (index < 0 || index >= count)
        return nullptr;
    void* pointer = data[index];
    // With count 5 and index 1 the last three pointers move down.
    std::memmove(data + index, data + index + 1, sizeof(void*) * (count - index - 1));
    --count;
    return pointer;
}

int32_t GeneralSlot::Find(const void* pointer) const {
    for (int32_t i = 0; i < count; ++i)
        if (data[i] == pointer)
            return i;
    return -1;
}

int32_t GeneralSlot::Remove(const void* pointer) {
    int32_t i = Find(pointer);
    if (i < 0)
        return 0;
    RemoveAt(i);
    return 1;
}
