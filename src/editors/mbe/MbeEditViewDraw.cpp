// How the edit view shows its building: an isometric picture floor by floor, repainted only inside the
// dirty rectangle.
#include "editors/mbe/MbeEditView.h"

#include "editors/mbe/MbeModuleRecord.h"
#include "platform/DebugLog.h"
#include "platform/FileData.h"
#include "platform/graphics/Display.h"
#include "platform/graphics/Draw.h"
#include "ui/controls/ScrollBar.h"
#include "world/mapview/MapView.h"

#include <algorithm>

namespace {

constexpr int kFrameColour = 17;
constexpr int kSelectedFrameColour = 191;
constexpr int kHoverColour = 255;
constexpr int kDragColour = 191;
constexpr int kShadowColour = 137;
// The source colour key keeps the transparent parts of a picture from covering what is already
// drawn.
constexpr DWORD kKeyedBlt = DDBLT_KEYSRC | DDBLT_WAIT;

// Rounds towards minus infinity for positive b: FloorDiv(-1, 2) is -1, where plain division gives
// 0. Cells left of or above the origin would otherwise share slots with those next to them.
int FloorDiv(int a, int b) {
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

// For positive b the result lies in 0 to b - 1, also for negative a: FloorMod(-1, 2) is 1.
int FloorMod(int a, int b) {
    return a - FloorDiv(a, b) * b;
}

bool Empty(const RECT& r) {
    return r.left >= r.right || r.top >= r.bottom;
}

// A clipped line on locked bits.
void ClippedLine(SurfaceBits* bits, const RECT& clip, int x1, int y1, int x2, int y2, int index) {
    // Bresenham's line with both ends drawn. Points are tested one by one instead of shortening
    // the line, so a clipped line keeps exactly the pixels of the whole one.
    const int dx = std::abs(x2 - x1), dy = -std::abs(y2 - y1);
    const int sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
    int err = dx + dy;
    for (;;) {
        // The surface bounds are tested besides the clip, since a clip larger than the surface
        // would let the write leave the locked bits.
        if (x1 >= clip.left && x1 < clip.right && y1 >= clip.top && y1 < clip.bottom && x1 >= 0 && y1 >= 0 &&
            x1 < bits->width && y1 < bits->height)
            bits->bits[y1 * bits->pitch + x1] = static_cast<uint8_t>(index);
        if (x1 == x2 && y1 == y2)
            break;
        // Both tests use the error as it was before this step, which allows a diagonal move.
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x1 += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y1 += sy;
        }
    }
}

} // namespace

// Slots follow the screen: column counts whole tiles across, halfRow counts half tiles down. View
// cell (1, 2) gives column 1 and half row 1. Floor division keeps this reversible for negative
// sums.
void MbeEditView::CellToSlot(int vx, int vy, int* column, int* halfRow) {
    *column = FloorDiv(vx + vy, 2);
    *halfRow = vy - vx;
}

// The exact inverse of CellToSlot: column 1 and half row -1 give (2, 1), which maps back to the
// same slot.
void MbeEditView::SlotToCell(int column, int halfRow, int* vx, int* vy) {
    *vx = column - FloorDiv(halfRow, 2);
    *vy = column + FloorDiv(halfRow, 2) + FloorMod(halfRow, 2);
}

// Gives a corner of the cell's 64 by 32 diamond: 0 bottom, 1 top, 2 right, 3 left. Odd half rows
// are moved right by 32, and height lifts the point. Column 0, half row 1, height 0 and corner 3
// give (0, 16), or (0, 8) at divisor 2. The zoom is applied last, so full-size values go in.
POINT MbeEditView::CellToScreen(int x, int y, int height, int corner) const {
    int vx = 0, vy = 0, c = 0, r = 0;
    ModelToView(x, y, &vx, &vy);
    CellToSlot(vx, vy, &c, &r);
    static constexpr int kCorner[4][2] = {{32, 32}, {32, 0}, {64, 16}, {0, 16}};
    const int k = corner & 3;
    const int left = (2 * c + FloorMod(r, 2)) * 32 - 32 + kCorner[k][0];
    const int top = 16 * r - height - 16 + kCorner[k][1];
    return POINT{FloorDiv(left, ZoomDivisor), FloorDiv(top, ZoomDivisor)};
}

