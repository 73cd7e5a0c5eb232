/*
 * Holds a building as a grid of cells on stacked floors, edits it, and maps between screen and
 * cells. Each floor is one layer of Cells, and a further layer at index FloorCap holds the ground.
 * FloorTop stores cumulative heights, so inserting, closing or resizing a floor has to adjust the
 * floors above it. The view keeps its own origin, rotation and zoom, which change how cells are
 * shown but not where they are stored. Edits end by marking DirtyRect, and changes to the number
 * of floors also pass through FollowFloorCount, which keeps the scroll bar in step.
 */
#include "editors/mbe/MbeEditView.h"

#include "host/Random.h"
#include "host/Release.h"
#include "platform/MsgPool.h"
#include "ui/controls/ScrollBar.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// Storage is sized once for the largest grid, and X, Y and Floors then move within it. The limits
// are raised to at least 1, so that X - 1 and Floors - 1 are valid indexes from the start.
MbeEditView::MbeEditView(int32_t left, int32_t top, int32_t right, int32_t bottom, int tileWidth,
                         int tileHeight, int xCap, int yCap, int floorCap, uint16_t flags, uint32_t colour,
                         Control* parent, uint16_t id)
    : SurfaceWindow(left, top, right, bottom, id, parent), XCap(std::max(1, xCap)), YCap(std::max(1, yCap)),
      FloorCap(std::max(1, floorCap)), X(XCap), Y(YCap), Floors(FloorCap),
      Cells(static_cast<size_t>(FloorCap + 1) * XCap * YCap, 0), FloorTop(FloorCap, 0), OffsetX(FloorCap, 0),
      OffsetY(FloorCap, 0), TileWidth(tileWidth), TileHeight(tileHeight), Flags(flags), Colour(colour) {
    if (Flags & kFloorBar) {
        const RECT bar{Width() - 17, 20, Width() - 5, Height() - 20};
        FloorBar = new ArrowScrollBar(&bar, kFloorBarId, this);
        FloorBar->SetRange(0, FloorCap - 1, 1, 1);
    }
    Clear(0);
    // The form of an empty selection: left lies beyond right and top beyond bottom, so loops over
    // it do nothing.
    Selection = RECT{X, Y, -1, -1};
    CenterView();
}

MbeEditView::~MbeEditView() {
    SafeDelete(FloorBar);
    SafeRelease(surface);
}

bool MbeEditView::InGrid(int x, int y) const {
    if (x < 0 || y < 0 || x >= X || y >= Y)
        return false;
    // In site mode a cell must also have bit 0x10 set in the mask, whose rows are 100 cells wide:
    // x 5, y 2 is entry 205. Without a mask no cell is in the grid.
    if (Flags & kSiteMode)
        return SiteMask && x < 100 && y < 100 && (SiteMask[y * 100 + x] & 0x10);
    return true;
}

// A floor's own height is the difference between its top and the one below. Tops of 30, 50 and 50
// mean heights of 30, 20 and 0.
int MbeEditView::OwnHeight(int f) const {
    if (f < 0 || f >= Floors)
        return 0;
    return f == 0 ? FloorTop[0] : static_cast<uint16_t>(FloorTop[f] - FloorTop[f - 1]);
}

bool MbeEditView::FloorHasModule(int f) const {
    for (int y = 0; y < Y; ++y)
        for (int x = 0; x < X; ++x)
            if (At(f, x, y))
                return true;
    return false;
}

// The right and bottom limits are exclusive. The rectangle is clipped to the capacity and not to X
// and Y, so cells beyond the present size can be emptied too.
void MbeEditView::ClearLayerRect(int layer, int x0, int y0, int x1, int y1) {
    for (int y = std::max(0, y0); y < std::min(YCap, y1); ++y)
        for (int x = std::max(0, x0); x < std::min(XCap, x1); ++x)
            At(layer, x, y) = 0;
}

int MbeEditView::GetSize(int axis) const {
    switch (axis) {
    case kAxisX:
        return X;
    case kAxisY:
        return Y;
    case kAxisFloors:
        return Floors;
    default:
        return 0;
    }
}

