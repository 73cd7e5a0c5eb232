/*
 * Exercises a fixed-capacity element pool through its public calls: New takes a slot, Delete gives
 * one back, Reset frees them together, and First with Next visits the used elements. Slots are
 * told apart by the 16-bit index that IndexOf reads back from an element pointer. Free slots are
 * reused like a stack while used ones are walked from the newest, so the tests compare both
 * orders, and freeCount, after mixed sequences of calls.
 */
#include "platform/memory/Pool.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Next is not handed e, so the position of the walk is remembered outside the caller.
std::vector<uint16_t> Walk(Pool& pool) {
    std::vector<uint16_t> order;
    for (void* e = pool.First(0); e; e = pool.Next(0))
        order.push_back(Pool::IndexOf(e));
    return order;
}

} // namespace

TEST(Pool, HandsOutInIndexOrderAndWalksNewestFirst) {
    Pool pool(3, 10);
    void* a = pool.New();
    void* b = pool.New();
    void* c = pool.New();
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(0, Pool::IndexOf(a));
    EXPECT_EQ(1, Pool::IndexOf(b));
    EXPECT_EQ(2, Pool::IndexOf(c));
    EXPECT_EQ(nullptr, pool.New());
    EXPECT_EQ(0u, pool.freeCount);
    EXPECT_EQ((std::vector<uint16_t>{2, 1, 0}), Walk(pool));
    EXPECT_EQ(b, pool.GetAt(1));
}

TEST(Pool, FreeListIsLastInFirstOut) {
    Pool pool(4, 8);
    void* e[4];
    for (auto& p : e)
        p = pool.New();
    // Slots 1 and then 3 go back, which leaves 3 on top of the free list, so New answers 3 before
    // 1. The used order closes up from 3, 2, 1, 0 to 2, 0.
    pool.Delete(e[1]);
    pool.Delete(e[3]);
    EXPECT_EQ(2u, pool.freeCount);
    EXPECT_EQ(1, pool.IsFree(e[1]));
    EXPECT_EQ(0, pool.IsFree(e[2]));
    EXPECT_EQ((std::vector<uint16_t>{2, 0}), Walk(pool));
    EXPECT_EQ(e[3], pool.New());
    EXPECT_EQ(e[1], pool.New());
}

TEST(Pool, DeleteOfAFreeOrForeignElementChangesNothing) {
    TempDir dir;
    Pool pool(3, 16);
    Pool other(3, 16);
    void* a = pool.New();
    pool.New();
    pool.Delete(a);
    // The repeated Delete must not count a twice: three slots with one still used leave freeCount
    // at 2, not 3.
    pool.Delete(a);
    EXPECT_EQ(2u, pool.freeCount);
    pool.Delete(other.New());
    // One byte past the start of element 1 lies inside the pool's memory but is not an element.
    pool.Delete(static_cast<uint8_t*>(pool.GetAt(1)) + 1);
    pool.Delete(nullptr);
    EXPECT_EQ(2u, pool.freeCount);
    EXPECT_EQ((std::vector<uint16_t>{1}), Walk(pool));
    // The only used element is the used head: it is not free though its prev is none.
    EXPECT_EQ(0, pool.IsFree(pool.GetAt(1)));
}

TEST(Pool, ResetFreesEverySlotInIndexOrder) {
    Pool pool(3, 4);
    for (int i = 0; i < 3; ++i)
        pool.New();
    pool.Delete(pool.GetAt(2));
    pool.Reset();
    EXPECT_EQ(3u, pool.freeCount);
    EXPECT_EQ(nullptr, pool.First(0));
    EXPECT_EQ(nullptr, pool.GetAt(0)); // nothing used
    EXPECT_EQ(0, Pool::IndexOf(pool.New()));
    EXPECT_EQ(1, Pool::IndexOf(pool.New()));
}

// Reset rewrites only the slots handed out since the last one; the order must still be whole after
// cycles that scramble the lower slots and reach further each time.
TEST(Pool, ResetAfterPartialUseGivesEverySlotInOrder) {
    Pool pool(8, 4);
    // With reach 3, slots 0, 1 and 2 are taken, 0 and 2 go back, and the extra New takes 2 again.
    // Reset must still lead to 0 through 7. Reach 0 covers a Reset with nothing handed out since
    // the last one.
    for (int reach : {3, 1, 6, 8, 0, 5}) {
        std::vector<void*> taken;
        for (int i = 0; i < reach; ++i)
            taken.push_back(pool.New());
        for (size_t i = 0; i < taken.size(); i += 2)
            pool.Delete(taken[i]);
        if (reach > 1)
            pool.New(); // a slot given back and taken again
        pool.Reset();
        for (int i = 0; i < 8; ++i)
            ASSERT_EQ(i, Pool::IndexOf(pool.New())) << "reach " << reach;
        EXPECT_EQ(nullptr, pool.New());
        pool.Reset();
    }
}

TEST(Pool, WalkSurvivesDeletingTheElementJustReturned) {
    Pool pool(5, 4);
    for (int i = 0; i < 5; ++i)
        pool.New();
    std::vector<uint16_t> seen;
    // Elements 3 and 1 are deleted while they are the current one, so Next must not rely on the
    // links of the element it returned last.
    for (void* e = pool.First(0); e; e = pool.Next(0)) {
        seen.push_back(Pool::IndexOf(e));
        if (Pool::IndexOf(e) % 2 == 1)
            pool.Delete(e);
    }
    EXPECT_EQ((std::vector<uint16_t>{4, 3, 2, 1, 0}), seen);
    EXPECT_EQ((std::vector<uint16_t>{4, 2, 0}), Walk(pool));
}

TEST(Pool, ElementsHoldingPointersAreAlignedAndKeepTheirHeaders) {
    struct Record {
        void* link;
        double value;
        char tag[3];
    };
    Pool pool(100, sizeof(Record));
    for (int i = 0; i < 100; ++i) {
        auto* r = static_cast<Record*>(pool.New());
        ASSERT_NE(nullptr, r);
        EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(r) % alignof(std::max_align_t));
        *r = Record{r, i * 1.5, {'a', 'b', 'c'}};
    }
    // Writing every element left every header intact.
    for (uint32_t i = 0; i < 100; ++i) {
        auto* r = static_cast<Record*>(pool.GetAt(i));
        EXPECT_EQ(i, Pool::IndexOf(r));
        // Each record stores its own address, so a neighbour written over it would show here.
        EXPECT_EQ(r, r->link);
    }
}

TEST(Pool, EmptyOrOversizedPoolsHandOutNothingOrAreCapped) {
    TempDir dir;
    Pool none(0, 8);
    EXPECT_EQ(nullptr, none.New());
    EXPECT_EQ(nullptr, none.First(0));
    // The request is cut to MaxSlots. The last index is then 0xFFFE, which keeps 0xFFFF out of the
    // range of real indexes.
    Pool big(70000, 1);
    EXPECT_EQ(Pool::MaxSlots, big.capacity);
    EXPECT_NE(std::string::npos, dir.Log().find("Pool"));
    void* last = nullptr;
    for (uint32_t i = 0; i < big.capacity; ++i)
        last = big.New();
    EXPECT_EQ(0xFFFE, Pool::IndexOf(last));
    EXPECT_EQ(nullptr, big.New());
}
