/*
 * Starts the shared city words at their defaults, each option flag pointer aimed at local storage.
 */
#include "world/CityState.h"

uint32_t GameDate = 0;
uint32_t CityKey = 0;
uint32_t MapToolbarState = 0;
uint32_t CursorTipSwitch = 1;
namespace {
int32_t KeptOptionFlags[4] = {0, 0, 0, 0};
}
int32_t* CityOptionFlags[4] = {&KeptOptionFlags[0], &KeptOptionFlags[1], &KeptOptionFlags[2],
                               &KeptOptionFlags[3]};
