// Rail fixtures for running trains: loops and lines of tracks laid point to point, stations that
// stand for platform tracks, the frame step of the trains, and the train invariants checked after
// every step.
#pragma once

#include "TrackGraph.h"
#include "transport/transit/TransPath.h"
#include "transport/vehicles/DUnitSorter.h"
#include "transport/vehicles/MotionConstants.h"
#include "transport/vehicles/TrainBaseClass.h"
#include "transport/vehicles/TrainDUnitClass.h"

#include <cmath>
#include <deque>
#include <map>
#include <set>
#include <vector>

namespace traintest {

using namespace tracktest;

struct Pt2 {
    float x, y;
};

struct FakeStations {
    static std::map<const void*, std::vector<Track*>>& Table() {
        static std::map<const void*, std::vector<Track*>> table;
        return table;
    }
    static Track* Platform(const UnitBaseClass* station, int slot) {
        auto it = Table().find(station);
        if (it == Table().end() || slot < 1 || slot > static_cast<int>(it->second.size()))
            return nullptr;
        return it->second[slot - 1];
    }
    static int Category(const UnitBaseClass*) { return 1; }
};

// Pieces from each point to the next (end 1 at the point, end 0 at the next), each end 0 joined to
// the next piece's end 1; closed when asked. kinds[i] is piece i's kind (plain when missing).
inline std::vector<Track*> Path(const std::vector<Pt2>& points, bool closed,
                                const std::map<int, int>& kinds = {}) {
    std::vector<Track*> t;
    const size_t n = closed ? points.size() : points.size() - 1;
    for (size_t i = 0; i < n; ++i) {
        const Pt2& a = points[i];
        const Pt2& b = points[(i + 1) % points.size()];
        auto k = kinds.find(static_cast<int>(i));
        t.push_back(Piece(a.x, a.y, b.x, b.y, k == kinds.end() ? kTrackPlain : k->second));
        if (i > 0)
            Join(t[i - 1], 0, t[i], 1);
    }
    if (closed)
        Join(t.back(), 0, t.front(), 1);
    return t;
}

inline uint32_t Tile(int x, int y) {
    return static_cast<uint32_t>(y) << 16 | static_cast<uint32_t>(x);
}

// Eight sides, each corner cut by a turn track between an axis side and a diagonal one, with
// platforms on the north and the south side. Left open, it is the line from the north platform round
// the eastern half to the south platform, ending at both.
struct TiledOctagon {
    std::vector<Track*> t; // in order round the loop
    Track* north = nullptr;
    Track* south = nullptr;
    explicit TiledOctagon(bool closed) {
        struct Lay {
            int x0, y0, x1, y1, kind, direction;
        };
        const Lay lays[] = {
            {25, 18, 33, 18, kTrackPlain, 2}, {34, 18, 34, 18, kTrackTurn, 7},
            {34, 18, 38, 22, kTrackPlain, 4}, {38, 22, 38, 22, kTrackTurn, 0},
            {38, 23, 38, 27, kTrackPlain, 1}, {38, 28, 38, 28, kTrackTurn, 1},
            {34, 32, 38, 28, kTrackPlain, 3}, {34, 32, 34, 32, kTrackTurn, 2},
            {25, 32, 33, 32, kTrackPlain, 2}, {24, 32, 24, 32, kTrackTurn, 3},
            {20, 28, 24, 32, kTrackPlain, 4}, {20, 28, 20, 28, kTrackTurn, 4},
            {20, 23, 20, 27, kTrackPlain, 1}, {20, 22, 20, 22, kTrackTurn, 5},
            {20, 22, 24, 18, kTrackPlain, 3}, {24, 18, 24, 18, kTrackTurn, 6},
        };
        for (const Lay& l : lays) {
            if (!closed && t.size() == 9)
                break;
            auto* track = new Track();
            track->SetByTiles(Tile(l.x0, l.y0), Tile(l.x1, l.y1), 0, 0, l.kind, l.direction);
            t.push_back(track);
        }
        // Neighbours meet end to end: join the two ends that touch.
        for (size_t i = 0; i + (closed ? 0 : 1) < t.size(); ++i) {
            Track* a = t[i];
            Track* b = t[(i + 1) % t.size()];
            int best = -1;
            for (int k = 0; k < 4; ++k)
                if (std::hypot(a->x[k >> 1] - b->x[k & 1], a->y[k >> 1] - b->y[k & 1]) < 0.01f)
                    best = k;
            EXPECT_NE(-1, best) << "pieces " << i << " and " << i + 1 << " do not meet";
            if (best >= 0)
                Join(a, best >> 1, b, best & 1);
        }
        north = t[0];
        south = t[8];
        north->kind = south->kind = kTrackBerth;
    }
};

class TrainRun : public TrackTest {
protected:
    void SetUp() override {
        TrackTest::SetUp();
        ASSERT_EQ(TrainDUnitPool.capacity, TrainDUnitPool.freeCount);
        ASSERT_EQ(CarriageDUnitPool.capacity, CarriageDUnitPool.freeCount);
        SetMotionScale(0.8f);
        TheStationTrackFinder = {FakeStations::Platform, FakeStations::Category};
        TestFlag = 0;
    }
    void TearDown() override {
        TheTransPathManager.Clear();
        EXPECT_EQ(TrainDUnitPool.capacity, TrainDUnitPool.freeCount) << "trains outlived their lines";
        EXPECT_EQ(CarriageDUnitPool.capacity, CarriageDUnitPool.freeCount);
        EXPECT_EQ(LockDataPool.capacity, LockDataPool.freeCount) << "reservations outlived their trains";
        for (void* p = TrackPool.First(); p; p = TrackPool.Next()) {
            auto* t = static_cast<Track*>(p);
            for (uint32_t f : t->switchFlags)
                EXPECT_EQ(0u, f) << "a switch stayed set with no train";
        }
        TheDUnitSorter.Clear();
        FakeStations::Table().clear();
        TheStationTrackFinder = {nullptr, nullptr};
        TrackTest::TearDown();
    }

