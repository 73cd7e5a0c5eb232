// 1 while the program is active during the line editor or the object-name dialog; those screens set
// it when they start and copy WM_ACTIVATEAPP's state into it.
#pragma once

#include <cstdint>

extern uint32_t SubScreenActive;