// The sign of n chooses the way. For x and y, n is the new size, changed at the far end when
// positive and at the near end when negative. For floors a positive n is the new count; with 4
// floors, -5 opens one at the current floor and -3 closes the current one. Other negative floor
// values do nothing.
void MbeEditView::SetSize(int axis, int n) {
    if (axis == kAxisX || axis == kAxisY) {
        const bool isX = axis == kAxisX;
        const int cap = isX ? XCap : YCap, old = isX ? X : Y;
        // The size is held between 1 and the capacity, so asking for too much gives the largest
        // size.
        const int size = std::clamp(n < 0 ? -n : n, 1, cap);
        if (n == 0 || size == old)
            return;
        if (n > 0) {
            // The far end: cells cut off are emptied, so that growing again exposes empty cells.
            for (int layer = 0; layer <= FloorCap; ++layer)
                isX ? ClearLayerRect(layer, size, 0, old, YCap) : ClearLayerRect(layer, 0, size, XCap, old);
        } else {
            // The near end: the contents move by the change and the origin with them, so that they stay
            // where they were on the screen. Nothing outside the old size is read.
            const int d = size - old;
            // The loop includes the ground layer, which has to move with the floors. Growing from
            // 5 to 7 gives d = 2 and moves column 0 to column 2; shrinking to 4 gives d = -1,
            // which drops column 0 and moves column 1 to 0.
            for (int layer = 0; layer <= FloorCap; ++layer) {
                std::vector<uint16_t> line(cap, 0);
                const int lines = isX ? YCap : XCap;
                // Each line is built aside and written back over the full capacity. Source and
                // target overlap, and the cells left behind become 0.
                for (int k = 0; k < lines; ++k) {
                    std::fill(line.begin(), line.end(), 0);
                    for (int i = 0; i < old; ++i)
                        if (i + d >= 0 && i + d < size)
                            line[i + d] = isX ? At(layer, i, k) : At(layer, k, i);
                    for (int i = 0; i < cap; ++i)
                        (isX ? At(layer, i, k) : At(layer, k, i)) = line[i];
                }
            }
            int dx = isX ? d : 0, dy = isX ? 0 : d;
            OriginX += dx;
            OriginY += dy;
        }
        (isX ? X : Y) = size;
        Invalidate(kDirtyAll, nullptr);
        return;
    }
    if (axis != kAxisFloors && axis != kAxisFloorCount)
        return;
    // Noted before the count changes, since it cannot be told afterwards.
    const bool wasTop = CurrentFloor == Floors - 1;
    if (n > 0) {
        const int count = std::min(n, FloorCap);
        if (count > Floors) {
            // Added floors take the own height of the old top floor: tops of 30 and 50 continue
            // with 70 and 90.
            const uint16_t own = static_cast<uint16_t>(OwnHeight(Floors - 1));
            for (int f = Floors; f < count; ++f) {
                FloorTop[f] = static_cast<uint16_t>((f ? FloorTop[f - 1] : 0) + own);
                OffsetX[f] = OffsetY[f] = 0;
                ClearLayerRect(f, 0, 0, XCap, YCap);
            }
        } else {
            // Floors cut off are emptied together with their tables, so growing again starts
            // clean.
            for (int f = count; f < Floors; ++f) {
                ClearLayerRect(f, 0, 0, XCap, YCap);
                FloorTop[f] = OffsetX[f] = OffsetY[f] = 0;
            }
        }
        Floors = count;
    } else if (n == -(Floors + 1)) {
        // The new floor takes over the offsets of the floor whose place it gets.
        const int k = std::clamp(CurrentFloor, 0, Floors - 1);
        if (!OpenFloor(k, OffsetX[k], OffsetY[k]))
            return;
    } else if (n == -(Floors - 1) && Floors > 1) {
        CloseFloor(std::clamp(CurrentFloor, 0, Floors - 1), false);
    } else {
        return;
    }
    // Only kAxisFloors keeps a view of the top floor on the new top and reports its height. With
    // kAxisFloorCount the current floor keeps its number as far as the count allows.
    if (axis == kAxisFloors && wasTop) {
        CurrentFloor = Floors - 1;
        SendFloorHeight();
    }
    CurrentFloor = std::clamp(CurrentFloor, 0, Floors - 1);
    FollowFloorCount();
}

bool MbeEditView::OpenFloor(int k, uint16_t ox, uint16_t oy) {
    // The floor tables bound the count; a walk that only counts floors widens them past the grid's
    // layers, whose cells then stay where they are.
    if (Floors + 1 > static_cast<int>(FloorTop.size()) || k < 0 || k > Floors)
        return false;
    // With Floors equal to FloorCap the next layer is the ground, which the shift would overwrite.
    // The layers overlap while moving up, hence copy_backward.
    if (Floors < FloorCap) {
        const size_t layer = static_cast<size_t>(XCap) * YCap;
        std::copy_backward(Cells.begin() + k * layer, Cells.begin() + Floors * layer,
                           Cells.begin() + (Floors + 1) * layer);
        std::fill(Cells.begin() + k * layer, Cells.begin() + (k + 1) * layer, 0);
    }
    // Runs from the top down so that each entry is read before it is overwritten.
    for (int f = Floors; f > k; --f) {
        FloorTop[f] = FloorTop[f - 1];
        OffsetX[f] = OffsetX[f - 1];
        OffsetY[f] = OffsetY[f - 1];
    }
    // The new floor has height 0, so nothing above it moves: tops of 30 and 50 opened at 1 become
    // 30, 30, 50.
    FloorTop[k] = k ? FloorTop[k - 1] : 0;
    OffsetX[k] = ox;
    OffsetY[k] = oy;
    ++Floors;
    return true;
}