    // A station whose platform n is tracks[n - 1].
    UnitBaseClass* Station(std::vector<Track*> platforms) {
        stationTags_.push_back(0);
        auto* s = reinterpret_cast<UnitBaseClass*>(&stationTags_.back());
        FakeStations::Table()[s] = std::move(platforms);
        return s;
    }

    TransPath* Line(std::vector<UnitBaseClass*> stations, int trains, int carriages) {
        TransPath* line = TheTransPathManager.NewPath(0);
        line->kind = &kind_;
        for (UnitBaseClass* s : stations)
            EXPECT_EQ(1, line->AddStop(new StopDataClass(s, 1)));
        line->carriages = static_cast<uint32_t>(carriages);
        line->trainCount = static_cast<uint32_t>(trains);
        return line;
    }

    std::vector<TrainDUnitClass*> Trains() const {
        std::vector<TrainDUnitClass*> v;
        for (void* p = TrainDUnitPool.First(); p; p = TrainDUnitPool.Next())
            v.push_back(static_cast<TrainDUnitClass*>(p));
        return v;
    }

    // One frame: the lines' 100 ms timer every sixth frame, then every train steps.
    void Frame() {
        if (frame_++ % 6 == 0)
            TheTransPathManager.UpdateTrains();
        TheDUnitSorter.Clear();
        for (void* p = TrainDUnitPool.First(); p; p = TrainDUnitPool.Next()) {
            auto* t = static_cast<TrainDUnitClass*>(p);
            const StopDataClass* before = t->currentStop;
            if (t->Update() == 3) {
                delete t;
                continue;
            }
            if (t->currentStop != before) {
                ++stopChanges_;
                if (before && t->line->HasStop(before) && t->currentStop != t->line->NextStop(before))
                    ADD_FAILURE() << "a train skipped a stop";
            }
        }
    }

    // The unit's way along its track, as a vector from the end behind it to the end ahead.
    static float Heading(const CarriageDUnitClass* u, int axis) {
        float a[2], b[2];
        u->track->GetEndPoint(u->state, 0, &a[0], &a[1], nullptr);
        u->track->GetEndPoint(1 - u->state, 0, &b[0], &b[1], nullptr);
        return a[axis] - b[axis];
    }

