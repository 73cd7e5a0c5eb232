// What the display, bitmap and image-pack code needs from services that other parts of the program
// own: the device poll, the front end's developer level and the map view's zoom state. Until those
// land, PixelsStandIns.cpp gives the last two their least body.
#pragma once

#include "platform/TextCharset.h"

#include <cstdint>

// Lets timers and streamed sound run during long loads (DeviceManager::CheckEvent).
void CheckDevicesWhileLoading();

extern uint16_t DeveloperLevel; // set by typed keywords, 0 at start
extern uint32_t TextCharset;    // the GDI character set of every font, 136 (Big5) by default
extern int32_t ZoomLevel;       // 1 to 3
extern int32_t ZoomDivisor;     // 1, 2 or 4
extern int32_t ViewRotation;    // 0 to 3
