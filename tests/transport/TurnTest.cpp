// Turning on arcs: every quarter turn and a U-turn followed from start to arrival, the straight step,
// and the straight run of a reversing train.
#include "transport/vehicles/TurnRecord.h"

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
    PlanTurn8({0, 0, 0}, {-20, 20, 0}, 6 << 4 | 1, 1, &turn); // "to" lies behind the start
    EXPECT_EQ(0, turn.radius);
    PlanTurn8({0, 0, 0}, {0, 20, 0}, 4 << 4 | 6, 1, &turn); // a U-turn through a diagonal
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
    // Along a diagonal the run follows the heading until the centre is within the step along it.
    turn.headings = 6 << 4 | 4; // now +x+y
    turn.cx = 20, turn.cy = 20;
    EXPECT_EQ(1, StepOnArc8(&turn, &out, {0, 0, 0}, 4));
    EXPECT_NEAR(4 * 0.7071068f, out.x, 1e-4);
    EXPECT_NEAR(4 * 0.7071068f, out.y, 1e-4);
    EXPECT_EQ(2, StepOnArc8(&turn, &out, {18, 18, 0}, 4));
    EXPECT_EQ(18, out.x);
}

namespace {

// Step codes as vectors and in clockwise order on the screen, for building the cases.
const float kD = 0.70710678f;
const float kVx[8] = {0, 1, 0, -1, -kD, kD, kD, -kD}, kVy[8] = {-1, 0, 1, 0, -kD, -kD, kD, kD};
const int kClockwise[8] = {0, 5, 1, 6, 2, 7, 3, 4};

} // namespace

// Every turn of one to three eighths in which a diagonal heading takes part, with the longer leg
// before and after the meeting point: the arc keeps inside the corner it cuts, never steps further
// than the step, arrives on the point heading the new way, and is as long as its straight part and
// arc together.
TEST(TurnTest, DiagonalTurnsCutTheirCornerAndArriveHeadingTheNewWay) {
    const float kStep = 0.5f;
    int planned = 0;
    for (int i = 0; i < 8; ++i)
        for (int eighths : {1, 2, 3, -1, -2, -3}) {
            const int old = kClockwise[i], next = kClockwise[(i + eighths + 8) % 8];
            if (old <= 3 && next <= 3)
                continue;
            for (auto [a, b] : {std::pair{30.0f, 12.0f}, std::pair{12.0f, 30.0f}}) {
                const std::string what = std::to_string(old) + " -> " + std::to_string(next) + " legs " +
                                         std::to_string(a) + "/" + std::to_string(b);
                const MotionPoint from{200, 200, 0};
                const float mx = from.x + a * kVx[old], my = from.y + a * kVy[old];
                const MotionPoint to{mx + b * kVx[next], my + b * kVy[next], 6};
                const uint8_t code = static_cast<uint8_t>(next << 4 | old);
                TurnRecord turn;
                PlanTurn8(from, to, code, kStep, &turn);
                const double theta = std::abs(eighths) * 3.14159265 / 4;
                const float r = static_cast<float>(12.0 / std::tan(theta / 2));
                ASSERT_NEAR(r, turn.radius, 1e-3) << what;
                EXPECT_EQ(a > b ? kTurnQuarterEnd : kTurnQuarterStart, turn.kind) << what;
                ++planned;
                // Inside the triangle from, meeting point, to: on the inner side of both lines and of
                // the chord.
                auto side = [](float px, float py, float qx, float qy, float x, float y) {
                    return (qx - px) * (y - py) - (qy - py) * (x - px);
                };
                const float inner = side(from.x, from.y, mx, my, to.x, to.y);
                MotionPoint p = from, last = from;
                int steps = 0;
                bool arrived = false;
                float longest = 0;
                for (; steps < 2000 && !arrived; ++steps) {
                    MotionPoint out = p;
                    arrived = StepTowards8(p, to, kStep, &out, &turn) <= 0;
                    longest = std::max(longest, std::hypot(out.x - p.x, out.y - p.y));
                    const float slack = 1e-2f;
                    EXPECT_GE(side(from.x, from.y, mx, my, out.x, out.y) * inner, -slack)
                        << what << " " << steps;
                    EXPECT_GE(side(mx, my, to.x, to.y, out.x, out.y) * inner, -slack) << what << " " << steps;
                    EXPECT_LE(side(from.x, from.y, to.x, to.y, out.x, out.y) * inner, slack)
                        << what << " " << steps;
                    last = p;
                    p = out;
                }
                ASSERT_TRUE(arrived) << what;
                EXPECT_FLOAT_EQ(to.x, p.x) << what;
                EXPECT_FLOAT_EQ(to.y, p.y) << what;
                EXPECT_FLOAT_EQ(6, p.z) << what;
                EXPECT_LE(longest, kStep + 1e-3f) << what;
                const float hx = p.x - last.x, hy = p.y - last.y, h = std::hypot(hx, hy);
                EXPECT_NEAR(1, (hx * kVx[next] + hy * kVy[next]) / h, 1e-3) << what;
                const double way = std::fabs(a - b) + r * theta;
                EXPECT_NEAR(way / kStep, steps, 3) << what;
            }
        }
    EXPECT_EQ(2 * 6 * 8 - 2 * 8, planned); // every case but the two-axis quarter turns
}

// -x to -y is a quarter turn clockwise, as on four-way routes, though the codes differ by three.
TEST(TurnTest, AxisQuarterTurnAcrossTheCodeWrap) {
    TurnRecord turn;
    PlanTurn8({100, 100, 0}, {80, 80, 0}, 0 << 4 | 3, 0.5f, &turn);
    EXPECT_EQ(20, turn.radius);
    MotionPoint p{100, 100, 0};
    int steps = 0;
    for (; steps < 200; ++steps) {
        MotionPoint out;
        if (StepTowards8(p, {80, 80, 0}, 0.5f, &out, &turn) <= 0) {
            p = out;
            break;
        }
        EXPECT_LE(out.x, 100.001f);
        EXPECT_GE(out.y, 79.999f);
        p = out;
    }
    EXPECT_FLOAT_EQ(80, p.x);
    EXPECT_FLOAT_EQ(80, p.y);
    EXPECT_NEAR(20 * 1.5708 / 0.5, steps, 3);
}
