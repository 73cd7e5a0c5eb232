// A bag of map-cell requests drawn out in random order, so that work spreads over the map instead of
// following the scan order.
#pragma once

#include "platform/memory/StringSlot.h"

#include <cstdint>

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
    void Clear() { records.count = 0; }
    int32_t Count() const { return records.count; }

    StringSlot records;
    int32_t capacity;
};

// The tiles that want to grow (value 2) or be rebuilt (value 3); 30000 requests at most.
extern PointBag TileRequestBag;
