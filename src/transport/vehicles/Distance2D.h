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