// A floor's bottom is the top of the one below. Floor 0 and numbers out of range give 0, while
// floor == Floors is accepted and gives the top of the building.
int MbeEditView::FloorBottom(int floor) const {
    return floor > 0 && floor <= Floors ? FloorTop[floor - 1] : 0;
}

// Tells how far an offset floor's picture is moved at cell (x, y) and which cell it is taken from.
// Each offset axis lifts it by 8 pixels and moves it 16 sideways; in rotations where that would
// point the wrong way, the module of the previous cell is used. With both axes offset the sideways
// moves cancel, leaving 16 up. False means the cell shows nothing on this floor, and the outputs
// must not be used.
bool MbeEditView::FloorOffsetPixels(int x, int y, int floor, int* dx, int* dy, int* sourceX,
                                    int* sourceY) const {
    *dx = *dy = 0;
    *sourceX = x;
    *sourceY = y;
    if (!ShowOffsets || floor < 0 || floor >= Floors)
        return true;
    int px = 0, py = 0;
    if (OffsetX[floor]) {
        switch (EditRotation) {
        case 0:
        case 3:
            if (x >= X - 1)
                return false;
            px += EditRotation == 0 ? 16 : -16;
            break;
        default:
            if (x <= 0)
                return false;
            --*sourceX;
            px += EditRotation == 1 ? -16 : 16;
            break;
        }
        py -= 8;
    }
    if (OffsetY[floor]) {
        switch (EditRotation) {
        case 0:
        case 1:
            if (y <= 0)
                return false;
            --*sourceY;
            px += EditRotation == 0 ? -16 : 16;
            break;
        default:
            if (y >= Y - 1)
                return false;
            px += EditRotation == 2 ? -16 : 16;
            break;
        }
        py -= 8;
    }
    *dx = px / ZoomDivisor;
    *dy = py / ZoomDivisor;
    return true;
}

// The area a module's picture may cover, empty when its number is not in the list. It has to
// follow the placement in DrawModule, or a changed module would be repainted only in part.
RECT MbeEditView::ModuleRect(int x, int y, int floor, uint16_t cell) const {
    const int number = ModuleNumber(cell);
    if (number < 1 || number > ModuleCount || !Modules)
        return RECT{0, 0, 0, 0};
    const MbeModuleRecord& m = Modules[number - 1];
    const int d = (Direction(cell) + EditRotation) & 3;
    const int w = m.Size[d].width / ZoomDivisor, h = m.Size[d].height / ZoomDivisor;
    // Heights are relative to the current floor, whose bottom is the zero plane: a floor 40 below
    // it is drawn 40 pixels lower before zoom.
    const POINT p = CellToScreen(x, y, FloorBottom(floor) - FloorBottom(CurrentFloor), 3);
    const int bottom = p.y + 16 / ZoomDivisor + BaseHeight / ZoomDivisor;
    // Room for the floor offsets, which move a sprite by up to half a tile.
    const int wx = 32 / ZoomDivisor, wy = 16 / ZoomDivisor;
    return RECT{p.x - wx, bottom - h - wy, p.x + w + wx, bottom + 1};
}

// Both cells are needed: the old picture may reach beyond the new one and would otherwise leave
// remains.
void MbeEditView::InvalidateModule(int x, int y, int floor, uint16_t before, uint16_t after) {
    for (uint16_t c : {before, after}) {
        const RECT r = ModuleRect(x, y, floor, c);
        if (!Empty(r))
            Invalidate(kDirtyAdd, &r);
    }
}

