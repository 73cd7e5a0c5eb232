// Least bodies of services owned elsewhere (see PixelsStandIns.h); replace as their owners land.
#include "platform/PixelsStandIns.h"

#include "platform/DeviceManager.h"

void CheckDevicesWhileLoading() {
    TheDeviceManager.CheckEvent();
}

uint16_t DeveloperLevel = 0;
int32_t ZoomLevel = 1;
int32_t ZoomDivisor = 1;
int32_t ViewRotation = 0;
