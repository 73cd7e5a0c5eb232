/*
 * Moves a vehicle between two points, rounding its changes of heading into arcs. PlanTurn fills a
 * TurnRecord with centre, radius and kind; StepTowards then follows that arc through StepOnArc for
 * as long as the radius is not 0, and goes straight otherwise. The variants ending in 4 and 8
 * share this code and differ in the turn-code function they pass, and the 8 variant also handles
 * the reversing kind.
 */
#include "transport/TurnRecord.h"

#include "transport/DirStep.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kPi = 3.1415926535;
constexpr double kHalfPi = 1.57079632675;
constexpr double kTwoPi = 6.283185307;
constexpr float kArriveSlack = 0.01f;

using TurnCodeFn = int (*)(int, int);

void PlanTurn(const MotionPoint& from, const MotionPoint& to, uint8_t code, float step, TurnRecord* turn,
              TurnCodeFn turnCode) {
    *turn = TurnRecord{};
    // The high four bits hold the new heading and the low four the old one: 0x21 turns from 1 (+x)
    // to 2 (+y).
    const int next = code >> 4, old = code & 0x0F;
    if (next > 3 || old > 3)
        return; // diagonal headings turn on their tracks without an arc
    const int t = turnCode(next, old);
    const float dx = to.x - from.x, dy = to.y - from.y;
    float r = 0;
    if (t == 2 || t == -2) {
        // A U-turn is a half circle about the midpoint, as wide as the larger of the two
        // differences.
        r = std::max(std::fabs(dx), std::fabs(dy)) * 0.5f;
        if (r == 0 || std::fabs(step / r) >= kPi)
            return;
        turn->cx = (from.x + to.x) * 0.5f;
        turn->cy = (from.y + to.y) * 0.5f;
        turn->kind = kTurnU;
    } else if (t == 1 || t == -1) {
        const float ft = static_cast<float>(t);
        // The shorter difference becomes the radius and the rest of the longer one is driven
        // straight. An old heading along the longer axis puts the straight part first. From (0,0)
        // to (30,10) with old heading 1, the radius is 10 and the centre (20,10): straight to x
        // 20, then the arc to (30,10).
        if (std::fabs(dx) >= std::fabs(dy)) {
            r = std::fabs(dy);
            switch (old) {
            case 0:
                turn->cx = from.x + ft * r, turn->cy = from.y, turn->kind = kTurnQuarterStart;
                break;
            case 1:
                turn->cx = to.x - r, turn->cy = to.y, turn->kind = kTurnQuarterEnd;
                break;
            case 2:
                turn->cx = from.x - ft * r, turn->cy = from.y, turn->kind = kTurnQuarterStart;
                break;
            default:
                turn->cx = to.x + r, turn->cy = to.y, turn->kind = kTurnQuarterEnd;
                break;
            }
        } else {
            r = std::fabs(dx);
            switch (old) {
            case 0:
                turn->cx = to.x, turn->cy = to.y + r, turn->kind = kTurnQuarterEnd;
                break;
            case 1:
                turn->cx = from.x, turn->cy = from.y + ft * r, turn->kind = kTurnQuarterStart;
                break;
            case 2:
                turn->cx = to.x, turn->cy = to.y - r, turn->kind = kTurnQuarterEnd;
                break;
            default:
                turn->cx = from.x, turn->cy = from.y - ft * r, turn->kind = kTurnQuarterStart;
                break;
            }
        }
    } else {
        return; // the same heading: no turn
    }
    // step / r is the angle of one step in radians. A step of a quarter turn or more would jump
    // over the arc, so the radius stays 0 and the vehicle goes straight: with step 5, radius 10
    // gives 0.5 and is kept, radius 3 gives 1.67 and is not.
    if (r != 0 && std::fabs(step / r) < kHalfPi) {
        turn->radius = r;
        turn->headings = code;
    }
}

// The axis and sign of a four-way heading: 0 -y, 1 +x, 2 +y, 3 -x.
bool AlongX(int heading) {
    return heading == 1 || heading == 3;
}
float SignOf(int heading) {
    return heading == 1 || heading == 2 ? 1.0f : -1.0f;
}

