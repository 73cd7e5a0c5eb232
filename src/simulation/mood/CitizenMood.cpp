/*
 * Moves one census value, the mood, by timed random steps toward a target and by direct pushes.
 * Both ways store the new value first and then hand it to the event manager.
 */
#include "simulation/mood/CitizenMood.h"

#include "host/Random.h"
#include "host/Win32.h"
#include "simulation/economy/CensusSeries.h"
#include "simulation/economy/EconomySeams.h"
#include "simulation/events/EventManager.h"
#include "world/CensusData.h"
#include "world/CityState.h"

float MoodStepTick = 0.0f;

namespace {

constexpr float kStepMs = 3000.0f;
constexpr float kBand = 0.02f;

float& Mood() {
    return Census.values[series::kMood][0];
}

} // namespace

float CitizenMood() {
    return Mood();
}

// Two straight lines that meet at the rank's target. With t = 0.5, a quality of 0.25 gives 0.4 and
// one of 0.75 gives 0.7.
double CalcMoodTarget() {
    const double x = Census.values[series::kQualityOfLife][0];
    const double t = CityTargets[0];
    if (x > t)
        return 0.8 - 0.2 * (1.0 - x) / (1.0 - t);
    if (x == t)
        return 0.6;
    return t > 0.0 ? 0.2 + 0.4 * x / t : 0.2;
}

void UpdateMood() {
    const auto now = static_cast<float>(GetTickCount());
    if (now - MoodStepTick < kStepMs)
        return;
    MoodStepTick = now;
    if (TheEventSeams.gameSpeed() == 0)
        return;
    const double target = CalcMoodTarget();
    const float m = Mood();
    const float r = static_cast<float>(host::rand()) / 32767.0f;
    float next;
    // Outside the band the step is 0.003 to 0.005 toward the target. Inside it the step runs from
    // +0.001 to -0.019, so a contented city mostly slips.
    if (m > target + kBand)
        next = m - 0.003f - 0.002f * r;
    else if (target - kBand >= m)
        next = m + 0.003f + 0.002f * r;
    else
        next = m + 0.001f - 0.02f * r;
    Mood() = next;
    TheEventManager.OnMoodChange(next);
}

void AddMood(float delta) {
    float m = Mood() + delta;
    if (m >= 1.0f)
        m = 0.99f;
    Mood() = m;
    TheEventManager.OnMoodChange(m);
}

void InstallMoodSeams() {
    TheEconomySeams.updateMood = UpdateMood;
}
