// The map view centred so that a chosen cell lands near the middle of the 800 x 600 frame.
#pragma once

#include "platform/graphics/Projection.h"
#include "world/mapview/MapView.h"

// The cell, relative to the view centre, that the middle of the 800 x 600 frame shows at the current
// zoom and rotation. The view centre is left as it was.
inline POINT MiddleOfFrameOffset() {
    const int halfW = TileMetrics.width / 2, quarter = TileMetrics.quarter;
    int s = 400 / halfW, d = 300 / quarter;
    if ((s + d) % 2)
        ++d;
    POINT v{(s - d) / 2, (s + d) / 2};
    const int cx = TheMapView.centerX, cy = TheMapView.centerY;
    TheMapView.SetViewCenter(0, 0);
    TheMapView.ViewToCell(&v);
    TheMapView.SetViewCenter(cx, cy);
    return v;
}

// The view centre that puts cell (cx, cy) near the middle of the 800 x 600 frame.
inline POINT ViewCentreFor(int cx, int cy) {
    const POINT v = MiddleOfFrameOffset();
    return POINT{cx - v.x, cy - v.y};
}

// A screen point whose cell is (x, y): searched around the cell's corner point, the first that the
// view maps back to the cell and that accept allows (any, unless given).
template <typename Accept = bool (*)(int, int)>
inline bool CellScreenPoint(
    int x, int y, POINT* out, Accept accept = [](int, int) { return true; }) {
    POINT p;
    TheMapView.CellToScreen(x, y, TheMapView.GetGroundHeight(x, y, 0), &p, 0);
    for (int dy = -40; dy <= 40; ++dy)
        for (int dx = -70; dx <= 70; ++dx) {
            POINT c;
            const int sx = p.x + dx, sy = p.y + dy;
            TheMapView.ScreenToCell(sx, sy, &c);
            if (c.x == x && c.y == y && accept(sx, sy)) {
                *out = POINT{sx, sy};
                return true;
            }
        }
    *out = p;
    return false;
}
