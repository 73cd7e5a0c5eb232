// Where vehicles are drawn: the frame's back buffer unless a caller (a test, a list icon) names
// another surface, and one scratch surface for masking a picture before it is blitted.
#pragma once

#include "host/DDraw.h"

#include <cstdint>
#include <vector>

class FileData;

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

// The pictures of a sheet cut to what they draw, for each of its three levels (level z at 1 / 2^z of the
// full size): box (z, i) at z * count + i is the smallest rect holding every pixel that is not 0 of
// picture i, the rows starts[i] / 2^z .. starts[i + 1] / 2^z and the columns 0 .. width / 2^z of the
// level's surface, or that whole rect when it holds none. Drawn at the place the whole picture would
// be, the box gives the same pixels in fewer rows and columns. None without a sheet.
RECT* MakePictureBoxes(const FileData* sheet, const int16_t* starts, int count, int width);
// Picture `rect` of a sheet at level `zoom` drawn at 1/divisor: its box instead, (dx, dy) moved to
// where the box lies in it, when the boxes were made for that level's divisor and the box can stand in
// for it (not on the primary, which a blit presents when any of its area shows).
void CutToPictureBox(const RECT* boxes, int count, int zoom, int divisor, int index, LPDIRECTDRAWSURFACE dest,
                     RECT* rect, int* dx, int* dy);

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
