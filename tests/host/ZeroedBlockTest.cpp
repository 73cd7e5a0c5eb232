// Blocks for large arrays come zeroed every time, also when one given back is handed out again.
#include "host/ZeroedBlock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

bool AllZero(const uint8_t* p, size_t n) {
    return std::all_of(p, p + n, [](uint8_t b) { return b == 0; });
}

TEST(ZeroedBlock, EveryBlockComesZeroedEvenWhenItIsAKeptOne) {
    // From a single byte up to an uneven size just over 3 MiB.
    for (size_t bytes : {size_t{1}, size_t{4096}, size_t{2} << 20, (size_t{3} << 20) + 7}) {
        SCOPED_TRACE(bytes);
        // Later rounds can be handed blocks from earlier ones, which were left full of 0xA5 or
        // 0x5A.
        for (int round = 0; round < 4; ++round) {
            auto* a = static_cast<uint8_t*>(host::AllocateZeroed(bytes));
            // The second size differs for all but the one-byte case, so a reused block need not
            // match the request exactly.
            auto* b = static_cast<uint8_t*>(host::AllocateZeroed(bytes / 2 + 1));
            ASSERT_NE(nullptr, a);
            ASSERT_NE(nullptr, b);
            EXPECT_TRUE(AllZero(a, bytes));
            EXPECT_TRUE(AllZero(b, bytes / 2 + 1));
            std::memset(a, 0xA5, bytes);
            std::memset(b, 0x5A, bytes / 2 + 1);
            host::FreeZeroed(b);
            host::FreeZeroed(a);
        }
    }
    // Freeing null is allowed, and allocation must still work after the spare has been released.
    host::FreeZeroed(nullptr);
    host::ReleaseZeroedSpare();
    auto* c = static_cast<uint8_t*>(host::AllocateZeroed(100));
    ASSERT_NE(nullptr, c);
    EXPECT_TRUE(AllZero(c, 100));
    host::FreeZeroed(c);
    host::ReleaseZeroedSpare();
}

} // namespace
