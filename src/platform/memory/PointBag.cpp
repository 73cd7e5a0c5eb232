#include "platform/memory/PointBag.h"

#include "host/Random.h"

#include <cstring>

PointBag::PointBag(int32_t capacity_) : records(capacity_, 0, sizeof(PointBagRecord)), capacity(capacity_) {
    if (records.capacity < capacity)
        capacity = records.capacity; // the block could not be had
}

PointBag::~PointBag() = default;

int PointBag::Add(uint16_t x, uint16_t y, uint32_t value) {
    if (records.count >= capacity)
        return 0;
    PointBagRecord record{x, y, value};
    records.AddData(&record, sizeof record);
    return 1;
}

int PointBag::DrawRandom(PointBagRecord* out) {
    if (records.count <= 0)
        return 0;
    int32_t i = host::rand() % records.count;
    if (out)
        std::memcpy(out, records.At(i), sizeof *out);
    records.RemoveAt(i);
    return 1;
}
