// A fixed-capacity pool of equal records with index-linked used and free lists. A record's index
// (0..65534) is its identity in saved files; 0xFFFF means none everywhere.
#pragma once

#include <cstddef>
#include <cstdint>

// Stands immediately before every element.
struct PoolSlotHeader {
    uint16_t index; // fixed at construction
    uint16_t prev;  // previous in the used list; 0xFFFF when none, and always in a free slot
    uint16_t next;  // next in the used or the free list; 0xFFFF when none
};
static_assert(sizeof(PoolSlotHeader) == 6);

class Pool {
public:
    static constexpr uint16_t None = 0xFFFF;
    static constexpr uint32_t MaxSlots = 0xFFFF;

    // Each slot holds the 6-byte header and then the element; the element is placed at a multiple of
    // alignment from the block start, so elements holding pointers stay aligned. A pool whose block
    // cannot be had has capacity 0 and hands out nothing.
    Pool(uint32_t count, uint32_t elementSize, uint32_t alignment = alignof(std::max_align_t));
    virtual ~Pool();
    Pool(const Pool&) = delete;
    Pool& operator=(const Pool&) = delete;

    // The element of the free head (not cleared), or null when none is free.
    void* New();
    // Back on the free list; an element already free, null or not of this pool is left alone.
    void Delete(void* element);
    // Every slot free again in index order; no element destructor runs.
    void Reset();
    // 1 when the element is not on the used list.
    int IsFree(const void* element) const;
    // The element's own index, read from its header.
    static uint16_t IndexOf(const void* element);
    // The element of a slot, used or free; null when the used list is empty or index is out of range.
    void* GetAt(uint32_t index) const;
    // Walk the used list from the newest to the oldest. The element just returned may be deleted.
    void* First(int ignored = 0);
    void* Next(int ignored = 0);

    uint32_t capacity = 0;
    uint32_t stride = 0; // bytes from one slot to the next
    uint32_t freeCount = 0;
    uint8_t* block = nullptr;
    uint16_t freeHead = None;
    uint16_t usedHead = None;
    uint16_t cursor = None;
    // Counts every change of the used list (each New, Delete and Reset), so that a caller that keeps
    // the walk's order can tell when it must walk again.
    uint32_t changes = 0;

private:
    PoolSlotHeader* HeaderAt(uint16_t index) const;
    static PoolSlotHeader* HeaderOf(const void* element);
    void* ElementOf(uint16_t index) const;
    bool Owns(const void* element) const;

    uint32_t elementOffset = 0;
    size_t alignment = 0;
    // Slots from here on were never handed out since the last Reset, so their headers still chain
    // them in index order; Reset rewrites only the ones before.
    uint32_t untouchedFrom_ = MaxSlots;
};

// Inline, for the pools that hand out thousands of records a frame (the depth sorter's).
inline PoolSlotHeader* Pool::HeaderAt(uint16_t index) const {
    return reinterpret_cast<PoolSlotHeader*>(block + size_t(index) * stride + elementOffset -
                                             sizeof(PoolSlotHeader));
}

inline void* Pool::ElementOf(uint16_t index) const {
    return block + size_t(index) * stride + elementOffset;
}

inline void* Pool::New() {
    if (freeHead == None)
        return nullptr;
    uint16_t index = freeHead;
    if (index >= untouchedFrom_)
        untouchedFrom_ = index + 1u;
    PoolSlotHeader* h = HeaderAt(index);
    freeHead = h->next;
    h->next = usedHead;
    h->prev = None;
    if (usedHead != None)
        HeaderAt(usedHead)->prev = index;
    usedHead = index;
    --freeCount;
    ++changes;
    return ElementOf(index);
}
