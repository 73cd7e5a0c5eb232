// Least bodies of services owned elsewhere (see PixelsStandIns.h); replace at merge.
#include "platform/PixelsStandIns.h"

void CheckDevicesWhileLoading() {}

uint16_t DeveloperLevel = 0;
int32_t ZoomLevel = 1;
int32_t ZoomDivisor = 1;
int32_t ViewRotation = 0;
