// Screen captures and photos saved under a random free name.
#pragma once

#include "host/DDraw.h"

// Saves the surface as the 8-bit BMP "folder\name.bmp", the name being the format applied to a
// random number below count that no file uses yet. 1 when saved, 0 when no name was free or the
// write failed.
int SaveCapture(LPDIRECTDRAWSURFACE surface, LPDIRECTDRAWPALETTE palette, const char* folder,
                const char* nameFormat, int count);
