/*
 * Holds one shared activity flag, 0 until a screen sets it.
 */
#include "platform/SubScreenActive.h"

uint32_t SubScreenActive = 0;
