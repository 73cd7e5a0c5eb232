// The tutorial that leads a new mayor through six steps: residents, commerce and industry, a hospital,
// school, fire brigade and police, the next city level, a bus line. Once per clock tick the goal of the
// current step is tested on the census; a step whose goal is still open when it begins shows its
// training window once.
#pragma once

#include <cstdint>

class TutorialState {
public:
    static constexpr uint32_t kSteps = 6; // step kSteps: finished
    // The step without a window: its goal is the next city level.
    static constexpr uint32_t kLevelStep = 4;

    virtual ~TutorialState() = default;

    // Back to step 0 with its window not handled yet; 0.
    int Reset();
    void Start() { active = 1; }
    void Stop() { active = 0; }
    // 1 when a training window was shown on this tick, else 0. Nothing is shown on the tick a goal is
    // met, so a city that meets the goals passes one step per tick without windows.
    int Update();
    // Whether the goal of the step is met now.
    static bool GoalMet(uint32_t step);

    uint32_t active = 0;
    uint32_t shown = 0;
    uint32_t step = 0;
    // Runs the training window of a step modally; the game fills it, a test counts the calls.
    void (*runWindow)(uint32_t step) = nullptr;
};

extern TutorialState TheTutorialState;
