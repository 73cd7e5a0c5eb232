// Where vehicles are drawn: the frame's back buffer unless a caller (a test, a list icon) names
// another surface, and one scratch surface for masking a picture before it is blitted.
#pragma once

#include "host/DDraw.h"

LPDIRECTDRAWSURFACE VehicleTarget();
// None: the back buffer again.
void SetVehicleTarget(LPDIRECTDRAWSURFACE target);
// A scratch surface at least w x h, kept between calls; none when it cannot be had.
LPDIRECTDRAWSURFACE VehicleScratch(int w, int h);
void ReleaseVehicleScratch();
