/*
 * Pins the random numbers to one linear congruential sequence, stepped alongside in wrapping
 * 32-bit arithmetic.
 */
#include "host/Random.h"

#include <gtest/gtest.h>

TEST(Random, FollowsTheFixedGenerator) {
    host::srand(1);
    // state 1 -> 2745024 -> ... ; the first answers of this generator from seed 1.
    EXPECT_EQ(41, host::rand());
    EXPECT_EQ(18467, host::rand());
    EXPECT_EQ(6334, host::rand());
    host::srand(12345);
    uint32_t state = 12345;
    for (int i = 0; i < 1000; ++i) {
        state = state * 214013u + 2531011u;
        int r = host::rand();
        // Bits 16 to 30 form the answer: 2745024 >> 16 is 41.
        ASSERT_EQ(int((state >> 16) & 0x7FFF), r);
        ASSERT_LE(r, host::RandMax);
    }
}
