// Tracks: record and geometry, links and their symmetry through every edit, route choice at ends and
// switches, the interlock, locks, and the city-file record.
#include "TrackGraph.h"

#include "host/Random.h"
#include "platform/memory/GeneralSlot.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

using namespace tracktest;

TEST(TrackKindTest, KeywordsAreMatchedExactly) {
    const struct {
        const char* word;
        int kind;
    } cases[] = {{"NULL", 0},  {"TRACK", 1},  {"BERTH", 2},      {"MAINTAIN", 3},
                 {"TURN", 4},  {"TEMP", 5},   {"BERTHFORTH", 6}, {"BERTHBACK", 7},
                 {"track", 0}, {"BERTH ", 0}, {"", 0},           {"EDGE", 0}};
    for (const auto& c : cases)
        EXPECT_EQ(c.kind, FindTrackKind(c.word)) << '"' << c.word << '"';
    EXPECT_EQ(0, FindTrackKind(nullptr));
}

TEST_F(TrackTest, SetStoresEndsAndHeadingsFromTheDominantAxis) {
    const struct {
        float x1, y1, x0, y0;
        int h0, h1;
    } cases[] = {
        {0, 0, 0, 20, 2, 6},  // along +y
        {0, 20, 0, 0, 6, 2},  // along -y
        {0, 0, 20, 0, 0, 4},  // along +x
        {20, 0, 0, 0, 4, 0},  // along -x
        {0, 0, 10, 10, 2, 6}, // a tie goes to y
        {0, 0, 20, -5, 0, 4}, // x dominates
        {0, 0, 0, 0, 2, 6},   // no length
    };
    for (const auto& c : cases) {
        Track* t = Piece(c.x1, c.y1, c.x0, c.y0);
        EXPECT_EQ(c.h0, t->heading[0]) << c.x1 << ',' << c.y1 << " -> " << c.x0 << ',' << c.y0;
        EXPECT_EQ(c.h1, t->heading[1]) << c.x1 << ',' << c.y1 << " -> " << c.x0 << ',' << c.y0;
        EXPECT_EQ(c.x0, t->x[0]);
        EXPECT_EQ(c.y1, t->y[1]);
        delete t;
    }
    Track* neg = new Track(0, 0, 3, 20, 0, -2, -5);
    EXPECT_EQ(kTrackNull, neg->kind);
    EXPECT_EQ(3.0f, neg->h[1]);
    EXPECT_EQ(-2.0f, neg->h[0]);
    delete neg;
}

TEST_F(TrackTest, LengthLevelFarEndAndEndAhead) {
    Track* t = Piece(0, 0, 20, 0);
    EXPECT_EQ(21, t->Length());
    Track* d = Piece(0, 0, 19, 19);
    EXPECT_EQ(39, d->Length());
    Track* z = Piece(5, 5, 5, 5);
    EXPECT_EQ(1, z->Length());

    const struct {
        float h0;
        int level;
    } levels[] = {{0, 0}, {0.5f, 0}, {1, 0}, {2, 1}, {4, 3}, {4.9f, 3}};
    for (const auto& c : levels) {
        t->h[0] = c.h0;
        EXPECT_EQ(c.level, t->GetLevel()) << c.h0;
    }

    // Entering near end 1 leaves through end 0 and back; equal distance counts as near end 0.
    EXPECT_EQ(0, t->FarEnd(1, 0));
    EXPECT_EQ(1, t->FarEnd(19, 0));
    EXPECT_EQ(1, t->FarEnd(10, 5));

    const struct {
        float ax, ay, bx, by;
        int end;
    } ahead[] = {
        {0, 0, 5, 0, 0}, // +x: end 0 (x = 20) lies ahead
        {5, 0, 0, 0, 1}, // -x
        {0, 0, 5, 1, 0}, // x dominates
        {0, 0, 1, 5, 1}, // y dominates, both ends at y = 0
        {0, 0, 0, 0, 1}, // no motion, equal y
    };
    for (const auto& c : ahead)
        EXPECT_EQ(c.end, t->EndAhead(c.ax, c.ay, c.bx, c.by))
            << c.ax << ',' << c.ay << " -> " << c.bx << ',' << c.by;
    Track* v = Piece(0, 40, 0, 0); // end 0 at the smaller y
    EXPECT_EQ(0, v->EndAhead(0, 10, 0, 5));
    EXPECT_EQ(1, v->EndAhead(0, 5, 0, 10));
}

