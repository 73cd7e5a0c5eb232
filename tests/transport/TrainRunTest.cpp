// Trains running on small track graphs, with every train invariant checked after every frame.
#include "TrainWorld.h"

#include "world/mapview/MapView.h"

namespace traintest {
namespace {

// A rectangle 600 x 300 with a platform of 160 units in the middle of the top and of the bottom
// side; the loop runs clockwise on the screen.
struct TwoStationLoop {
    std::vector<Track*> t;
    Track* north;
    Track* south;
    TwoStationLoop() {
        t = Path({{0, 0}, {220, 0}, {380, 0}, {600, 0}, {600, 300}, {380, 300}, {220, 300}, {0, 300}}, true,
                 {{1, kTrackBerth}, {5, kTrackBerth}});
        north = t[1];
        south = t[5];
    }
};

TEST_F(TrainRun, LoopWithTwoStationsKeepsEveryInvariant) {
    TwoStationLoop g;
    TransPath* line = Line({Station({g.north}), Station({g.south})}, 3, 4);
    ASSERT_EQ('O', line->CalcLength());
    EXPECT_EQ(g.t.size(), 8u);
    EXPECT_GT(line->length, 1700);
    Run(6000);
    EXPECT_EQ(3u, line->running);
    EXPECT_GT(stopChanges_, 10) << "the trains did not get round";
    for (TrainDUnitClass* train : Trains()) {
        int units = 0;
        for (CarriageDUnitClass* u = train->Behind(); u; u = u->Behind())
            ++units;
        EXPECT_EQ(4, units);
    }
}

// A single track between two terminus platforms with a passing loop in the middle: the trains
// reverse at each end and meet at the loop's switches.
struct PassingLoop {
    Track *west, *east, *s1, *s2, *straight, *loop, *u1, *u2;
    PassingLoop() {
        west = Piece(0, 0, 160, 0, kTrackBerth);
        Track* w2 = Piece(160, 0, 300, 0);
        s1 = Piece(300, 0, 320, 0);
        straight = Piece(320, 0, 520, 0);
        u1 = Piece(320, 0, 340, 20, kTrackTurn);
        loop = Piece(340, 20, 500, 20);
        u2 = Piece(500, 20, 520, 0, kTrackTurn);
        s2 = Piece(520, 0, 540, 0);
        Track* e2 = Piece(540, 0, 680, 0);
        east = Piece(680, 0, 840, 0, kTrackBerth);
        Join(west, 0, w2, 1);
        Join(w2, 0, s1, 1);
        Join(s1, 0, straight, 1);
        Join(s1, 0, u1, 1);
        Join(u1, 0, loop, 1);
        Join(loop, 0, u2, 1);
        Join(straight, 0, s2, 1);
        Join(u2, 0, s2, 1);
        Join(s2, 0, e2, 1);
        Join(e2, 0, east, 1);
    }
};

TEST_F(TrainRun, SingleTrackWithPassingLoopNeverLetsTwoTrainsShareASwitch) {
    PassingLoop g;
    ASSERT_TRUE(LinksSound());
    int side;
    ASSERT_TRUE(g.s1->SwitchSide(&side, 0, 1)) << "the fixture's switch is no switch";
    TransPath* a = Line({Station({g.west}), Station({g.east})}, 2, 3);
    ASSERT_EQ('O', a->CalcLength());
    Run(8000);
    EXPECT_GT(stopChanges_, 4) << "no train reached the far end";
}

TEST_F(TrainRun, TrainsReverseAtATerminus) {
    Track* west = Piece(0, 0, 200, 0, kTrackBerth);
    Track* mid = Piece(200, 0, 400, 0);
    Track* east = Piece(400, 0, 600, 0, kTrackBerth);
    Join(west, 0, mid, 1);
    Join(mid, 0, east, 1);
    TransPath* line = Line({Station({west}), Station({east})}, 1, 3);
    ASSERT_EQ('O', line->CalcLength());
    bool reachedEast = false, backWest = false;
    for (int i = 0; i < 4000 && !backWest; ++i) {
        Frame();
        ASSERT_TRUE(Sound()) << "frame " << i;
        for (TrainDUnitClass* t : Trains()) {
            reachedEast |= t->track == east && t->dwell > 0;
            backWest |= reachedEast && t->track == west && t->dwell > 0;
        }
    }
    EXPECT_TRUE(reachedEast);
    EXPECT_TRUE(backWest) << "the train did not turn round at the terminus";
}

// Twenty trains on one long loop whose two stations sit on the two arms of a passing loop: every
// train goes through the same pair of switches.
TEST_F(TrainRun, TwentyTrainsQueueAtOneSwitch) {
    Track* s1 = Piece(0, 0, 20, 0);
    Track* platformA = Piece(20, 0, 220, 0, kTrackBerth);
    Track* u1 = Piece(20, 0, 40, 20, kTrackTurn);
    Track* platformB = Piece(40, 20, 200, 20, kTrackBerth);
    Track* u2 = Piece(200, 20, 220, 0, kTrackTurn);
    Track* s2 = Piece(220, 0, 240, 0);
    Join(s1, 0, platformA, 1);
    Join(s1, 0, u1, 1);
    Join(u1, 0, platformB, 1);
    Join(platformB, 0, u2, 1);
    Join(platformA, 0, s2, 1);
    Join(u2, 0, s2, 1);
    // The way round: 240 -> 1400 east, down 600, back west and up to s1.
    std::vector<Track*> round =
        Path({{240, 0}, {1400, 0}, {1400, 600}, {-200, 600}, {-200, 0}, {0, 0}}, false);
    Join(s2, 0, round.front(), 1);
    Join(round.back(), 0, s1, 1);
    ASSERT_TRUE(LinksSound());
    TransPath* line = Line({Station({platformA}), Station({platformB})}, 20, 1);
    ASSERT_EQ('O', line->CalcLength());
    ASSERT_EQ(20, line->MaxTrains()) << line->length;
    Run(6000);
    EXPECT_GE(line->running, 10u) << "the trains were never spaced out onto the loop";
    const int before = stopChanges_;
    Run(4000);
    EXPECT_GT(stopChanges_ - before, 5) << "the queue at the switches does not move";
}

TEST_F(TrainRun, DeletingALineTakesItsTrainsAndTheirReservations) {
    TwoStationLoop g;
    TransPath* line = Line({Station({g.north}), Station({g.south})}, 3, 2);
    Run(1500);
    ASSERT_GT(line->running, 0u);
    TheTransPathManager.DeletePath(0, line);
    EXPECT_EQ(TrainDUnitPool.capacity, TrainDUnitPool.freeCount);
    EXPECT_EQ(CarriageDUnitPool.capacity, CarriageDUnitPool.freeCount);
    EXPECT_EQ(TrackLinkPool.capacity, TrackLinkPool.freeCount);
    EXPECT_EQ(LockDataPool.capacity, LockDataPool.freeCount);
}

TEST_F(TrainRun, RemovingAStationsStopsMidRunLeavesNoTrainHeadingThere) {
    TwoStationLoop g;
    UnitBaseClass* north = Station({g.north});
    UnitBaseClass* south = Station({g.south});
    UnitBaseClass* third = Station({g.t[3]});
    TransPath* line = Line({north, south, third}, 3, 2);
    Run(1200);
    ASSERT_GT(line->running, 0u);
    bool someHeadedSouth = false;
    for (TrainDUnitClass* t : Trains())
        someHeadedSouth |= t->currentStop && t->currentStop->object == south;
    for (int i = 0; i < 2000 && !someHeadedSouth; ++i) {
        Frame();
        for (TrainDUnitClass* t : Trains())
            someHeadedSouth |= t->currentStop && t->currentStop->object == south;
    }
    ASSERT_TRUE(someHeadedSouth);
    TheTransPathManager.RemoveStopsOf(south);
    EXPECT_EQ(2, line->StopCount());
    ASSERT_TRUE(Sound());
    Run(2000);
}

TEST_F(TrainRun, DeletingATrackUnderATrainRetiresItCleanly) {
    TwoStationLoop g;
    TransPath* line = Line({Station({g.north}), Station({g.south})}, 2, 3);
    Track* doomed = nullptr;
    for (int i = 0; i < 4000 && !doomed; ++i) {
        Frame();
        for (TrainDUnitClass* t : Trains())
            if (t->track == g.t[3] && t->Behind() && t->Last()->track == g.t[3])
                doomed = g.t[3];
    }
    ASSERT_NE(nullptr, doomed);
    ASSERT_TRUE(Sound());
    // The slot of the deleted track is taken again at once: nothing may mistake it for the old one.
    g.t[2]->Unlink(doomed);
    g.t[4]->Unlink(doomed);
    delete doomed;
    Track* reused = Piece(380, 0, 600, 0);
    EXPECT_EQ(static_cast<void*>(doomed), static_cast<void*>(reused));
    for (TrainDUnitClass* t : Trains())
        for (CarriageDUnitClass* u = t; u; u = u->Behind())
            EXPECT_NE(reused, u->track) << "a unit still stands on the deleted track's slot";
    Run(600);
    for (TrainDUnitClass* t : Trains())
        EXPECT_NE(reused, t->track);
    (void)line;
}

// The units of the frame's sorter list, each only while it still lives.
testing::AssertionResult SorterHoldsOnlyLiveUnits() {
    uint32_t boxes = 0;
    for (; boxes < TheDUnitSorter.Count(); ++boxes)
        if (DUnitBaseClass* u = TheDUnitSorter.Box(boxes).unit;
            TrainDUnitPool.IsFree(u) && CarriageDUnitPool.IsFree(u))
            return testing::AssertionFailure() << "box " << boxes << " names a deleted unit";
    return testing::AssertionSuccess() << boxes << " boxes";
}

TEST_F(TrainRun, ATrainThatGoesInTheStepItWasSortedInIsNotDrawn) {
    TwoStationLoop g;
    TransPath* line = Line({Station({g.north}), Station({g.south})}, 1, 3);
    const int cx = TheMapView.centerX, cy = TheMapView.centerY;
    Track* tail = nullptr;
    // Past the north platform, with its last carriage a track behind the engine.
    for (int i = 0; i < 4000 && !tail; ++i) {
        Frame();
        for (TrainDUnitClass* t : Trains())
            if (t->track != t->Last()->track && t->track->kind == kTrackPlain &&
                t->Last()->track->kind == kTrackPlain)
                tail = t->Last()->track;
    }
    ASSERT_NE(nullptr, tail);
    // The view put over the train, so that the sorter takes it.
    const TrainDUnitClass* train = Trains().front();
    TheMapView.SetViewCenter(static_cast<int>((train->position[0] + 62) / 20 + 1),
                             static_cast<int>((train->position[1] - 312) / 20 + 1));
    POINT at;
    TheMapView.WorldToScreen(train->position[0], train->position[1], 0, &at);
    ASSERT_TRUE(at.x > 100 && at.x < 700 && at.y > 100 && at.y < 500) << at.x << ", " << at.y;
    // The engine steps and is sorted first; its last carriage then finds its track gone, which
    // takes the whole train.
    for (Track* n : {tail->next[0], tail->next[1], tail->prev[0], tail->prev[1]})
        if (n)
            n->Unlink(tail);
    delete tail;
    line->trainCount = 0; // no new train in its place
    Frame();
    EXPECT_TRUE(Trains().empty());
    EXPECT_TRUE(SorterHoldsOnlyLiveUnits());
    EXPECT_EQ(0, TheDUnitSorter.Draw(1, -1, 0));
    EXPECT_EQ(0u, TheDUnitSorter.Count());
    TheMapView.SetViewCenter(cx, cy);
}

// A line that comes back to its first station at another platform: a train standing there is at the
// line's first station, so it takes the line's carriages there and retires there when the line runs
// too many.
TEST_F(TrainRun, AtAnotherPlatformOfTheFirstStationATrainIsAtTheLinesStart) {
    std::vector<Track*> t =
        Path({{0, 0}, {220, 0}, {380, 0}, {600, 0}, {600, 300}, {380, 300}, {220, 300}, {0, 300}, {0, 150}},
             true, {{1, kTrackBerth}, {3, kTrackBerth}, {5, kTrackBerth}, {7, kTrackBerth}});
    UnitBaseClass* first = Station({t[1], t[5]});
    TransPath* line = TheTransPathManager.NewPath(0);
    line->kind = &kind_;
    ASSERT_EQ(1, line->AddStop(new StopDataClass(first, 1)));
    ASSERT_EQ(1, line->AddStop(new StopDataClass(Station({t[3]}), 1)));
    ASSERT_EQ(1, line->AddStop(new StopDataClass(first, 2)));
    ASSERT_EQ(1, line->AddStop(new StopDataClass(Station({t[7]}), 1)));
    line->carriages = 2;
    line->trainCount = 1;
    ASSERT_EQ('O', line->CalcLength());
    auto standAtSecond = [&] {
        for (int i = 0; i < 4000; ++i) {
            Frame();
            for (TrainDUnitClass* train : Trains())
                if (train->track == t[5] && train->dwell > 0)
                    return true;
        }
        return false;
    };
    ASSERT_TRUE(standAtSecond());
    line->carriages = 3;
    TrainDUnitClass* train = Trains().front();
    while (train->dwell > 0)
        Frame();
    ASSERT_EQ(1u, Trains().size());
    EXPECT_EQ(3, train->carriages);
    ASSERT_TRUE(standAtSecond());
    line->trainCount = 0;
    while (!Trains().empty() && train->dwell > 0)
        Frame();
    EXPECT_TRUE(Trains().empty()) << "it left the first station with no train wanted";
    EXPECT_EQ(0u, line->running);
}

// The tracks under a point as a cell of the map would give them: every track whose rectangle, widened
// by half a cell, holds the point, in the order they were laid.
std::vector<Track*> LaidTracks;
int TracksUnder(float x, float y, int, Track** out, int max, int* inStation) {
    *inStation = 0;
    int n = 0;
    for (Track* t : LaidTracks)
        if (n < max && x >= std::min(t->x[0], t->x[1]) - 10 && x <= std::max(t->x[0], t->x[1]) + 10 &&
            y >= std::min(t->y[0], t->y[1]) - 10 && y <= std::max(t->y[0], t->y[1]) + 10)
            out[n++] = t;
    return n;
}

// The track under a running train is cut in two just behind its engine: the engine, more than a unit
// past the end of the first piece, is seated on the second and runs on.
TEST_F(TrainRun, ATrainIsSeatedAgainWhenItsTrackIsCutUnderIt) {
    Track* west = Piece(0, 0, 160, 0, kTrackBerth);
    Track* middle = Piece(160, 0, 560, 0);
    Track* east = Piece(560, 0, 720, 0, kTrackBerth);
    Join(west, 0, middle, 1);
    Join(middle, 0, east, 1);
    TransPath* line = Line({Station({west}), Station({east})}, 1, 1);
    TrainDUnitClass* train = nullptr;
    for (int i = 0; i < 4000 && !train; ++i) {
        Frame();
        for (TrainDUnitClass* t : Trains())
            if (t->track == middle && t->Last()->track == middle && t->position[0] > 400 &&
                t->position[0] > t->reference[0])
                train = t;
    }
    ASSERT_NE(nullptr, train);
    const float cut = train->position[0] - 3;
    middle->Unlink(west);
    middle->Unlink(east);
    delete middle;
    Track* first = Piece(160, 0, cut, 0);
    Track* second = Piece(cut, 0, 560, 0);
    Join(west, 0, first, 1);
    Join(first, 0, second, 1);
    Join(second, 0, east, 1);
    LaidTracks = {west, first, second, east};
    const TrainTrackFinder saved = TheTrainTrackFinder;
    TheTrainTrackFinder.tracksAt = TracksUnder;
    ASSERT_EQ(0, RelocateTrains());
    ASSERT_EQ(1u, Trains().size());
    EXPECT_EQ(second, train->track);
    EXPECT_TRUE(second->HoldsLock(train, train->state));
    EXPECT_EQ(first, train->Last()->track);
    EXPECT_TRUE(Sound());
    const float x = train->position[0];
    Frame();
    EXPECT_GT(train->position[0], x) << "the engine ran back toward the cut";
    const int changes = stopChanges_;
    Run(600);
    EXPECT_GT(stopChanges_, changes) << "it did not reach the east platform";
    // With nothing under it any more, the train goes.
    LaidTracks.clear();
    ASSERT_FALSE(Trains().empty());
    Trains().front()->MarkWayChanged();
    EXPECT_EQ(1, RelocateTrains());
    EXPECT_TRUE(Trains().empty());
    TheTrainTrackFinder = saved;
    LaidTracks.clear();
    (void)line;
}

TEST_F(TrainRun, HeldStillByTheTestFlagTrainsNeitherMoveNorReserve) {
    TwoStationLoop g;
    Line({Station({g.north}), Station({g.south})}, 1, 2);
    Run(300);
    ASSERT_EQ(1u, Trains().size());
    TrainDUnitClass* t = Trains().front();
    const float x = t->position[0], y = t->position[1];
    const int locks = t->LockCount();
    TestFlag = 1;
    for (int i = 0; i < 100; ++i)
        t->Update();
    TestFlag = 0;
    EXPECT_EQ(x, t->position[0]);
    EXPECT_EQ(y, t->position[1]);
    EXPECT_EQ(locks, t->LockCount());
}

} // namespace
} // namespace traintest
