#include "world/PlaneRuns.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace {

constexpr size_t kLongestRun = 255;

// How many bytes from p on equal `value`, at most limit: eight at a time, since a plane is mostly
// long runs.
size_t RunLength(const uint8_t* p, size_t limit, uint8_t value) {
    const uint64_t all = 0x0101010101010101ull * value;
    size_t n = 0;
    while (n + 8 <= limit) {
        uint64_t word;
        std::memcpy(&word, p + n, 8);
        if (const uint64_t diff = word ^ all; diff != 0) {
            // The first differing byte is the lowest one in memory order.
            if constexpr (std::endian::native == std::endian::little)
                return n + static_cast<size_t>(std::countr_zero(diff)) / 8;
            else
                return n + static_cast<size_t>(std::countl_zero(diff)) / 8;
        }
        n += 8;
    }
    while (n < limit && p[n] == value)
        ++n;
    return n;
}

} // namespace

void AppendValueRuns(const uint8_t* values, size_t count, std::vector<uint8_t>* out) {
    for (size_t i = 0; i < count;) {
        const uint8_t v = values[i];
        const size_t n = RunLength(values + i, std::min(count - i, kLongestRun), v);
        out->push_back(static_cast<uint8_t>(n));
        out->push_back(v);
        i += n;
    }
}

void AppendZeroRuns(const uint8_t* values, size_t count, std::vector<uint8_t>* out) {
    for (size_t i = 0; i < count;) {
        if (values[i] != 0) {
            out->push_back(values[i++]);
            continue;
        }
        const size_t n = RunLength(values + i, std::min(count - i, kLongestRun), 0);
        out->push_back(0);
        out->push_back(static_cast<uint8_t>(n));
        i += n;
    }
}
