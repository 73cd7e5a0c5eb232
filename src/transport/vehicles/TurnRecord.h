// Quarter turns and U-turns of the vehicles that follow four-way routes (aircraft) and eight-way
// track headings (trains): planning the arc between two points, following it step by step, and
// stepping straight towards a point when no arc is in progress.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

struct MotionPoint {
    float x = 0, y = 0, z = 0;
};

struct TurnRecord {
    float cx = 0, cy = 0;
    float radius = 0;     // 0: no turn in progress
    uint8_t headings = 0; // low 4 bits the old heading, bits 4-7 the new
    uint8_t kind = 0;     // 0, 1 quarter turn anchored at the start, the end; 2 U-turn; 3 offset; 20 reversal

    int OldHeading() const { return headings & 0x0F; }
    int NewHeading() const { return headings >> 4; }
};

constexpr uint8_t kTurnQuarterStart = 0;
constexpr uint8_t kTurnQuarterEnd = 1;
constexpr uint8_t kTurnU = 2;
constexpr uint8_t kTurnOffset = 3;
constexpr uint8_t kTurnReverse = 20;

// How near a point counts as reached.
constexpr float kArriveSlack = 0.01f;

// The straight step of StepTowards4 from `from` by (dx, dy) of length d towards `to`.
inline float StepStraightOn(const MotionPoint& from, const MotionPoint& to, float dx, float dy, float d,
                            float step, MotionPoint* out) {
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

// StepTowards4 while no turn is in progress, inline for the cars' step.
inline float StepStraight(const MotionPoint& from, const MotionPoint& to, float step, MotionPoint* out) {
    const float dx = to.x - from.x, dy = to.y - from.y;
    return StepStraightOn(from, to, dx, dy, std::sqrt(dx * dx + dy * dy), step, out);
}

// Four-way headings: 0 -y, 1 +x, 2 +y, 3 -x. `code` carries both headings as in TurnRecord.
void PlanTurn4(const MotionPoint& from, const MotionPoint& to, uint8_t code, float step, TurnRecord* turn);
// 1 while the turn goes on, 0 when there is none or it ended with this step.
int StepOnArc4(TurnRecord* turn, MotionPoint* out, const MotionPoint& from, float step);
// What is left of the way after the step (0 or less: arrived).
float StepTowards4(const MotionPoint& from, const MotionPoint& to, float step, MotionPoint* out,
                   TurnRecord* turn);

// The eight-way twins, with the step codes 0 -y, 1 +x, 2 +y, 3 -x, 4 -x-y, 5 +x-y, 6 +x+y, 7 -x+y.
// Two axis headings turn as above; with a diagonal one the arc of an eighth, a quarter or three
// eighths of a turn touches both headings' lines, a straight part taking up the longer leg. A U-turn
// through a diagonal, or a point behind either line, plans nothing.
void PlanTurn8(const MotionPoint& from, const MotionPoint& to, uint8_t code, float step, TurnRecord* turn);
// As StepOnArc4; a reversal (kind 20) runs straight along the new heading (diagonals too) and
// answers 2 once the centre is within the step along it.
int StepOnArc8(TurnRecord* turn, MotionPoint* out, const MotionPoint& from, float step);
float StepTowards8(const MotionPoint& from, const MotionPoint& to, float step, MotionPoint* out,
                   TurnRecord* turn);
