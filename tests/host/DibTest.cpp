/*
 * Checks the BMP reader from both sides: layouts it must accept and files it must refuse. A
 * BmpSpec describes a picture as rows of colour indexes with the top row first, MakeBmp turns it
 * into file bytes, and Read passes those to host::ReadBmp through a memory stream. The refused
 * files are mostly a good file with a header field overwritten or its end cut off.
 */
#include "host/Dib.h"

#include "support/PixelsTestSupport.h"

#include <gtest/gtest.h>

using pixtest::BmpSpec;
using pixtest::MakeBmp;

namespace {

// fmemopen takes a non-const buffer, hence the copy, which has to live until the stream is closed.
std::unique_ptr<host::Dib> Read(const std::vector<uint8_t>& bytes) {
    std::vector<uint8_t> copy = bytes;
    std::FILE* f = fmemopen(copy.data(), copy.size(), "rb");
    auto dib = host::ReadBmp(f, "test.bmp");
    std::fclose(f);
    return dib;
}

// The red and green parts differ for every index, so a wrong palette entry shows up as a wrong
// colour. Rows of 5 bytes are not a multiple of 4, so the reader also has to skip row padding.
BmpSpec Eight(bool topDown, uint32_t headerSize) {
    BmpSpec s;
    s.width = 5;
    s.height = 3;
    s.headerSize = headerSize;
    s.topDown = topDown;
    for (int i = 0; i < 256; ++i)
        s.colours.push_back({static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i), 7});
    s.rows = {{1, 2, 3, 4, 5}, {10, 20, 30, 40, 50}, {200, 201, 202, 203, 255}};
    return s;
}

struct Layout {
    const char* name;
    BmpSpec spec;
};

class BmpLayouts : public testing::TestWithParam<Layout> {};

// Every layout the reader accepts gives the same picture, row 0 at the top.
TEST_P(BmpLayouts, ReadsTheRowsTopFirst) {
    const BmpSpec& s = GetParam().spec;
    auto dib = Read(MakeBmp(s));
    ASSERT_NE(dib, nullptr);
    EXPECT_EQ(s.width, dib->width);
    EXPECT_EQ(s.height, dib->height);
    for (int y = 0; y < s.height; ++y)
        for (int x = 0; x < s.width; ++x) {
            // Looks up the expected colour through the spec and packs it with red highest: {1, 2,
            // 3} becomes 0x010203. Indexes are compared only up to 8 bits, since a 24-bit file
            // stores colours and has none.
            const pixtest::Rgb& c = s.colours[s.rows[y][x]];
            EXPECT_EQ((uint32_t(c.r) << 16) | (c.g << 8) | c.b, dib->ColourAt(x, y)) << x << "," << y;
            if (s.bitCount <= 8) {
                EXPECT_EQ(s.rows[y][x], dib->IndexAt(x, y));
            }
        }
}

// Declares 6 colours where 4 bits allow 16, so the pixels follow a shortened table. The odd width
// leaves half of a row's second byte unused.
BmpSpec FourBitShort() {
    BmpSpec s;
    s.width = 3;
    s.height = 2;
    s.bitCount = 4;
    s.clrUsed = 6;
    s.colours = {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {9, 9, 9}, {250, 250, 250}};
    s.rows = {{1, 5, 0}, {4, 3, 2}};
    return s;
}

BmpSpec TwentyFour() {
    BmpSpec s;
    s.width = 3;
    s.height = 2;
    s.bitCount = 24;
    s.colours = {{1, 2, 3}, {200, 100, 50}, {0, 0, 0}};
    s.rows = {{0, 1, 2}, {2, 1, 0}};
    return s;
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, BmpLayouts,
    testing::Values(Layout{"Eight", Eight(false, 40)}, Layout{"EightTopDown", Eight(true, 40)},
                    Layout{"Header108", Eight(false, 108)}, Layout{"Header124TopDown", Eight(true, 124)},
                    Layout{"FourBitShortPalette", FourBitShort()}, Layout{"TwentyFour", TwentyFour()}),
    [](const testing::TestParamInfo<Layout>& i) { return std::string(i.param.name); });

struct Malformed {
    const char* name;
    std::vector<uint8_t> bytes;
};

// Overwrites size bytes at the given offset, lowest byte first as BMP stores numbers: 300 becomes
// 2C 01 00 00. The vector is a copy, so the good file stays intact for the other cases.
std::vector<uint8_t> With(std::vector<uint8_t> b, size_t at, uint32_t v, int size = 4) {
    for (int i = 0; i < size; ++i)
        b[at + i] = static_cast<uint8_t>(v >> (8 * i));
    return b;
}

std::vector<uint8_t> Cut(std::vector<uint8_t> b, size_t n) {
    b.resize(n);
    return b;
}

class BmpMalformed : public testing::TestWithParam<Malformed> {};

TEST_P(BmpMalformed, IsRefused) {
    EXPECT_EQ(Read(GetParam().bytes), nullptr);
}

const std::vector<uint8_t> Good = MakeBmp(Eight(false, 40));
const std::vector<uint8_t> Good4 = MakeBmp(FourBitShort());

// Offsets count from the start of the file: 10 pixel offset, 14 header size, 18 width, 22 height,
// 26 planes, 28 bits per pixel, 30 compression, 46 colours used. The colour table of the 8-bit
// file starts at 54, so cutting at 154 leaves 25 of 256 entries, and a pixel offset of 60 falls
// inside the table.
INSTANTIATE_TEST_SUITE_P(
    Inputs, BmpMalformed,
    testing::Values(
        Malformed{"Empty", {}}, Malformed{"WrongSignature", With(Good, 0, 'X', 1)},
        Malformed{"TruncatedHeader", Cut(Good, 30)}, Malformed{"UnknownHeaderSize", With(Good, 14, 64)},
        Malformed{"TruncatedColourTable", Cut(Good, 54 + 100)},
        Malformed{"TruncatedPixels", Cut(Good, Good.size() - 1)},
        Malformed{"OversizedColourCount", With(Good, 46, 300)},
        Malformed{"ColourCountBeyondFourBits", With(Good4, 46, 17)},
        Malformed{"ZeroWidth", With(Good, 18, 0)}, Malformed{"HugeHeight", With(Good, 22, 1u << 30)},
        Malformed{"TwoPlanes", With(Good, 26, 2, 2)}, Malformed{"SixteenBits", With(Good, 28, 16, 2)},
        Malformed{"Compressed", With(Good, 30, 1)}, Malformed{"PixelsInsideColourTable", With(Good, 10, 60)},
        Malformed{"PixelsBeyondFile", With(Good, 10, 1u << 24)},
        // A gigabyte of pixels claimed by a file of a few hundred bytes.
        Malformed{"LargestSizeInASmallFile", With(With(With(Good, 18, 16384), 22, 16384), 28, 32, 2)}),
    [](const testing::TestParamInfo<Malformed>& i) { return std::string(i.param.name); });

} // namespace
