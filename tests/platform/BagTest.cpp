#include "host/Random.h"
#include "platform/memory/PointBag.h"
#include "platform/memory/PtrBag.h"

#include <gtest/gtest.h>

#include <set>
#include <tuple>
#include <vector>

TEST(PointBag, TileRequestBagHolds30000) {
    TileRequestBag.Clear();
    for (int i = 0; i < 30000; ++i)
        ASSERT_EQ(1, TileRequestBag.Add(uint16_t(i % 1000), uint16_t(i / 1000), 2));
    EXPECT_EQ(0, TileRequestBag.Add(1, 1, 3));
    EXPECT_EQ(30000, TileRequestBag.Count());
    // Draining gives every request back exactly once.
    host::srand(5);
    std::set<int> seen;
    PointBagRecord r;
    while (TileRequestBag.DrawRandom(&r))
        seen.insert(r.y * 1000 + r.x);
    EXPECT_EQ(30000u, seen.size());
}

TEST(PointBag, DrawsEachItemOnceThenAnswersEmpty) {
    PointBag bag(3);
    EXPECT_EQ(1, bag.Add(1, 2, 2));
    EXPECT_EQ(1, bag.Add(3, 4, 3));
    EXPECT_EQ(1, bag.Add(65535, 6, 0xFFFFFFFF));
    EXPECT_EQ(0, bag.Add(9, 9, 9));
    std::set<std::tuple<int, int, uint32_t>> drawn;
    PointBagRecord r{};
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(1, bag.DrawRandom(&r));
        drawn.insert({r.x, r.y, r.value});
    }
    EXPECT_EQ((std::set<std::tuple<int, int, uint32_t>>{{1, 2, 2}, {3, 4, 3}, {65535, 6, 0xFFFFFFFF}}),
              drawn);
    r = PointBagRecord{7, 7, 7};
    EXPECT_EQ(0, bag.DrawRandom(&r));
    EXPECT_EQ(7, r.x); // untouched
    EXPECT_EQ(0, bag.Count());
}

TEST(PointBag, DrawsFollowTheSharedGenerator) {
    PointBag bag(10);
    for (uint16_t i = 0; i < 10; ++i)
        bag.Add(i, 0, 0);
    host::srand(1);
    PointBagRecord r;
    bag.DrawRandom(&r);
    EXPECT_EQ(41 % 10, r.x); // the generator's first answer from seed 1 is 41
    bag.DrawRandom(&r);
    // 18467 mod 9 = 8: the ninth of the remaining items (0..9 without 1) is 9.
    EXPECT_EQ(9, r.x);
}

// Against a plain list that closes up behind every draw: the same records come out in the same order
// through draws and refills of a small bag, so that it packs its slots many times, and of the tile
// requests' bag filled to the top.
TEST(PointBag, DrawsInTheOrderOfAListThatClosesUpBehindEachDraw) {
    for (const int capacity : {7, 64, 200, 30000}) {
        PointBag bag(capacity);
        std::vector<PointBagRecord> list;
        // The bag draws from the shared generator, the list from a copy of it.
        uint32_t next = 0, generator = 99, mirror = 3;
        host::srand(3);
        for (int round = 0; round < 40; ++round) {
            const int adds = 1 + host::rand(generator) % capacity, draws = host::rand(generator) % capacity;
            for (int i = 0; i < adds; ++i) {
                const PointBagRecord r{static_cast<uint16_t>(next % 1000), static_cast<uint16_t>(next / 1000),
                                       next};
                const bool room = static_cast<int>(list.size()) < capacity;
                ASSERT_EQ(room ? 1 : 0, bag.Add(r.x, r.y, r.value));
                if (room)
                    list.push_back(r);
                ++next;
            }
            for (int i = 0; i < draws && !list.empty(); ++i) {
                PointBagRecord r{};
                ASSERT_EQ(1, bag.DrawRandom(&r));
                const size_t at = static_cast<size_t>(host::rand(mirror) % static_cast<int>(list.size()));
                ASSERT_EQ(list[at].value, r.value) << "capacity " << capacity << " round " << round;
                EXPECT_EQ(list[at].x, r.x);
                list.erase(list.begin() + static_cast<ptrdiff_t>(at));
            }
            ASSERT_EQ(static_cast<int>(list.size()), bag.Count());
        }
    }
}

TEST(PtrBag, GrowsAndDrawsEachPointerOnce) {
    PtrBag bag(2, 2);
    int a, b, c;
    EXPECT_EQ(1, bag.Add(&a));
    EXPECT_EQ(1, bag.Add(&b));
    EXPECT_EQ(1, bag.Add(&c)); // grows
    EXPECT_EQ(3, bag.Count());
    std::set<void*> drawn;
    for (int i = 0; i < 3; ++i)
        drawn.insert(bag.DrawRandom());
    EXPECT_EQ((std::set<void*>{&a, &b, &c}), drawn);
    EXPECT_EQ(nullptr, bag.DrawRandom());
}
