// The depth sorter's repair against a plain reference: the boxes in a vector, every pair whose x
// ranges meet decided by Compare, each move renumbering the whole list. Clustered boxes make many
// moves into the same places, which is where spaced ranks run out and must be spread again.
#include "transport/vehicles/DUnitSorter.h"
#include "platform/graphics/Projection.h"
#include "transport/vehicles/DUnitBaseClass.h"
#include "world/mapview/MapView.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

// A seeded stream of numbers in [0, 1), the same on every machine.
struct Uniform {
    uint32_t seed;
    float operator()() {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) / float(1 << 24);
    }
};

class Heading : public DUnitBaseClass {
public:
    Heading(float x, float y, float angle) {
        position[0] = x, position[1] = y;
        reference[0] = x - std::cos(angle), reference[1] = y - std::sin(angle);
    }
};

// The numbers by left edge, equal edges in the order they were added.
std::vector<uint16_t> ByLeft(const DUnitSorter& s) {
    std::vector<uint16_t> sorted(s.Count());
    for (uint32_t k = 0; k < s.Count(); ++k)
        sorted[k] = static_cast<uint16_t>(k);
    std::stable_sort(sorted.begin(), sorted.end(),
                     [&s](uint16_t a, uint16_t b) { return s.Box(a).left < s.Box(b).left; });
    return sorted;
}

