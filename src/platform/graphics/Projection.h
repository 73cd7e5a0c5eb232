// The map view's projection state. Only the map view sets it; the drawing primitives read it, so it
// lives with them, in a header that needs no library of its own.
#pragma once

#include <cstdint>

inline int32_t ZoomLevel = 1;    // 1 to 3
inline int32_t ZoomDivisor = 1;  // 1, 2 or 4
inline int32_t ViewRotation = 0; // 0 to 3
inline float ZoomScale = 1.0f;   // 1 / ZoomDivisor

struct TileMetricsRecord {
    int32_t width;     // W: 64 at zoom level 1
    int32_t half;      // H: 32
    int32_t halfWidth; // HW: 32
    int32_t quarter;   // Q: 16
};
inline TileMetricsRecord TileMetrics{64, 32, 32, 16};
