/*
 * Keeps points packed in one block, in the order they were added. Growth copies them to a larger
 * block and frees the old one, so a pointer into data does not outlive an add that finds the block
 * full.
 */
#include "platform/memory/PointSlot.h"

#include "platform/memory/SlotMemory.h"

#include <cstring>

PointSlot::PointSlot(int32_t capacity_, int32_t growBy_) : growBy(growBy_) {
    data = static_cast<POINT*>(SlotAllocate(capacity_, sizeof(POINT), "Memory allocation->[PointSlotInit]"));
    // Without a block capacity stays 0, so an add must get memory before it writes.
    if (data)
        capacity = capacity_;
}

PointSlot::~PointSlot() {
    SlotFree(data);
}

bool PointSlot::ExpandMemory() {
    return SlotGrow(reinterpret_cast<void**>(&data), capacity, count, growBy, sizeof(POINT),
                    "Memory allocation->[PointSlotExpandMemory]");
}

void PointSlot::Add(int32_t x, int32_t y) {
    if (count == capacity && !ExpandMemory())
        return;
    data[count++] = POINT{x, y};
}

void PointSlot::RemoveAt(POINT* out, int32_t index) {
    if (index < 0 || index >= count)
        return;
    if (out)
        *out = data[index];
    // With count 5 and index 1, three points move down one place.
    std::memmove(data + index, data + index + 1, sizeof(POINT) * (count - index - 1));
    --count;
}

int32_t PointSlot::Find(int32_t x, int32_t y) const {
    for (int32_t i = 0; i < count; ++i)
        if (data[i].x == x && data[i].y == y)
            return i;
    return -1;
}

int32_t PointSlot::Remove(int32_t x, int32_t y) {
    int32_t i = Find(x, y);
    if (i < 0)
        return 0;
    RemoveAt(nullptr, i);
    return 1;
}