TEST_F(TrackTest, SetByTilesPlacesEndsOnTheTileGrid) {
    auto tile = [](int x, int y) { return static_cast<uint32_t>(y) << 16 | static_cast<uint32_t>(x); };
    const struct {
        int kind, direction;
        uint32_t t0, t1;
        float x0, y0, x1, y1;
        int hd0, hd1;
    } cases[] = {
        {1, 1, tile(3, 5), tile(3, 2), 50, 20, 50, 100, 6, 2}, // along y, reordered
        {1, 2, tile(4, 2), tile(2, 2), 20, 30, 80, 30, 4, 0},  // along x, reordered
        {1, 3, tile(2, 2), tile(3, 3), 39, 39, 41, 41, 3, 7},  // diagonal, y rising
        {1, 4, tile(2, 3), tile(3, 2), 39, 41, 41, 39, 5, 1},  // diagonal, y falling
        {9, 2, tile(2, 2), tile(4, 2), 20, 30, 80, 30, 4, 0},  // crossing as plain track
        {4, 0, tile(2, 2), tile(2, 2), 21, 21, 30, 40, 5, 2},  // turn table
        {4, 6, tile(2, 2), tile(3, 2), 21, 39, 60, 30, 3, 0},
        {2, 1, tile(2, 2), tile(2, 3), 20, 20, 20, 40, 0, 0}, // other kinds only take the corners
    };
    for (const auto& c : cases) {
        Track* t = new Track();
        t->SetByTiles(c.t0, c.t1, 2, 0, c.kind, c.direction);
        const std::string what =
            "kind " + std::to_string(c.kind) + " direction " + std::to_string(c.direction);
        EXPECT_EQ(c.x0, t->x[0]) << what;
        EXPECT_EQ(c.y0, t->y[0]) << what;
        EXPECT_EQ(c.x1, t->x[1]) << what;
        EXPECT_EQ(c.y1, t->y[1]) << what;
        EXPECT_EQ(c.hd0, t->heading[0]) << what;
        EXPECT_EQ(c.hd1, t->heading[1]) << what;
        EXPECT_EQ(c.kind, t->kind);
        delete t;
    }
    // Heights: a level above 0 is stored one higher, and travels with its end when ends are ordered.
    Track* t = new Track();
    t->SetByTiles(tile(3, 5), tile(3, 2), 2, 0, 1, 1);
    EXPECT_EQ(0.0f, t->h[0]); // tile (3, 2) came first
    EXPECT_EQ(3.0f, t->h[1]);
    delete t;
}

TEST_F(TrackTest, LanePointsAreShiftedToTheLeftOfTheHeading) {
    const struct {
        int heading;
        float dx, dy;
    } cases[] = {{0, 0, 3},  {1, -2.121f, 2.121f}, {2, -3, 0}, {3, -2.121f, -2.121f},
                 {4, 0, -3}, {5, 2.121f, -2.121f}, {6, 3, 0},  {7, 2.121f, 2.121f}};
    Track* t = Piece(0, 0, 100, 200);
    Track* edge = Piece(0, 0, 100, 200, kTrackEdge);
    for (const auto& c : cases) {
        t->heading[0] = edge->heading[0] = static_cast<uint8_t>(c.heading);
        float x, y, h;
        t->GetEndPoint(0, 1, &x, &y, &h);
        EXPECT_FLOAT_EQ(100 + c.dx, x) << c.heading;
        EXPECT_FLOAT_EQ(200 + c.dy, y) << c.heading;
        t->GetEndPoint(0, 0, &x, &y, &h);
        EXPECT_EQ(100, x);
        EXPECT_EQ(200, y);
        // An edge track's lane point lies 20 units further inside on the axis headings.
        const float inX = c.heading == 0 ? -20 : c.heading == 4 ? 20 : 0;
        const float inY = c.heading == 2 ? -20 : c.heading == 6 ? 20 : 0;
        edge->GetEndPoint(0, 1, &x, &y, &h);
        EXPECT_FLOAT_EQ(100 + c.dx + inX, x) << c.heading;
        EXPECT_FLOAT_EQ(200 + c.dy + inY, y) << c.heading;
    }
}

