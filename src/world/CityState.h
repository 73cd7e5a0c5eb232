// The few words of a running city that live outside the map and its units and travel in the city
// file: the day, the key the day is mixed with, and the switches of the game screen.
#pragma once

#include <cstdint>

extern uint32_t GameDate;        // days since the city began
extern uint32_t CityKey;         // the tick count of the last save; 0 for a template
extern uint32_t MapToolbarState; // the map toolbar's toggle button, kept for the game screen
extern uint32_t CursorTipSwitch; // the cursor tooltip switch
// The four option flags a city file carries (fire works, weather, score, pre-range), in file order.
// They belong to the options, which point these at their own words; until then the city file keeps
// them here.
extern int32_t* CityOptionFlags[4];

// rotate-left(key, 16) XOR value; applied twice it gives the value back.
inline uint32_t MixKey(uint32_t value, uint32_t key) {
    return ((key << 16) | (key >> 16)) ^ value;
}
