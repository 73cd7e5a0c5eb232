// The shortest-way search and the way collection: edge cases, agreement with a plain reference search
// on graphs without loops, independence of earlier searches, and termination on rings and dead ends.
#include "TrackGraph.h"

#include "host/Random.h"

#include <gtest/gtest.h>

#include <map>
#include <queue>
#include <tuple>
#include <vector>

using namespace tracktest;

namespace {

// Dijkstra over (track, end left through): the length of every track passed, up to the target.
int32_t Reference(Track* start, int end, const Track* target) {
    using State = std::tuple<int32_t, Track*, int>;
    std::priority_queue<State, std::vector<State>, std::greater<>> open;
    std::map<std::pair<Track*, int>, int32_t> best;
    open.emplace(0, start, end);
    while (!open.empty()) {
        auto [d, t, e] = open.top();
        open.pop();
        if (best.count({t, e}))
            continue;
        best[{t, e}] = d;
        for (Track* n : t->LinksAt(e)) {
            if (!n)
                continue;
            if (n == target)
                return std::min(d + t->Length(), kNoWay);
            open.emplace(d + t->Length(), n, n->FarEnd(t->x[e], t->y[e]));
        }
    }
    return kNoWay;
}

// A tree: a trunk along +x with a branch off every fourth piece, each branch a short chain along +y.
std::vector<Track*> Comb(int trunk, int branchLength) {
    std::vector<Track*> all = Chain(trunk);
    for (int i = 1; i < trunk; i += 4) {
        const float x = (i + 1) * 20.0f;
        Track* first = Piece(x, 0, x + 20, 20, kTrackTurn);
        Join(all[i], 0, first, 1);
        all.push_back(first);
        Track* prev = first;
        for (int k = 1; k < branchLength; ++k) {
            Track* t = Piece(x + 20, 20.0f * k, x + 20, 20.0f * (k + 1));
            Join(prev, 0, t, 1);
            all.push_back(t);
            prev = t;
        }
    }
    return all;
}

} // namespace

TEST_F(TrackTest, FindPathEdgeCases) {
    std::vector<Track*> c = Chain(4);
    Track* lone = Piece(500, 0, 520, 0);
    int out = -1;
    EXPECT_EQ(kNoWay, c[0]->FindPath(c[0], 0, nullptr, &out, 1)); // the start itself
    EXPECT_EQ(kNoWay, c[0]->FindPath(c[3], 1, nullptr, &out, 1)); // a dead end
    EXPECT_EQ(kNoWay, c[0]->FindPath(lone, 0, nullptr, &out, 1)); // not joined
    EXPECT_EQ(21, c[0]->FindPath(c[1], 0, nullptr, &out, 1));     // the own length
    EXPECT_EQ(0, out);                                            // leaving c1 through end 0
    EXPECT_EQ(63, c[0]->FindPath(c[3], 0, nullptr, &out, 1));
    EXPECT_EQ(0, out);
    EXPECT_EQ(63, c[3]->FindPath(c[0], 1, nullptr, &out, 1));
    EXPECT_EQ(1, out);
}

TEST_F(TrackTest, FindPathOnARingWithoutTheTargetEnds) {
    std::vector<Track*> ring = Square(2);
    Track* lone = Piece(500, 0, 520, 0);
    EXPECT_EQ(kNoWay, ring[2]->FindPath(lone, 0, nullptr, nullptr, 1));
    EXPECT_EQ(kNoWay, ring[2]->FindPath(lone, 1, nullptr, nullptr, 1));
    // Round the ring to the track behind, and the short way back.
    EXPECT_EQ(7 * 21, ring[2]->FindPath(ring[1], 0, nullptr, nullptr, 1));
    EXPECT_EQ(21, ring[2]->FindPath(ring[1], 1, nullptr, nullptr, 1));
}

TEST_F(TrackTest, FindPathAgreesWithAPlainSearchOnTrees) {
    std::vector<Track*> all = Comb(40, 5);
    host::srand(11);
    for (int i = 0; i < 60; ++i) {
        Track* a = all[static_cast<size_t>(host::rand()) % all.size()];
        Track* b = all[static_cast<size_t>(host::rand()) % all.size()];
        const int end = host::rand() & 1;
        if (a == b)
            continue;
        EXPECT_EQ(Reference(a, end, b), a->FindPath(b, end, nullptr, nullptr, 1))
            << a->PoolIndex() << " end " << end << " -> " << b->PoolIndex();
    }
}

TEST_F(TrackTest, FindPathWithResetDoesNotDependOnEarlierSearches) {
    std::vector<Track*> all = Comb(30, 4);
    Track* start = all[0];
    std::vector<int32_t> fresh;
    for (Track* target : all)
        fresh.push_back(start->FindPath(target, 0, nullptr, nullptr, 1));
    // The same searches again, each after a search towards another target from another track.
    host::srand(3);
    for (size_t i = 0; i < all.size(); ++i) {
        Track* other = all[static_cast<size_t>(host::rand()) % all.size()];
        other->FindPath(all[(i + 7) % all.size()], host::rand() & 1, nullptr, nullptr, 1);
        EXPECT_EQ(fresh[i], start->FindPath(all[i], 0, nullptr, nullptr, 1)) << i;
    }
    // Without the reset a second search reads the memo of the first: the caller's duty.
    EXPECT_EQ(21, start->FindPath(all[1], 0, nullptr, nullptr, 1));
    EXPECT_EQ(21, start->FindPath(all[2], 0, nullptr, nullptr, 0));
    EXPECT_EQ(42, start->FindPath(all[2], 0, nullptr, nullptr, 1));
}