TEST_F(TrackTest, AnEndHoldsTwoNeighboursEachOnce) {
    Track* t = Piece(0, 0, 20, 0);
    Track* a = Piece(20, 0, 40, 0);
    Track* b = Piece(20, 0, 40, 20, kTrackTurn);
    Track* c = Piece(20, 0, 40, -20, kTrackTurn);
    EXPECT_EQ(0, t->AddNext(a));
    EXPECT_EQ(0, t->AddNext(a)); // held in slot 0
    EXPECT_EQ(0, t->AddNext(b)); // stored in slot 1
    EXPECT_EQ(1, t->AddNext(b));
    EXPECT_EQ(a, t->next[0]);
    EXPECT_EQ(b, t->next[1]);
    t->AddNext(c); // a third is refused
    EXPECT_FALSE(Names(t, c));
    t->AddNext(t);
    t->AddNext(nullptr);
    EXPECT_EQ(2, LinkCount(t, 0));
    EXPECT_EQ(0, LinkCount(t, 1));
    EXPECT_EQ(1, t->AddPrev(nullptr) + 1); // nothing to add answers 0
    EXPECT_EQ(0, LinkCount(t, 1));

    // Replacing with a neighbour the end already holds keeps it once.
    t->ReplaceLink(a, b);
    EXPECT_EQ(1, LinkCount(t, 0));
    EXPECT_TRUE(Names(t, b));
    EXPECT_FALSE(Names(t, a));
    t->next[0] = t->next[1] = nullptr; // the adds above were one-sided
}

TEST_F(TrackTest, ConnectAtJoinsTheNearerEnds) {
    Track* a = Piece(0, 10, 40, 10);
    Track* b = Piece(40, 10, 80, 10);
    b->ConnectAt(a, 40, 10, 0);
    EXPECT_EQ(b, a->next[0]); // a's end 0 is at the point
    EXPECT_EQ(a, b->prev[0]); // b's end 1 is at a's lane point
    EXPECT_TRUE(LinksSound());
    // A full end takes nothing, and the other side keeps no one-sided link.
    Track* c = Piece(40, 10, 40, 50, kTrackTurn);
    Track* d = Piece(40, 10, 40, -30, kTrackTurn);
    c->ConnectAt(a, 40, 10, 0);
    d->ConnectAt(a, 40, 10, 0);
    EXPECT_EQ(2, LinkCount(a, 0));
    EXPECT_TRUE(LinksSound());
}

// A mesh of joined pieces: a grid of chains with joins between them.
std::vector<Track*> Mesh(int rows, int cols) {
    std::vector<std::vector<Track*>> chains;
    for (int r = 0; r < rows; ++r)
        chains.push_back(Chain(cols, 20, static_cast<float>(r * 20)));
    for (int r = 0; r + 1 < rows; ++r)
        for (int c = 1; c + 1 < cols; c += 2)
            Join(chains[r][c], 0, chains[r + 1][c + 1], 1);
    std::vector<Track*> all;
    for (auto& ch : chains)
        all.insert(all.end(), ch.begin(), ch.end());
    return all;
}

TEST_F(TrackTest, DeletingTracksLeavesNoLinkToAFreedTrack) {
    host::srand(7);
    std::vector<Track*> all = Mesh(5, 12);
    ASSERT_TRUE(LinksSound());
    while (!all.empty()) {
        const size_t i = static_cast<size_t>(host::rand()) % all.size();
        delete all[i];
        all.erase(all.begin() + static_cast<long>(i));
        ASSERT_TRUE(LinksSound()) << all.size() << " tracks left";
    }
}

TEST_F(TrackTest, DeletingATrackFreesItsLockNodesAndMarksItsTrains) {
    std::vector<Track*> c = Chain(3);
    TrainDUnitClass a, b;
    c[1]->AddLockEntry(&a, 0);
    c[1]->AddLockEntry(&b, 1);
    c[1]->AddLockEntry(&a, 1);
    c[0]->AddLockEntry(&b, 0);
    ASSERT_EQ(TrackLinkPool.capacity - 4, TrackLinkPool.freeCount);
    // A switch reservation on the doomed track must not reach whatever takes its slot.
    LockDataClass* held = a.AddLock(c[1], 0, 1, 0);
    ASSERT_NE(nullptr, held);
    a.wayChanged = b.wayChanged = 0;

    delete c[1];
    EXPECT_EQ(TrackLinkPool.capacity - 2, TrackLinkPool.freeCount); // a's reservation node and c0's entry
    EXPECT_EQ(1, a.wayChanged);
    EXPECT_EQ(1, b.wayChanged);
    EXPECT_EQ(nullptr, held->track);
    EXPECT_EQ(0, LinkCount(c[0], 0));
    EXPECT_EQ(0, LinkCount(c[2], 1));
    EXPECT_TRUE(LinksSound());

    Track* reuse = Piece(0, 0, 20, 0); // may take the freed slot
    reuse->switchFlags[0] = 1;
    a.ReleaseAllLocks();
    EXPECT_EQ(1u, reuse->switchFlags[0]);
    EXPECT_EQ(0, a.LockCount());
    c[0]->ReleaseLocks(&b);
    EXPECT_EQ(TrackLinkPool.capacity, TrackLinkPool.freeCount);
}

