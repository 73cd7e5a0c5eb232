// Trains rounding the turn tracks of an octagon laid from tiles as the railway code lays sections and
// their joints: engine and carriages keep to the arc a turn record plans for each turn track, and
// their heading turns smoothly, while every train invariant holds after every frame.
#include "TrainWorld.h"

#include "transport/vehicles/TurnRecord.h"

#include <algorithm>
#include <cmath>

namespace traintest {
namespace {

// Track direction codes (0 +x, 1 +x+y, ... 7 +x-y) as turn-record step codes (0 -y, 1 +x, 2 +y, 3 -x,
// 4 -x-y, 5 +x-y, 6 +x+y, 7 -x+y), and those as unit vectors.
constexpr int kStepCode[8] = {1, 6, 2, 7, 3, 4, 0, 5};
constexpr float kR = 0.70710678f;
constexpr float kStepX[8] = {0, 1, 0, -1, -kR, kR, kR, -kR};
constexpr float kStepY[8] = {-1, 0, 1, 0, -kR, -kR, kR, kR};

float Cross(float ax, float ay, float bx, float by) {
    return ax * by - ay * bx;
}

float ToSegment(float px, float py, float ax, float ay, float bx, float by) {
    const float vx = bx - ax, vy = by - ay, l2 = vx * vx + vy * vy;
    const float k = l2 > 0 ? std::clamp(((px - ax) * vx + (py - ay) * vy) / l2, 0.0f, 1.0f) : 0.0f;
    return std::hypot(px - ax - k * vx, py - ay - k * vy);
}

// The way a planned turn describes: from the entry along the old heading to where the arc touches
// that line, round the arc, and from where it touches the new heading's line on to the exit.
struct PlannedWay {
    MotionPoint entry, exit;
    TurnRecord plan;
    float t1x = 0, t1y = 0, t2x = 0, t2y = 0;

    bool Make(const MotionPoint& from, const MotionPoint& to, int in, int out, float step) {
        entry = from, exit = to;
        PlanTurn8(from, to, static_cast<uint8_t>(out << 4 | in), step, &plan);
        if (plan.radius == 0)
            return false;
        const float k1 = (plan.cx - from.x) * kStepX[in] + (plan.cy - from.y) * kStepY[in];
        t1x = from.x + k1 * kStepX[in], t1y = from.y + k1 * kStepY[in];
        const float k2 = (plan.cx - to.x) * kStepX[out] + (plan.cy - to.y) * kStepY[out];
        t2x = to.x + k2 * kStepX[out], t2y = to.y + k2 * kStepY[out];
        // The arc touches both lines, so the way has no gap.
        return std::fabs(std::hypot(t1x - plan.cx, t1y - plan.cy) - plan.radius) < 0.01f &&
               std::fabs(std::hypot(t2x - plan.cx, t2y - plan.cy) - plan.radius) < 0.01f;
    }

    float Off(float px, float py) const {
        float d = std::min(ToSegment(px, py, entry.x, entry.y, t1x, t1y),
                           ToSegment(px, py, t2x, t2y, exit.x, exit.y));
        const float ax = t1x - plan.cx, ay = t1y - plan.cy, bx = t2x - plan.cx, by = t2y - plan.cy;
        const float qx = px - plan.cx, qy = py - plan.cy;
        const float turn = Cross(ax, ay, bx, by);
        if (Cross(ax, ay, qx, qy) * turn >= 0 && Cross(qx, qy, bx, by) * turn >= 0)
            d = std::min(d, std::fabs(std::hypot(qx, qy) - plan.radius));
        return d;
    }
};

// Watches every unit of every train from frame to frame: a unit that enters a turn track must keep to
// the way the turn record plans from the point it entered at, no step may swing its heading round by
// more than one of its pictures' 32 directions, and the picture it is drawn with moves on by one
// direction at most.
class ArcWatch {
public:
    testing::AssertionResult Check(const std::vector<TrainDUnitClass*>& trains) {
        for (TrainDUnitClass* train : trains) {
            for (CarriageDUnitClass* u = train; u; u = u->Behind()) {
                auto r = CheckUnit(u);
                if (!r)
                    return r;
            }
            // The picture a unit is drawn with turns by one direction at a time as well (it is taken
            // from the unit behind, so only while neither was laid out afresh).
            for (CarriageDUnitClass* u = train; u; u = u->Behind()) {
                Seen& s = seen_[u];
                const bool steady = !s.fresh && !(u->Behind() && seen_[u->Behind()].fresh);
                const int drawn = steady ? u->GetDirection() : -1;
                const int n = u->GetDirectionCount();
                if (drawn >= 0 && s.drawn >= 0) {
                    const int jump = std::min((drawn - s.drawn + n) % n, (s.drawn - drawn + n) % n);
                    if (jump > 1)
                        return testing::AssertionFailure()
                               << (u->IsEngine() ? "engine" : "carriage") << " at (" << u->position[0] << ", "
                               << u->position[1] << ") drawn " << jump << " of " << n << " directions round";
                }
                s.drawn = drawn;
            }
        }
        return testing::AssertionSuccess();
    }

