/*
 * Works out cell steps, headings, turns and angles in independent, stateless functions.
 */
#include "transport/network/DirStep.h"

#include <cmath>

namespace {

constexpr double kPi = 3.1415926535;
constexpr double kTwoPi = 6.283185307;

} // namespace

void StepDir8(int d, int* x, int* y) {
    static constexpr int kDx[8] = {0, 1, 0, -1, -1, 1, 1, -1};
    static constexpr int kDy[8] = {-1, 0, 1, 0, -1, -1, 1, 1};
    if (d < 0 || d > 7)
        return;
    *x += kDx[d];
    *y += kDy[d];
}

int DirPairCode(int a, int b) {
    switch (a) {
    case 0:
        return b == 5 ? 5 : 4;
    case 1:
        return b == 7 ? 6 : 5;
    case 2:
        return b == 1 ? 7 : 6;
    case 3:
        return b == 6 ? 7 : 4;
    case 4:
        return b == 7 ? 3 : 0;
    case 5:
        return b == 6 ? 1 : 0;
    case 6:
        return b == 0 ? 2 : 1;
    case 7:
        return b == 5 ? 2 : 3;
    default:
        return b;
    }
}

int Dir4Of(float fromX, float fromY, float toX, float toY) {
    const float dx = toX - fromX, dy = toY - fromY;
    if (dx == 0 && dy == 0)
        return 3;
    // A tie between the axes goes to y, so (0, 0) to (2, 2) gives 2, not 1.
    if (std::fabs(dy) >= std::fabs(dx))
        return dy > 0 ? 2 : 0;
    return dx > 0 ? 1 : 3;
}

int TurnCode4(int next, int old) {
    // Headings wrap from 3 to 0: old 3 and next 0 give -3, which counts as the turn 1.
    const int t = next - old;
    return t == -3 ? 1 : t == 3 ? -1 : t;
}

int TurnCode8(int next, int old) {
    const int t = next - old;
    return t == -7 ? 1 : t == 7 ? -1 : t;
}

double AngleOf(float centreX, float centreY, float px, float py) {
    const double dx = static_cast<double>(px) - centreX, dy = static_cast<double>(py) - centreY;
    if (dx == 0)
        return dy > 0 ? kPi / 2 : 3 * kPi / 2;
    // The arctangent covers only the right half: a point at (-1, -1) from the centre first gives
    // pi/4 and becomes 5 pi/4, while (1, -1) goes from -pi/4 to 7 pi/4.
    double a = std::atan(dy / dx);
    if (dx < 0)
        a += kPi;
    if (a < 0)
        a += kTwoPi;
    if (a >= kTwoPi)
        a -= kTwoPi;
    return a;
}
