// A growable array of fixed-size records that begin with a zero-terminated string.
#pragma once

#include <cstdint>

class StringSlot {
public:
    StringSlot(int32_t capacity, int32_t growBy, int32_t recordSize);
    virtual ~StringSlot();
    StringSlot(const StringSlot&) = delete;
    StringSlot& operator=(const StringSlot&) = delete;

    // The record at index (no index test, as with data).
    char* At(int32_t index) const { return data + static_cast<intptr_t>(index) * recordSize; }

    // A string longer than recordSize - 1 bytes is cut to fit; the rest of the record is zeroed.
    // Both return the new count.
    int32_t Add(const char* string);
    int32_t AddData(const void* bytes, int32_t n);
    // 0 <= index <= count is the caller's duty; an index outside it is ignored.
    void Insert(const char* string, int32_t index);
    // 1 when removed, 0 when index is not in 0..count-1.
    int32_t RemoveAt(int32_t index);
    // Index of the first record whose leading string equals string byte for byte, or -1.
    int32_t Find(const char* string) const;
    // Ascending by the string at keyOffset (unsigned bytes); exchanges the bytes from swapOffset on.
    void Sort(int32_t keyOffset, int32_t swapOffset);
    bool ExpandMemory();

    char* data = nullptr;
    int32_t capacity = 0;
    int32_t count = 0;
    int32_t growBy = 0;
    int32_t recordSize = 0;

private:
    void Fill(char* record, const void* bytes, int32_t n, bool terminate);
};