TEST_F(TrackTest, SpliceHandsNeighboursToTheHeirs) {
    enum Heir { None, Fresh, Self };
    for (Heir heir : {None, Fresh, Self}) {
        std::vector<Track*> c = Chain(3);
        Track* m = c[1];
        Track* h = heir == Fresh ? Piece(20, 0, 40, 0) : heir == Self ? m : nullptr;
        m->Splice(h, h);
        EXPECT_TRUE(LinksSound()) << heir;
        if (heir == Fresh) {
            EXPECT_TRUE(Names(c[0], h));
            EXPECT_TRUE(Names(c[2], h));
            EXPECT_EQ(0, LinkCount(m, 0) + LinkCount(m, 1));
        }
        if (heir == Self) {
            EXPECT_TRUE(Names(c[0], m) && Names(c[2], m));
        }
        delete m;
        EXPECT_TRUE(LinksSound()) << heir;
        DeleteAllTracks();
    }
    // An heir whose end is full keeps no one-sided link.
    std::vector<Track*> c = Chain(3);
    Track* heir = Piece(20, 0, 40, 0);
    Track* x1 = Piece(40, 0, 60, 20, kTrackTurn);
    Track* x2 = Piece(40, 0, 60, -20, kTrackTurn);
    Join(heir, 0, x1, 1);
    Join(heir, 0, x2, 1);
    c[1]->Splice(heir, heir);
    EXPECT_FALSE(Names(c[2], heir));
    delete c[1];
    EXPECT_TRUE(LinksSound());
}

TEST_F(TrackTest, JoinAcrossLinksEveryPrevToEveryNext) {
    Track* m = Piece(20, 0, 40, 0);
    Track* p1 = Piece(0, 0, 20, 0);
    Track* p2 = Piece(0, 20, 20, 0, kTrackTurn);
    Track* n = Piece(40, 0, 60, 0);
    Join(m, 1, p1, 0);
    Join(m, 1, p2, 0);
    Join(m, 0, n, 1);
    m->JoinAcross();
    EXPECT_TRUE(Names(p1, n));
    EXPECT_TRUE(Names(p2, n));
    EXPECT_EQ(0, LinkCount(m, 0) + LinkCount(m, 1));
    EXPECT_TRUE(LinksSound());
    delete m;
    EXPECT_TRUE(LinksSound());
}

TEST_F(TrackTest, DropStaleLinksUnlinksNeighboursThatMovedAway) {
    std::vector<Track*> c = Chain(3);
    c[2]->Move(5, 0); // no longer meets c1's end 0
    c[1]->DropStaleLinks();
    EXPECT_FALSE(Names(c[1], c[2]));
    EXPECT_FALSE(Names(c[2], c[1]));
    EXPECT_TRUE(Names(c[1], c[0]));
    EXPECT_TRUE(c[1]->IsLinkedTo(c[0], 0));
    EXPECT_FALSE(c[0]->IsLinkedTo(c[2], 1));
    EXPECT_TRUE(LinksSound());
}

TEST_F(TrackTest, IsLinkedToLooksOneOrTwoLinksAway) {
    std::vector<Track*> c = Chain(4);
    EXPECT_TRUE(c[1]->IsLinkedTo(c[1], 0));
    EXPECT_TRUE(c[1]->IsLinkedTo(c[2], 0));
    EXPECT_FALSE(c[1]->IsLinkedTo(c[3], 0));
    EXPECT_TRUE(c[1]->IsLinkedTo(c[3], 1));
    EXPECT_FALSE(c[0]->IsLinkedTo(c[3], 1));
    EXPECT_FALSE(c[0]->IsLinkedTo(nullptr, 1));
}