// Stands the picture on the lower corner of its tile, so that taller ones grow upward. dx and dy
// must already be in zoomed pixels, as FloorOffsetPixels returns them.
void MbeEditView::DrawModule(int x, int y, int floor, uint16_t cell, int dx, int dy) {
    const int number = ModuleNumber(cell);
    if (number < 1 || number > ModuleCount || !Modules || !surface)
        return;
    const MbeModuleRecord& m = Modules[number - 1];
    const int d = (Direction(cell) + EditRotation) & 3;
    FileData* picture = m.Picture[d];
    if (!picture)
        return;
    // The second surface is the picture for divisor 2, so the blit copies without stretching.
    LPDIRECTDRAWSURFACE source = picture->surfaces[ZoomDivisor == 2 ? 1 : 0];
    if (!source)
        return;
    const int w = m.Size[d].width / ZoomDivisor, h = m.Size[d].height / ZoomDivisor;
    const POINT p = CellToScreen(x, y, FloorBottom(floor) - FloorBottom(CurrentFloor), 3);
    const int left = p.x + dx, bottom = p.y + 16 / ZoomDivisor + dy + BaseHeight / ZoomDivisor;
    const RECT from{0, 0, w, h};
    BltSurface(surface, left, bottom - h, &Clip, source, &from, kKeyedBlt, nullptr);
}

void MbeEditView::DrawCellFrame(int x, int y, int floor, int colour) {
    if (!surface)
        return;
    // Floor -1 means the plane of the current floor, which is height 0 in this view.
    const int h = floor < 0 ? 0 : GetFloorHeight(floor);
    POINT c[4];
    for (int k = 0; k < 4; ++k)
        c[k] = CellToScreen(x, y, h, k);
    // Corners bottom, top, right, left: the outline runs bottom, left, top, right.
    const int left = std::min(c[3].x, c[0].x), right = std::max(c[2].x, c[0].x);
    // Frames wholly outside the clip are left out before the surface is locked, since this runs
    // for every visible cell.
    if (right < Clip.left || left >= Clip.right || c[0].y < Clip.top || c[1].y >= Clip.bottom)
        return;
    SurfaceBits bits;
    if (!LockSurfaceBits(surface, &bits))
        return;
    const POINT order[4] = {c[0], c[3], c[1], c[2]};
    for (int k = 0; k < 4; ++k)
        ClippedLine(&bits, Clip, order[k].x, order[k].y, order[(k + 1) % 4].x, order[(k + 1) % 4].y, colour);
    surface->Unlock(nullptr);
}

// Collects the eight neighbours in the order they have on the screen, so that border tiles fit the
// turned view. At rotation 2 the first entry is the cell at (+1, +1) instead of (-1, -1).
// Neighbours off the grid count as -1, which matches no ground value.
int MbeEditView::GroundNeighbours(int x, int y, int (*value)(uint16_t)) const {
    static constexpr int kOffsets[8][2] = {{-1, -1}, {0, -1}, {1, -1}, {-1, 0},
                                           {1, 0},   {-1, 1}, {0, 1},  {1, 1}};
    static constexpr int kOrder[4][8] = {{0, 1, 2, 3, 4, 5, 6, 7},
                                         {5, 3, 0, 6, 1, 7, 4, 2},
                                         {7, 6, 5, 4, 3, 2, 1, 0},
                                         {2, 4, 7, 1, 6, 0, 3, 5}};
    int values[8];
    for (int k = 0; k < 8; ++k) {
        const int* o = kOffsets[kOrder[EditRotation][k]];
        const int nx = x + o[0], ny = y + o[1];
        values[k] = nx >= 0 && ny >= 0 && nx < X && ny < Y ? value(GetGround(nx, ny)) : -1;
    }
    return NeighbourTile(value(GetGround(x, y)), values);
}

// Looks at all floors, also those above the current one that are not drawn.
bool MbeEditView::ColumnHasModule(int x, int y) const {
    for (int f = 0; f < Floors; ++f)
        if (GetCell(x, y, f))
            return true;
    return false;
}