// Removes floor k, but not the last one left. With tops 30, 50, 80 and k = 1, belowTakesTop gives
// 50, 80: the floor below absorbs the height and those above stay where they are. Without it the
// result is 30, 60: the floors above sink by the 20 that was removed.
void MbeEditView::CloseFloor(int k, bool belowTakesTop) {
    if (k < 0 || k >= Floors || Floors < 2)
        return;
    const int own = OwnHeight(k);
    if (belowTakesTop && k > 0)
        FloorTop[k - 1] = FloorTop[k];
    const size_t layer = static_cast<size_t>(XCap) * YCap;
    std::copy(Cells.begin() + (k + 1) * layer, Cells.begin() + Floors * layer, Cells.begin() + k * layer);
    std::fill(Cells.begin() + (Floors - 1) * layer, Cells.begin() + Floors * layer, 0);
    for (int f = k; f + 1 < Floors; ++f) {
        FloorTop[f] = static_cast<uint16_t>(FloorTop[f + 1] - (belowTakesTop ? 0 : own));
        OffsetX[f] = OffsetX[f + 1];
        OffsetY[f] = OffsetY[f + 1];
    }
    --Floors;
    FloorTop[Floors] = OffsetX[Floors] = OffsetY[Floors] = 0;
    // Keeps the same floor current when one below it disappears.
    if (CurrentFloor > k)
        --CurrentFloor;
    CurrentFloor = std::clamp(CurrentFloor, 0, Floors - 1);
}

// The bar runs opposite to the floors, with position 0 as the top: with 5 floors, floor 4 is
// position 0 and floor 0 is position 4. OnCommand reverses this, so the two must agree.
void MbeEditView::FollowFloorCount() {
    FloorBarMax = Floors - 1;
    FloorBarPos = Floors - 1 - CurrentFloor;
    if (FloorBar) {
        FloorBar->SetRange(0, FloorBarMax, 1, 1);
        FloorBar->SetPos(FloorBarPos, 0);
    }
    Invalidate(kDirtyAll, nullptr);
}

// The height goes to the parent under the floor bar's id, as if the bar had reported it.
void MbeEditView::SendFloorHeight() {
    if (parent)
        TheMsgPool.Send(MsgPool::kCommand, this, parent, kFloorBarId, OwnHeight(CurrentFloor));
}

// A negative floor means the ground layer. Writing obeys the site mask through InGrid, whereas
// GetCell and GetGround check only the bounds.
void MbeEditView::SetCell(int x, int y, int floor, uint16_t value) {
    if (!InGrid(x, y) || floor >= Floors)
        return;
    At(floor < 0 ? FloorCap : floor, x, y) = value;
    Invalidate(kDirtyAll, nullptr);
}

uint16_t MbeEditView::GetCell(int x, int y, int floor) const {
    return x >= 0 && y >= 0 && x < X && y < Y && floor >= 0 && floor < Floors ? At(floor, x, y) : 0;
}

uint16_t MbeEditView::GetGround(int x, int y) const {
    return x >= 0 && y >= 0 && x < X && y < Y ? At(FloorCap, x, y) : 0;
}

// `which` is 1 for the x offset and 2 for the y offset; other values change nothing but still
// cause a redraw.
void MbeEditView::SetFloorInfo(int which, int value, int floor) {
    floor = ResolveFloor(floor);
    if (floor >= Floors)
        return;
    if (which == 1)
        OffsetX[floor] = static_cast<uint16_t>(value);
    else if (which == 2)
        OffsetY[floor] = static_cast<uint16_t>(value);
    Invalidate(kDirtyAll, nullptr);
}

void MbeEditView::GetFloorOffsets(int* x, int* y, int floor) const {
    floor = ResolveFloor(floor);
    const bool in = floor < Floors;
    if (x)
        *x = in ? OffsetX[floor] : 0;
    if (y)
        *y = in ? OffsetY[floor] : 0;
}

void MbeEditView::SetFloorHeight(int height, int floor) {
    floor = ResolveFloor(floor);
    if (floor >= Floors)
        return;
    // The tops are 16-bit: the highest may not pass 65535, or every floor above would wrap to the ground.
    const int room = 65535 - (FloorTop[Floors - 1] - OwnHeight(floor));
    // The difference is added to this floor's top and those above, so the upper floors keep their
    // own heights. Raising floor 1 from 20 to 35 turns tops of 30, 50, 80 into 30, 65, 95.
    const int d = std::clamp(height, 0, room) - OwnHeight(floor);
    for (int f = floor; f < Floors; ++f)
        FloorTop[f] = static_cast<uint16_t>(FloorTop[f] + d);
    Invalidate(kDirtyAll, nullptr);
}

int MbeEditView::GetFloorHeight(int floor) const {
    return OwnHeight(ResolveFloor(floor));
}

void MbeEditView::SetBaseHeight(int32_t b) {
    BaseHeight = b;
    Invalidate(kDirtyAll, nullptr);
}

// Modules, ground and Info are cleared in either case; a nonzero keepFloors saves the heights and
// offsets.
void MbeEditView::Clear(int keepFloors) {
    std::fill(Cells.begin(), Cells.end(), 0);
    std::memset(&Info, 0, sizeof(Info));
    if (!keepFloors) {
        std::fill(FloorTop.begin(), FloorTop.end(), 0);
        std::fill(OffsetX.begin(), OffsetX.end(), 0);
        std::fill(OffsetY.begin(), OffsetY.end(), 0);
    }
    Invalidate(kDirtyAll, nullptr);
}