TEST_F(TrackTest, PickNextAtDeadEndsClosedAndTempNeighbours) {
    Track* lone = Piece(0, 0, 20, 0);
    EXPECT_EQ(lone, lone->PickNext(0));

    std::vector<Track*> c = Chain(2);
    c[1]->kind = kTrackNull;
    EXPECT_EQ(nullptr, c[0]->PickNext(0));
    c[1]->kind = kTrackPlain;
    EXPECT_EQ(c[1], c[0]->PickNext(0));

    // With a train: only a neighbour whose meeting end it holds.
    TrainDUnitClass train;
    EXPECT_EQ(nullptr, c[0]->PickNext(0, &train));
    c[1]->AddLockEntry(&train, 0); // entered from c0, it heads for end 0
    EXPECT_EQ(c[1], c[0]->PickNext(0, &train));
    c[1]->ReleaseLocks(&train);

    // Both slots are tried whichever comes first.
    Track* branch = Piece(20, 0, 40, 20, kTrackTurn);
    Join(c[0], 0, branch, 1);
    c[1]->kind = kTrackNull;
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(branch, c[0]->PickNext(0));
}

TEST_F(TrackTest, TempTracksAreOpenOnlyWhenTheyLeadOn) {
    std::vector<Track*> c = Chain(3);
    c[1]->kind = kTrackTemp;
    EXPECT_EQ(1, c[1]->IsOpenAt(0)); // leads on to c2
    c[2]->kind = kTrackNull;
    EXPECT_EQ(0, c[1]->IsOpenAt(0));
    EXPECT_EQ(0, c[1]->IsOpenFrom(0, 0, 0)); // entered from c0 it leaves through end 0
    Track* lone = Piece(100, 0, 120, 0, kTrackTemp);
    EXPECT_EQ(1, lone->IsOpenAt(0)); // leads nowhere: open
    lone->kind = kTrackNull;
    EXPECT_EQ(0, lone->IsOpenAt(1));

    // A ring of TEMP tracks ends the question.
    DeleteAllTracks();
    std::vector<Track*> ring = Square(1);
    for (Track* t : ring)
        t->kind = kTrackTemp;
    EXPECT_EQ(0, ring[0]->IsOpenAt(0));
}

// A switch at end 0 of `a` (along +y): straight on to `s`, or branching off to `t` towards +x.
struct Switch {
    Track* a = Piece(10, -20, 10, 0);
    Track* s = Piece(10, 0, 10, 20);
    Track* t = Piece(10, 0, 30, 20, kTrackTurn);
    Switch() {
        Join(a, 0, s, 1);
        Join(a, 0, t, 1);
    }
};

TEST_F(TrackTest, SwitchSideTellsTheBranchSide) {
    Switch sw;
    int side = 0;
    EXPECT_EQ(1, sw.a->SwitchSide(&side, 0, 1));
    EXPECT_EQ(3, side);                          // the branch rises in x and y
    EXPECT_EQ(0, sw.a->SwitchSide(&side, 1, 1)); // nothing at end 1
    EXPECT_EQ(1, sw.a->SwitchSide(&side, 1, 0)); // mode 0 looks at the other end

    sw.t->x[0] = -10; // branching towards -x: x falls as y rises
    EXPECT_EQ(1, sw.a->SwitchSide(&side, 0, 1));
    EXPECT_EQ(2, side);
    sw.t->kind = kTrackPlain;
    EXPECT_EQ(0, sw.a->SwitchSide(&side, 0, 1)); // no TURN: not a switch

    // Along x the sides are the other way round.
    Track* b = Piece(-20, 50, 0, 50);
    Track* s2 = Piece(0, 50, 20, 50);
    Track* t2 = Piece(0, 50, 20, 70, kTrackTurn);
    Join(b, 0, s2, 1);
    Join(b, 0, t2, 1);
    EXPECT_EQ(1, b->SwitchSide(&side, 0, 1));
    EXPECT_EQ(2, side);
    s2->y[0] = 60; // a diagonal straight is no switch
    EXPECT_EQ(0, b->SwitchSide(&side, 0, 1));
}

