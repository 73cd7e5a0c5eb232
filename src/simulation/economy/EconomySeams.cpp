/*
 * Holds the table of calls the monthly economy makes outward, filled from the start so that no
 * entry is null; resetting it leaves CityTargets as they are.
 */
#include "simulation/economy/EconomySeams.h"

#include "simulation/CityLevel.h"

#include <algorithm>

namespace {

void NoMoodStep() {}
void NoBankruptcy(float) {}
void NoCap() {}
int CurrentLevel() {
    return TheCityLevel.level;
}

constexpr EconomySeams kLeastBodies = {NoMoodStep, NoBankruptcy, NoCap, CurrentLevel};

} // namespace

EconomySeams TheEconomySeams = kLeastBodies;
float CityTargets[5] = {0.7f, 0.85f, 0.85f, 0.85f, 0.85f};

void ResetEconomySeams() {
    TheEconomySeams = kLeastBodies;
}