void MbeEditView::PlaceModule(int x, int y, int floor, int module, int direction) {
    ClearSelection();
    floor = ResolveFloor(floor);
    if (!InGrid(x, y) || floor >= Floors)
        return;
    const uint16_t before = At(floor, x, y);
    // The number is stored plus one because 0 means an empty cell, and a module outside the table
    // erases the cell. The direction is given as seen on the screen and stored without the view's
    // rotation: direction 0 in a view turned once is stored as 3.
    At(floor, x, y) = module >= 0 && module < ModuleCount
                          ? MakeCell(module + 1, 0, (direction - EditRotation + 4) & 3)
                          : uint16_t{0};
    InvalidateModule(x, y, floor, before, At(floor, x, y));
}

// The direction is the low two bits, so the mask wraps turns both ways: direction 0 turned by -1
// becomes 3. Empty cells stay empty.
void MbeEditView::TurnModule(int x, int y, int floor, int n) {
    floor = ResolveFloor(floor);
    if (!InGrid(x, y) || floor >= Floors)
        return;
    uint16_t& c = At(floor, x, y);
    const uint16_t before = c;
    if (c)
        c = static_cast<uint16_t>((c & ~3) | ((Direction(c) + n) & 3));
    InvalidateModule(x, y, floor, before, c);
}

// Moves the module numbers by d and leaves the low five bits, direction and swap mark, as they
// are. A number that would leave 1 to ModuleCount stays: with 100 modules and d = 10, 90 becomes
// 100 but 95 is kept.
void MbeEditView::ShiftModuleNumbers(int d) {
    for (int f = 0; f < Floors; ++f)
        for (int y = 0; y < Y; ++y)
            for (int x = 0; x < X; ++x) {
                uint16_t& c = At(f, x, y);
                const int m = ModuleNumber(c);
                if (m + d >= 1 && m + d <= ModuleCount && m >= 1)
                    c = static_cast<uint16_t>(((m + d) << 5) | (c & 31));
            }
    Invalidate(kDirtyAll, nullptr);
}

void MbeEditView::ToggleZSwap(int x, int y, int floor, int r) {
    floor = ResolveFloor(floor);
    // The mark needs a floor above, modules on both floors and a floor of height 0.
    if (!InGrid(x, y) || floor + 1 >= Floors || OwnHeight(floor) != 0)
        return;
    uint16_t& c = At(floor, x, y);
    if (!c || !At(floor + 1, x, y))
        return;
    // Marks run from 1 to 4 in bits 2 to 4, and 0 means none. The same r a second time takes the
    // mark away: r = 2 sets mark 3, then clears it.
    const int mark = ZSwapMark(c) == r + 1 ? 0 : ((r & 3) + 1);
    c = static_cast<uint16_t>((c & ~(7 << 2)) | (mark << 2));
    Invalidate(kDirtyAll, nullptr);
}

// A ground cell holds two independent bytes. List 1 writes the low one, other lists the high one,
// and the other byte is kept in each case. The position -1, -1 paints the whole selection.
void MbeEditView::PaintGround(int baseList, uint32_t value, int x, int y) {
    auto paint = [&](int cx, int cy) {
        if (!InGrid(cx, cy))
            return;
        uint16_t& g = At(FloorCap, cx, cy);
        // Values 1 to 3 go into the low bits with a random variant from 0 to 7 above them: value 2
        // with variant 5 gives 0x52. Larger values are ignored.
        if (baseList == 1) {
            if (value == 0)
                g &= 0xFF00;
            else if (value <= 3)
                g = static_cast<uint16_t>((g & 0xFF00) | value | ((host::rand() % 8) << 4));
            return;
        }
        // `value` packs the row below and the tree above bit 16. Rows 2 to 9 write kind 1, the row
        // less two at bit 11 and the tree at bit 14: row 4 with tree 2 gives 0x9100. Row 1 writes
        // kind 3 with a random variant, but leaves cells of kind 1 alone.
        const uint32_t row = value & 0xFFFF, tree = value >> 16;
        if (row == 0)
            g &= 0x00FF;
        else if (row == 1 && ((g >> 8) & 7) != 1)
            g = static_cast<uint16_t>((g & 0x00FF) | (3 << 8) | ((host::rand() % 12) << 11));
        else if (row >= 2 && row <= 9)
            g = static_cast<uint16_t>((g & 0x00FF) | (1 << 8) | ((row - 2) << 11) | ((tree & 3) << 14));
    };
    if (x == -1 && y == -1) {
        if (HasSelection())
            for (int cy = Selection.top; cy <= Selection.bottom; ++cy)
                for (int cx = Selection.left; cx <= Selection.right; ++cx)
                    paint(cx, cy);
    } else {
        paint(x, y);
    }
    Invalidate(kDirtyAll, nullptr);
}

