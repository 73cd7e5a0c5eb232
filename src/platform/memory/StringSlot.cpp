/*
 * Stores fixed-size records side by side in one block. Add, AddData and Insert write through Fill,
 * which clears the whole record first, so nothing of an earlier record remains behind a short
 * string. Insert and RemoveAt shift the later records to keep the order, and growth replaces the
 * block, so a pointer from At holds only until the next change.
 */
#include "platform/memory/StringSlot.h"

#include "platform/memory/SlotMemory.h"

#include <algorithm>
#include <cstring>

StringSlot::StringSlot(int32_t capacity_, int32_t growBy_, int32_t recordSize_)
    : growBy(growBy_), recordSize(recordSize_ > 0 ? recordSize_ : 0) {
    if (recordSize > 0)
        data = static_cast<char*>(SlotAllocate(capacity_, recordSize, "Memory allocation->[StringSlotInit]"));
    else
        ReportSlotFailure("Memory allocation->[StringSlotInit]");
    if (data)
        capacity = capacity_;
}

StringSlot::~StringSlot() {
    SlotFree(data);
}

bool StringSlot::ExpandMemory() {
    // A record size that was not positive is held as 0, and the slot then refuses every add here,
    // since count and capacity are both 0.
    if (recordSize <= 0) {
        ReportSlotFailure("Memory allocation->[StringSlotExpandMemory]");
        return false;
    }
    return SlotGrow(reinterpret_cast<void**>(&data), capacity, count, growBy, recordSize,
                    "Memory allocation->[StringSlotExpandMemory]");
}

void StringSlot::Fill(char* record, const void* bytes, int32_t n, bool terminate) {
    // With recordSize 20, a 25-byte string is measured as 20 and cut to 19, which leaves byte 19
    // as the zero. Raw data may fill all 20 bytes and then has no terminator. A negative n gives
    // an empty record.
    int32_t room = terminate ? recordSize - 1 : recordSize;
    int32_t used = std::clamp(n, 0, room);
    std::memset(record, 0, recordSize);
    if (used > 0)
        std::memcpy(record, bytes, used);
}

int32_t StringSlot::Add(const char* string) {
    if (count == capacity && !ExpandMemory())
        return count;
    Fill(At(count), string, static_cast<int32_t>(strnlen(string, recordSize)), true);
    return ++count;
}

int32_t StringSlot::AddData(const void* bytes, int32_t n) {
    if (count == capacity && !ExpandMemory())
        return count;
    Fill(At(count), bytes, n, false);
    return ++count;
}

void StringSlot::Insert(const char* string, int32_t index) {
    if (index < 0 || index > count)
        return;
    if (count == capacity && !ExpandMemory())
        return;
    // With count 5 and index 2, three records move up; with index equal to count none do. The move
    // writes one record past the old end, so room must be made first.
    std::memmove(At(index + 1), At(index), static_cast<size_t>(count - index) * recordSize);
    Fill(At(index), string, static_cast<int32_t>(strnlen(string, recordSize)), true);
    ++count;
}

int32_t StringSlot::RemoveAt(int32_t index) {
    if (index < 0 || index >= count)
        return 0;
    std::memmove(At(index), At(index + 1), static_cast<size_t>(count - index - 1) * recordSize);
    --count;
    return 1;
}

int32_t StringSlot::Find(const char* string) const {
    // A string that was cut when added is not found by its full text, because the lengths differ.
    size_t n = strnlen(string, recordSize);
    for (int32_t i = 0; i < count; ++i) {
        const char* record = At(i);
        if (strnlen(record, recordSize) == n && std::memcmp(record, string, n) == 0)
            return i;
    }
    return -1;
}

namespace {

// Compares the strings at the same offset of two records, never reading past either record.
int CompareKeys(const unsigned char* a, const unsigned char* b, int32_t length) {
    for (int32_t k = 0; k < length; ++k) {
        if (a[k] != b[k])
            return a[k] < b[k] ? -1 : 1;
        if (a[k] == 0)
            return 0;
    }
    return 0;
}

} // namespace

// Each pass of i brings the smallest remaining key to place i by exchanges. Bytes before
// swapOffset stay with their place, so the keys are sure to end up in order only when swapOffset
// is not above keyOffset.
void StringSlot::Sort(int32_t keyOffset, int32_t swapOffset) {
    if (keyOffset < 0 || keyOffset >= recordSize || swapOffset < 0 || swapOffset >= recordSize)
        return;
    int32_t keyLength = recordSize - keyOffset;
    int32_t swapLength = recordSize - swapOffset;
    for (int32_t i = 0; i + 1 < count; ++i) {
        for (int32_t j = i + 1; j < count; ++j) {
            auto* a = reinterpret_cast<unsigned char*>(At(i));
            auto* b = reinterpret_cast<unsigned char*>(At(j));
            if (CompareKeys(a + keyOffset, b + keyOffset, keyLength) > 0)
                std::swap_ranges(a + swapOffset, a + swapOffset + swapLength, b + swapOffset);
        }
    }
}