// The drawing order the plain repair makes of the sorter's present one: each pair whose x ranges meet,
// by left edge, decided by Compare on the boxes worked out one at a time.
std::vector<uint16_t> ReferenceOrder(const DUnitSorter& s) {
    std::vector<uint16_t> list = s.DrawOrder();
    std::vector<SorterBox> boxes;
    for (uint32_t k = 0; k < s.Count(); ++k)
        boxes.push_back(s.Box(k));
    auto place = [&list](uint16_t k) { return std::find(list.begin(), list.end(), k) - list.begin(); };
    const std::vector<uint16_t> byLeft = ByLeft(s);
    for (size_t i = 0; i < byLeft.size(); ++i) {
        const SorterBox& a = boxes[byLeft[i]];
        for (size_t j = i + 1; j < byLeft.size() && boxes[byLeft[j]].left <= a.right; ++j) {
            const uint16_t b = byLeft[j];
            const int answer = DUnitSorter::Compare(a, boxes[b]);
            const auto pa = place(byLeft[i]), pb = place(b);
            if (answer <= 0 && pb < pa) {
                list.erase(list.begin() + pb);
                list.insert(list.begin() + place(byLeft[i]) + 1, b);
            } else if (answer == 1 && pb > pa) {
                list.erase(list.begin() + pb);
                list.insert(list.begin() + place(byLeft[i]), b);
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
    Uniform next{11};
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
        const std::vector<uint16_t> expected = ReferenceOrder(s);
        s.Resolve();
        EXPECT_EQ(expected, s.DrawOrder()) << c.clusters << " x " << c.perCluster;
        // A second repair of a repaired list starts from the sorted x list and the current order.
        const std::vector<uint16_t> again = ReferenceOrder(s);
        s.Resolve();
        EXPECT_EQ(again, s.DrawOrder()) << c.clusters << " x " << c.perCluster << ", repaired twice";
    }
    s.Clear();
    EXPECT_EQ(0u, s.Count());
}

// A unit of any direction count and size that notes when it is drawn.
class Sized : public DUnitBaseClass {
public:
    Sized(float x, float y, float angle, int count, int length, int width,
          std::vector<DUnitBaseClass*>* drawn)
        : count_(count), length_(length), width_(width), drawn_(drawn) {
        position[0] = x, position[1] = y;
        reference[0] = x - std::cos(angle), reference[1] = y - std::sin(angle);
    }
    int GetDirectionCount() override { return count_; }
    int GetLength() override { return length_; }
    int GetWidth() override { return width_; }
    int Draw() override {
        drawn_->push_back(this);
        return 0;
    }

private:
    int count_, length_, width_;
    std::vector<DUnitBaseClass*>* drawn_;
};

// The widths the repair is asked to compare at.
constexpr int kRepairLanes[] = {4, 8, 16};

// Puts the view and the sorter back however the test ends.
struct ViewRestorer {
    int rotation = ViewRotation;
    float zoom = ZoomScale;
    ~ViewRestorer() {
        ViewRotation = rotation;
        ZoomScale = zoom;
        TheDUnitSorter.repairLanes = 16;
        TheDUnitSorter.Clear();
    }
};

// Random scenes of every shape the sorter meets, under each view rotation and two zooms: the repair
// gives the plain repair's order, also when more units are added after one repair and it runs again,
// and the units are drawn in that order.
TEST(DepthSorterRepair, MatchesThePlainRepairOnRandomScenes) {
    enum Shape { kCluster, kRoad, kStacked, kSpread, kMixed };
    struct Case {
        Shape shape;
        int count;
    };
    // Stacked units share their screen points, so many boxes share a left edge; a road puts them in a
    // row, where boxes meet only their neighbours; mixed sizes and direction counts meet each other.
    const Case cases[] = {{kCluster, 600}, {kRoad, 300}, {kStacked, 200}, {kSpread, 2000}, {kMixed, 1200}};
    const int counts[] = {4, 8, 16, 32, 64};
    DUnitSorter& s = TheDUnitSorter;
    ViewRestorer restorer;
    std::vector<DUnitBaseClass*> drawn;
    for (uint32_t seed : {1u, 2u, 3u}) {
        Uniform next{seed};
        for (const Case& c : cases) {
            ViewRotation = static_cast<int>(next.seed + c.shape) % 4;
            ZoomScale = next.seed == 2 ? 0.5f : 1.0f;
            std::vector<std::unique_ptr<Sized>> units;
            for (int i = 0; i < c.count; ++i) {
                float x = 0, y = 0;
                switch (c.shape) {
                case kCluster:
                    x = 300 + next() * 40, y = 300 + next() * 40;
                    break;
                case kRoad:
                    x = 100 + i * 3.0f, y = 400 + (i % 2) * 2.0f;
                    break;
                case kStacked:
                    x = 200 + (i % 10) * 4.0f, y = 200 + (i % 7) * 4.0f;
                    break;
                case kSpread:
                case kMixed:
                    x = next() * 1000, y = next() * 1000;
                    break;
                }
                const bool mixed = c.shape == kMixed;
                const int count = mixed ? counts[i % 5] : 8 << (next.seed % 3);
                // Headings on the direction boundaries as well as between them.
                const float angle =
                    (i % 3 == 0) ? static_cast<int>(next() * 16) * 6.2831853f / 16 : next() * 6.2831853f;
                units.push_back(std::make_unique<Sized>(x, y, angle, count, mixed ? 4 + i % 40 : 9,
                                                        mixed ? 2 + i % 7 : 4, &drawn));
            }
            s.Clear();
            const size_t firstPart = units.size() * 2 / 3;
            for (size_t i = 0; i < firstPart; ++i)
                ASSERT_EQ(1, s.Add(units[i].get(), 100000, 100000));
            std::vector<uint16_t> expected = ReferenceOrder(s);
            // Each width of the repair in turn (the processor's widest where it has not the one asked).
            s.repairLanes = kRepairLanes[(next.seed + c.shape) % 3];
            s.Resolve();
            EXPECT_EQ(expected, s.DrawOrder()) << "seed " << next.seed << ", shape " << c.shape;
            for (size_t i = firstPart; i < units.size(); ++i)
                ASSERT_EQ(1, s.Add(units[i].get(), 100000, 100000));
            expected = ReferenceOrder(s);
            s.Resolve();
            const std::vector<uint16_t> got = s.DrawOrder();
            EXPECT_EQ(expected, got) << "seed " << next.seed << ", shape " << c.shape
                                     << ", after more were added";
            EXPECT_EQ(ByLeft(s), s.XOrder()) << "seed " << next.seed << ", shape " << c.shape;
            std::vector<DUnitBaseClass*> inOrder;
            for (uint16_t k : got)
                inOrder.push_back(s.Box(k).unit);
            drawn.clear();
            EXPECT_EQ(static_cast<int>(got.size()), s.Draw(0, -1, 0));
            EXPECT_EQ(inOrder, drawn);
            drawn.clear();
            EXPECT_EQ(5, s.Draw(0, 5, 0));
            EXPECT_EQ(std::vector<DUnitBaseClass*>(inOrder.begin(), inOrder.begin() + 5), drawn);
        }
    }
}

// Without Compare: two units whose footprints on the ground are apart but whose pictures share screen
// columns (their points nearly one above the other on the screen) are drawn nearer one last, for
// every view rotation, every heading of either and every way the pair lies. On the ground the screen's
// downward axis is the depth toward the viewer, so the nearer unit is the one whose point lies lower
// on the screen.
TEST(DepthSorterOrder, OfTwoOverlappingUnitsTheNearerIsDrawnLaterInEveryRotation) {
    ViewRestorer restorer;
    ZoomScale = 1.0f;
    DUnitSorter& s = TheDUnitSorter;
    std::vector<DUnitBaseClass*> drawn;
    const float kPi = 3.14159265f;
    // A train-sized footprint: half diagonal about 11.2, so points 24 apart never share ground.
    const int kLength = 20, kWidth = 10;
    const float kApart = 24;
    int pairs = 0;
    for (int rotation = 0; rotation < 4; ++rotation) {
        ViewRotation = rotation;
        for (int way = 0; way < 32; ++way) {
            const float bx = 500 + kApart * std::cos(way * kPi / 16),
                        by = 500 + kApart * std::sin(way * kPi / 16);
            POINT pa, pb;
            TheMapView.WorldToScreen(500, 500, 0, &pa);
            TheMapView.WorldToScreen(bx, by, 0, &pb);
            // Far less apart across the screen than either picture is wide.
            if (std::abs(pa.x - pb.x) > 8 || pa.y == pb.y)
                continue;
            for (int ha = 0; ha < 16; ++ha)
                for (int hb = 0; hb < 16; ++hb) {
                    Sized a(500, 500, ha * kPi / 8, 32, kLength, kWidth, &drawn);
                    Sized b(bx, by, hb * kPi / 8, 32, kLength, kWidth, &drawn);
                    DUnitBaseClass* nearer = pb.y > pa.y ? static_cast<DUnitBaseClass*>(&b) : &a;
                    // Either order of arrival.
                    for (int first = 0; first < 2; ++first) {
                        s.Clear();
                        s.Add(first ? static_cast<DUnitBaseClass*>(&b) : &a, 100000, 100000);
                        s.Add(first ? static_cast<DUnitBaseClass*>(&a) : &b, 100000, 100000);
                        drawn.clear();
                        ASSERT_EQ(2, s.Draw(1, -1, 0));
                        EXPECT_EQ(nearer, drawn[1])
                            << "rotation " << rotation << ", way " << way << ", headings " << ha << " and "
                            << hb << ", first " << first;
                        ++pairs;
                    }
                    s.Clear();
                }
        }
    }
    EXPECT_GT(pairs, 4 * 2 * 256) << "too few pairs lie one above the other";
}

} // namespace

// Frame after frame, as the game sorts: the units step a little between frames (so the last frame's
// x order is nearly the next one's), some drop out and others come in, the view turns, and stacked
// units move onto and off each other's left edges. Each frame gives the plain repair's order and the
// x list of a stable sort by left edge, on both repairs.
TEST(DepthSorterRepair, MatchesThePlainRepairFrameAfterFrame) {
    ViewRestorer restorer;
    ZoomScale = 1.0f;
    DUnitSorter& s = TheDUnitSorter;
    std::vector<DUnitBaseClass*> drawn;
    Uniform next{5};
    struct Mover {
        std::unique_ptr<Sized> unit;
        float dx, dy;
    };
    std::vector<Mover> movers;
    const float kPi = 3.14159265f;
    for (int i = 0; i < 900; ++i) {
        // Every third unit one of a stack of three on one point and heading, which then move apart
        // and together again, so that equal left edges come and go between frames.
        const bool stacked = i % 3 != 0;
        const float x = stacked ? movers[i - i % 3].unit->position[0] : 300 + next() * 120;
        const float y = stacked ? movers[i - i % 3].unit->position[1] : 300 + next() * 120;
        const float angle = stacked ? 0.0f : static_cast<int>(next() * 16) * kPi / 8;
        const float speed = stacked ? (i % 3) * 0.7f : 0.4f + next();
        movers.push_back({std::make_unique<Sized>(x, y, angle, 16, 9 + i % 5, 4, &drawn),
                          speed * std::cos(angle + (i % 3) * 2.0f),
                          speed * std::sin(angle + (i % 3) * 2.0f)});
    }
    for (int frame = 0; frame < 24; ++frame) {
        ViewRotation = frame / 6;
        // Some frames lose the last units or a run from the middle; later ones get them back.
        const size_t count = frame % 5 == 3 ? movers.size() - 150 : movers.size();
        const size_t skipFrom = frame % 7 == 4 ? 200 : movers.size(), skipTo = skipFrom + 60;
        const float back = (frame / 3) % 2 ? -1.0f : 1.0f;
        for (Mover& m : movers) {
            float* p = m.unit->position;
            m.unit->reference[0] = p[0], m.unit->reference[1] = p[1];
            p[0] += back * m.dx, p[1] += back * m.dy;
        }
        s.Clear();
        for (size_t i = 0; i < count; ++i) {
            if (i >= skipFrom && i < skipTo)
                continue;
            ASSERT_EQ(1, s.Add(movers[i].unit.get(), 100000, 100000));
        }
        const std::vector<uint16_t> expected = ReferenceOrder(s), byLeft = ByLeft(s);
        s.repairLanes = kRepairLanes[frame % 3];
        ASSERT_EQ(static_cast<int>(s.Count()), s.Draw(1, -1, 0));
        EXPECT_EQ(expected, s.DrawOrder()) << "frame " << frame;
        EXPECT_EQ(byLeft, s.XOrder()) << "frame " << frame;
        size_t ties = 0;
        for (size_t i = 1; i < byLeft.size(); ++i)
            ties += s.Box(byLeft[i]).left == s.Box(byLeft[i - 1]).left;
        EXPECT_GT(ties, 10u) << "frame " << frame << " has too few equal left edges to test them";
    }
}

// The boxes the repair reads, worked out sixteen at a time, are those Compare reads, bit for bit: every
// direction count (and one that is none), sizes down to nothing, units that did not move, each view
// rotation and zoom, and a count that leaves a part group.
TEST(DepthSorterRepair, ReadsTheBoxesAsWorkedOutOneAtATime) {
    ViewRestorer restorer;
    DUnitSorter& s = TheDUnitSorter;
    std::vector<DUnitBaseClass*> drawn;
    Uniform next{9};
    const int counts[] = {4, 8, 16, 32, 64, 6, 1};
    auto bits = [](float v) { return std::bit_cast<uint32_t>(v); };
    int compared = 0;
    for (int lanes : kRepairLanes)
        for (int rotation = 0; rotation < 4; ++rotation)
            for (float zoom : {0.5f, 1.0f, 2.0f, 0.0f}) {
                ViewRotation = rotation;
                ZoomScale = zoom;
                std::vector<std::unique_ptr<Sized>> units;
                for (int i = 0; i < 237; ++i) {
                    const float angle =
                        (i % 4 == 0) ? static_cast<int>(next() * 64) * 6.2831853f / 64 : next() * 6.2831853f;
                    units.push_back(std::make_unique<Sized>(next() * 400, next() * 400, angle, counts[i % 7],
                                                            i % 41, i % 13, &drawn));
                    if (i % 29 == 0)
                        units.back()->reference[0] = units.back()->position[0],
                        units.back()->reference[1] = units.back()->position[1];
                }
                s.Clear();
                for (auto& u : units)
                    ASSERT_EQ(1, s.Add(u.get(), 100000, 100000));
                s.repairLanes = lanes;
                s.Resolve();
                const std::vector<uint16_t> xs = s.XOrder();
                ASSERT_EQ(units.size(), xs.size());
                const SorterSlots& t = s.Slots();
                for (size_t slot = 0; slot < xs.size(); ++slot) {
                    const SorterBox b = s.Box(xs[slot]);
                    const SorterLeftPoint p = DUnitSorter::LeftPoint(b);
                    const float want[] = {b.edge[0].a, b.edge[0].b, b.edge[0].c, b.edge[0].x0, b.edge[0].x1,
                                          b.edge[1].a, b.edge[1].b, b.edge[1].c, b.left,       b.right,
                                          p.leftY,     p.lineA,     p.lineB,     p.lineC};
                    const float got[] = {t.a0[slot],    t.b0[slot],    t.c0[slot],    t.from[slot],
                                         t.to[slot],    t.a1[slot],    t.b1[slot],    t.c1[slot],
                                         t.left[slot],  t.right[slot], t.leftY[slot], t.lineA[slot],
                                         t.lineB[slot], t.lineC[slot]};
                    for (size_t f = 0; f < std::size(want); ++f)
                        ASSERT_EQ(bits(want[f]), bits(got[f]))
                            << "value " << f << " of slot " << slot << ", lanes " << lanes << ", rotation "
                            << rotation << ", zoom " << zoom;
                    ++compared;
                }
            }
    EXPECT_EQ(3 * 4 * 4 * 237, compared);
}

// A unit taken out between repairs (deleted after it was added) leaves every other box as it was added,
// the later numbers closing up, and the next repair gives the plain repair's order of those left.
TEST(DepthSorterRepair, ATakenOutUnitLeavesTheOthersAsTheyWere) {
    ViewRestorer restorer;
    ZoomScale = 1.0f;
    DUnitSorter& s = TheDUnitSorter;
    std::vector<DUnitBaseClass*> drawn;
    Uniform next{3};
    std::vector<std::unique_ptr<Sized>> units;
    for (int i = 0; i < 300; ++i)
        units.push_back(std::make_unique<Sized>(300 + next() * 60, 300 + next() * 60, next() * 6.2831853f,
                                                8 << (i % 3), 5 + i % 17, 2 + i % 5, &drawn));
    s.Clear();
    for (size_t i = 0; i < 200; ++i)
        ASSERT_EQ(1, s.Add(units[i].get(), 100000, 100000));
    s.Resolve();
    for (size_t i = 200; i < units.size(); ++i)
        ASSERT_EQ(1, s.Add(units[i].get(), 100000, 100000));
    std::vector<SorterBox> before;
    for (uint32_t k = 0; k < s.Count(); ++k)
        before.push_back(s.Box(k));
    // One repaired and one added since, the first and the last.
    for (size_t gone : {250u, 120u, 0u, 299u}) {
        s.Remove(units[gone].get());
        before.erase(std::find_if(before.begin(), before.end(),
                                  [&](const SorterBox& b) { return b.unit == units[gone].get(); }));
    }
    ASSERT_EQ(before.size(), s.Count());
    for (uint32_t k = 0; k < s.Count(); ++k) {
        const SorterBox b = s.Box(k);
        EXPECT_EQ(before[k].unit, b.unit) << "number " << k;
        EXPECT_EQ(before[k].left, b.left) << "number " << k;
        EXPECT_EQ(before[k].right, b.right) << "number " << k;
        EXPECT_EQ(before[k].edge[0].c, b.edge[0].c) << "number " << k;
        EXPECT_EQ(before[k].edge[1].c, b.edge[1].c) << "number " << k;
    }
    const std::vector<uint16_t> expected = ReferenceOrder(s);
    s.Resolve();
    EXPECT_EQ(expected, s.DrawOrder());
    EXPECT_EQ(ByLeft(s), s.XOrder());
}
