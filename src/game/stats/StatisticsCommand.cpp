/*
 * Runs the statistics screen between two readings of the tax rates and returns the mood change
 * from their difference.
 */
#include "game/stats/StatisticsCommand.h"

#include "game/stats/AdviserOffice.h"
#include "platform/DebugLog.h"
#include "simulation/weather/ParticlePool.h"
#include "world/CensusData.h"
#include "world/mapview/MapView.h"

uint32_t AdviserTabState[3] = {};

void ResetAdviserTabState() {
    AdviserTabState[0] = AdviserTabState[1] = AdviserTabState[2] = 0;
}

float TaxMoodChange(float before, float after) {
    if (before == after)
        return 0.0f;
    return (before - after) * 100.0f * 0.05f;
}

float RunStatisticsScreens(Control* panel) {
    // Read before the screen opens, because the player can change both rates in it.
    const float incomeTax = Census.values[42][0], businessTax = Census.values[43][0];
    {
        // The inner block destroys the office before the map is redrawn.
        AdviserOffice office(&AdviserTabState[0], &AdviserTabState[1], &AdviserTabState[2], 0, panel);
        // Shown undimmed over a fireworks show or the weather.
        TheParticlePool.SwapPalette();
        office.Run();
        // The second swap pairs with the one before Run; both are needed around the modal loop.
        TheParticlePool.SwapPalette();
    }
    DebugLog("delete AdviserOffice OK\n");
    TheMapView.Redraw(0, 0, nullptr, 1);
    // The taxes add up: one raised by 0.02 and the other lowered by 0.01 give -0.1 + 0.05 = -0.05.
    return TaxMoodChange(incomeTax, Census.values[42][0]) + TaxMoodChange(businessTax, Census.values[43][0]);
}
