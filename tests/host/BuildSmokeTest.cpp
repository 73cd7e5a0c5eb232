#include <gtest/gtest.h>

#include <cstring>

// Literals must reach the program as Big5 bytes.
TEST(Build, LiteralsAreBig5) {
    const char* ok = "確定";
    EXPECT_EQ(0, std::memcmp(ok, "\xBD\x54\xA9\x77", 5));
}
