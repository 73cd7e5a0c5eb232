// The length of a plane vector, as the vehicles measure their way.
#pragma once

#include <cmath>

// The float length of (dx, dy), rounded the same as std::hypot on floats answers it: the squares
// are exact in double, so one sum and one root give the float result without the library call that
// a train's step pays twice a carriage.
inline float Distance2D(float dx, float dy) {
    if (!std::isfinite(dx) || !std::isfinite(dy))
        return std::hypot(dx, dy);
    const double x = dx, y = dy;
    return static_cast<float>(std::sqrt(x * x + y * y));
}

// Distance2D(dx, dy) where that is at most `limit`. Past it infinity may come instead, and does
// wherever the squares alone put the length a clear margin beyond the limit, so that a step that
// stays short of the end of its way takes no root: the margin covers the rounding of the root, the
// float result and the limit's own square many times over.
inline float Distance2DWithin(float dx, float dy, float limit) {
    const double x = dx, y = dy, l = limit;
    if (x * x + y * y > l * l * (1 + 0x1p-20))
        return HUGE_VALF;
    return Distance2D(dx, dy);
}

// Whether d = Distance2D(dx, dy) falls short of `limit` by less than `step`: d < limit and
// limit - d < step, both in float. The squares settle it, without the root, wherever they put the
// length a clear margin past the limit or short of limit - step; the short side is trusted only while
// step is at most half the limit, so that limit - step is exact to far within that margin. A length
// that is nowhere near a car's length from its way point then costs no branch that goes either way
// half the time.
inline bool Distance2DJustShort(float dx, float dy, float limit, float step) {
    const double x = dx, y = dy, l = limit, low = l - static_cast<double>(step);
    const double squares = x * x + y * y;
    if (squares > l * l * (1 + 0x1p-20))
        return false;
    if (low >= 0.5 * l && squares < low * low * (1 - 0x1p-20))
        return false;
    const float d = Distance2D(dx, dy);
    return d < limit && limit - d < step;
}