void MbeEditView::SetSelection(int left, int top, int right, int bottom) {
    // The corners may come in either order and are both included. They are clipped to the grid,
    // and a rectangle wholly outside becomes the empty form: with X = 10, columns 12 to 15 leave
    // 12 > 9.
    Selection = RECT{std::max(0, std::min(left, right)), std::max(0, std::min(top, bottom)),
                     std::min(X - 1, std::max(left, right)), std::min(Y - 1, std::max(top, bottom))};
    if (Selection.left > Selection.right || Selection.top > Selection.bottom)
        Selection = RECT{X, Y, -1, -1};
    Invalidate(kDirtyAll, nullptr);
}

void MbeEditView::ClearSelection() {
    const bool had = HasSelection();
    Selection = RECT{X, Y, -1, -1};
    if (had)
        Invalidate(kDirtyAll, nullptr);
}

// The range of floors includes lastFloor and stops at the floor count, so the ground is left
// alone. Returns 1 when there was a selection, even if its cells were already empty.
int MbeEditView::DeleteSelection(int firstFloor, int lastFloor) {
    if (!HasSelection())
        return 0;
    for (int f = std::max(0, firstFloor); f <= lastFloor && f < Floors; ++f)
        for (int y = Selection.top; y <= Selection.bottom; ++y)
            for (int x = Selection.left; x <= Selection.right; ++x)
                if (InGrid(x, y))
                    At(f, x, y) = 0;
    ClearSelection();
    return 1;
}

int MbeEditView::InsertFloor(int k) {
    // Stricter than OpenFloor: the count may not pass FloorCap, so the cells move along with the
    // tables.
    if (Floors + 1 > FloorCap || k < 0 || k > Floors)
        return 0;
    OpenFloor(k, 0, 0);
    FollowFloorCount();
    return 1;
}

// Works from the top down, so that closing a floor does not renumber those still to be looked at.
// The height of a removed floor goes to the one below.
void MbeEditView::RemoveEmptyFloors() {
    for (int f = Floors - 1; f >= 0 && Floors > 1; --f) {
        // The lowest floor has none below to take its height, so it is removed only when that is
        // 0.
        if (f == 0 && OwnHeight(0) != 0)
            break;
        if (!FloorHasModule(f))
            CloseFloor(f, true);
    }
    SetSize(kAxisFloorCount, Floors);
    FollowFloorCount();
}

// Cuts the building down to the cells in use: floors above the highest module, then the near and
// far ends of x and y. A grid with neither modules nor ground keeps its size. The outputs receive
// the resulting size in either case.
void MbeEditView::Shrink(int* outX, int* outY, int* outFloors) {
    int top = -1;
    for (int f = Floors - 1; f >= 0 && top < 0; --f)
        if (FloorHasModule(f))
            top = f;
    bool ground = false;
    for (int y = 0; y < Y && !ground; ++y)
        for (int x = 0; x < X && !ground; ++x)
            ground = At(FloorCap, x, y) != 0;
    if (top >= 0 || ground) {
        // When only the ground is in use, top is -1 and one floor remains.
        SetSize(kAxisFloorCount, std::max(top, 0) + 1);
        // Columns, then rows: the leading ones without modules or ground are cut, then the far end
        // follows the last occupied one (one more when a shifted floor has a module there).
        for (int axis = kAxisX; axis <= kAxisY; ++axis) {
            const bool isX = axis == kAxisX;
            const int size = isX ? X : Y, other = isX ? Y : X;
            auto used = [&](int i, bool* shifted) {
                bool any = false;
                for (int k = 0; k < other; ++k) {
                    const int x = isX ? i : k, y = isX ? k : i;
                    any = any || At(FloorCap, x, y) != 0;
                    for (int f = 0; f < Floors; ++f)
                        if (At(f, x, y)) {
                            any = true;
                            if ((isX ? OffsetX[f] : OffsetY[f]) != 0)
                                *shifted = true;
                        }
                }
                return any;
            };
            int first = -1;
            bool ignored = false;
            for (int i = 0; i < size && first < 0; ++i)
                if (used(i, &ignored))
                    first = i;
            // The negative size cuts at the near end: with 10 columns and the first used one at 3,
            // SetSize gets -7 and the contents move to column 0.
            if (first > 0)
                SetSize(axis, -(size - first));
            const int now = isX ? X : Y;
            for (int i = now - 1; i >= 0; --i) {
                bool shifted = false;
                if (used(i, &shifted)) {
                    // With the last used column at 4 the size becomes 5, or 6 when a floor with a
                    // module in that column has an offset along this axis.
                    SetSize(axis, std::min(i + 1 + (shifted ? 1 : 0), isX ? XCap : YCap));
                    break;
                }
            }
        }
    }
    if (outX)
        *outX = X;
    if (outY)
        *outY = Y;
    if (outFloors)
        *outFloors = Floors;
}

