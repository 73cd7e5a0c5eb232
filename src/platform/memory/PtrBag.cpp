/*
 * Keeps pointers in a growable list and removes one at a random index for each draw.
 */
#include "platform/memory/PtrBag.h"

#include "host/Random.h"

PtrBag::PtrBag(int32_t capacity, int32_t growBy) : items(capacity, growBy) {}

PtrBag::~PtrBag() = default;

int PtrBag::Add(void* pointer) {
    // Success is read from the count rising.
    int32_t before = items.count;
    items.Add(pointer);
    return items.count > before ? 1 : 0;
}

void* PtrBag::DrawRandom() {
    if (items.count <= 0)
        return nullptr;
    return items.RemoveAt(host::rand() % items.count);
}