// Paints the base from the low bits, then the cover over it. Cell 0x0132 has base 2, variant 3 and
// cover 1. The tile lies as far below the zero plane as the current floor is above the ground.
void MbeEditView::DrawGroundCell(int x, int y, uint16_t cell) {
    const MapView::Sheets& s = TheMapView.sheets;
    const int div = ZoomDivisor;
    const POINT p = CellToScreen(x, y, -FloorBottom(CurrentFloor), 3);
    const int left = p.x, top = p.y - 16 / div;
    // Positions in the sheet are given at full size and divided here. lift raises pictures taller
    // than the 32 pixel tile so that their lower edges meet: 50 high needs 18, 58 high needs 26.
    auto tile = [&](FileData* sheet, int column, int row, int w, int h, int lift) {
        if (!sheet)
            return;
        LPDIRECTDRAWSURFACE source = sheet->surfaces[div == 2 ? 1 : 0];
        if (!source)
            return;
        const RECT from{column / div, row / div, (column + w) / div, (row + h) / div};
        BltSurface(surface, left, top - lift / div, &Clip, source, &from, kKeyedBlt, nullptr);
    };
    const int base = cell & 0x0F, variant = (cell >> 4) & 7;
    if (base == 1) {
        tile(s.land, 0, variant * 32, 64, 32, 0);
    } else if (base == 2 || base == 3) {
        // Tile 0 means no border and uses the variants in the sheet's first column; borders start
        // one column further. Tile 10 is read at column 128, row 64.
        const int t = GroundNeighbours(x, y, [](uint16_t g) { return g & 0x0F; });
        FileData* sheet = base == 2 ? s.field : s.water;
        if (t == 0)
            tile(sheet, 0, variant * 32, 64, 32, 0);
        else
            tile(sheet, (t / 8 + 1) * 64, (t % 8) * 32, 64, 32, 0);
    }
    const int cover = (cell >> 8) & 7;
    if (cover == 1) {
        const int slab = (cell >> 11) & 7, tree = (cell >> 14) & 3;
        tile(s.stone, 0, slab * 32, 64, 32, 0);
        const int t = GroundNeighbours(x, y, [](uint16_t g) { return (g >> 8) & 7; });
        if (t != 0)
            tile(s.bound, (t / 8) * 64, (t % 8) * 32, 64, 32, 0);
        // Trees and greenery are left out where a module stands anywhere in the column, as they
        // would grow through it.
        if (tree && !ColumnHasModule(x, y))
            tile(tree == 1 ? s.roadTrees : s.palms, (t / 8) * 64, (t % 8) * 50, 64, 50, 18);
    } else if (cover == 3 && !ColumnHasModule(x, y)) {
        const int v = (cell >> 11) & 15;
        tile(s.green, (v / 4) * 64, (v % 4) * 58, 64, 58, 26);
    }
}

