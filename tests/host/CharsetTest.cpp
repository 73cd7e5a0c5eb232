#include "host/Charset.h"

#include <gtest/gtest.h>

TEST(Charset, RoundTripsBig5AndMarksBadBytes) {
    EXPECT_EQ("\xE7\xA2\xBA\xE5\xAE\x9A", host::Cp950ToUtf8("\xBD\x54\xA9\x77"));
    EXPECT_EQ("\xBD\x54\xA9\x77", host::Utf8ToCp950("\xE7\xA2\xBA\xE5\xAE\x9A"));
    EXPECT_EQ(U"\u78BA\u5B9A", host::Cp950ToUcs4("確定"));
    // A lead byte with nothing after it is marked, not dropped silently or read past.
    EXPECT_EQ("ab?", host::Cp950ToUtf8("ab\xBD"));
}