// Gives the smallest occupied column and row, counting modules and ground; the two may come from
// different cells. An empty grid returns 0 with both set to 0.
int MbeEditView::Measure(int* mx, int* my) const {
    int fx = -1, fy = -1;
    for (int y = 0; y < Y; ++y)
        for (int x = 0; x < X; ++x) {
            bool any = At(FloorCap, x, y) != 0;
            for (int f = 0; f < Floors && !any; ++f)
                any = At(f, x, y) != 0;
            if (any) {
                fx = fx < 0 ? x : std::min(fx, x);
                // Rows are scanned in rising order, so the first one found is already the
                // smallest.
                fy = fy < 0 ? y : fy;
            }
        }
    if (mx)
        *mx = std::max(fx, 0);
    if (my)
        *my = std::max(fy, 0);
    return fx >= 0 ? 1 : 0;
}

int MbeEditView::IsEmpty() const {
    for (int y = 0; y < Y; ++y)
        for (int x = 0; x < X; ++x) {
            if (At(FloorCap, x, y))
                return 0;
            for (int f = 0; f < Floors; ++f)
                if (At(f, x, y))
                    return 0;
        }
    return 1;
}

void MbeEditView::ComputeSiteInfo(const char* name, int siteKind) {
    std::snprintf(Info.name, sizeof(Info.name), "%s", name ? name : "");
    // Big5 characters can take two bytes, so the cut is left to Big5Fit instead of falling at a
    // fixed byte.
    Info.name[Big5Fit(Info.name, std::strlen(Info.name), 63)] = 0;
    Info.type = static_cast<uint8_t>(FloorTop[Floors - 1] / 10);
    Info.zone = 4;
    struct Table {
        uint8_t category;
        int divisor, a, b, t1, t2, t3;
    };
    // The fields after the category are the height divisor, the factors for cost and upkeep, and
    // three cost limits for the grade.
    static constexpr Table kUniversity{12, 10, 20, 2, 500, 2000, 4000},
        kMedical{13, 10, 30, 3, 500, 2000, 4000}, kCivic{14, 10, 40, 4, 500, 2000, 4000},
        kCapital{15, 10, 50, 5, 500, 2000, 4000}, kLeisure{6, 10, 10, 1, 300, 1000, 2000},
        kOther{0, 10, 10, 1, 300, 1000, 2000};
    const Table& t = siteKind == 7                     ? kUniversity
                     : siteKind == 8                   ? kMedical
                     : siteKind >= 9 && siteKind <= 11 ? kLeisure
                     : siteKind == 12                  ? kCapital
                     : siteKind == 13                  ? kCivic
                                                       : kOther;
    Info.category = t.category;
    int n = 0;
    for (int y = 0; y < Y; ++y)
        for (int x = 0; x < X; ++x) {
            if (!InGrid(x, y))
                continue;
            if (At(FloorCap, x, y))
                ++n;
            // Only the topmost module of a cell counts. On an upper floor it adds the height
            // beneath it, scaled and rounded down: with n = 3, a top below of 40 and divisor 10
            // the sum is 6.5, so n becomes 6. A module on the lowest floor adds 1.
            for (int f = Floors - 1; f >= 0; --f)
                if (At(f, x, y)) {
                    n = f >= 1 ? static_cast<int>(n + static_cast<double>(FloorTop[f - 1]) / t.divisor - 0.5)
                               : n + 1;
                    break;
                }
        }
    // The amounts are 16-bit fields: a very large site wraps, as the record holds them.
    Info.capacity = static_cast<uint16_t>(n);
    Info.cost = static_cast<uint16_t>(t.a * n);
    Info.upkeep = static_cast<uint16_t>(t.b * n);
    // Counts the limits that the stored cost has reached, so grades run from 0 to 3. In the kOther
    // table n = 50 costs 500 and gives grade 1.
    Info.grade = static_cast<uint8_t>((Info.cost >= t.t1) + (Info.cost >= t.t2) + (Info.cost >= t.t3));
}

// The view.

int MbeEditView::VisibleColumns() const {
    const int w = Width();
    // Tiles are 64 wide here whatever the zoom, so callers multiply by Zoom. A width of 300 gives
    // 4 + 1 + 1 = 6.
    return w / 64 + 1 + (w % 64 > 32 ? 1 : 0);
}

int MbeEditView::VisibleHalfRows() const {
    const int h = Height();
    // Rows of tiles overlap by half, so there are two for each 32 pixels: a height of 200 gives 12
    // + 2 + 1 = 15.
    return (h / 32) * 2 + 2 + (h % 32 ? 1 : 0);
}

// Turns a cell about the origin into view axes. ViewToModel is the exact inverse, and a change to
// one needs the same change in the other. With origin 10, 10 and rotation 1, cell 12, 7 is at 3, 2
// in the view, and 3, 2 leads back to 12, 7.
void MbeEditView::ModelToView(int x, int y, int* vx, int* vy) const {
    const int ox = OriginX, oy = OriginY;
    switch (EditRotation) {
    case 1:
        *vx = oy - y, *vy = x - ox;
        break;
    case 2:
        *vx = ox - x, *vy = oy - y;
        break;
    case 3:
        *vx = y - oy, *vy = ox - x;
        break;
    default:
        *vx = x - ox, *vy = y - oy;
        break;
    }
}

