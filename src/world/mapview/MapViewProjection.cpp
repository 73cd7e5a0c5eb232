// Cells, view offsets, screen pixels and world units of the map view.
#include "platform/DebugLog.h"
#include "platform/graphics/Display.h"
#include "world/mapview/MapView.h"

#include <cmath>

namespace {

// The parity of a half-row, never negative, so that d0 x W + parity x H is the lattice for every row.
int RowParity(int d1) {
    // The low bit of a negative int is still 0 or 1, where -3 % 2 would give -1.
    return d1 & 1;
}

// Taking off the low bit first makes the division exact, so -3 becomes -4 / 2 = -2, while plain -3
// / 2 would round up to -1.
int FloorDiv2(int v) {
    return (v - (v & 1)) / 2;
}

} // namespace

// Keeps vx + vy = 2 * column + parity and vy - vx = halfRow: column 2, half-row 3 gives (1, 4),
// with sum 5 and difference 3.
void SpanAroundCenter(int column, int halfRow, int* vx, int* vy) {
    const int half = FloorDiv2(halfRow);
    *vx = column - half;
    *vy = column + half + RowParity(halfRow);
}

// At ZoomScale 1 a step of vx moves 32 pixels right and 16 up, a step of vy 32 right and 16 down.
void ViewOffsetToScreen(int vx, int vy, POINT* out) {
    out->x = static_cast<LONG>((vx + vy) * 0.5 * 64 * ZoomScale);
    out->y = static_cast<LONG>((vy - vx) * 16 * ZoomScale);
}

bool MapView::ProjectionValid() {
    return ZoomLevel >= 1 && ZoomLevel <= 3 && ZoomDivisor == (1 << (ZoomLevel - 1)) && ViewRotation >= 0 &&
           ViewRotation <= 3;
}

int MapView::SetZoomLevel(int level) {
    // A refused level leaves all the zoom values as they were, so they stay consistent with each
    // other.
    if (level < 1 || level > 3) {
        DebugLog("SetZoomLevel: level %d refused\n", level);
        return 0;
    }
    ZoomLevel = level;
    // Levels 1, 2 and 3 give divisors 1, 2 and 4, which ProjectionValid checks; the tile sizes
    // below divide by them without remainder.
    ZoomDivisor = static_cast<int32_t>(std::pow(2.0, level) * 0.5);
    ZoomScale = 1.0f / static_cast<float>(ZoomDivisor);
    TileMetrics = TileMetricsRecord{64 / ZoomDivisor, 32 / ZoomDivisor, 32 / ZoomDivisor, 16 / ZoomDivisor};
    return 1;
}

// One step past either end wraps, -1 to 3 and 4 to 0, so a caller may pass the current rotation
// plus or minus one.
int MapView::SetRotation(int rotation) {
    if (rotation < -1 || rotation > 4) {
        DebugLog("SetRotation: rotation %d refused\n", rotation);
        return 0;
    }
    ViewRotation = rotation < 0 ? 3 : (rotation == 4 ? 0 : rotation);
    return 1;
}

void MapView::SetViewCenter(int x, int y) {
    centerX = x;
    centerY = y;
    // The half puts the centre in the middle of its 20-unit cell: cell 1 gives 10, while
    // CellToWorld gives its edge, 0.
    centerWorldX = static_cast<float>((x - 0.5) * 20.0);
    centerWorldY = static_cast<float>((y - 0.5) * 20.0);
}

void MapView::ViewToCell(POINT* p) const {
    // The offset is read out first because p is also the result.
    const int vx = p->x, vy = p->y, cx = centerX, cy = centerY;
    switch (ViewRotation) {
    case 0:
        *p = POINT{cx + vx, cy + vy};
        break;
    case 1:
        *p = POINT{cx + vy, cy - vx};
        break;
    case 2:
        *p = POINT{cx - vx, cy - vy};
        break;
    case 3:
        *p = POINT{cx - vy, cy + vx};
        break;
    default:
        break;
    }
}

void MapView::SlotToCell(int column, int halfRow, int* x, int* y) const {
    POINT p;
    int vx, vy;
    SpanAroundCenter(column, halfRow, &vx, &vy);
    p = POINT{vx, vy};
    ViewToCell(&p);
    *x = p.x;
    *y = p.y;
}

