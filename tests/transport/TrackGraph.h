// Track fixtures: straight pieces on the grid, joins at chosen ends, the invariants of the link
// graph, and a clean pool before and after each test.
#pragma once

#include "platform/memory/GeneralSlot.h"
#include "support/PixelsTestSupport.h"
#include "transport/network/Track.h"
#include "transport/network/TrackLink.h"
#include "transport/vehicles/TrainDUnitClass.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace tracktest {

// A piece from end 1 = (x1, y1) to end 0 = (x0, y0).
inline Track* Piece(float x1, float y1, float x0, float y0, int kind = kTrackPlain) {
    Track* t = new Track(x1, y1, 0, x0, y0, 0, kind);
    EXPECT_NE(nullptr, t);
    return t;
}

// Both sides name each other: a's end ea and b's end eb.
inline void Join(Track* a, int ea, Track* b, int eb) {
    ea == 0 ? a->AddNext(b) : a->AddPrev(b);
    eb == 0 ? b->AddNext(a) : b->AddPrev(a);
}

// A chain along +x of n pieces of `step` units: piece i runs from end 1 at x = i * step to end 0 at
// (i + 1) * step; each end 0 is joined to the next piece's end 1.
inline std::vector<Track*> Chain(int n, float step = 20, float y = 0) {
    std::vector<Track*> c;
    for (int i = 0; i < n; ++i) {
        c.push_back(Piece(i * step, y, (i + 1) * step, y));
        if (i > 0)
            Join(c[i - 1], 0, c[i], 1);
    }
    return c;
}

// A closed square of 4 * perSide pieces of 20 units, anticlockwise on screen from (0, 0): each
// piece's end 0 joined to the next piece's end 1.
inline std::vector<Track*> Square(int perSide) {
    std::vector<Track*> ring;
    float x = 0, y = 0;
    const float dx[4] = {20, 0, -20, 0}, dy[4] = {0, 20, 0, -20};
    for (int side = 0; side < 4; ++side)
        for (int i = 0; i < perSide; ++i) {
            ring.push_back(Piece(x, y, x + dx[side], y + dy[side]));
            x += dx[side];
            y += dy[side];
            if (ring.size() > 1)
                Join(ring[ring.size() - 2], 0, ring.back(), 1);
        }
    Join(ring.back(), 0, ring.front(), 1);
    return ring;
}

inline int LinkCount(const Track* t, int end) {
    return (t->LinksAt(end)[0] != nullptr) + (t->LinksAt(end)[1] != nullptr);
}

inline bool Names(const Track* t, const Track* other) {
    for (int e = 0; e < 2; ++e)
        for (const Track* l : t->LinksAt(e))
            if (l == other)
                return true;
    return false;
}

// Every link of every live track names a live track other than itself, once per end, and is
// returned by that track.
inline testing::AssertionResult LinksSound() {
    std::set<const Track*> live;
    for (void* p = TrackPool.First(); p; p = TrackPool.Next())
        live.insert(static_cast<const Track*>(p));
    for (const Track* t : live)
        for (int e = 0; e < 2; ++e) {
            const auto& l = t->LinksAt(e);
            for (const Track* n : l) {
                if (!n)
                    continue;
                const std::string who =
                    "track " + std::to_string(t->PoolIndex()) + " end " + std::to_string(e);
                if (!live.count(n))
                    return testing::AssertionFailure() << who << " names a freed track";
                if (n == t)
                    return testing::AssertionFailure() << who << " names itself";
                if (!Names(n, t))
                    return testing::AssertionFailure() << who << " is not named back by " << n->PoolIndex();
            }
            if (l[0] && l[0] == l[1])
                return testing::AssertionFailure()
                       << "track " << t->PoolIndex() << " holds a neighbour twice";
        }
    return testing::AssertionSuccess();
}

inline void DeleteAllTracks() {
    std::vector<Track*> all;
    for (void* p = TrackPool.First(); p; p = TrackPool.Next())
        all.push_back(static_cast<Track*>(p));
    for (Track* t : all)
        delete t;
}

class TrackTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(TrackPool.capacity, TrackPool.freeCount) << "a test left tracks behind";
        ASSERT_EQ(TrackLinkPool.capacity, TrackLinkPool.freeCount);
        ASSERT_EQ(LockDataPool.capacity, LockDataPool.freeCount);
    }
    void TearDown() override {
        DeleteAllTracks();
        EXPECT_EQ(TrackLinkPool.capacity, TrackLinkPool.freeCount) << "lock-list nodes left in the pool";
        TrackLinkPool.Reset();
        LockDataPool.Reset();
        FreeTrackEdgeLists();
    }
    pixtest::TempFolder folder_; // the debug log of refused records lands here
};

} // namespace tracktest
