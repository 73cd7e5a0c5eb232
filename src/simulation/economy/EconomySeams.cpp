#include "simulation/economy/EconomySeams.h"

#include <algorithm>

namespace {

void NoMoodStep() {}
void NoBankruptcy(float) {}
void NoCap() {}
int FirstLevel() {
    return 0;
}

constexpr EconomySeams kLeastBodies = {NoMoodStep, NoBankruptcy, NoCap, FirstLevel};

} // namespace

EconomySeams TheEconomySeams = kLeastBodies;
float CityTargets[5] = {0.7f, 0.85f, 0.85f, 0.85f, 0.85f};

void ResetEconomySeams() {
    TheEconomySeams = kLeastBodies;
}