void MapView::GetViewOrigin(POINT* out) const {
    // 0.015625 is 1/64, so d counts full-size tile widths across the screen, more of them as
    // ZoomScale shrinks: 1024 pixels at 0.5 give 32.
    const int d = static_cast<int>(ScreenFullRect.right * 0.015625 / ZoomScale);
    switch (ViewRotation) {
    case 0:
        *out = POINT{centerX, centerY + d};
        break;
    case 1:
        *out = POINT{centerX + d, centerY};
        break;
    case 2:
        *out = POINT{centerX, centerY - d};
        break;
    case 3:
        *out = POINT{centerX - d, centerY};
        break;
    default:
        *out = POINT{centerX, centerY};
        break;
    }
}

// Halving sx turns the 2:1 diamond into a square, which is then turned by 45 degrees and measured
// in sides of U. At ZoomScale 1, (64, 0) gives a = 32, b = 16 and so the offset (1, 1).
void MapView::ScreenToView(int sx, int sy, POINT* out) const {
    const float U = 22.627417f * ZoomScale;
    const float a = 0.5f * static_cast<float>(sx);
    const float b = static_cast<float>(sy) + 16 * ZoomScale;
    const float t = 0.707f * a - 0.707f * b;
    const float u = 0.707f * (b + a);
    out->x = static_cast<LONG>(t > 0 ? (t + U) / U : t / U);
    // Floored, not truncated: above-left of the centre (u < 0) a point belongs to the row before.
    out->y = static_cast<LONG>(std::floor(u / U));
}

void MapView::ScreenToCell(int sx, int sy, POINT* out) const {
    ScreenToView(sx, sy, out);
    ViewToCell(out);
}

void MapView::CellToWorld(int x, int y, float* wx, float* wy, int32_t* h) const {
    *wx = (x - 1) * 20.0f;
    *wy = (y - 1) * 20.0f;
    // Off the map *h is not written, so the caller must set it beforehand.
    if (h)
        if (const _MapUnit* c = Cell(x, y))
            *h = 8 * c->Height();
}

void MapView::WorldToCell(float wx, float wy, int* x, int* y, int32_t* h) const {
    *x = static_cast<int>(0.05f * wx + 1.0f);
    *y = static_cast<int>(0.05f * wy + 1.0f);
    if (h)
        if (const _MapUnit* c = Cell(*x, *y))
            *h = static_cast<int32_t>(c->Height() * 8.0f * ZoomScale);
}

void MapView::ScreenToWorld(int sx, int sy, float* wx, float* wy) const {
    // 0.8838835 is 20 / 22.627417, the world units in one unit of ScreenToView's U at full size.
    const float k = 0.8838835f / ZoomScale;
    const float a = 0.5f * static_cast<float>(sx);
    *wx = (0.707f * a - 0.707f * static_cast<float>(sy)) * k + centerWorldX;
    const float product = (a + static_cast<float>(sy)) * 0.707f * k;
    *wy = centerWorldY + product;
}

namespace {

// Undoes the turn of ViewToCell, in world units: p and q correspond to its vx and vy.
void TurnedDelta(const MapView& view, float wx, float wy, float* p, float* q) {
    const float cx = view.centerWorldX, cy = view.centerWorldY;
    switch (ViewRotation) {
    case 1:
        *p = cy - wy, *q = wx - cx;
        break;
    case 2:
        *p = cx - wx, *q = cy - wy;
        break;
    case 3:
        *p = wy - cy, *q = cx - wx;
        break;
    default:
        *p = wx - cx, *q = wy - cy;
        break;
    }
}

} // namespace

void MapView::WorldToScreen(float wx, float wy, float h, POINT* out) const {
    float p, q;
    TurnedDelta(*this, wx, wy, &p, &q);
    const float k = 0.8838835f / ZoomScale;
    p /= k;
    q /= k;
    // The added 1 offsets the truncation: 20 units along p at ZoomScale 1 sum to about 31.995,
    // which would otherwise become 31 instead of 32.
    out->x = static_cast<LONG>(1.0f + 2 * 0.707f * (p + q));
    out->y = static_cast<LONG>(0.707f * q - 0.707f * p - static_cast<int>(h * ZoomScale) + 1.0f);
}

// The same turn as WorldToScreen, but the result stays in world units, without zoom, height or the
// doubled horizontal.
void MapView::WorldToView(float wx, float wy, float* a, float* b) const {
    float p, q;
    TurnedDelta(*this, wx, wy, &p, &q);
    *a = 0.707f * (p + q);
    *b = 0.707f * q - 0.707f * p;
}
