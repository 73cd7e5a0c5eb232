/*
 * Hands out equal slots of one block by linking 16-bit indexes kept in a header before each
 * element. New moves the head of the free list to the head of the used list, and Delete unlinks a
 * slot from anywhere in the used list and puts it back in front of the free ones. First and Next
 * share one cursor, so only one walk can be under way at a time.
 */
#include "platform/memory/Pool.h"

#include "platform/DebugLog.h"

#include <cstring>
#include <new>

namespace {

uint32_t RoundUp(uint32_t n, uint32_t to) {
    return (n + to - 1) / to * to;
}

} // namespace

Pool::Pool(uint32_t count, uint32_t elementSize, uint32_t align) {
    if (align < alignof(PoolSlotHeader) || (align & (align - 1)) != 0)
        align = alignof(std::max_align_t);
    if (count > MaxSlots) {
        DebugLog("Pool: %u slots asked, %u kept\n", count, MaxSlots);
        count = MaxSlots;
    }
    alignment = align;
    // With align 16 the element starts at byte 16 and its header fills bytes 10 to 15; a 20-byte
    // element then ends at 36, which makes the stride 48.
    elementOffset = RoundUp(sizeof(PoolSlotHeader), align);
    uint64_t slotBytes = RoundUp(elementOffset + (elementSize ? elementSize : 1), align);
    uint64_t bytes = slotBytes * count;
    if (count > 0 && slotBytes <= UINT32_MAX && bytes < (uint64_t(1) << 34))
        block = static_cast<uint8_t*>(::operator new(bytes, std::align_val_t(alignment), std::nothrow));
    if (!block) {
        if (count > 0)
            DebugLog("Pool: cannot allocate %u slots of %u bytes\n", count, elementSize);
        return;
    }
    std::memset(block, 0, bytes);
    capacity = count;
    stride = static_cast<uint32_t>(slotBytes);
    Reset();
}

Pool::~Pool() {
    if (block)
        ::operator delete(block, std::align_val_t(alignment));
}

PoolSlotHeader* Pool::HeaderOf(const void* element) {
    return reinterpret_cast<PoolSlotHeader*>(const_cast<uint8_t*>(static_cast<const uint8_t*>(element)) -
                                             sizeof(PoolSlotHeader));
}

bool Pool::Owns(const void* element) const {
    if (!element || !block)
        return false;
    auto at = static_cast<const uint8_t*>(element);
    if (at < block + elementOffset)
        return false;
    // Only the exact start of an element passes; an address inside one leaves a remainder.
    size_t offset = size_t(at - block - elementOffset);
    return offset % stride == 0 && offset / stride < capacity;
}

void Pool::Reset() {
    // Walked by the stride, and the last slot's end of the free list set after: a pool reset every
    // frame (the depth sorter's) rewrites thousands of headers.
    const uint32_t end = capacity < untouchedFrom_ ? capacity : untouchedFrom_;
    if (end > 0) {
        uint8_t* at = reinterpret_cast<uint8_t*>(HeaderAt(0));
        for (uint32_t i = 0; i < end; ++i, at += stride) {
            auto* h = reinterpret_cast<PoolSlotHeader*>(at);
            h->index = static_cast<uint16_t>(i);
            h->prev = None;
            // The last header rewritten links to the first untouched one, whose chain is still
            // whole. After three draws from a fresh pool of 1000, slots 0 to 2 are rewritten and
            // slot 2 leads on to 3.
            h->next = static_cast<uint16_t>(i + 1);
        }
        if (end == capacity)
            HeaderAt(static_cast<uint16_t>(capacity - 1))->next = None;
    }
    freeHead = capacity > 0 ? 0 : None;
    usedHead = None;
    cursor = None;
    freeCount = capacity;
    untouchedFrom_ = 0;
    ++changes;
}

int Pool::IsFree(const void* element) const {
    const PoolSlotHeader* h = HeaderOf(element);
    // The head of the used list has no previous slot either, so it is told from a free slot by its
    // index.
    return h->prev == None && h->index != usedHead ? 1 : 0;
}

void Pool::Delete(void* element) {
    if (!Owns(element)) {
        if (element)
            DebugLog("Pool: delete of an element not in the pool\n");
        return;
    }
    if (IsFree(element))
        return;
    PoolSlotHeader* h = HeaderOf(element);
    if (h->prev != None)
        HeaderAt(h->prev)->next = h->next;
    if (h->next != None)
        HeaderAt(h->next)->prev = h->prev;
    if (usedHead == h->index)
        usedHead = h->next;
    h->prev = None;
    // The slot freed last is the first to be handed out again.
    h->next = freeHead;
    freeHead = h->index;
    ++freeCount;
    ++changes;
}

uint16_t Pool::IndexOf(const void* element) {
    return HeaderOf(element)->index;
}

void* Pool::GetAt(uint32_t index) const {
    if (usedHead == None || index >= capacity)
        return nullptr;
    return ElementOf(static_cast<uint16_t>(index));
}

void* Pool::First(int) {
    if (usedHead == None) {
        cursor = None;
        return nullptr;
    }
    // The cursor moves on before the element is returned, which is why that element may be
    // deleted. Deleting the one the cursor stands on would lead the walk into the free list.
    cursor = HeaderAt(usedHead)->next;
    return ElementOf(usedHead);
}

void* Pool::Next(int) {
    if (cursor == None)
        return nullptr;
    uint16_t index = cursor;
    cursor = HeaderAt(index)->next;
    return ElementOf(index);
}
