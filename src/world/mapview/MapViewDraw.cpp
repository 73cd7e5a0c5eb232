// Drawing of the four cell-code families, the auto-tiling of terrain and layers, and the clip lists of
// a scrolling redraw.
#include "platform/FileData.h"
#include "platform/graphics/Display.h"
#include "world/mapview/ConstructGrid.h"
#include "world/mapview/MapView.h"
#include "world/mapview/TileByMask.h"

#include <cstring>
#include <vector>

// Draws map cells from their 16-bit codes and picks the tiles that join like cells together.
// DrawCode sends a code down one of four paths by its top two bits; a path turns the remaining
// bits and ViewRotation into a picture or a source rectangle, gets its place from CellToScreen and
// blits into the lower and upper surfaces. The tile lookups compare a cell with its eight
// neighbours, pack the answers into a mask and read TileByMask. The clip methods pass rectangles
// to MapClipper and do nothing while it is null.
LPDIRECTDRAWCLIPPER MapClipper = nullptr;

namespace {

constexpr DWORD KeyedBlt = DDBLT_KEYSRC | DDBLT_WAIT;

constexpr int NeighbourOffsets[8][2] = {{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {1, 0}, {-1, 1}, {0, 1}, {1, 1}};
// Each row is a permutation of the NeighbourOffsets indices, one row per quarter turn. With
// rotation 1, bit 0 tests neighbour 5, the offset (-1, 1). The order of both tables fixes the
// meaning of the mask bits, so TileByMask depends on it.
constexpr int RingOrder[4][8] = {
    {0, 1, 2, 3, 4, 5, 6, 7}, {5, 3, 0, 6, 1, 7, 4, 2}, {7, 6, 5, 4, 3, 2, 1, 0}, {2, 4, 7, 1, 6, 0, 3, 5}};

// The remainder of a negative number is negative in C++, so 4 is added before the second
// remainder: -1 gives 3, not -1.
int Mod4(int v) {
    return ((v % 4) + 4) % 4;
}

// The neighbour mask of a cell on the map: bit k is set when the k-th neighbour in the rotation's ring
// order holds the centre's value, a neighbour off the map holding 0. Inside the border the eight are
// read by their index offsets, the value taken inline.
template <class Value>
int RingMaskOf(const _MapUnit* cells, int width, int height, int x, int y, int rotation, Value value) {
    // The cell itself is not tested here; callers first make sure that x and y lie on the map.
    const int* order = RingOrder[Mod4(rotation)];
    const _MapUnit* centre = cells + y * width + x;
    const int v = value(*centre);
    int mask = 0;
    // Strictly inside the border all eight neighbours exist, so one pointer offset per neighbour
    // is enough and no bounds test is made in the loop.
    if (x >= 1 && y >= 1 && x + 1 < width && y + 1 < height) {
        for (int k = 0; k < 8; ++k) {
            const int* o = NeighbourOffsets[order[k]];
            mask |= (value(centre[o[1] * width + o[0]]) == v) << k;
        }
        return mask;
    }
    for (int k = 0; k < 8; ++k) {
        const int* o = NeighbourOffsets[order[k]];
        const int nx = x + o[0], ny = y + o[1];
        // Because the outside counts as 0, a border cell whose own value is 0 matches it, while
        // any other value sees an edge there.
        const int n = nx >= 0 && ny >= 0 && nx < width && ny < height ? value(cells[ny * width + nx]) : 0;
        mask |= (n == v) << k;
    }
    return mask;
}

// How far above its cell's top the picture of a vehicle standing on open ground reaches: an
// aircraft's fin, its point at the cell's far corner.
constexpr int kGroundMoverReach = 40;
constexpr int kTileRows = 32;

// Open ground (a kind whose mask is the shared blank mask: a runway, an apron) holds nothing that
// stands above it. The map is painted back to front, so what the upper layer holds in the column
// above such a cell stands behind whatever stands on the cell: it is wiped, and only what is drawn
// later, in front, can hide a vehicle there.
void ClearOpenGroundColumn(LPDIRECTDRAWSURFACE upper, int left, int bottom, int width) {
    // Nothing is wiped when there is no upper surface or the zoom level is past UpperLayerLimit.
    if (!upper || ZoomLevel > UpperLayerLimit)
        return;
    // The column covers the cell's own 32 rows and the 40 above them, scaled by the zoom: at scale
    // 1 and bottom 200 it runs from 128 to 200.
    RECT column{left, bottom - static_cast<int>((kTileRows + kGroundMoverReach) * ZoomScale),
                left + static_cast<int>(width * ZoomScale), bottom};
    if (ClipRect(&column, &ScreenClipRect))
        ColorFill(upper, kUpperClearIndex, &column);
}

} // namespace

// Indexed by a full neighbour mask, so it needs all 256 entries. The only 0 is the last entry, for
// mask 255 where all eight neighbours match; IsLayerSolid relies on that.
const uint8_t TileByMask[256] = {
    30, 30, 25, 25, 30, 30, 25, 25, 27, 27, 34, 21, 27, 27, 34, 21, 26, 26, 31, 31, 26, 26, 23, 23, 28, 28,
    35, 45, 28, 28, 41, 18, 30, 30, 25, 25, 30, 30, 25, 25, 27, 27, 34, 21, 27, 27, 34, 21, 26, 26, 31, 31,
    26, 26, 23, 23, 28, 28, 35, 45, 28, 28, 41, 18, 24, 24, 29, 29, 24, 24, 29, 29, 33, 33, 36, 42, 33, 33,
    36, 42, 32, 32, 38, 38, 32, 32, 44, 44, 37, 37, 15, 9,  37, 37, 12, 6,  24, 24, 29, 29, 24, 24, 29, 29,
    22, 22, 46, 17, 22, 22, 46, 17, 32, 32, 38, 38, 32, 32, 44, 44, 39, 39, 10, 5,  39, 39, 14, 2,  30, 30,
    25, 25, 30, 30, 25, 25, 27, 27, 34, 21, 27, 27, 34, 21, 26, 26, 31, 31, 26, 26, 23, 23, 28, 28, 35, 45,
    28, 28, 41, 18, 30, 30, 25, 25, 30, 30, 25, 25, 27, 27, 34, 21, 27, 27, 34, 21, 26, 26, 31, 31, 26, 26,
    23, 23, 28, 28, 35, 45, 28, 28, 41, 18, 24, 24, 29, 29, 24, 24, 29, 29, 33, 33, 36, 42, 33, 33, 36, 42,
    20, 20, 40, 40, 20, 20, 16, 16, 43, 43, 11, 13, 43, 43, 7,  3,  24, 24, 29, 29, 24, 24, 29, 29, 22, 22,
    46, 17, 22, 22, 46, 17, 20, 20, 40, 40, 20, 20, 16, 16, 19, 19, 8,  1,  19, 19, 4,  0};

// Expects eight values in ring order. With centre 5 and only values[0] and values[3] equal to 5,
// the mask is 1 + 8 = 9.
int NeighbourMask(int centre, const int* values) {
    int mask = 0;
    for (int k = 0; k < 8; ++k)
        if (values[k] == centre)
            mask |= 1 << k;
    return mask;
}

int NeighbourTile(int centre, const int* values) {
    return TileByMask[NeighbourMask(centre, values)];
}

// Gives callers that collect the neighbours themselves the order NeighbourMask expects. k wraps at
// 8 and the rotation may be negative.
void NeighbourRingOffset(int rotation, int k, int* dx, int* dy) {
    const int* o = NeighbourOffsets[RingOrder[Mod4(rotation)][k & 7]];
    *dx = o[0];
    *dy = o[1];
}

// A surface set on the map object takes precedence; otherwise the shared one is drawn on.
LPDIRECTDRAWSURFACE MapView::Lower() const {
    return lowerSurface ? lowerSurface : LowerMapSurface;
}
LPDIRECTDRAWSURFACE MapView::Upper() const {
    return upperSurface ? upperSurface : MapUpperSurface;
}

void MapView::DrawCode(int x, int y, int h, uintptr_t word, int lift) {
    // A cell word that does not fit 16 bits is not a code, so it draws nothing.
    if (word >= 0x10000 || !ProjectionValid())
        return;
    const uint32_t code = static_cast<uint32_t>(word);
    switch (code & 0xC000) {
    case 0x0000:
        // The low twelve bits are the kind and the next two its rotation: 0x2005 is kind 5 turned
        // twice. Only this family and the 0x8000 one take the lift.
        DrawSingleUnit(x, y, h, code & 0xFFF, (code >> 12) & 3, lift, 0, 0);
        break;
    case 0x4000:
        DrawFamily4000Code(x, y, h, code);
        break;
    case 0x8000:
        DrawFamily8000Code(x, y, h, code, lift);
        break;
    default:
        DrawFamilyC000Code(x, y, h, code);
        break;
    }
}

int MapView::DrawSingleUnit(int x, int y, int h, int kind, int rotation, int lift, int dx, int dy) {
    if (loadedCount < 1 || !ProjectionValid())
        return 0;
    // The picture depends on the unit's own rotation plus that of the view: rotation 3 in view 2
    // uses picture 1.
    const int r = Mod4(rotation + ViewRotation);
    FileData* sprite = GetKindSprite(kind, r);
    if (!sprite)
        return 0;
    POINT box;
    CellToScreen(x, y, h, &box, -1);
    const int S = sprite->height;
    const int px = box.x + dx;
    // Taller pictures start higher so that all of them end at the bottom of the 32-row cell. With
    // S at 96, no lift and scale 1, py is box.y - 64 and the picture ends at box.y + 32. dx and dy
    // are added unscaled.
    int py = box.y - static_cast<int>((S + lift - 32) * ZoomScale) + dy;
    const RECT full{0, 0, sprite->width, S};
    // A cell in the construct grid is pushed down by its depth, in screen pixels, and goes to the
    // lower layer only. The early return keeps it out of the upper one.
    if (ConstructCell* cell = ConstructGrid::Lookup(x, y)) {
        py += cell->depth;
        DrawFileData(Lower(), px, py, &ScreenClipRect, sprite, &full, KeyedBlt);
        return 0;
    }
    DrawFileData(Lower(), px, py, &ScreenClipRect, sprite, &full, KeyedBlt);
    FileData* mask = GetKindMask(kind, r);
    // The blank mask is recognised by its address, so a kind must share that very object to count
    // as open ground.
    if (mask && mask == BlankMaskSprite) {
        ClearOpenGroundColumn(Upper(), px, py + static_cast<int>(S * ZoomScale), sprite->width);
    } else if (mask) {
        const RECT m{0, 0, mask->width, mask->height};
        // A mask may be shorter than its sprite, so it is aligned at the bottom: a 40-row mask for
        // a 100-row sprite starts 60 rows lower.
        DrawFileData(Upper(), px, py + static_cast<int>((S - mask->height) * ZoomScale), &ScreenClipRect,
                     mask, &m, KeyedBlt);
    } else {
        // Without a mask the whole sprite goes into the upper layer as well.
        DrawFileData(Upper(), px, py, &ScreenClipRect, sprite, &full, KeyedBlt);
    }
    return 0;
}

void MapView::DrawFamily4000Code(int x, int y, int h, uint32_t code) {
    if (!ProjectionValid())
        return;
    const int L = 2 * ((code >> 8) & 15) + 1;
    int p = (code >> 4) & 3;
    const int w = (code >> 6) & 3;
    const int a = (code >> 12) & 3;
    const int R = ViewRotation;
    // Turning the view can reverse the order of the lanes, so the lane is mirrored within the
    // width: with w 2, lane 0 becomes 1. View 2 mirrors both axes, views 1 and 3 one each.
    if (R == 2 || (R == 1 && a == 2) || (R == 3 && a == 1))
        p = w - p - 1;
    // An odd view swaps the two axes on the screen: axis 1 gives 1 in view 0 and 2 in view 1.
    const int c = ((a + R - 1) % 2) + 1;
    int column = 0, top = 0;
    // Two-lane pieces take a pair of 52-row strips chosen by L. With L at 5, lanes 0 and 1 use
    // rows 6 and 5 here, but rows 5 and 6 when c is 2.
    if (c == 1) {
        column = 64;
        if (w == 1)
            top = 0;
        else if (w == 2)
            top = (L - p + 1) * 52;
        else
            column = 0;
    } else if (c == 2) {
        if (w == 2)
            top = (L + p) * 52;
    } else {
        return;
    }
    POINT box;
    CellToScreen(x, y, h, &box, -1);
    const RECT src{column, top, column + 64, top + 52};
    // The strip is 52 rows high and the cell 32, so it starts 20 rows above the cell. The mask
    // below is cut with the same rectangle, so both sheets must keep one layout.
    const int py = box.y - static_cast<int>(20 * ZoomScale);
    DrawFileData(Lower(), box.x, py, &ScreenClipRect, roadSprite, &src, KeyedBlt);
    DrawFileData(Upper(), box.x, py, &ScreenClipRect, roadMask, &src, KeyedBlt);
}

void MapView::DrawFamily8000Code(int x, int y, int h, uint32_t code, int lift) {
    if (!ProjectionValid())
        return;
    // Bits 8 to 11 choose a row of 42 pixels; 15 falls back to row 0. Row 3 is cut from 126 to
    // 168.
    int row = (code >> 8) & 15;
    if (row >= 15)
        row = 0;
    POINT box;
    CellToScreen(x, y, h, &box, -1);
    const RECT src{0, row * 42, 64, row * 42 + 42};
    const int py = box.y - static_cast<int>((lift + 10) * ZoomScale);
    DrawFileData(Lower(), box.x, py, &ScreenClipRect, ruinSprite, &src, KeyedBlt);
    DrawFileData(Upper(), box.x, py, &ScreenClipRect, ruinSprite, &src, KeyedBlt);
}

void MapView::DrawFamilyC000Code(int x, int y, int h, uint32_t code) {
    if (!ProjectionValid())
        return;
    // A and B are the sizes of a block of cells, p and q this cell's place in it. An odd view
    // swaps the two directions, and the mirroring below must use the swapped sizes.
    const bool odd = (ViewRotation & 1) != 0;
    const int A = odd ? (code >> 6) & 3 : (code >> 8) & 3;
    const int B = odd ? (code >> 8) & 3 : (code >> 6) & 3;
    int p = odd ? (code >> 2) & 3 : (code >> 4) & 3;
    int q = odd ? (code >> 4) & 3 : (code >> 2) & 3;
    if (ViewRotation == 1 || ViewRotation == 2)
        p = A - p - 1;
    if (ViewRotation == 2 || ViewRotation == 3)
        q = B - q - 1;
    // The place in the block decides the tile: a single cell, a strip one cell wide, a corner, an
    // edge or the inside. With A and B at 3, p = q = 1 matches no edge and takes the last branch.
    int column, top;
    if (A == 1 && B == 1)
        column = 0, top = 0;
    else if (A == 1)
        column = 0, top = q == 0 ? 32 : (q == B - 1 ? 64 : 160);
    else if (B == 1)
        column = 0, top = p == 0 ? 96 : (p == A - 1 ? 128 : 192);
    else if (p == 0)
        column = 64, top = q == 0 ? 96 : (q == B - 1 ? 64 : 192);
    else if (p == A - 1)
        column = 64, top = q == 0 ? 0 : (q == B - 1 ? 32 : 128);
    else if (q == 0)
        column = 64, top = 224;
    else if (q == B - 1)
        column = 64, top = 160;
    else
        column = 0, top = 224;
    POINT box;
    CellToScreen(x, y, h, &box, -1);
    const RECT src{column, top, column + 64, top + 32};
    DrawFileData(Lower(), box.x, box.y, &ScreenClipRect, crossSprite, &src, KeyedBlt);
    DrawFileData(Upper(), box.x, box.y, &ScreenClipRect, crossMask, &src, KeyedBlt);
}

FootprintSprite ConstructOverlays[2];

void SetConstructOverlays(FileData* first, FileData* second) {
    ConstructOverlays[0].Set(first, 1, 1, 10, 1);
    ConstructOverlays[1].Set(second, 1, 1, 10, 1);
}

void DrawConstructCell(int x, int y) {
    const ConstructCell* cell = ConstructGrid::Lookup(x, y);
    // Only stages 1 to 10 have a picture, and stage 1 is frame 0.
    if (!cell || cell->animation < 1 || cell->animation > 10)
        return;
    ConstructOverlays[cell->pictureFlag ? 0 : 1].Draw(TheMapView.Lower(), x, y,
                                                      static_cast<int>(cell->animation) - 1);
}

// Returns the raw mask from 0 to 255, not a tile number, and uses the rotation as given without
// adding ViewRotation.
int MapView::RingTile(int x, int y, int rotation, int (*value)(const _MapUnit&)) const {
    if (!Cell(x, y))
        return 0;
    return RingMaskOf(cells, width, height, x, y, rotation, value);
}

// Mode 1 ignores the view's rotation. Off the map the answer is 0, which is also the tile of a
// fully surrounded cell.
int MapView::GetTerrainTile(int x, int y, int mode) const {
    if (!Cell(x, y))
        return 0;
    return TileByMask[RingMaskOf(cells, width, height, x, y, mode == 1 ? 0 : ViewRotation,
                                 [](const _MapUnit& c) { return c.TerrainKind(); })];
}

int MapView::GetLayerNeighbourMask(int x, int y) const {
    if (!Cell(x, y))
        return 0;
    return RingMaskOf(cells, width, height, x, y, ViewRotation,
                      [](const _MapUnit& c) { return c.LayerValue(); });
}

int MapView::GetLayerTile(int x, int y) const {
    // The test is repeated here because a mask of 0 from an off-map cell would otherwise look up
    // entry 0, which is 30.
    if (!Cell(x, y))
        return 0;
    return TileByMask[GetLayerNeighbourMask(x, y)];
}

bool MapView::IsLayerSolid(int x, int y) const {
    const _MapUnit* c = Cell(x, y);
    const int layer = c ? c->LayerValue() : 0;
    if (layer == 1)
        return true;
    if (layer == 0 || layer == 3)
        return false;
    // Layers other than 0, 1 and 3 are solid only when all eight neighbours hold the same value.
    // On the map's border that fails, as the outside counts as 0.
    return GetLayerTile(x, y) == 0;
}

void MapView::SetClipList(const RECT* rects, int count) {
    if (!MapClipper)
        return;
    // The region is a 32-byte header directly followed by the rectangles, so it is built in one
    // byte block sized for count entries.
    std::vector<char> block(sizeof(RGNDATAHEADER) + sizeof(RECT) * count);
    RGNDATAHEADER header{32, 1, static_cast<DWORD>(count), static_cast<DWORD>(16 * count), ScreenClipRect};
    std::memcpy(block.data(), &header, sizeof(header));
    std::memcpy(block.data() + sizeof(header), rects, sizeof(RECT) * count);
    MapClipper->SetClipList(reinterpret_cast<const RGNDATA*>(block.data()), 0);
}

void MapView::SetScrollClipList(int dx, int dy) {
    const RECT& s = ScreenClipRect;
    RECT rects[2];
    // A scroll uncovers a strip as wide as the step: with the clip from 0 to 800, dx 16 leaves 784
    // to 800 to redraw and dx -16 leaves 0 to 16. A direction that did not move gets a one-pixel
    // rectangle, so the list holds two entries in each case.
    rects[0] = dx > 0 ? RECT{s.right - dx, s.top, s.right, s.bottom}
                      : (dx < 0 ? RECT{s.left, s.top, s.left - dx, s.bottom} : RECT{0, 0, 1, 1});
    rects[1] = dy > 0 ? RECT{s.left, s.bottom - dy, s.right, s.bottom}
                      : (dy < 0 ? RECT{s.left, s.top, s.right, s.top - dy} : RECT{0, 0, 1, 1});
    SetClipList(rects, 2);
}

void MapView::SetClipRect(const RECT* rect) {
    // A null rectangle leaves the current clip list in place.
    if (rect)
        SetClipList(rect, 1);
}

void MapView::GetPreservedRect(RECT* out, int dx, int dy) const {
    *out = ScreenClipRect;
    // The counterpart of SetScrollClipList: it cuts off the strips that are redrawn there.
    // Subtracting a negative step moves the left or top edge inwards.
    if (dx > 0)
        out->right -= dx;
    else if (dx < 0)
        out->left -= dx;
    if (dy > 0)
        out->bottom -= dy;
    else if (dy < 0)
        out->top -= dy;
}