    // Every train invariant at once; the first broken one is reported.
    testing::AssertionResult Sound() const {
        std::set<Track*> live;
        for (void* p = TrackPool.First(); p; p = TrackPool.Next())
            live.insert(static_cast<Track*>(p));
        for (TrainDUnitClass* train : Trains()) {
            if (train->currentStop && !train->line->HasStop(train->currentStop))
                return testing::AssertionFailure() << "a train heads for a stop its line no longer has";
            std::set<Track*> held;
            for (Track* t : live)
                if (t->HoldsLock(train, 0) || t->HoldsLock(train, 1))
                    held.insert(t);
            CarriageDUnitClass* last = train->Last();
            for (CarriageDUnitClass* u = train; u; u = u->Behind())
                if (u->track && !live.count(u->track))
                    return testing::AssertionFailure() << "a unit stands on a deleted track";
            if (!train->track || !last->track)
                continue; // retires in its next step
            // From the tail's track along the links that hold the engine up to the engine's track.
            std::set<Track*> chain{last->track};
            Track* t = last->track;
            int e = last->state;
            for (int guard = 0; t != train->track; ++guard) {
                Track* n = t->PickNext(e, train);
                if (!n || n == t || guard > 200)
                    return testing::AssertionFailure()
                           << "the tracks from tail to engine do not hold the engine";
                int side;
                if (t->SwitchSide(&side, e, 1) && !train->FindLock(t, e))
                    return testing::AssertionFailure() << "a train stands across a switch it does not hold";
                float px, py;
                t->GetEndPoint(e, 0, &px, &py, nullptr);
                const int far = n->FarEnd(px, py);
                if (n->SwitchSide(&side, far, 0) && !train->FindLock(n, 1 - far))
                    return testing::AssertionFailure() << "a train entered a switch it does not hold";
                chain.insert(n);
                t = n;
                e = far;
            }
            if (chain != held)
                return testing::AssertionFailure() << "the engine is registered on " << held.size()
                                                   << " tracks, its train spans " << chain.size();
            for (TrainDUnitClass* other : Trains()) {
                if (other == train)
                    continue;
                // Trains pass each other on the two lanes of a track.
                const CarriageDUnitClass* otherLast = const_cast<TrainDUnitClass*>(other)->Last();
                if (Heading(otherLast, 0) * Heading(train, 0) + Heading(otherLast, 1) * Heading(train, 1) <=
                    0)
                    continue;
                float tail[3];
                other->GetTailPosition(tail);
                if (std::fabs(tail[0] - train->position[0]) + std::fabs(tail[1] - train->position[1]) < 10)
                    return testing::AssertionFailure()
                           << "an engine came within 10 units of another train's tail: engine at ("
                           << train->position[0] << ", " << train->position[1] << ") on track "
                           << train->track->PoolIndex() << " end " << int(train->state) << " speed "
                           << train->speed << " dwell " << train->dwell << ", tail at (" << tail[0] << ", "
                           << tail[1] << ") of a train on track " << other->track->PoolIndex() << " end "
                           << int(other->state) << " dwell " << other->dwell << " turn "
                           << int(other->turn.kind);
            }
        }
        // Each set switch flag has exactly one holder, and no record names a flag that is not set.
        std::map<std::pair<const Track*, int>, int> holders;
        for (void* p = LockDataPool.First(); p; p = LockDataPool.Next()) {
            auto* r = static_cast<LockDataClass*>(p);
            if (!r->track)
                return testing::AssertionFailure() << "a reservation names a deleted track";
            if (r->straight)
                ++holders[{r->track, 2 * r->group}];
            if (r->branch)
                ++holders[{r->track, 2 * r->group + 1}];
        }
        for (Track* t : live)
            for (int f = 0; f < 4; ++f) {
                const int n = holders.count({t, f}) ? holders.at({t, f}) : 0;
                if (t->switchFlags[f] && n != 1)
                    return testing::AssertionFailure() << "a set switch flag has " << n << " holders";
                if (!t->switchFlags[f] && n != 0)
                    return testing::AssertionFailure() << "a reservation names a switch flag that is clear";
            }
        size_t running = 0;
        for (int i = 0; i < TheTransPathManager.GetCount(0); ++i)
            running += TheTransPathManager.GetPath(0, i)->running;
        if (running != Trains().size())
            return testing::AssertionFailure()
                   << "the lines count " << running << " trains, " << Trains().size() << " run";
        return testing::AssertionSuccess();
    }

    // Runs frames, checking after each; stops at the first broken invariant.
    void Run(int frames) {
        for (int i = 0; i < frames; ++i) {
            Frame();
            auto ok = Sound();
            if (!ok) {
                ADD_FAILURE() << "frame " << frame_ << ": " << ok.message();
                return;
            }
        }
    }

    TrainBaseClass kind_;
    std::deque<int> stationTags_; // their addresses name the stations
    int frame_ = 0;
    int stopChanges_ = 0;
};

} // namespace traintest