TEST_F(TrackTest, CanPassInterlocksTwoTrains) {
    Switch sw;
    TrainDUnitClass first, second;
    // The first train asks for the branch: the flag is set for it, and it may go.
    EXPECT_EQ(0, sw.a->CanPass(0, 1, sw.t, &first, 0));
    EXPECT_EQ(1u, sw.a->switchFlags[0]);
    ASSERT_NE(nullptr, first.FindLock(sw.a, 0));
    EXPECT_EQ(sw.t, sw.a->PickAtSwitch(0, &first));
    // The second is held while the flag stands; the holder is not.
    EXPECT_EQ(1, sw.a->CanPass(0, 1, sw.t, &second, 0));
    EXPECT_EQ(0, sw.a->CanPass(0, 1, sw.t, &first, 0));
    EXPECT_EQ(nullptr, sw.a->PickAtSwitch(0, &second)); // no reservation: no way
    // Release clears the flag once.
    EXPECT_EQ(1, sw.a->CanPass(0, 1, sw.t, &first, 1));
    EXPECT_EQ(0u, sw.a->switchFlags[0]);
    EXPECT_EQ(0, sw.a->CanPass(0, 1, sw.t, &first, 1));

    // The straight way at mode 1 only records the passage.
    EXPECT_EQ(0, sw.a->CanPass(0, 1, sw.s, &second, 0));
    EXPECT_EQ(1, second.LockCount());
    EXPECT_EQ(sw.s, sw.a->PickAtSwitch(0, &second));

    // Coming through the switch from the far side (mode 0) sets both flags.
    TrainDUnitClass third;
    EXPECT_EQ(0, sw.a->CanPass(1, 0, sw.s, &third, 0));
    EXPECT_EQ(1u, sw.a->switchFlags[0]);
    EXPECT_EQ(1u, sw.a->switchFlags[1]);
    TrainDUnitClass fourth;
    EXPECT_EQ(1, sw.a->CanPass(1, 0, sw.s, &fourth, 0)); // someone else holds it
    EXPECT_EQ(0, sw.a->CanPass(1, 0, sw.s, &third, 0));
    EXPECT_EQ(1, sw.a->CanPass(1, 0, sw.s, &third, 1));
    EXPECT_EQ(0u, sw.a->switchFlags[0] | sw.a->switchFlags[1]);
    third.ReleaseAllLocks();
    second.ReleaseAllLocks();
    first.ReleaseAllLocks();
    EXPECT_EQ(LockDataPool.capacity, LockDataPool.freeCount);

    // No switch at the end: the answer is 0 and nothing is recorded.
    EXPECT_EQ(0, sw.s->CanPass(0, 1, nullptr, &first, 0));
    EXPECT_EQ(0, first.LockCount());
}

TEST_F(TrackTest, CrossingFlagsFollowTheTrainsOnTheCrossing) {
    std::vector<Track*> c = Chain(2);
    c[1]->kind = kTrackCrossing;
    TrainDUnitClass train;
    EXPECT_EQ(0, c[1]->CanPass(0, 1, nullptr, &train, 0));
    c[1]->CanPass(0, 1, c[0], &train, 0);
    EXPECT_EQ(1, c[1]->CanPass(0, 1, nullptr, nullptr, 0)); // a car asks: closed
    c[1]->AddLockEntry(&train, 0);
    c[1]->ReleaseLocks(&train);
    EXPECT_EQ(0, c[1]->CanPass(0, 1, nullptr, nullptr, 0));
}

TEST_F(TrackTest, PickTowardTakesTheBranchThatLeadsToTheTarget) {
    Switch sw;
    Track* beyond = Piece(30, 20, 50, 20);
    Join(sw.t, 0, beyond, 1);
    TrainDUnitClass train;
    EXPECT_EQ(sw.t, sw.a->PickToward(0, &train, beyond));
    EXPECT_EQ(sw.t, sw.a->PickToward(0, &train, sw.t));
    EXPECT_EQ(sw.s, sw.a->PickToward(0, &train, sw.s));
    // A held reservation decides.
    sw.a->CanPass(0, 1, sw.s, &train, 0);
    EXPECT_EQ(sw.s, sw.a->PickToward(0, &train, beyond));
}

TEST_F(TrackTest, LockRegistersTheEngineUpToTheUnitInFront) {
    std::vector<Track*> c = Chain(4);
    TrainDUnitClass engine, carriage;
    carriage.engine = &engine;
    engine.track = c[2];
    carriage.reference[0] = 5, carriage.position[0] = 10; // moving +x: end 0 lies ahead
    EXPECT_EQ(1, c[0]->Lock(&carriage));
    EXPECT_TRUE(c[0]->HoldsLock(&engine, 0));
    EXPECT_TRUE(c[1]->HoldsLock(&engine, 0));
    EXPECT_FALSE(c[2]->HoldsLock(&engine, 0));
    EXPECT_EQ(1, c[0]->Lock(&carriage)); // already held
    EXPECT_EQ(0, c[2]->Lock(&carriage)); // on the front unit's own track
    EXPECT_EQ(0, c[3]->Lock(&carriage)); // nothing ahead leads there

    // The engine itself registers where it stands.
    engine.reference[0] = 5, engine.position[0] = 10;
    EXPECT_EQ(1, c[3]->Lock(&engine));
    EXPECT_TRUE(c[3]->HoldsLock(&engine, 0));

    // Release follows the registered ends from where it starts; c3 is not reached from c0.
    c[0]->ReleaseLocks(&engine);
    EXPECT_TRUE(c[3]->HoldsLock(&engine, 0));
    c[3]->ReleaseLocks(&engine);
    for (Track* t : c)
        EXPECT_FALSE(t->HoldsLock(&engine, 0) || t->HoldsLock(&engine, 1));
}

