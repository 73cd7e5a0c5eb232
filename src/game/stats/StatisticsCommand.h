// The command panel's statistics command: the statistics screen run modally over the running city,
// with the last tab and the history screen's choices kept between openings, and the mood change
// that the player's tax changes call for.
#pragma once

#include <cstdint>

class Control;

// The last tab, the history figure and the history period; all 0 for a newly started city.
extern uint32_t AdviserTabState[3];
void ResetAdviserTabState();

// Runs the statistics screen and redraws the map under it afterwards. Answers the mood change of
// the tax rates moved meanwhile: raising a rate by 0.01 gives -0.05 for each of the two taxes.
float RunStatisticsScreens(Control* panel);
// The mood change for one tax rate moved from `before` to `after`.
float TaxMoodChange(float before, float after);