    int engineSteps = 0, carriageSteps = 0; // steps checked against an arc
    std::set<const Track*> rounded;         // turn tracks some unit went round
    float worstOff = 0, worstSwing = 0;

private:
    struct Seen {
        Track* track = nullptr;
        int state = 0;
        float x = 0, y = 0;
        float dx = 0, dy = 0; // the last step, none yet when both are 0
        const PlannedWay* way = nullptr;
        bool fresh = false; // laid out afresh this frame
        int drawn = -1;     // the picture direction last frame
    };

    testing::AssertionResult CheckUnit(CarriageDUnitClass* u) {
        constexpr float kOneDirection = 2 * 3.14159265f / 32;
        const char* what = u->IsEngine() ? "engine" : "carriage";
        Seen& s = seen_[u];
        const float x = u->position[0], y = u->position[1];
        const bool moved = x != s.x || y != s.y;
        // A step leaves the reference point where the unit stood; anything else is a unit laid out
        // afresh (at a departure or a reversal), whose history starts over.
        const bool stepped = moved && s.track && u->reference[0] == s.x && u->reference[1] == s.y;
        if (moved && !stepped)
            s = Seen{};
        s.fresh = moved && !stepped;
        if (stepped && u->track != s.track && u->track && u->track->kind == kTrackTurn) {
            MotionPoint from, to;
            s.track->GetEndPoint(s.state, 1, &from.x, &from.y, &from.z);
            u->track->GetEndPoint(u->state, 1, &to.x, &to.y, &to.z);
            const int in = kStepCode[(u->track->heading[1 - u->state] + 4) & 7];
            const int out = kStepCode[u->track->heading[u->state]];
            ways_.emplace_back();
            if (!ways_.back().Make(from, to, in, out, u->GetSpeed()))
                return testing::AssertionFailure()
                       << "no arc planned for turn track " << u->track->PoolIndex();
            s.way = &ways_.back();
            rounded.insert(u->track);
        } else if (u->track != s.track) {
            s.way = nullptr;
        }
        if (stepped && s.way) {
            const float off = s.way->Off(x, y);
            worstOff = std::max(worstOff, off);
            if (off >= 0.25f)
                return testing::AssertionFailure() << what << " at (" << x << ", " << y << ") is " << off
                                                   << " off the arc of turn track " << u->track->PoolIndex();
            ++(u->IsEngine() ? engineSteps : carriageSteps);
        }
        if (stepped && std::hypot(x - s.x, y - s.y) >= 0.3f) {
            const float dx = x - s.x, dy = y - s.y;
            if (s.dx != 0 || s.dy != 0) {
                const float a = std::fabs(std::atan2(Cross(s.dx, s.dy, dx, dy), s.dx * dx + s.dy * dy));
                worstSwing = std::max(worstSwing, a);
                if (a > kOneDirection)
                    return testing::AssertionFailure()
                           << what << " at (" << x << ", " << y << ") swung round by " << a << " in one step";
            }
            s.dx = dx, s.dy = dy;
        }
        s.track = u->track;
        s.state = u->state;
        s.x = x, s.y = y;
        return testing::AssertionSuccess();
    }

