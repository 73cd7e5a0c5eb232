#include "transport/vehicles/TurnRecord.h"

#include "transport/network/DirStep.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kPi = 3.1415926535;
constexpr double kHalfPi = 1.57079632675;
constexpr double kTwoPi = 6.283185307;

using TurnCodeFn = int (*)(int, int);

void PlanTurn(const MotionPoint& from, const MotionPoint& to, uint8_t code, float step, TurnRecord* turn,
              TurnCodeFn turnCode) {
    *turn = TurnRecord{};
    const int next = code >> 4, old = code & 0x0F;
    if (next > 3 || old > 3)
        return; // diagonal headings turn on their tracks without an arc
    const int t = turnCode(next, old);
    const float dx = to.x - from.x, dy = to.y - from.y;
    float r = 0;
    if (t == 2 || t == -2) {
        r = std::max(std::fabs(dx), std::fabs(dy)) * 0.5f;
        if (r == 0 || std::fabs(step / r) >= kPi)
            return;
        turn->cx = (from.x + to.x) * 0.5f;
        turn->cy = (from.y + to.y) * 0.5f;
        turn->kind = kTurnU;
    } else if (t == 1 || t == -1) {
        const float ft = static_cast<float>(t);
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
        if (before > 0) {
            c = target;
            left -= before;
        }
    }
    double sign = turnCode(next, old) == 1 || turn->kind == kTurnOffset ? 1.0 : -1.0;
    double angle = AngleOf(turn->cx, turn->cy, out->x, out->y) + sign * left / turn->radius;
    angle = std::fmod(angle, kTwoPi);
    if (angle < 0)
        angle += kTwoPi;
    out->x = static_cast<float>(turn->cx + turn->radius * std::cos(angle));
    out->y = static_cast<float>(turn->cy + turn->radius * std::sin(angle));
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

float StepTowards(const MotionPoint& from, const MotionPoint& to, float step, MotionPoint* out,
                  TurnRecord* turn, int (*stepOnArc)(TurnRecord*, MotionPoint*, const MotionPoint&, float)) {
    const float dx = to.x - from.x, dy = to.y - from.y;
    const float d = std::sqrt(dx * dx + dy * dy);
    if (turn && turn->radius != 0 && stepOnArc(turn, out, from, step) == 1) {
        if (d > 0)
            out->z = from.z + (to.z - from.z) * std::min(1.0f, step / d);
        return d > step + kArriveSlack ? d - step : kArriveSlack;
    }
    return StepStraightOn(from, to, dx, dy, d, step, out);
}

// Eight-way step codes (0 -y, 1 +x, 2 +y, 3 -x, 4 -x-y, 5 +x-y, 6 +x+y, 7 -x+y) as unit vectors and
// as eighths of a clockwise turn on the screen from -y.
constexpr float kDiag = 0.70710678f;
constexpr float kVecX[8] = {0, 1, 0, -1, -kDiag, kDiag, kDiag, -kDiag};
constexpr float kVecY[8] = {-1, 0, 1, 0, -kDiag, -kDiag, kDiag, kDiag};
constexpr int kOctant[8] = {0, 2, 4, 6, 7, 1, 3, 5};

// Eighths turned from old to new, -3 .. 4 (positive: clockwise on the screen).
int Eighths(int next, int old) {
    int t = (kOctant[next] - kOctant[old] + 8) % 8;
    return t > 4 ? t - 8 : t;
}

float Dot(float ax, float ay, float bx, float by) {
    return ax * bx + ay * by;
}

// A turn between two headings of which one at least is diagonal: the arc touches the old heading's
// line through "from" and the new heading's line through "to"; the longer of the two legs up to where
// those lines meet keeps a straight part (before the arc when it is the old one, kind 1; after it
// otherwise, kind 0). A U-turn or a point that lies behind either line plans nothing.
void PlanDiagonalTurn(const MotionPoint& from, const MotionPoint& to, uint8_t code, float step,
                      TurnRecord* turn) {
    const int next = code >> 4, old = code & 0x0F;
    const int t = Eighths(next, old);
    if (t == 0 || t == 4 || t == -4)
        return;
    const float ux = kVecX[old], uy = kVecY[old], vx = kVecX[next], vy = kVecY[next];
    const float dx = to.x - from.x, dy = to.y - from.y;
    const float det = ux * vy - uy * vx;
    const float a = (dx * vy - dy * vx) / det; // from "from" to the meeting point along the old heading
    const float b = (ux * dy - uy * dx) / det; // from the meeting point to "to" along the new heading
    if (a < 0 || b < 0)
        return;
    const float leg = std::min(a, b);
    const double half = std::abs(t) * kPi / 8;
    const float r = static_cast<float>(leg / std::tan(half));
    if (r == 0 || std::fabs(step / r) >= kHalfPi)
        return;
    const float ax = from.x + (a - leg) * ux, ay = from.y + (a - leg) * uy;
    // The centre lies on the side the unit turns to: right of the old heading for a clockwise turn.
    const float nx = t > 0 ? -uy : uy, ny = t > 0 ? ux : -ux;
    turn->cx = ax + r * nx;
    turn->cy = ay + r * ny;
    turn->kind = a > b ? kTurnQuarterEnd : kTurnQuarterStart;
    turn->radius = r;
    turn->headings = code;
}

int StepOnDiagonalArc(TurnRecord* turn, MotionPoint* out, const MotionPoint& from, float step) {
    *out = from;
    const int old = turn->OldHeading(), next = turn->NewHeading();
    float left = step;
    if (turn->kind == kTurnQuarterEnd) {
        // Straight along the old heading up to the foot of the centre on its line.
        const float before = -Dot(out->x - turn->cx, out->y - turn->cy, kVecX[old], kVecY[old]);
        if (before >= left) {
            out->x += left * kVecX[old];
            out->y += left * kVecY[old];
            return 1;
        }
        if (before > 0) {
            out->x += before * kVecX[old];
            out->y += before * kVecY[old];
            left -= before;
        }
    }
    const double sign = Eighths(next, old) > 0 ? 1.0 : -1.0;
    double angle = AngleOf(turn->cx, turn->cy, out->x, out->y) + sign * left / turn->radius;
    angle = std::fmod(angle, kTwoPi);
    if (angle < 0)
        angle += kTwoPi;
    out->x = static_cast<float>(turn->cx + turn->radius * std::cos(angle));
    out->y = static_cast<float>(turn->cy + turn->radius * std::sin(angle));
    // Past the point where the radius stands square to the new heading the arc is done.
    if (Dot(out->x - turn->cx, out->y - turn->cy, kVecX[next], kVecY[next]) >= 0) {
        turn->radius = 0;
        return 0;
    }
    return 1;
}

} // namespace

