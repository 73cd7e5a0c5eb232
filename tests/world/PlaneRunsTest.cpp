// The planes' run-length forms: the word-at-a-time scans give the bytes of the plain cell-by-cell
// encoders at every run length and block boundary.
#include "world/PlaneRuns.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

namespace {

std::vector<uint8_t> PlainValueRuns(const std::vector<uint8_t>& v) {
    std::vector<uint8_t> out;
    for (size_t i = 0; i < v.size();) {
        size_t n = 1;
        while (i + n < v.size() && n < 255 && v[i + n] == v[i])
            ++n;
        out.push_back(static_cast<uint8_t>(n));
        out.push_back(v[i]);
        i += n;
    }
    return out;
}

std::vector<uint8_t> PlainZeroRuns(const std::vector<uint8_t>& v) {
    std::vector<uint8_t> out;
    size_t zeros = 0;
    auto flush = [&] {
        if (zeros > 0)
            out.insert(out.end(), {0, static_cast<uint8_t>(zeros)});
        zeros = 0;
    };
    for (uint8_t b : v) {
        if (b != 0) {
            flush();
            out.push_back(b);
        } else if (++zeros == 255) {
            flush();
        }
    }
    flush();
    return out;
}

std::vector<uint8_t> Runs(const std::vector<uint8_t>& v, bool zeroForm) {
    std::vector<uint8_t> out{0xEE}; // what was there before is kept
    (zeroForm ? AppendZeroRuns : AppendValueRuns)(v.data(), v.size(), &out);
    out.erase(out.begin());
    return out;
}

std::vector<uint8_t> Repeat(std::initializer_list<std::pair<uint8_t, size_t>> runs) {
    std::vector<uint8_t> v;
    for (auto [value, n] : runs)
        v.insert(v.end(), n, value);
    return v;
}

} // namespace

TEST(PlaneRuns, KnownBytes) {
    EXPECT_TRUE(Runs({}, false).empty());
    EXPECT_TRUE(Runs({}, true).empty());
    EXPECT_EQ(Runs(Repeat({{7, 256}}), false), (std::vector<uint8_t>{255, 7, 1, 7}));
    EXPECT_EQ(Runs(Repeat({{0, 300}, {9, 2}, {0, 1}}), true),
              (std::vector<uint8_t>{0, 255, 0, 45, 9, 9, 0, 1}));
    EXPECT_EQ(Runs(Repeat({{0, 255}}), true), (std::vector<uint8_t>{0, 255}));
    EXPECT_EQ(Runs({3, 3, 0, 3}, false), (std::vector<uint8_t>{2, 3, 1, 0, 1, 3}));
}

TEST(PlaneRuns, SameBytesAsThePlainEncoders) {
    std::vector<std::vector<uint8_t>> cases;
    // Runs ending on each side of the eight-byte blocks and of the longest run.
    for (size_t n : {1, 7, 8, 9, 15, 16, 17, 254, 255, 256, 257, 510, 511, 512})
        for (uint8_t value : {0, 5}) {
            cases.push_back(Repeat({{value, n}}));
            cases.push_back(Repeat({{1, 3}, {value, n}, {2, 1}}));
        }
    // A map-like plane: long runs broken by short ones, and a stretch of noise.
    std::mt19937 random(11);
    std::vector<uint8_t> plane;
    while (plane.size() < 20000) {
        const size_t n = random() % 3 == 0 ? 1 + random() % 4 : 1 + random() % 700;
        plane.insert(plane.end(), n, static_cast<uint8_t>(random() % 3 == 0 ? 0 : random() % 16));
    }
    for (int i = 0; i < 500; ++i)
        plane.push_back(static_cast<uint8_t>(random() % 2));
    cases.push_back(plane);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "length " << c.size() << ", first " << int(c[0]));
        EXPECT_EQ(Runs(c, false), PlainValueRuns(c));
        EXPECT_EQ(Runs(c, true), PlainZeroRuns(c));
    }
}
