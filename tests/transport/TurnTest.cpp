// Turning on arcs: every quarter turn and a U-turn followed from start to arrival, the straight step,
// and the straight run of a reversing train.
#include "transport/TurnRecord.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

const float kHeadX[4] = {0, 1, 0, -1}, kHeadY[4] = {-1, 0, 1, 0};

struct Walk {
    int steps = 0;
    bool arrived = false;
    bool turned = false;   // a turn was planned and in progress at some step
    float longestStep = 0; // the largest move of one step
    bool inBox = true;     // never outside the box of the two points
    MotionPoint end;
};

Walk Follow(const MotionPoint& from, const MotionPoint& to, uint8_t code, float step) {
    TurnRecord turn;
    PlanTurn4(from, to, code, step, &turn);
    Walk run;
    run.turned = turn.radius != 0;
    MotionPoint p = from;
    const float lx = std::min(from.x, to.x) - 1e-3f, hx = std::max(from.x, to.x) + 1e-3f;
    const float ly = std::min(from.y, to.y) - 1e-3f, hy = std::max(from.y, to.y) + 1e-3f;
    for (; run.steps < 1000; ++run.steps) {
        MotionPoint out = p;
        const float left = StepTowards4(p, to, step, &out, &turn);
        run.longestStep = std::max(run.longestStep, std::hypot(out.x - p.x, out.y - p.y));
        run.inBox &= out.x >= lx && out.x <= hx && out.y >= ly && out.y <= hy;
        p = out;
        if (left <= 0) {
            run.arrived = true;
            break;
        }
    }
    run.end = p;
    return run;
}

} // namespace

TEST(TurnTest, EveryQuarterTurnArrivesAlongAnArc) {
    for (int old = 0; old < 4; ++old)
        for (int t : {1, -1})
            for (auto [a, b] : {std::pair{20.0f, 10.0f}, std::pair{10.0f, 30.0f}}) {
                const int next = (old + t + 4) % 4;
                const MotionPoint from{100, 100, 0};
                const MotionPoint to{100 + a * kHeadX[old] + b * kHeadX[next],
                                     100 + a * kHeadY[old] + b * kHeadY[next], 4};
                const uint8_t code = static_cast<uint8_t>(next << 4 | old);
                TurnRecord plan;
                PlanTurn4(from, to, code, 0.5f, &plan);
                EXPECT_EQ(std::min(a, b), plan.radius) << old << " -> " << next;
                EXPECT_EQ(code, plan.headings);
                const Walk run = Follow(from, to, code, 0.5f);
                const std::string what =
                    std::to_string(old) + " -> " + std::to_string(next) + " a " + std::to_string(a);
                EXPECT_TRUE(run.turned) << what;
                EXPECT_TRUE(run.arrived) << what;
                EXPECT_TRUE(run.inBox) << what;
                EXPECT_LE(run.longestStep, 0.5f + 1e-3f) << what;
                EXPECT_FLOAT_EQ(to.x, run.end.x) << what;
                EXPECT_FLOAT_EQ(to.y, run.end.y) << what;
                EXPECT_FLOAT_EQ(4.0f, run.end.z) << what;
                // The way along an arc is shorter than along the two legs, longer than straight.
                const float arc = std::fabs(a - b) + std::min(a, b) * 1.5707963f;
                EXPECT_NEAR(arc / 0.5f, run.steps + 1, 3) << what;
            }
}

TEST(TurnTest, UTurnGoesRoundTheMidpoint) {
    const MotionPoint from{0, 0, 0}, to{0, -40, 0};
    const uint8_t code = 3 << 4 | 1; // +x back to -x
    TurnRecord turn;
    PlanTurn4(from, to, code, 1, &turn);
    EXPECT_EQ(kTurnU, turn.kind);
    EXPECT_EQ(20, turn.radius);
    EXPECT_EQ(0, turn.cx);
    EXPECT_EQ(-20, turn.cy);
    MotionPoint p = from;
    float farthest = 0;
    int steps = 0;
    while (turn.radius != 0 && steps < 200) {
        MotionPoint out;
        StepOnArc4(&turn, &out, p, 1);
        EXPECT_NEAR(20, std::hypot(out.x - turn.cx, out.y - turn.cy), 1e-3) << steps;
        farthest = std::max(farthest, out.x);
        p = out;
        ++steps;
    }
    EXPECT_EQ(0, turn.radius);
    EXPECT_NEAR(20, farthest, 0.1); // swung out to +x first
    EXPECT_NEAR(20 * 3.14159f, steps, 2);
}

TEST(TurnTest, NoTurnWhenHeadingsAgreeOrTheArcIsTooTight) {
    TurnRecord turn;
    turn.radius = 5;
    PlanTurn4({0, 0, 0}, {0, 50, 0}, 2 << 4 | 2, 1, &turn);
    EXPECT_EQ(0, turn.radius);
    PlanTurn4({0, 0, 0}, {20, 1, 0}, 2 << 4 | 1, 2, &turn); // radius 1 for a step of 2
    EXPECT_EQ(0, turn.radius);
    PlanTurn4({0, 0, 0}, {0, 0, 0}, 3 << 4 | 1, 1, &turn); // U-turn of no size
    EXPECT_EQ(0, turn.radius);
    PlanTurn8({0, 0, 0}, {20, 20, 0}, 6 << 4 | 1, 1, &turn); // a diagonal heading
    EXPECT_EQ(0, turn.radius);
    MotionPoint out;
    EXPECT_EQ(0, StepOnArc4(&turn, &out, {1, 2, 3}, 1));
}

TEST(TurnTest, StraightStepMovesAFractionAndArrives) {
    MotionPoint out;
    EXPECT_FLOAT_EQ(5, StepTowards4({0, 0, 0}, {6, 8, 10}, 5, &out, nullptr));
    EXPECT_FLOAT_EQ(3, out.x);
    EXPECT_FLOAT_EQ(4, out.y);
    EXPECT_FLOAT_EQ(5, out.z);
    EXPECT_FLOAT_EQ(-2, StepTowards4({0, 0, 0}, {6, 8, 10}, 12, &out, nullptr));
    EXPECT_FLOAT_EQ(6, out.x);
    EXPECT_FLOAT_EQ(10, out.z);
    // Standing on the point still answers as arrived, with no division by zero.
    EXPECT_LE(StepTowards4({3, 3, 0}, {3, 3, 0}, 1, &out, nullptr), 0);
    EXPECT_EQ(3, out.x);
}

TEST(TurnTest, ReversalRunsStraightUntilTheCentreIsWithinAStep) {
    TurnRecord turn;
    turn.radius = 1;
    turn.kind = kTurnReverse;
    turn.headings = 1 << 4 | 3; // now +x
    turn.cx = 10;
    MotionPoint out;
    EXPECT_EQ(1, StepOnArc8(&turn, &out, {0, 5, 0}, 4));
    EXPECT_EQ(4, out.x);
    EXPECT_EQ(5, out.y);
    EXPECT_EQ(2, StepOnArc8(&turn, &out, {7, 5, 0}, 4));
    EXPECT_EQ(7, out.x);
    turn.headings = 6 << 4 | 3; // a diagonal leaves the point
    EXPECT_EQ(1, StepOnArc8(&turn, &out, {7, 5, 0}, 4));
    EXPECT_EQ(7, out.x);
}
