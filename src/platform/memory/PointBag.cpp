#include "platform/memory/PointBag.h"

#include "host/Random.h"

#include <algorithm>
#include <array>
#include <bit>

namespace {

// kSelectInByte[b][k]: the place of the (k + 1)-th set bit of the byte b (0 past its last).
constexpr auto kSelectInByte = [] {
    std::array<std::array<uint8_t, 8>, 256> table{};
    for (int b = 0; b < 256; ++b)
        for (int bit = 0, n = 0; bit < 8; ++bit)
            if (b >> bit & 1)
                table[static_cast<size_t>(b)][static_cast<size_t>(n++)] = static_cast<uint8_t>(bit);
    return table;
}();

constexpr uint64_t kEveryByte = 0x0101010101010101;

// The place of the (k + 1)-th set bit of w, which holds more than k. Without a branch to guess
// wrong: the bits counted per byte, summed up byte by byte, the byte found where the sum passes k,
// and the bit in it from a table.
int32_t NthSetBit(uint64_t w, int32_t k) {
    uint64_t s = w - ((w >> 1) & 0x5555555555555555);
    s = (s & 0x3333333333333333) + ((s >> 2) & 0x3333333333333333);
    s = (s + (s >> 4)) & 0x0F0F0F0F0F0F0F0F;
    const uint64_t upTo = s * kEveryByte; // byte i: the set bits of bytes 0..i, at most 64
    // Bit 7 of byte i is set where that sum is above k (the sum plus 127 - k reaches 128).
    const uint64_t above = (upTo + (127 - static_cast<uint64_t>(k)) * kEveryByte) & (kEveryByte << 7);
    const int32_t shift = std::countr_zero(above) - 7;
    const int32_t before = static_cast<int32_t>((upTo << 8) >> shift & 0xFF);
    return shift + kSelectInByte[static_cast<size_t>(w >> shift & 0xFF)][static_cast<size_t>(k - before)];
}

} // namespace

PointBag::PointBag(int32_t capacity_) : capacity(std::max(capacity_, 0)) {
    // The tree spans a power of two of words, so that its walk needs no bound test; the words past
    // the last slot stay empty.
    const int32_t words = (capacity + 63) / 64;
    while (span_ < words)
        span_ *= 2;
    slots_.resize(static_cast<size_t>(capacity));
    taken_.assign(static_cast<size_t>(span_), 0);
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
        if (taken_[static_cast<size_t>(i >> 6)] >> (i & 63) & 1)
            slots_[static_cast<size_t>(n++)] = slots_[static_cast<size_t>(i)];
    std::fill(taken_.begin(), taken_.end(), 0);
    for (int32_t w = 0; w < n / 64; ++w)
        taken_[static_cast<size_t>(w)] = ~uint64_t{0};
    if (n % 64 != 0)
        taken_[static_cast<size_t>(n / 64)] = (uint64_t{1} << (n % 64)) - 1;
    // The counts built in one sweep: each range hands its sum on to the range that holds it.
    std::fill(tree_.begin(), tree_.end(), 0);
    for (int32_t i = 1; i <= span_; ++i) {
        tree_[static_cast<size_t>(i)] += std::popcount(taken_[static_cast<size_t>(i - 1)]);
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
    taken_[static_cast<size_t>(slot >> 6)] |= uint64_t{1} << (slot & 63);
    for (int32_t i = (slot >> 6) + 1; i <= span_; i += i & -i)
        ++tree_[static_cast<size_t>(i)];
    ++count_;
    return 1;
}

int PointBag::DrawRandom(PointBagRecord* out) {
    if (count_ <= 0)
        return 0;
    // The (k + 1)-th record left: walk down the tree to its word, skipping whole ranges that hold
    // fewer, then find its bit in the word.
    int32_t left = host::rand() % count_ + 1;
    int32_t word = 0;
    for (int32_t step = span_; step > 0; step >>= 1) {
        const int32_t below = tree_[static_cast<size_t>(word + step)];
        const bool past = below < left;
        word += past ? step : 0;
        left -= past ? below : 0;
    }
    uint64_t& bits = taken_[static_cast<size_t>(word)];
    const int32_t slot = word * 64 + NthSetBit(bits, left - 1);
    if (out)
        *out = slots_[static_cast<size_t>(slot)];
    bits &= ~(uint64_t{1} << (slot & 63));
    for (int32_t i = word + 1; i <= span_; i += i & -i)
        --tree_[static_cast<size_t>(i)];
    if (--count_ == 0)
        used_ = 0; // every count is back to 0: the slots start over
    return 1;
}
