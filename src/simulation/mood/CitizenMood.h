// The citizens' approval of the mayor: one value, column 0 of census series 25, that drifts toward a
// target set by the quality of life and is pushed directly by promotions, taxes, incidents and some
// build commands. Every change is handed to the event manager, which announces changes of band and
// ends the game when the mood falls below 0.
#pragma once

#include <cstdint>

// The mood the quality of life (series 10) calls for against the rank's target t0: 0.2 at none,
// 0.6 at t0, 0.8 at 1.
double CalcMoodTarget();
// One drift step toward the target, at most every 3000 ms of tick count whatever the game speed;
// while paused the pacing goes on but the mood stands.
void UpdateMood();
// The mood moved by delta, kept below 1 (0.99 at most); there is no floor.
void AddMood(float delta);
float CitizenMood();

// The tick of the last drift step.
extern float MoodStepTick;
// The mood's drift into the economy's frame.
void InstallMoodSeams();
