// The past of a census figure read from one of the census rings, oldest value first.
#pragma once

#include "world/CensusData.h"

#include <cstdint>

// The whole periods a ring of that divisor has seen by the game day: months, years or decades.
int32_t PeriodsPlayed(int ring);
// Fills out[0..count-1] with figure(column) for the count newest columns of the ring, the newest
// last; count is clamped to 0..the ring's divisor and returned.
template <class Figure>
int32_t CollectRing(const CensusRing& ring, int32_t count, Figure figure, float* out) {
    if (count > ring.divisor)
        count = ring.divisor;
    if (count < 0)
        count = 0;
    for (int32_t k = 1; k <= count; ++k) {
        int32_t column = ring.cursor - k;
        if (column < ring.first)
            column += ring.last - ring.first + 1;
        out[count - k] = figure(column);
    }
    return count;
}
