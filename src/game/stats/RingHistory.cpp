/*
 * Converts the game day into whole periods of a census ring, capped at the ring's divisor.
 */
#include "game/stats/RingHistory.h"

#include "world/CityState.h"

int32_t PeriodsPlayed(int ring) {
    // Ring 1 counts months, ring 2 years, ring 3 decades.
    static constexpr uint32_t kDays[3] = {30, 360, 3600};
    if (ring < 1 || ring > 3)
        return 0;
    // Day 95 on ring 1 gives 95 / 30 = 3 months.
    const uint32_t periods = GameDate / kDays[ring - 1];
    const int32_t divisor = Census.rings[ring - 1].divisor;
    return periods > static_cast<uint32_t>(divisor) ? divisor : static_cast<int32_t>(periods);
}