// Answers 1 while the arc goes on, with the new point in out, and 0 when there is no arc or it has
// just ended; StepTowards then takes the whole step straight from the old point.
int StepOnArc(TurnRecord* turn, MotionPoint* out, const MotionPoint& from, float step, TurnCodeFn turnCode) {
    if (turn->radius == 0)
        return 0;
    *out = from;
    const int old = turn->OldHeading(), next = turn->NewHeading();
    float left = step;
    if (turn->kind == kTurnQuarterEnd) {
        // The straight part along the old heading up to the centre's coordinate on that axis.
        float& c = AlongX(old) ? out->x : out->y;
        const float target = AlongX(old) ? turn->cx : turn->cy;
        const float before = (target - c) * SignOf(old);
        if (before >= left) {
            c += left * SignOf(old);
            return 1;
        }
        // What is left of the step after the straight part goes into the arc: at x 17 with the
        // centre at x 20 and step 5, 3 units are driven straight and 2 along the arc.
        if (before > 0) {
            c = target;
            left -= before;
        }
    }
    // A positive sign lets the angle grow from +x towards +y.
    double sign = turnCode(next, old) == 1 || turn->kind == kTurnOffset ? 1.0 : -1.0;
    double angle = AngleOf(turn->cx, turn->cy, out->x, out->y) + sign * left / turn->radius;
    angle = std::fmod(angle, kTwoPi);
    if (angle < 0)
        angle += kTwoPi;
    out->x = static_cast<float>(turn->cx + turn->radius * std::cos(angle));
    out->y = static_cast<float>(turn->cy + turn->radius * std::sin(angle));
    // The arc ends once the point reaches the centre's coordinate in the direction of the new
    // heading. For kTurnOffset it has to pass that line, so a point lying exactly on it does not
    // end the arc.
    bool ended;
    const bool strict = turn->kind == kTurnOffset;
    switch (next) {
    case 0:
        ended = strict ? out->y < turn->cy : out->y <= turn->cy;
        break;
    case 1:
        ended = strict ? out->x > turn->cx : out->x >= turn->cx;
        break;
    case 2:
        ended = strict ? out->y > turn->cy : out->y >= turn->cy;
        break;
    default:
        ended = strict ? out->x < turn->cx : out->x <= turn->cx;
        break;
    }
    if (ended) {
        turn->radius = 0;
        return 0;
    }
    return 1;
}

// Answers the distance still to go: above 0 while under way, 0 or less once out has been set to
// the goal.
float StepTowards(const MotionPoint& from, const MotionPoint& to, float step, MotionPoint* out,
                  TurnRecord* turn, int (*stepOnArc)(TurnRecord*, MotionPoint*, const MotionPoint&, float)) {
    const float dx = to.x - from.x, dy = to.y - from.y;
    float d = std::sqrt(dx * dx + dy * dy);
    if (turn && turn->radius != 0 && stepOnArc(turn, out, from, step) == 1) {
        if (d > 0)
            out->z = from.z + (to.z - from.z) * std::min(1.0f, step / d);
        // On an arc the straight distance can already be shorter than a step, so the answer is
        // held at the slack or above and does not report an arrival.
        return d > step + kArriveSlack ? d - step : kArriveSlack;
    }
    // The lower limit keeps the division below from meeting a distance of 0.
    d = std::max(d, kArriveSlack);
    if (d <= step) {
        *out = to;
        return d - step;
    }
    const float k = step / d;
    out->x = from.x + dx * k;
    out->y = from.y + dy * k;
    out->z = from.z + (to.z - from.z) * k;
    return d - step;
}

} // namespace

void PlanTurn4(const MotionPoint& from, const MotionPoint& to, uint8_t code, float step, TurnRecord* turn) {
    PlanTurn(from, to, code, step, turn, TurnCode4);
}

void PlanTurn8(const MotionPoint& from, const MotionPoint& to, uint8_t code, float step, TurnRecord* turn) {
    PlanTurn(from, to, code, step, turn, TurnCode8);
}

int StepOnArc4(TurnRecord* turn, MotionPoint* out, const MotionPoint& from, float step) {
    return StepOnArc(turn, out, from, step, TurnCode4);
}

// A reversing turn drives along the new heading until the centre is within one step, then answers
// 2. StepTowards takes a point from here on 1 alone, so 2 sends it on to the straight step.
int StepOnArc8(TurnRecord* turn, MotionPoint* out, const MotionPoint& from, float step) {
    if (turn->kind != kTurnReverse)
        return StepOnArc(turn, out, from, step, TurnCode8);
    *out = from;
    const int next = turn->NewHeading();
    if (next > 3)
        return 1;
    float& c = AlongX(next) ? out->x : out->y;
    const float centre = AlongX(next) ? turn->cx : turn->cy;
    if (std::fabs(centre - c) > step) {
        c += step * SignOf(next);
        return 1;
    }
    return 2;
}

float StepTowards4(const MotionPoint& from, const MotionPoint& to, float step, MotionPoint* out,
                   TurnRecord* turn) {
    return StepTowards(from, to, step, out, turn, StepOnArc4);
}

float StepTowards8(const MotionPoint& from, const MotionPoint& to, float step, MotionPoint* out,
                   TurnRecord* turn) {
    return StepTowards(from, to, step, out, turn, StepOnArc8);
}