    std::map<const CarriageDUnitClass*, Seen> seen_;
    std::deque<PlannedWay> ways_;
};

TEST_F(TrainRun, EngineAndCarriagesRoundEveryTurnTrackOnItsArc) {
    TiledOctagon g(true);
    ASSERT_TRUE(LinksSound());
    TransPath* line = Line({Station({g.north}), Station({g.south})}, 2, 4);
    ASSERT_EQ('O', line->CalcLength());
    ArcWatch watch;
    for (int frame = 0; frame < 5000; ++frame) {
        Frame();
        auto ok = Sound();
        ASSERT_TRUE(ok) << "frame " << frame << ": " << ok.message();
        ok = watch.Check(Trains());
        ASSERT_TRUE(ok) << "frame " << frame << ": " << ok.message();
    }
    EXPECT_EQ(8u, watch.rounded.size()) << "the trains did not get round the loop";
    EXPECT_GT(watch.engineSteps, 200);
    EXPECT_GT(watch.carriageSteps, 4 * 200);
    EXPECT_GT(stopChanges_, 4);
    RecordProperty("worst_off_arc", std::to_string(watch.worstOff));
    RecordProperty("worst_swing_per_step", std::to_string(watch.worstSwing));
}

// Between two termini the trains reverse and take the turns back on the other lane.
TEST_F(TrainRun, ReversingTrainsRoundTheTurnsBackOnTheOtherLane) {
    TiledOctagon g(false);
    ASSERT_TRUE(LinksSound());
    TransPath* line = Line({Station({g.north}), Station({g.south})}, 1, 4);
    ASSERT_EQ('O', line->CalcLength());
    ArcWatch watch;
    std::set<std::pair<const Track*, int>> ways; // turn tracks by the end the units headed for
    for (int frame = 0; frame < 6000; ++frame) {
        Frame();
        auto ok = Sound();
        ASSERT_TRUE(ok) << "frame " << frame << ": " << ok.message();
        ok = watch.Check(Trains());
        ASSERT_TRUE(ok) << "frame " << frame << ": " << ok.message();
        for (TrainDUnitClass* t : Trains())
            if (t->track && t->track->kind == kTrackTurn)
                ways.insert({t->track, t->state});
    }
    EXPECT_EQ(8u, ways.size()) << "the train did not take all four turns both ways";
    EXPECT_GT(watch.carriageSteps, 4 * 100);
}

// Re-seating after an edit: a unit put on a turn track takes the arc from where it stands, and one put
// on a straight track drops an arc left over from elsewhere.
Track* theSeat = nullptr;
int SeatFinder(float, float, int, Track** out, int max, int* inStation) {
    *inStation = 0;
    if (!theSeat || max < 1)
        return 0;
    out[0] = theSeat;
    return 1;
}

TEST_F(TrainRun, ReseatedUnitsAgreeWithTheTurnOfTheirTrack) {
    TiledOctagon g(false);
    Track* turnTrack = g.t[1]; // from the north side along +x onto the diagonal +x+y
    ASSERT_EQ(kTrackTurn, turnTrack->kind);
    TheTrainTrackFinder = {SeatFinder};
    struct Case {
        Track* seat;
        float rx, x, y; // standing at (x, y), come from (rx, y)
        bool arc;
    };
    for (const Case& c : {Case{turnTrack, 659, 660.5f, 353, true}, Case{g.t[0], 600, 601, 353, false}}) {
        auto* engine = new TrainDUnitClass(c.rx, c.y, 0, 1, 0, 0, g.t[2], nullptr, nullptr);
        ASSERT_NE(nullptr, engine);
        engine->position[0] = c.x;
        // An arc left over from the track it stood on before.
        engine->turn = TurnRecord{100, 100, 30, 6 << 4 | 1, kTurnQuarterStart};
        theSeat = c.seat;
        EXPECT_EQ(0, engine->MoveOnTrack());
        EXPECT_EQ(c.seat, engine->track);
        EXPECT_EQ(1, engine->state);
        if (c.arc) {
            EXPECT_GT(engine->turn.radius, 10) << "no arc on the turn track";
            EXPECT_EQ(6 << 4 | 1, engine->turn.headings) << "from +x to +x+y";
            EXPECT_NEAR(353, engine->turn.cy - engine->turn.radius, 0.01) << "the arc leaves the unit's line";
        } else {
            EXPECT_EQ(0, engine->turn.radius) << "a straight track kept an arc";
        }
        delete engine;
    }
    TheTrainTrackFinder = {nullptr};
    theSeat = nullptr;
}

} // namespace
} // namespace traintest