void MbeEditView::DrawCells() {
    const int top = ShowFullBuilding ? Floors - 1 : std::min(CurrentFloor, Floors - 1);
    // Half rows below the visible ones are walked too, because a tall picture standing there can
    // reach up into the view.
    const int halfRows = (VisibleHalfRows() + 20) * Zoom, columns = VisibleColumns() * Zoom;
    const bool hoverFrame = !Dragging && !PasteArmed;
    // Half rows go from the back to the front and floors from the bottom up, so that nearer
    // modules cover those behind. Odd half rows are shifted by half a tile and hold one slot less.
    for (int r = 0; r < halfRows; ++r)
        for (int c = 0; c < columns - (r & 1); ++c) {
            int vx = 0, vy = 0, x = 0, y = 0;
            SlotToCell(c, r, &vx, &vy);
            ViewToModel(vx, vy, &x, &y);
            if (!InGrid(x, y))
                continue;
            const bool selected = HasSelection() && x >= Selection.left && x <= Selection.right &&
                                  y >= Selection.top && y <= Selection.bottom;
            const int frame = selected ? kSelectedFrameColour : kFrameColour;
            const bool hover = x == HoverX && y == HoverY && (Flags & kPassMoves);
            if (ShowGround) {
                const uint16_t g = GetGround(x, y);
                if (g)
                    DrawGroundCell(x, y, g);
            }
            for (int f = 0; f <= top; ++f) {
                // The frame comes before this floor's module, which then stands on it.
                if (f == CurrentFloor)
                    DrawCellFrame(x, y, -1, hover ? kHoverColour : frame);
                const uint16_t cell = GetCell(x, y, f);
                if (cell && ZSwapMark(cell) - 1 == EditRotation && f + 1 < Floors) {
                    // The pair is drawn upper first so that the lower module covers it in this rotation.
                    if (f + 1 <= top)
                        DrawModule(x, y, f + 1, GetCell(x, y, f + 1), 0, 0);
                    DrawModule(x, y, f, cell, 0, 0);
                    // The loop steps over the upper floor of the pair, so a frame due on that
                    // floor is drawn here.
                    if (f + 1 == CurrentFloor)
                        DrawCellFrame(x, y, -1, hover ? kHoverColour : frame);
                    ++f;
                    continue;
                }
                int dx = 0, dy = 0, sx = x, sy = y;
                if (!FloorOffsetPixels(x, y, f, &dx, &dy, &sx, &sy))
                    continue;
                const uint16_t shown = sx == x && sy == y ? cell : GetCell(sx, sy, f);
                if (shown)
                    DrawModule(x, y, f, shown, dx, dy);
            }
            // Drawn a second time over the modules so that the cell under the mouse stays visible.
            if (hover && hoverFrame)
                DrawCellFrame(x, y, -1, kHoverColour);
        }
}

// Repaints the dirty rectangle only: background, cells, paste shadow, drag frame, then the floor
// bar over all of them. Clip is set first because every drawing step is limited by it.
void MbeEditView::Render() {
    if (!surface)
        CreateSurface();
    if (!surface)
        return;
    if (surface->IsLost() == DDERR_SURFACELOST) {
        // A lost surface is restored and drawn whole again; the editor goes on.
        DebugLog("MbeEditView: surface lost, redrawn\n");
        surface->Restore();
        Invalidate(kDirtyAll, nullptr);
    }
    if (Empty(DirtyRect))
        return;
    Clip = DirtyRect;
    FillSurface(surface, &Clip, static_cast<int>(Colour));
    DrawCells();
    // The shadow uses the turn of PasteFloor without the one-cell shift of offset floors. It marks
    // cells with a module on some clipboard floor; the ground layer does not count.
    if (PasteArmed && HasClip && InGrid(HoverX, HoverY)) {
        const int hw = ClipWidth / 2, hh = ClipDepth / 2;
        for (int j = 0; j < ClipDepth; ++j)
            for (int k = 0; k < ClipWidth; ++k) {
                bool any = false;
                for (int i = 0; i < ClipFloors && !any; ++i)
                    any = ClipCell(i, k, j) != 0;
                if (!any)
                    continue;
                int tx, ty;
                switch (EditRotation) {
                case 1:
                    tx = HoverX + j - hh, ty = HoverY + hw - k;
                    break;
                case 2:
                    tx = HoverX + hw - k, ty = HoverY + hh - j;
                    break;
                case 3:
                    tx = HoverX + hh - j, ty = HoverY + k - hw;
                    break;
                default:
                    tx = HoverX + k - hw, ty = HoverY + j - hh;
                    break;
                }
                if (InGrid(tx, ty))
                    DrawCellFrame(tx, ty, -1, kShadowColour);
            }
    }
    if (Dragging && HasSelection())
        for (int y = Selection.top; y <= Selection.bottom; ++y)
            for (int x = Selection.left; x <= Selection.right; ++x)
                DrawCellFrame(x, y, -1, kDragColour);
    if (FloorBar && FloorBar->IsVisible())
        FloorBar->Draw();
    // The shadow moves with the mouse, so the whole view stays dirty while a paste is armed and
    // the last shadow is wiped by the next drawing.
    if (PasteArmed)
        Invalidate(kDirtyAll, nullptr);
    else
        Invalidate(kDirtyNone, nullptr);
}