TEST_F(TrackTest, LockOnARingEnds) {
    // a -> b -> c -> a, with a spur x off b; the unit in front stands on x, which every track of the
    // ring reaches within two links.
    std::vector<Track*> ring = Chain(3);
    Join(ring[2], 0, ring[0], 1);
    Track* x = Piece(40, 0, 60, 20, kTrackTurn);
    Join(ring[1], 0, x, 1);
    TrainDUnitClass engine, carriage;
    carriage.engine = &engine;
    engine.track = x;
    carriage.reference[0] = 0, carriage.position[0] = 1;
    EXPECT_EQ(1, ring[0]->Lock(&carriage));
    EXPECT_TRUE(ring[0]->HoldsLock(&engine, 0));
    EXPECT_LE(TrackLinkPool.capacity - TrackLinkPool.freeCount, 3u);
    ring[0]->ReleaseLocks(&engine);
    EXPECT_EQ(TrackLinkPool.capacity, TrackLinkPool.freeCount);
}

TEST_F(TrackTest, LinksAndNotifyMarkTheTrainsOnTheTrack) {
    std::vector<Track*> c = Chain(2);
    TrainDUnitClass train;
    c[0]->AddLockEntry(&train, 0);
    Track* branch = Piece(20, 0, 40, 20, kTrackTurn);
    EXPECT_EQ(0, train.wayChanged);
    c[0]->AddNext(branch);
    EXPECT_EQ(1, train.wayChanged);
    EXPECT_EQ(1, train.MarkWayChanged());
    train.wayChanged = 0;
    c[0]->ReplaceLink(branch, nullptr);
    EXPECT_EQ(1, train.wayChanged);
    branch->ReplaceLink(c[0], nullptr);
    c[0]->ReleaseLocks(&train);
}

// The city-file record, through a memory file.
class TrackRecordTest : public TrackTest {
protected:
    void TearDown() override {
        TheTrackFileIndex = saved_;
        TrackTest::TearDown();
    }
    TrackFileIndex saved_ = TheTrackFileIndex;
};

