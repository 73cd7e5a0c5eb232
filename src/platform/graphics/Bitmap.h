// Windows bitmaps into off-screen surfaces, smaller and resized copies of a surface, and the display
// palette from a bitmap's colour table.
#pragma once

#include "host/DDraw.h"
#include "host/Gdi.h"

// The folder put in front of every name given to LoadBitmap; "." at start.
extern char BitmapFolder[64];

void SetBitmapFolder();
// "<BitmapFolder>\\<name>" in a new surface; null, with a log line naming the path, when the file is
// missing or damaged or no surface of its size can be made.
LPDIRECTDRAWSURFACE LoadBitmap(LPDIRECTDRAW dd, const char* name, DDSURFACEDESC* desc, DWORD extraFlags,
                               DWORD caps);
HRESULT CopyBitmapToSurface(LPDIRECTDRAWSURFACE surface, HBITMAP bitmap, int x, int y, int width, int height);
LPDIRECTDRAWSURFACE ReduceBitmap(LPDIRECTDRAW dd, LPDIRECTDRAWSURFACE source, DWORD divisor);
LPDIRECTDRAWSURFACE ResizeBitmap(LPDIRECTDRAW dd, LPDIRECTDRAWSURFACE source, int width, int height);
LPDIRECTDRAWPALETTE LoadPaletteFromBitmap(LPDIRECTDRAW dd, const char* name);
