// The depth sorter's repair against a plain reference: the boxes in a vector, every pair whose x
// ranges meet decided by Compare, each move renumbering the whole list. Clustered boxes make many
// moves into the same places, which is where spaced ranks run out and must be spread again.
#include "transport/DUnitSorter.h"
#include "transport/DUnitBaseClass.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

class Heading : public DUnitBaseClass {
public:
    Heading(float x, float y, float angle) {
        position[0] = x, position[1] = y;
        reference[0] = x - std::cos(angle), reference[1] = y - std::sin(angle);
    }
};

// byLeft: the boxes by left edge, equal edges in the order they were added.
std::vector<SorterBox*> ReferenceOrder(const DUnitSorter& s, const std::vector<SorterBox*>& byLeft) {
    std::vector<SorterBox*> list;
    for (SorterBox* b = s.head; b; b = b->next)
        list.push_back(b);
    auto place = [&list](const SorterBox* b) {
        return std::find(list.begin(), list.end(), b) - list.begin();
    };
    for (size_t i = 0; i < byLeft.size(); ++i) {
        SorterBox* a = byLeft[i];
        for (size_t j = i + 1; j < byLeft.size() && byLeft[j]->left <= a->right; ++j) {
            SorterBox* b = byLeft[j];
            const int answer = DUnitSorter::Compare(*a, *b);
            const auto pa = place(a), pb = place(b);
            if (answer <= 0 && pb < pa) {
                list.erase(list.begin() + pb);
                list.insert(list.begin() + place(a) + 1, b);
            } else if (answer == 1 && pb > pa) {
                list.erase(list.begin() + pb);
                list.insert(list.begin() + place(a), b);
            }
        }
    }
    return list;
}

TEST(DepthSorterRepair, GivesTheOrderOfThePlainRepair) {
    struct Case {
        int clusters, perCluster;
        float spread;
    };
    // Tight clusters (many moves after the same box), loose ones, one box, and a full pool.
    const Case cases[] = {{1, 400, 8}, {4, 150, 40}, {8, 250, 60}, {1, 1, 1}, {3, 60, 0}};
    uint32_t seed = 11;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) / float(1 << 24);
    };
    DUnitSorter& s = TheDUnitSorter;
    for (const Case& c : cases) {
        std::vector<std::unique_ptr<Heading>> units;
        for (int k = 0; k < c.clusters; ++k)
            for (int i = 0; i < c.perCluster; ++i)
                units.push_back(std::make_unique<Heading>(k * 150.0f + next() * c.spread,
                                                          k * 90.0f + next() * c.spread, next() * 6.28f));
        s.Clear();
        for (auto& u : units)
            ASSERT_EQ(1, s.Add(u.get(), 100000, 100000));
        std::vector<SorterBox*> byLeft;
        for (SorterBox* b = s.head; b; b = b->next)
            byLeft.push_back(b);
        std::stable_sort(byLeft.begin(), byLeft.end(),
                         [](const SorterBox* a, const SorterBox* b) { return a->left < b->left; });
        const std::vector<SorterBox*> expected = ReferenceOrder(s, byLeft);
        s.Resolve();
        std::vector<SorterBox*> got;
        int order = 0;
        for (SorterBox* b = s.head; b; b = b->next, ++order) {
            got.push_back(b);
            EXPECT_EQ(order, b->order);
            EXPECT_EQ(b, b->next ? b->next->prev : s.tail);
        }
        EXPECT_EQ(expected, got) << c.clusters << " x " << c.perCluster;
        // A second repair of a repaired list starts from the sorted x list and the current order.
        const std::vector<SorterBox*> again = ReferenceOrder(s, byLeft);
        s.Resolve();
        got.clear();
        for (SorterBox* b = s.head; b; b = b->next)
            got.push_back(b);
        EXPECT_EQ(again, got) << c.clusters << " x " << c.perCluster << ", repaired twice";
    }
    s.Clear();
    EXPECT_EQ(s.boxPool.capacity, s.boxPool.freeCount);
    EXPECT_EQ(s.linkPool.capacity, s.linkPool.freeCount);
}

} // namespace
