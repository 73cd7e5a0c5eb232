// STAND-IN until the small-services family gives LoadRandomBitmap beside PickRandomName (then drop this
// pair): a capture of a surface saved under a random free name.
#pragma once

#include "host/DDraw.h"

// Saves the surface as "folder\name.bmp", the name from PickRandomName; answers SaveSurfaceBmp's result
// (0 also when no free name was found).
int LoadRandomBitmap(LPDIRECTDRAWSURFACE surface, LPDIRECTDRAWPALETTE palette, const char* folder,
                     const char* format, int count);
