// Where vehicles are drawn: the frame's back buffer unless a caller (a test, a list icon) names
// another surface, and one scratch surface for masking a picture before it is blitted.
#pragma once

#include "host/DDraw.h"

#include <cstdint>
#include <vector>

LPDIRECTDRAWSURFACE VehicleTarget();
// None: the back buffer again.
void SetVehicleTarget(LPDIRECTDRAWSURFACE target);
// A scratch surface at least w x h, kept between calls; none when it cannot be had.
LPDIRECTDRAWSURFACE VehicleScratch(int w, int h);
void ReleaseVehicleScratch();
// Draws `rect` of the picture at (dx, dy) onto `dest`, cut to ScreenClipRect and to what dest (and its
// clipper) lets a blit write: index 0 is transparent, and with `masked` what stands in front of the
// vehicle on the upper map layer hides it (layers low..high do not; open ground is kUpperClearIndex and
// hides nothing). One pass over the pixels; a rect outside the picture draws nothing.
void BlitVehiclePicture(LPDIRECTDRAWSURFACE dest, LPDIRECTDRAWSURFACE src, const RECT& rect, int dx, int dy,
                        bool masked, int low, int high);

// The loop of that pass over h rows of n pixels (each row pitch bytes after the one before): s onto d
// where s is not 0 and, with u, where u does not hide it (u != clear and u outside [low, low + span],
// or every u != clear when `all`).
using VehicleRectFn = void (*)(uint8_t* d, int dPitch, const uint8_t* s, int sPitch, const uint8_t* u,
                               int uPitch, int n, int h, uint8_t clear, uint8_t low, uint8_t span, bool all);
struct VehicleRowForm {
    const char* name;
    VehicleRectFn rect;
};
// The plain form first, then the vector forms the processor supports; each gives the same pixels.
std::vector<VehicleRowForm> VehicleRowForms();
// Which form BlitVehiclePicture uses; none: the fastest again.
void SetVehicleRowForm(VehicleRectFn rect);
