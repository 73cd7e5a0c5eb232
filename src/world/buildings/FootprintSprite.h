// An animated sprite drawn over a footprint of map cells: a sheet of equal frames in columns and rows,
// standing on the footprint's front corner. The dust over sinking cells and the incident pictures use it.
#pragma once

#include "host/DDraw.h"

#include <cstdint>

class FileData;

// The screen point a footprint's sprite hangs from: the box corner of the footprint's cell nearest the
// viewer in the view rotation, raised by the part of the sheet that stands above the footprint.
void GetFootprintCorner(POINT* out, int x, int y, int width, int height, int baseOffset);

struct FootprintSprite {
    // Keeps the sheet (not owned) and its layout. Without a sheet nothing is ever drawn.
    void Set(FileData* sheet, int width, int height, int columns, int rows);
    // Frame n of the sheet over the footprint whose first cell is (x, y), on the given surface.
    void Draw(LPDIRECTDRAWSURFACE target, int x, int y, int frame) const;

    FileData* sprite = nullptr;
    int32_t width = 1;  // cells along x
    int32_t height = 1; // cells along y
    int32_t columns = 1;
    int32_t rows = 1;
    int32_t baseOffset = 0; // sheet height less the footprint's own diamond height
};