TEST_F(TrackRecordTest, RoundTripKeepsEndsKindsLinksAndEdgeLists) {
    TrackPool.Reset();
    std::vector<Track*> c = Chain(3);
    Track* edgeX = Piece(0, 0, -20, 0, kTrackEdge);  // end 0 off the west side
    Track* edgeY = Piece(40, 20, 40, 0, kTrackEdge); // end 0 on the north side
    Track* turn = Piece(20, 0, 40, 20, kTrackTurn);
    Join(c[0], 1, edgeX, 0);
    Join(c[0], 0, turn, 1);
    c[1]->h[0] = 3, c[1]->h[1] = 1.5f;
    std::vector<Track*> all = {c[0], c[1], c[2], edgeX, edgeY, turn};
    for (size_t i = 0; i < all.size(); ++i)
        ASSERT_EQ(i, all[i]->PoolIndex());

    char* bytes = nullptr;
    size_t size = 0;
    std::FILE* out = open_memstream(&bytes, &size);
    for (Track* t : all)
        ASSERT_TRUE(t->Save(out));
    std::fclose(out);
    ASSERT_EQ(all.size() * kTrackRecordSize, size);
    // Links in the order next 0, next 1, prev 0, prev 1, as u16; none as 0xFFFF.
    EXPECT_EQ(0x01, static_cast<uint8_t>(bytes[0]));
    EXPECT_EQ(0x05, static_cast<uint8_t>(bytes[2]));
    EXPECT_EQ(0x03, static_cast<uint8_t>(bytes[4]));
    EXPECT_EQ(0xFF, static_cast<uint8_t>(bytes[6]));
    EXPECT_EQ(0xFF, static_cast<uint8_t>(bytes[7]));

    struct Saved {
        float x[2], y[2], h[2];
        uint8_t heading[2], kind;
        int links[4];
    };
    std::vector<Saved> before;
    for (Track* t : all) {
        Saved s{{t->x[0], t->x[1]},
                {t->y[0], t->y[1]},
                {t->h[0], t->h[1]},
                {t->heading[0], t->heading[1]},
                t->kind,
                {}};
        const Track* l[4] = {t->next[0], t->next[1], t->prev[0], t->prev[1]};
        for (int i = 0; i < 4; ++i)
            s.links[i] = l[i] ? l[i]->PoolIndex() : -1;
        before.push_back(s);
    }
    DeleteAllTracks();
    TrackPool.Reset();
    CreateTrackEdgeLists();

    std::FILE* in = fmemopen(bytes, size, "rb");
    std::vector<Track*> loaded;
    for (size_t i = 0; i < all.size(); ++i)
        loaded.push_back(new Track(in));
    std::fclose(in);
    std::free(bytes);
    for (size_t i = 0; i < loaded.size(); ++i) {
        const Track* t = loaded[i];
        const Saved& s = before[i];
        ASSERT_EQ(i, t->PoolIndex());
        for (int e = 0; e < 2; ++e) {
            EXPECT_EQ(s.x[e], t->x[e]);
            EXPECT_EQ(s.y[e], t->y[e]);
            EXPECT_EQ(s.h[e], t->h[e]);
            EXPECT_EQ(s.heading[e], t->heading[e]);
        }
        EXPECT_EQ(s.kind, t->kind);
        const Track* l[4] = {t->next[0], t->next[1], t->prev[0], t->prev[1]};
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(s.links[k], l[k] ? l[k]->PoolIndex() : -1) << "track " << i << " link " << k;
    }
    EXPECT_TRUE(LinksSound());
    EXPECT_EQ(1, TrackEdgeLists[1]->count);
    EXPECT_EQ(loaded[3], TrackEdgeLists[1]->data[0]);
    EXPECT_EQ(1, TrackEdgeLists[0]->count);
    EXPECT_EQ(loaded[4], TrackEdgeLists[0]->data[0]);
    EXPECT_EQ(0, TrackEdgeLists[2]->count + TrackEdgeLists[3]->count);
    delete loaded[3];
    EXPECT_EQ(0, TrackEdgeLists[1]->count); // a deleted edge track leaves its list
}

TEST_F(TrackRecordTest, EdgeListsByTheSideOfEndZero) {
    const struct {
        float x0, y0, x1, y1;
        int list;
    } cases[] = {{-20, 40, 0, 40, 1}, {400, 40, 380, 40, 3}, {40, 0, 40, 20, 0}, {40, 400, 40, 380, 2}};
    CreateTrackEdgeLists();
    for (const auto& c : cases) {
        Track* t = Piece(c.x1, c.y1, c.x0, c.y0, kTrackEdge);
        char* bytes = nullptr;
        size_t size = 0;
        std::FILE* out = open_memstream(&bytes, &size);
        t->Save(out);
        std::fclose(out);
        std::FILE* in = fmemopen(bytes, size, "rb");
        Track* back = new Track(in);
        std::fclose(in);
        std::free(bytes);
        for (int l = 0; l < 4; ++l)
            EXPECT_EQ(l == c.list ? 0 : -1, TrackEdgeLists[l]->Find(back))
                << c.x0 << ',' << c.y0 << " list " << l;
        delete back;
        delete t;
    }
}

TEST_F(TrackRecordTest, ShortRecordAndBadIndexesAreRefused) {
    unsigned char bytes[kTrackRecordSize] = {};
    std::FILE* in = fmemopen(bytes, 20, "rb");
    Track* t = new Track();
    EXPECT_FALSE(t->Load(in));
    std::fclose(in);
    EXPECT_EQ(nullptr, t->next[0]);
    EXPECT_NE(std::string::npos, pixtest::ReadText("error.lst").find("record cut short"));

    // Links to slots no track was read into, to itself, or past the pool read back as none.
    const uint16_t links[4] = {4000, 0xFFFE, static_cast<uint16_t>(t->PoolIndex()), 0xFFFF};
    for (int i = 0; i < 4; ++i) {
        bytes[2 * i] = static_cast<uint8_t>(links[i]);
        bytes[2 * i + 1] = static_cast<uint8_t>(links[i] >> 8);
    }
    bytes[34] = kTrackPlain;
    in = fmemopen(bytes, sizeof bytes, "rb");
    EXPECT_TRUE(t->Load(in));
    std::fclose(in);
    DropLinksToFreeTracks();
    EXPECT_EQ(0, LinkCount(t, 0) + LinkCount(t, 1));
    EXPECT_TRUE(LinksSound());
}