void MbeEditView::ViewToModel(int vx, int vy, int* x, int* y) const {
    const int ox = OriginX, oy = OriginY;
    switch (EditRotation) {
    case 1:
        *x = ox + vy, *y = oy - vx;
        break;
    case 2:
        *x = ox - vx, *y = oy - vy;
        break;
    case 3:
        *x = ox - vy, *y = oy + vx;
        break;
    default:
        *x = ox + vx, *y = oy + vy;
        break;
    }
}

void MbeEditView::Rotate(int n, int redraw) {
    // The double modulo keeps the rotation in 0 to 3 for negative steps too: -1 from 0 gives 3.
    EditRotation = ((EditRotation + n) % 4 + 4) % 4;
    const int A = VisibleColumns() * Zoom, B = VisibleHalfRows() * Zoom / 2;
    static const int kForward[4][2][2] = {
        {{-1, 0}, {0, -1}}, {{0, -1}, {1, 0}}, {{1, 0}, {0, 1}}, {{0, 1}, {-1, 0}}};
    static const int kBack[4][2][2] = {
        {{0, 1}, {-1, 0}}, {{-1, 0}, {0, -1}}, {{0, -1}, {1, 0}}, {{1, 0}, {0, 1}}};
    // Each move is (a * A + b * B) along x and y for the new rotation.
    const auto& m = n > 0 ? kForward[EditRotation] : kBack[EditRotation];
    // Cells turn about the origin, so the origin has to move along with the rotation. With A = 6
    // and B = 7, a step from rotation 0 to 1 moves it by -7 in x and +6 in y.
    if (n != 0) {
        OriginX += m[0][0] * A + m[0][1] * B;
        OriginY += m[1][0] * A + m[1][1] * B;
    }
    if (redraw)
        Invalidate(kDirtyAll, nullptr);
}

void MbeEditView::ResetRotation() {
    EditRotation = 0;
    CenterView();
}

int MbeEditView::GetRotation(int which) const {
    return which == 12000 || which == 12001 ? EditRotation : 0;
}

void MbeEditView::SetShowFullBuilding(int flag) {
    ShowFullBuilding = flag;
    Invalidate(kDirtyAll, nullptr);
}

void MbeEditView::SetShowOffsets(int flag) {
    ShowOffsets = flag;
    Invalidate(kDirtyAll, nullptr);
}

void MbeEditView::SetShowGround(int flag) {
    ShowGround = flag;
    Invalidate(kDirtyAll, nullptr);
}

// Zoom 1 has tiles of 64 by 32 and zoom 2 of 32 by 16, so the larger number shows more cells. The
// tile sizes given to the constructor are replaced.
void MbeEditView::SetZoom(int z) {
    Zoom = std::clamp(z, 1, 2);
    ZoomDivisor = 1 << (Zoom - 1);
    TileWidth = 64 / ZoomDivisor;
    TileHeight = 32 / ZoomDivisor;
    Invalidate(kDirtyAll, nullptr);
}

// Picks a view cell at half the columns and about two thirds of the half rows, then solves
// ModelToView for the origin that puts the grid's middle there. With 6 columns, 15 half rows and
// zoom 1, column is 3 and halfRow 10, which gives the view cell -2, 8.
void MbeEditView::CenterView() {
    const int column = VisibleColumns() * Zoom / 2, halfRow = (VisibleHalfRows() * Zoom / 3) * 2;
    const int vx = column - halfRow / 2, vy = column + halfRow / 2 + halfRow % 2;
    int tx = X / 2, ty = Y / 2;
    if (EditRotation == 1 || EditRotation == 2)
        ty -= 1;
    if (EditRotation == 2 || EditRotation == 3)
        tx -= 1;
    switch (EditRotation) {
    case 1:
        OriginX = tx - vy, OriginY = ty + vx;
        break;
    case 2:
        OriginX = tx + vx, OriginY = ty + vy;
        break;
    case 3:
        OriginX = tx + vy, OriginY = ty - vx;
        break;
    default:
        OriginX = tx - vx, OriginY = ty - vy;
        break;
    }
    FollowFloorCount();
}

int MbeEditView::ScreenToCell(int sx, int sy, int* x, int* y, int* floor) {
    int32_t left = 0, top = 0;
    GetScreenOrigin(&left, &top);
    const double tw = TileWidth, th = TileHeight;
    const double u = (sx - left) + tw / 2, py = sy - top;
    // Undoes the diamond layout: the view axes run along the difference and the sum of the scaled
    // coordinates. With 64 by 32 tiles, a point 100, 40 from the corner has u = 132 and falls in
    // view cell 0, 3. floor is needed because a cast alone would round negative positions towards
    // 0 and into the wrong cell.
    const int vx = static_cast<int>(std::floor(u / tw - py / th));
    const int vy = static_cast<int>(std::floor(u / tw + py / th));
    int mx = 0, my = 0;
    ViewToModel(vx, vy, &mx, &my);
    if (x)
        *x = mx;
    if (y)
        *y = my;
    if (floor)
        *floor = CurrentFloor;
    // The cell is written out even when it lies outside the grid, and only the result tells;
    // TrackMouse relies on this.
    return InGrid(mx, my) ? 1 : 0;
}