TEST_F(TrackTest, FindPathOnLaddersNeverBeatsTheShortestAndEnds) {
    // Two rails joined by crossovers every fourth piece: many loops.
    std::vector<Track*> a = Chain(24, 20, 0);
    std::vector<Track*> b = Chain(24, 20, 20);
    for (int i = 3; i + 1 < 24; i += 4) {
        Join(a[i], 0, b[i + 1], 1);
        Join(b[i], 0, a[i + 1], 1);
    }
    Join(a[23], 0, b[23], 0); // and a loop at the far end
    host::srand(5);
    for (int i = 0; i < 80; ++i) {
        std::vector<Track*>& from = host::rand() & 1 ? a : b;
        std::vector<Track*>& to = host::rand() & 1 ? a : b;
        Track* s = from[static_cast<size_t>(host::rand()) % 24];
        Track* t = to[static_cast<size_t>(host::rand()) % 24];
        const int end = host::rand() & 1;
        if (s == t)
            continue;
        const int32_t found = s->FindPath(t, end, nullptr, nullptr, 1);
        EXPECT_GE(found, Reference(s, end, t));
        EXPECT_LE(found, kNoWay);
    }
}

TEST_F(TrackTest, FindPathAlongTheWholePoolNeedsNoDeepStack) {
    std::vector<Track*> c = Chain(kTrackPoolSize, 2);
    ASSERT_EQ(0u, TrackPool.freeCount);
    int out = -1;
    EXPECT_EQ(3 * (kTrackPoolSize - 1), c.front()->FindPath(c.back(), 0, nullptr, &out, 1));
    EXPECT_EQ(0, out);
    EXPECT_EQ(kNoWay, c.back()->FindPath(c.front(), 0, nullptr, nullptr, 1));
}

TEST_F(TrackTest, FindPathWithALineStopsAtATrainOfThatLine) {
    std::vector<Track*> c = Chain(5);
    TrainDUnitClass train;
    auto* line = reinterpret_cast<TransPath*>(&train); // any address names a line
    train.line = line;
    train.position[0] = 50;
    c[2]->AddLockEntry(&train, 0);
    // c0 and c1 are passed (21 each) and the train stands 10 units past c2's end 1.
    EXPECT_EQ(-52, c[0]->FindPath(c[4], 0, line, nullptr, 1));
    // Another line's train is no stop.
    TrainDUnitClass other;
    EXPECT_EQ(84, c[0]->FindPath(c[4], 0, reinterpret_cast<TransPath*>(&other), nullptr, 1));
    const uint32_t calls = TheTrackSearchCounters.calls;
    c[0]->FindPath(c[4], 0, nullptr, nullptr, 1);
    EXPECT_GT(TheTrackSearchCounters.calls, calls);
    c[2]->ReleaseLocks(&train);
    train.line = nullptr; // the address stood for a line that does not exist
}

TEST_F(TrackTest, CollectPathListsTheWayAndEndsWhenThereIsNone) {
    std::vector<Track*> all = Comb(12, 3);
    GeneralSlot list(8, 8);
    Track* target = all.back(); // the end of the last branch
    ASSERT_EQ(1, all[0]->CollectPath(target, 0, &list));
    int32_t length = 0;
    for (int i = 0; i < list.count; ++i) {
        auto* t = static_cast<Track*>(list.data[i]);
        EXPECT_NE(target, t);
        length += t->Length();
        if (i > 0) {
            EXPECT_TRUE(Names(t, static_cast<Track*>(list.data[i - 1])));
        }
    }
    EXPECT_EQ(all[0]->FindPath(target, 0, nullptr, nullptr, 1), length);
    EXPECT_TRUE(Names(static_cast<Track*>(list.data[list.count - 1]), target));

    DeleteAllTracks();
    // A ring that never meets the target, and a dead end.
    std::vector<Track*> ring = Square(2);
    Track* lone = Piece(500, 0, 520, 0);
    GeneralSlot round(8, 8);
    EXPECT_EQ(0, ring[0]->CollectPath(lone, 0, &round));
    EXPECT_EQ(8, round.count); // once round, then it stops
    GeneralSlot dead(8, 8);
    EXPECT_EQ(0, lone->CollectPath(ring[0], 0, &dead));
    EXPECT_EQ(1, dead.count);

    // A ring with a spur at a switch: the search sees no way, and the walk stops.
    Track* spur = Piece(40, 0, 60, -20, kTrackTurn);
    Join(ring[1], 0, spur, 1);
    GeneralSlot branch(8, 8);
    EXPECT_EQ(0, ring[0]->CollectPath(lone, 0, &branch));
    EXPECT_LE(branch.count, 2);
}
