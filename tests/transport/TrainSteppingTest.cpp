// The trains' step against the plain step it replaced: after every frame every unit of every train
// stands in the same place on the same track with the same speed, and the depth sorter holds the same
// units in the same order, over lines with turn tracks, slopes, platforms, queues and reversals.
#include "TrainWorld.h"

#include "host/Random.h"
#include "world/mapview/MapView.h"

#include <cstring>
#include <functional>

namespace traintest {
namespace {

uint32_t Bits(float f) {
    uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return u;
}

class TrainStepping : public TrainRun {
protected:
    // Lays the scene afresh from empty pools, runs `frames` frames with the units stepped plainly or
    // not, and answers what every frame left; the scene is taken down again after.
    std::vector<uint32_t> Trace(const std::function<void()>& lay, bool plain, int frames) {
        for (Pool* pool : {&TrackPool, &TrackLinkPool, &LockDataPool, &TrainDUnitPool, &CarriageDUnitPool})
            pool->Reset();
        host::srand(41);
        frame_ = 0;
        lay();
        PlainTrainStep = plain;
        std::vector<uint32_t> trace;
        for (int frame = 0; frame < frames; ++frame) {
            // A stretch held still, as the pause key holds the movers.
            TestFlag = frame >= 400 && frame < 430;
            Frame();
            std::map<const DUnitBaseClass*, uint32_t> names;
            uint32_t trainNumber = 0;
            for (TrainDUnitClass* train : Trains()) {
                trace.insert(trace.end(), {Bits(train->speedLimit), Bits(train->brakingRate),
                                           static_cast<uint32_t>(train->dwell),
                                           static_cast<uint32_t>(train->LockCount())});
                uint32_t place = 0;
                for (CarriageDUnitClass* u = train; u; u = u->Behind()) {
                    names[u] = trainNumber << 8 | place++;
                    trace.insert(trace.end(),
                                 {Bits(u->position[0]), Bits(u->position[1]), Bits(u->position[2]),
                                  Bits(u->reference[0]), Bits(u->reference[1]), Bits(u->reference[2]),
                                  Bits(u->speed), u->state, u->turn.kind, Bits(u->turn.radius),
                                  u->track ? u->track->PoolIndex() : 0xFFFFFFFFu});
                }
                ++trainNumber;
            }
            for (uint16_t k : TheDUnitSorter.DrawOrder()) {
                const DUnitBaseClass* unit = TheDUnitSorter.Box(k).unit;
                trace.push_back(names.count(unit) ? names.at(unit) : 0xFFFFFFFFu);
                ++sorted_;
            }
        }
        TestFlag = 0;
        PlainTrainStep = false;
        TheTransPathManager.Clear();
        TheDUnitSorter.Clear();
        DeleteAllTracks();
        FakeStations::Table().clear();
        return trace;
    }

    void ExpectSameSteps(const std::function<void()>& lay, int frames) {
        const std::vector<uint32_t> plain = Trace(lay, true, frames);
        const std::vector<uint32_t> fast = Trace(lay, false, frames);
        ASSERT_EQ(plain.size(), fast.size());
        for (size_t i = 0; i < plain.size(); ++i)
            ASSERT_EQ(plain[i], fast[i]) << "word " << i;
    }

    uint64_t sorted_ = 0;
};

TEST_F(TrainStepping, MatchesThePlainStepOfEveryUnitFrameByFrame) {
    const int cx = TheMapView.centerX, cy = TheMapView.centerY;
    struct Scene {
        const char* name;
        std::function<void()> lay;
        int frames;
        int viewX, viewY; // the view's centre cell, over the scene so that the sorter takes its units
    };
    const Scene scenes[] = {
        // Four trains on a loop that climbs two levels on its east side: they queue at the platforms
        // and level out at the foot and the top of each slope.
        {"slopes",
         [this] {
             std::vector<Track*> t;
             const float pts[][3] = {{0, 0, 0},     {220, 0, 0},   {380, 0, 0},   {600, 0, 0},
                                     {600, 100, 2}, {600, 200, 2}, {600, 300, 0}, {380, 300, 0},
                                     {220, 300, 0}, {0, 300, 0}};
             const int n = sizeof pts / sizeof pts[0];
             for (int i = 0; i < n; ++i) {
                 const auto& a = pts[i];
                 const auto& b = pts[(i + 1) % n];
                 t.push_back(new Track(a[0], a[1], static_cast<int>(a[2]), b[0], b[1], static_cast<int>(b[2]),
                                       i == 1 || i == 7 ? kTrackBerth : kTrackPlain));
                 if (i > 0)
                     Join(t[i - 1], 0, t[i], 1);
             }
             Join(t.back(), 0, t.front(), 1);
             Line({Station({t[1]}), Station({t[7]})}, 4, 5);
         },
         2500, 12, 2},
        // Three trains round the turn tracks of the octagon.
        {"turns",
         [this] {
             TiledOctagon g(true);
             Line({Station({g.north}), Station({g.south})}, 3, 4);
         },
         2500, 30, 25},
        // One train between two termini, reversing at each over the turns.
        {"reversals",
         [this] {
             TiledOctagon g(false);
             Line({Station({g.north}), Station({g.south})}, 1, 4);
         },
         3000, 30, 25},
    };
    for (const Scene& s : scenes) {
        SCOPED_TRACE(s.name);
        TheMapView.SetViewCenter(s.viewX, s.viewY);
        sorted_ = 0;
        ExpectSameSteps(s.lay, s.frames);
        EXPECT_GT(sorted_, 1000u) << "the sorter took too few units to show their order";
    }
    TheMapView.SetViewCenter(cx, cy);
}

} // namespace
} // namespace traintest
