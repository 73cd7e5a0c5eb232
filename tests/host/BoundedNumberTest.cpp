/*
 * Checks how text becomes a 64-bit number held to inclusive bounds, first from strings in a table
 * and then word by word from an open file. Both ways report a NumberRead and hand the number back
 * through a reference. The file test depends on its order: one stream is read on from call to
 * call, and a refused number word is used up just like an accepted one.
 */
#include "host/BoundedNumber.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>

using host::NumberRead;

namespace {

struct ParseCase {
    const char* text;
    int64_t low, high;
    NumberRead result;
    int64_t value; // when Ok
};

// Malformed text outranks a range error: the twenty nines of the last row would overflow, yet the
// x after them makes the answer NotNumber, so the range verdict has to wait for the whole text.
TEST(BoundedNumber, ParsesWithOverflowAndRangeChecks) {
    const ParseCase cases[] = {
        {"0", 0, 10, NumberRead::Ok, 0},
        {"+7", 0, 10, NumberRead::Ok, 7},
        {"-3", -5, 5, NumberRead::Ok, -3},
        {"0000000000000000000000000042", 0, 100, NumberRead::Ok, 42},
        {"383", 0, 383, NumberRead::Ok, 383},
        {"384", 0, 383, NumberRead::OutOfRange, 0},
        {"-1", 0, 383, NumberRead::OutOfRange, 0},
        // Values that wrap a 32-bit integer are only ever compared as what they are.
        {"-2147483649", INT32_MIN, INT32_MAX, NumberRead::OutOfRange, 0},
        {"-2147483649", INT64_MIN, INT64_MAX, NumberRead::Ok, -2147483649LL},
        {"4294967296", 0, 0xFFFFFFFFLL, NumberRead::OutOfRange, 0},
        {"4294967295", 0, 0xFFFFFFFFLL, NumberRead::Ok, 4294967295LL},
        {"9223372036854775807", INT64_MIN, INT64_MAX, NumberRead::Ok, INT64_MAX},
        {"9223372036854775808", INT64_MIN, INT64_MAX, NumberRead::OutOfRange, 0},
        {"-9223372036854775808", INT64_MIN, INT64_MAX, NumberRead::Ok, INT64_MIN},
        {"-9223372036854775809", INT64_MIN, INT64_MAX, NumberRead::OutOfRange, 0},
        {"99999999999999999999999999", INT64_MIN, INT64_MAX, NumberRead::OutOfRange, 0},
        {"", 0, 10, NumberRead::NotNumber, 0},
        {"-", 0, 10, NumberRead::NotNumber, 0},
        {"+-1", -5, 10, NumberRead::NotNumber, 0},
        {"12a", 0, 100, NumberRead::NotNumber, 0},
        {"1 2", 0, 100, NumberRead::NotNumber, 0},
        {"0x10", 0, 100, NumberRead::NotNumber, 0},
        {"99999999999999999999x", 0, 100, NumberRead::NotNumber, 0},
    };
    for (const ParseCase& c : cases) {
        // No row expects 12345, so an output written by a refused parse would show.
        int64_t value = 12345;
        EXPECT_EQ(c.result, host::ParseBoundedNumber(c.text, c.low, c.high, value)) << c.text;
        EXPECT_EQ(c.result == NumberRead::Ok ? c.value : 12345, value) << c.text << ": set only when Ok";
    }
}

TEST(BoundedNumber, ReadsWordsFromAFile) {
    TempDir dir;
    // The 7 with 80 zeros is one word of 81 characters. It gives NotNumber where the 20 nines
    // before it give OutOfRange, and the 5 read next shows that all of it was consumed.
    dir.Write("list.txt", "  12\t-4\n\n banana 99999999999999999999 7" + std::string(80, '0') + " 5 ");
    std::FILE* f = std::fopen("list.txt", "r");
    ASSERT_NE(f, nullptr);
    int64_t v = 0;
    EXPECT_EQ(NumberRead::Ok, host::ReadBoundedNumber(f, 0, 100, v));
    EXPECT_EQ(12, v);
    EXPECT_EQ(NumberRead::OutOfRange, host::ReadBoundedNumber(f, 0, 100, v));
    EXPECT_EQ(NumberRead::NotNumber, host::ReadBoundedNumber(f, 0, 100, v)) << "banana is consumed";
    EXPECT_EQ(NumberRead::OutOfRange, host::ReadBoundedNumber(f, INT64_MIN, INT64_MAX, v));
    EXPECT_EQ(NumberRead::NotNumber, host::ReadBoundedNumber(f, 0, 100, v)) << "a word too long is refused";
    EXPECT_EQ(NumberRead::Ok, host::ReadBoundedNumber(f, 0, 100, v));
    EXPECT_EQ(5, v);
    EXPECT_EQ(NumberRead::End, host::ReadBoundedNumber(f, 0, 100, v));
    EXPECT_EQ(NumberRead::End, host::ReadBoundedNumber(f, 0, 100, v));
    std::rewind(f);
    // Four bytes hold three characters and the terminator, so 12 and -4 fit.
    char word[4];
    EXPECT_TRUE(host::ReadWord(f, word, sizeof word));
    EXPECT_STREQ("12", word);
    EXPECT_TRUE(host::ReadWord(f, word, sizeof word));
    EXPECT_FALSE(host::ReadWord(f, word, sizeof word)) << "banana does not fit four bytes";
    EXPECT_STREQ("ban", word);
    std::fclose(f);
    EXPECT_EQ(NumberRead::End, host::ReadBoundedNumber(nullptr, 0, 1, v));
    // The explicit length of 11 keeps the NULs, which would otherwise end the string after Ga. The
    // second word is a 1 followed by a NUL, and that is no number either.
    dir.Write("nul.txt", std::string("Ga\0te* 1\0 7", 11));
    f = std::fopen("nul.txt", "r");
    ASSERT_NE(f, nullptr);
    char name[16];
    // Sixteen bytes are ample for this word of six characters, so the refusal comes from the NUL
    // and not from the length.
    EXPECT_FALSE(host::ReadWord(f, name, sizeof name)) << "a NUL would cut the name short";
    EXPECT_EQ(NumberRead::NotNumber, host::ReadBoundedNumber(f, 0, 100, v));
    EXPECT_EQ(NumberRead::Ok, host::ReadBoundedNumber(f, 0, 100, v));
    EXPECT_EQ(7, v);
    std::fclose(f);
}

} // namespace
