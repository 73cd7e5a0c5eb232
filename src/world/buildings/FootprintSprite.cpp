/*
 * Works out where a sheet of animation frames hangs over a block of map cells and blits one frame
 * there; Set must store the sheet and its layout before Draw has anything to show.
 */
#include "world/buildings/FootprintSprite.h"

#include "platform/FileData.h"
#include "platform/graphics/Display.h"
#include "platform/graphics/Draw.h"
#include "world/mapview/MapView.h"

void GetFootprintCorner(POINT* out, int x, int y, int width, int height, int baseOffset) {
    int cx = x, cy = y;
    switch (ViewRotation) {
    case 1:
        cy = y + height - 1;
        break;
    case 2:
        cx = x + width - 1;
        cy = y + height - 1;
        break;
    case 3:
        cx = x + width - 1;
        break;
    default:
        break;
    }
    TheMapView.CellToScreen(cx, cy, 0, out, -1);
    const int across = (ViewRotation & 1) ? height : width;
    // For a footprint 3 cells across with a baseOffset of 40, the point rises 16 * 3 + 40 - 16 =
    // 72 pixels at full scale. Odd rotations swap the sides, so height is then the extent across.
    out->y -= static_cast<LONG>((16 * across + baseOffset - 16) * ZoomScale);
}

void FootprintSprite::Set(FileData* sheet, int w, int h, int c, int r) {
    sprite = sheet;
    width = w;
    height = h;
    columns = c;
    rows = r;
    baseOffset = sheet ? sheet->height - (w + h) * 16 : 0;
}

void FootprintSprite::Draw(LPDIRECTDRAWSURFACE target, int x, int y, int frame) const {
    if (!sprite || columns < 1 || rows < 1 || frame < 0 || !MapView::ProjectionValid())
        return;
    LPDIRECTDRAWSURFACE sheet = sprite->surfaces[ZoomLevel - 1];
    if (!sheet)
        return;
    POINT corner;
    GetFootprintCorner(&corner, x, y, width, height, baseOffset);
    const int fw = sprite->width / ZoomDivisor / columns, fh = sprite->height / ZoomDivisor / rows;
    // Frame numbers past the end wrap round: with 4 columns and 2 rows, frame 10 shows column 2 of
    // row 0.
    const int column = frame % columns, row = (frame / columns) % rows;
    const RECT source{column * fw, row * fh, column * fw + fw, row * fh + fh};
    BltSurface(target, corner.x, corner.y, &ScreenClipRect, sheet, &source, DDBLT_KEYSRC | DDBLT_WAIT,
               nullptr);
}
