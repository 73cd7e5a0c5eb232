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
// Copies `rect` of the picture to the scratch surface, hides there what stands in front of the
// vehicle on the upper map layer (layers low..high; nothing when `masked` is false; open ground is
// kUpperClearIndex and hides nothing), and blits the rest keyed at (dx, dy) onto `dest`.
void BlitVehiclePicture(LPDIRECTDRAWSURFACE dest, LPDIRECTDRAWSURFACE src, const RECT& rect, int dx, int dy,
                        bool masked, int low, int high);