void PlanTurn4(const MotionPoint& from, const MotionPoint& to, uint8_t code, float step, TurnRecord* turn) {
    PlanTurn(from, to, code, step, turn, TurnCode4);
}

void PlanTurn8(const MotionPoint& from, const MotionPoint& to, uint8_t code, float step, TurnRecord* turn) {
    const int next = code >> 4, old = code & 0x0F;
    // Two axis headings turn as on four-way routes (so -x to -y is a quarter turn, not three).
    if (next <= 3 && old <= 3) {
        PlanTurn(from, to, code, step, turn, TurnCode4);
        return;
    }
    *turn = TurnRecord{};
    if (next <= 7 && old <= 7)
        PlanDiagonalTurn(from, to, code, step, turn);
}

int StepOnArc4(TurnRecord* turn, MotionPoint* out, const MotionPoint& from, float step) {
    return StepOnArc(turn, out, from, step, TurnCode4);
}

int StepOnArc8(TurnRecord* turn, MotionPoint* out, const MotionPoint& from, float step) {
    const int old = turn->OldHeading(), next = turn->NewHeading();
    if (turn->kind != kTurnReverse) {
        if (turn->radius == 0)
            return 0;
        if (next <= 3 && old <= 3)
            return StepOnArc(turn, out, from, step, TurnCode4);
        if (next > 7 || old > 7) {
            turn->radius = 0;
            return 0;
        }
        return StepOnDiagonalArc(turn, out, from, step);
    }
    *out = from;
    if (next > 7)
        return 1;
    // A reversing train runs straight along its new heading, diagonal ones too, up to the centre.
    const float ahead = Dot(turn->cx - out->x, turn->cy - out->y, kVecX[next], kVecY[next]);
    if (std::fabs(ahead) > step) {
        out->x += step * kVecX[next];
        out->y += step * kVecY[next];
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
