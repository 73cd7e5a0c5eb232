#include "platform/memory/PointBag.h"

#include "host/Random.h"

#include <algorithm>

PointBag::PointBag(int32_t capacity_) : capacity(std::max(capacity_, 0)) {
    // The tree spans a power of two of slots, so that its walk needs no bound test; the slots past
    // the capacity are never filled.
    while (span_ < capacity)
        span_ *= 2;
    slots_.resize(static_cast<size_t>(capacity));
    taken_.assign(static_cast<size_t>(capacity), 0);
    tree_.assign(static_cast<size_t>(span_) + 1, 0);
}

PointBag::~PointBag() = default;

void PointBag::Clear() {
    if (count_ != 0) {
        std::fill(taken_.begin(), taken_.end(), 0);
        std::fill(tree_.begin(), tree_.end(), 0);
    }
    count_ = used_ = 0;
}

void PointBag::Pack() {
    int32_t n = 0;
    for (int32_t i = 0; i < used_; ++i)
        if (taken_[static_cast<size_t>(i)])
            slots_[static_cast<size_t>(n++)] = slots_[static_cast<size_t>(i)];
    std::fill(taken_.begin(), taken_.end(), 0);
    std::fill(taken_.begin(), taken_.begin() + n, 1);
    // The counts built in one sweep: each range hands its sum on to the range that holds it.
    std::fill(tree_.begin(), tree_.end(), 0);
    for (int32_t i = 1; i <= span_; ++i) {
        if (i <= capacity)
            tree_[static_cast<size_t>(i)] += taken_[static_cast<size_t>(i - 1)];
        const int32_t parent = i + (i & -i);
        if (parent <= span_)
            tree_[static_cast<size_t>(parent)] += tree_[static_cast<size_t>(i)];
    }
    used_ = n;
}

int PointBag::Add(uint16_t x, uint16_t y, uint32_t value) {
    if (count_ >= capacity)
        return 0;
    if (used_ >= capacity)
        Pack();
    const int32_t slot = used_++;
    slots_[static_cast<size_t>(slot)] = PointBagRecord{x, y, value};
    taken_[static_cast<size_t>(slot)] = 1;
    for (int32_t i = slot + 1; i <= span_; i += i & -i)
        ++tree_[static_cast<size_t>(i)];
    ++count_;
    return 1;
}

int PointBag::DrawRandom(PointBagRecord* out) {
    if (count_ <= 0)
        return 0;
    // The (k + 1)-th record left: walk down the tree, skipping whole ranges that hold fewer.
    int32_t left = host::rand() % count_ + 1;
    int32_t at = 0;
    for (int32_t step = span_; step > 0; step >>= 1) {
        const int32_t below = tree_[static_cast<size_t>(at + step)];
        const bool past = below < left;
        at += past ? step : 0;
        left -= past ? below : 0;
    }
    const int32_t slot = at;
    if (out)
        *out = slots_[static_cast<size_t>(slot)];
    taken_[static_cast<size_t>(slot)] = 0;
    for (int32_t i = slot + 1; i <= span_; i += i & -i)
        --tree_[static_cast<size_t>(i)];
    if (--count_ == 0)
        used_ = 0; // every count is back to 0: the slots start over
    return 1;
}