void MbeEditView::BeginSelection(int sx, int sy) {
    int32_t left = 0, top = 0;
    GetScreenOrigin(&left, &top);
    // ScreenToCell does not check the window, so a press beside the view is turned away here.
    if (sx < left || sy < top || sx >= left + Width() || sy >= top + Height())
        return;
    int x = 0, y = 0;
    if (!ScreenToCell(sx, sy, &x, &y, nullptr))
        return;
    Dragging = true;
    DragStartX = DragX = x;
    DragStartY = DragY = y;
    SetSelection(x, y, x, y);
}

void MbeEditView::TrackMouse(int sx, int sy) {
    int x = 0, y = 0;
    ScreenToCell(sx, sy, &x, &y, nullptr);
    if (Dragging) {
        // Clamped, so that a drag beyond the grid extends the selection to its edge. The hover
        // cell below is not clamped and may lie outside.
        DragX = std::clamp(x, 0, X - 1);
        DragY = std::clamp(y, 0, Y - 1);
        SetSelection(DragStartX, DragStartY, DragX, DragY);
    } else {
        HoverX = x;
        HoverY = y;
        Invalidate(kDirtyAll, nullptr);
    }
}

// Ends only the drag; the selection itself stays.
void MbeEditView::EndSelection() {
    Dragging = false;
}

void MbeEditView::ScrollX(int n) {
    // One step to the right on the screen adds 1 to both view axes; the table is that step in
    // cells for each rotation. It has to match ViewToModel, as does the one in ScrollY, where a
    // step goes down the screen.
    static const int kStep[4][2] = {{1, 1}, {1, -1}, {-1, -1}, {-1, 1}};
    OriginX += kStep[EditRotation][0] * n;
    OriginY += kStep[EditRotation][1] * n;
    Invalidate(kDirtyAll, nullptr);
}

void MbeEditView::ScrollY(int n) {
    static const int kStep[4][2] = {{-1, 1}, {1, 1}, {1, -1}, {-1, -1}};
    OriginX += kStep[EditRotation][0] * n;
    OriginY += kStep[EditRotation][1] * n;
    Invalidate(kDirtyAll, nullptr);
}

// Replaces, empties or extends the dirty area. An added rectangle is first clipped to the view and
// ignored if nothing remains, then merged into one bounding box: 0, 0, 10, 10 and 50, 50, 60, 60
// become 0, 0, 60, 60.
void MbeEditView::Invalidate(int kind, const RECT* rect) {
    const RECT all{0, 0, Width(), Height()};
    if (kind == kDirtyAll) {
        DirtyRect = all;
    } else if (kind == kDirtyNone) {
        DirtyRect = RECT{0, 0, 0, 0};
    } else if (kind == kDirtyAdd && rect) {
        const RECT r{std::max(rect->left, all.left), std::max(rect->top, all.top),
                     std::min(rect->right, all.right), std::min(rect->bottom, all.bottom)};
        if (r.left >= r.right || r.top >= r.bottom)
            return;
        if (DirtyRect.left >= DirtyRect.right || DirtyRect.top >= DirtyRect.bottom)
            DirtyRect = r;
        else
            DirtyRect = RECT{std::min(DirtyRect.left, r.left), std::min(DirtyRect.top, r.top),
                             std::max(DirtyRect.right, r.right), std::max(DirtyRect.bottom, r.bottom)};
    }
}

int MbeEditView::OnCommand(WORD id, LPARAM value) {
    if (id != kFloorBarId)
        return SurfaceWindow::OnCommand(id, value);
    // The bar tells that it moved; a caller without the bar gives the position itself.
    const int position = FloorBar ? FloorBar->GetPos() : static_cast<int>(value);
    // Position 0 is the top floor, so with 5 floors it selects floor 4. Positions out of range are
    // clamped, and FloorBarPos is then worked out again from the floor actually chosen.
    CurrentFloor = std::clamp(Floors - position - 1, 0, Floors - 1);
    FloorBarPos = Floors - 1 - CurrentFloor;
    SendFloorHeight();
    Invalidate(kDirtyAll, nullptr);
    return 1;
}

// With flag 4 mouse moves and with flag 2 buttons go on to the editor; the preview swallows them.
int MbeEditView::OnMouseMove(int, int, WPARAM) {
    return Flags & kPassMoves ? 0 : 1;
}
// A result of 0 passes the event on and 1 consumes it. The four button handlers test the same
// flag, so a press and its release go the same way.
int MbeEditView::OnLButtonDown(int, int, WPARAM) {
    return Flags & kKeepsInfo ? 0 : 1;
}
int MbeEditView::OnLButtonUp(int, int, WPARAM) {
    return Flags & kKeepsInfo ? 0 : 1;
}
int MbeEditView::OnRButtonDown(int, int, WPARAM) {
    return Flags & kKeepsInfo ? 0 : 1;
}
int MbeEditView::OnRButtonUp(int, int, WPARAM) {
    return Flags & kKeepsInfo ? 0 : 1;
}
