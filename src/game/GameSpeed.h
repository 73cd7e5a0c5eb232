// The game speed of a running city: days added each second, changed only by MainApp::SetGameSpeed.
#pragma once

#include <cstdint>

extern uint32_t GameSpeed;         // 0 paused, 1, 5, 15 or 30
extern uint32_t SelectedGameSpeed; // the speed the player chose last; it comes back on resume
extern uint32_t PausedSpeed;       // what a temporary pause (0) saved for its restore (10000)
