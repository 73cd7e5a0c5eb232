/*
 * Moves the tutorial on by at most one step per Update, testing the goal before any window is run.
 * `shown` is the latch between the two: a step change clears it, and handling the step sets it, so
 * a goal that stays open does not bring its window back on the next tick.
 */
#include "game/TutorialState.h"

#include "game/MainApp.h"
#include "simulation/CityLevel.h"
#include "transport/vehicles/CarDUnitClass.h"
#include "world/CensusData.h"

TutorialState TheTutorialState;

namespace {

bool Positive(int series) {
    return Census.values[series][0] > 0.0f;
}

} // namespace

int TutorialState::Reset() {
    step = 0;
    shown = 0;
    return 0;
}

bool TutorialState::GoalMet(uint32_t s) {
    switch (s) {
    case 0: // population
        return Positive(1);
    case 1: // commercial and industrial development
        return Positive(2) && Positive(3);
    case 2: // health
        return Positive(5);
    case 3: // education, fire protection, safety
        return Positive(4) && Positive(8) && Positive(9);
    case kLevelStep: {
        // A promotion's fireworks end before the tutorial moves on.
        const bool fireworks = CurrentMainApp && CurrentMainApp->FireworksShow;
        return TheCityLevel.level >= 1 && !fireworks;
    }
    case 5:
        return TheCarServices.busRouteCount && TheCarServices.busRouteCount() > 0;
    default:
        return false;
    }
}

int TutorialState::Update() {
    if (!active || step >= kSteps)
        return 0;
    const uint32_t old = step;
    // Latched before the goal is tested, so an unmet level goal ends at the `shown` test below
    // instead of running a window.
    if (step == kLevelStep)
        shown = 1;
    if (GoalMet(step))
        ++step;
    if (step != old) {
        shown = 0;
        return 0;
    }
    if (shown)
        return 0;
    if (runWindow)
        runWindow(step);
    // Set even when no runWindow is installed.
    shown = 1;
    return 1;
}
