// A bag of map-cell requests drawn out in random order, so that work spreads over the map instead of
// following the scan order.
//
// A draw takes the record at a random place in the order the records were added, the ones drawn before
// left out. The records keep their slots; one bit a slot marks the records left, and a counting tree
// over the 64-slot words of those bits finds the word that holds the n-th one, so a draw costs a few
// steps in a table small enough to stay in the cache instead of moving every record behind it. The
// slots are packed again when an add finds the last one filled.
#pragma once

#include <cstdint>
#include <vector>

struct PointBagRecord {
    uint16_t x;
    uint16_t y;
    uint32_t value;
};
static_assert(sizeof(PointBagRecord) == 8);

class PointBag {
public:
    // At most capacity records; the bag never grows.
    explicit PointBag(int32_t capacity);
    virtual ~PointBag();
    PointBag(const PointBag&) = delete;
    PointBag& operator=(const PointBag&) = delete;

    // 1 and the record appended, or 0 when the bag is full.
    int Add(uint16_t x, uint16_t y, uint32_t value);
    // 0 when empty; else a record at random copied out and removed, 1.
    int DrawRandom(PointBagRecord* out);
    // Empties the bag.
    void Clear();
    int32_t Count() const { return count_; }

    int32_t capacity;

private:
    // Moves the records left to the first slots, in their order, and counts them again.
    void Pack();

    std::vector<PointBagRecord> slots_;
    std::vector<uint64_t> taken_; // bit s % 64 of word s / 64 set for a slot whose record is still in
    std::vector<int32_t> tree_;   // records left per range of words, 1-based (a Fenwick tree)
    int32_t count_ = 0;           // records in the bag
    int32_t used_ = 0;            // slots filled since the last packing
    int32_t span_ = 1;            // the words the tree spans: the least power of two not below their count
};

// The tiles that want to grow (value 2) or be rebuilt (value 3); 30000 requests at most.
extern PointBag TileRequestBag;
