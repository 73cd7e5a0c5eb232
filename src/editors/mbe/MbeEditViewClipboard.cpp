// The edit view's selection copies and pastes, turned by the view rotation.
#include "editors/mbe/MbeEditView.h"

#include <algorithm>

// Maps cell (i, j) of the turned copy back to the unturned w by h selection; for odd r the copy is
// h wide and w deep. sx and sy take one cell off the mirrored axes. With r = 1, w = 3 and h = 2,
// cell (0, 0) reads (0, 1), or (0, 0) when sy is 1. On false, x and y are written but lie outside
// the selection and must not be used.
bool MbeEditView::SourceOf(int r, int i, int j, int w, int h, int sx, int sy, int* x, int* y) {
    switch (r) {
    case 1:
        *x = j, *y = h - 1 - i - sy;
        break;
    case 2:
        *x = w - 1 - i - sx, *y = h - 1 - j - sy;
        break;
    case 3:
        *x = w - 1 - j - sx, *y = i;
        break;
    default:
        *x = i, *y = j;
        break;
    }
    return *x >= 0 && *y >= 0 && *x < w && *y < h;
}

// Returns 0 and keeps the former clipboard when there is no selection or the range holds no real
// floor.
int MbeEditView::CopySelection(int f0, int f1) {
    if (!HasSelection())
        return 0;
    // A floor range from the tool bar may be invalid (-1) or run past the top: only real floors are copied.
    f0 = std::max(f0, 0);
    f1 = std::min(f1, Floors - 1);
    if (f0 > f1)
        return 0;
    const int r = EditRotation;
    const int w = Selection.right - Selection.left + 1, h = Selection.bottom - Selection.top + 1;
    ClipWidth = r % 2 ? h : w;
    ClipDepth = r % 2 ? w : h;
    ClipFloors = f1 - f0 + 1;
    // One layer more than the floors: the last holds the ground and stays zero unless floor 0 is
    // copied.
    ClipCells.assign(static_cast<size_t>(ClipFloors + 1) * ClipWidth * ClipDepth, 0);
    ClipTop.assign(ClipFloors, 0);
    ClipOffsetX.assign(ClipFloors, 0);
    ClipOffsetY.assign(ClipFloors, 0);
    HasClip = true;
    int sum = 0;
    for (int i = 0; i < ClipFloors; ++i) {
        const int f = f0 + i;
        // Tops are summed from the first copied floor, not from the ground: own heights 4, 0 and 6
        // give tops 4, 4 and 10.
        sum += OwnHeight(f);
        ClipTop[i] = static_cast<uint16_t>(sum);
        ClipOffsetX[i] = r % 2 ? OffsetY[f] : OffsetX[f];
        ClipOffsetY[i] = r % 2 ? OffsetX[f] : OffsetY[f];
        const int sx = OffsetX[f] != 0, sy = OffsetY[f] != 0;
        for (int j = 0; j < ClipDepth; ++j)
            for (int k = 0; k < ClipWidth; ++k) {
                int x = 0, y = 0;
                if (!SourceOf(r, k, j, w, h, sx, sy, &x, &y))
                    continue;
                const uint16_t c = At(f, Selection.left + x, Selection.top + y);
                if (!c)
                    continue;
                // The mark less one is the rotation in which the pair is drawn upper first, so it
                // is stored relative to the current view. Mark 2 copied at rotation 1 becomes 1,
                // and pasting at rotation 3 makes that 4.
                const int m = ZSwapMark(c);
                ClipCell(i, k, j) =
                    MakeCell(ModuleNumber(c), m ? ((m - 1 - r) & 3) + 1 : 0, Direction(c) + r);
            }
    }
    if (f0 == 0)
        for (int j = 0; j < ClipDepth; ++j)
            for (int k = 0; k < ClipWidth; ++k) {
                int x = 0, y = 0;
                if (SourceOf(r, k, j, w, h, 0, 0, &x, &y))
                    ClipCell(ClipFloors, k, j) = At(FloorCap, Selection.left + x, Selection.top + y);
            }
    TrimClipboard();
    return 1;
}

// Removes floors without modules from the top down, so that an erase does not shift a floor still
// to be visited. A removed floor leaves its height to the one below: tops 4, 4 and 10 with an
// empty last floor become 4 and 10. At least one floor stays.
void MbeEditView::TrimClipboard() {
    if (!HasClip)
        return;
    const size_t layer = static_cast<size_t>(ClipWidth) * ClipDepth;
    auto empty = [&](int f) {
        return std::all_of(ClipCells.begin() + f * layer, ClipCells.begin() + (f + 1) * layer,
                           [](uint16_t c) { return c == 0; });
    };
    auto own = [&](int f) { return f == 0 ? ClipTop[0] : ClipTop[f] - ClipTop[f - 1]; };
    for (int f = ClipFloors - 1; f >= 0 && ClipFloors > 1; --f) {
        // The lowest floor has none below to take its height, so it may go only when that height
        // is zero.
        if (f == 0 && own(0) != 0)
            break;
        if (!empty(f))
            continue;
        if (f > 0)
            ClipTop[f - 1] = ClipTop[f];
        // The floors above, and the ground layer at the end, move down one place.
        ClipCells.erase(ClipCells.begin() + f * layer, ClipCells.begin() + (f + 1) * layer);
        ClipTop.erase(ClipTop.begin() + f);
        ClipOffsetX.erase(ClipOffsetX.begin() + f);
        ClipOffsetY.erase(ClipOffsetY.begin() + f);
        --ClipFloors;
    }
}

int MbeEditView::StartPaste(int flag) {
    if (!HasClip)
        return 0;
    PasteArmed = flag;
    return 1;
}

// Writes clipboard layer i around (x, y), turned back by the inverse of SourceOf. With ClipWidth 3
// at rotation 1, columns 0 to 2 land on y + 1 down to y - 1. Cells off the grid are dropped.
void MbeEditView::PasteFloor(int i, int f, int x, int y) {
    const int r = EditRotation, hw = ClipWidth / 2, hh = ClipDepth / 2;
    const bool layerIsGround = i == ClipFloors;
    const int sx = !layerIsGround && OffsetX[f] != 0, sy = !layerIsGround && OffsetY[f] != 0;
    for (int j = 0; j < ClipDepth; ++j)
        for (int k = 0; k < ClipWidth; ++k) {
            int tx, ty;
            switch (r) {
            case 1:
                tx = x + j - hh, ty = y + hw - k - sy;
                break;
            case 2:
                tx = x + hw - k - sx, ty = y + hh - j - sy;
                break;
            case 3:
                tx = x + hh - j - sx, ty = y + k - hw;
                break;
            default:
                tx = x + k - hw, ty = y + j - hh;
                break;
            }
            if (!InGrid(tx, ty))
                continue;
            const uint16_t c = ClipCell(i, k, j);
            // Ground is overwritten even by zero, while an empty module cell leaves what stands
            // there.
            if (layerIsGround) {
                At(FloorCap, tx, ty) = c;
                continue;
            }
            if (!c)
                continue;
            const int m = ZSwapMark(c);
            At(f, tx, ty) = MakeCell(ModuleNumber(c), m ? ((m - 1 + r) & 3) + 1 : 0, Direction(c) - r);
        }
}

// Finds or opens a building floor for each clipboard floor, going up from the current one. running
// is the height of the target's bottom above the starting floor's bottom, and b is the clipboard
// floor's bottom; the two must agree before cells go in. On -1 the floors are already partly
// changed, so the callers restore them.
int MbeEditView::PlacePasteFloors(int x, int y, bool cells) {
    const int r = EditRotation;
    int target = std::clamp(CurrentFloor, 0, Floors - 1);
    int running = 0;
    for (int i = 0; i < ClipFloors; ++i) {
        const int b = i == 0 ? 0 : ClipTop[i - 1];
        const int clipOwn = ClipTop[i] - b;
        const uint16_t ox = r % 2 ? ClipOffsetY[i] : ClipOffsetX[i];
        const uint16_t oy = r % 2 ? ClipOffsetX[i] : ClipOffsetY[i];
        while (running < b && target < Floors)
            running += OwnHeight(target++);
        bool matched = false;
        if (running > b) {
            // b falls inside the floor below: it is split at b and the upper part receives the paste.
            const int below = target - 1;
            // Tops 4 and 8 with b = 6 become 4, 6 and 8. The old top is kept here because the
            // floor below is lowered before the new one receives it.
            const uint16_t top = FloorTop[below];
            if (!OpenFloor(target, ox, oy))
                return -1;
            FloorTop[below] = static_cast<uint16_t>(FloorTop[below] - (running - b));
            FloorTop[target] = top;
            running = b;
        } else if (target >= Floors) {
            // The building ends below b, so a plain floor fills the gap: a building 4 high under a
            // first clipboard floor 6 high gets a filler of 2.
            if (running < b) {
                if (!OpenFloor(Floors, 0, 0))
                    return -1;
                FloorTop[Floors - 1] = static_cast<uint16_t>(FloorTop[Floors - 1] + (b - running));
                running = b;
                target = Floors;
            }
            if (!OpenFloor(Floors, ox, oy))
                return -1;
            FloorTop[Floors - 1] = static_cast<uint16_t>(FloorTop[Floors - 1] + clipOwn);
            target = Floors - 1;
        } else {
            int t = target;
            // Zero-height floors share one bottom, so passing them keeps the search at b; a floor
            // with height ends it.
            while (t < Floors && !(OffsetX[t] == ox && OffsetY[t] == oy) && OwnHeight(t) == 0)
                ++t;
            if (t < Floors && OffsetX[t] == ox && OffsetY[t] == oy) {
                target = t;
                matched = true;
            } else if (t < Floors) {
                // No floor of these offsets at this height: the target keeps its place as a zero-height
                // floor and a new one above it takes its height and the clipboard's offsets.
                if (!OpenFloor(t + 1, ox, oy))
                    return -1;
                FloorTop[t + 1] = FloorTop[t];
                FloorTop[t] = static_cast<uint16_t>(t ? FloorTop[t - 1] : 0);
                target = t + 1;
            } else {
                if (!OpenFloor(Floors, ox, oy))
                    return -1;
                FloorTop[Floors - 1] = static_cast<uint16_t>(FloorTop[Floors - 1] + clipOwn);
                target = Floors - 1;
            }
        }
        if (cells)
            PasteFloor(i, target, x, y);
        // The next clipboard floor starts at the same height, so the matched floor is stepped over
        // here or it could be taken twice. If it is 4 high, running exceeds b by 4 and the split
        // leaves it at zero height below the next one.
        if (clipOwn == 0 && matched && target < Floors)
            running += OwnHeight(target++);
    }
    return Floors;
}

int MbeEditView::Paste(int x, int y) {
    if (!HasClip)
        return 0;
    const int floors = Floors, current = CurrentFloor;
    const std::vector<uint16_t> top = FloorTop, ox = OffsetX, oy = OffsetY, cells = Cells;
    if (PlacePasteFloors(x, y, true) < 0) {
        // A paste that does not fit leaves the building as it was.
        Floors = floors;
        CurrentFloor = current;
        FloorTop = top;
        OffsetX = ox;
        OffsetY = oy;
        Cells = cells;
        return 0;
    }
    if (CurrentFloor == 0)
        PasteFloor(ClipFloors, 0, x, y);
    RemoveEmptyFloors();
    Invalidate(kDirtyAll, nullptr);
    return 1;
}

// A trial run of the paste that counts floors without writing modules. The count is taken before
// empty floors are removed, so Paste may end with fewer.
int MbeEditView::PasteFloorsNeeded() {
    if (!HasClip)
        return Floors;
    const int floors = Floors, current = CurrentFloor;
    const std::vector<uint16_t> top = FloorTop, ox = OffsetX, oy = OffsetY;
    // The walk inserts floors, which moves cells: they are put back with the tables. Each clipboard
    // floor inserts at most two floors, so the widened tables let the count pass the capacity.
    const std::vector<uint16_t> cells = Cells;
    const size_t room = static_cast<size_t>(FloorCap + 2 * ClipFloors + 1);
    FloorTop.resize(room, 0);
    OffsetX.resize(room, 0);
    OffsetY.resize(room, 0);
    const int result = PlacePasteFloors(0, 0, false);
    // After a failure Floors holds the count reached so far, so it must be read before the old
    // value is put back.
    const int reached = result < 0 ? Floors : result;
    Floors = floors;
    CurrentFloor = current;
    FloorTop = top;
    OffsetX = ox;
    OffsetY = oy;
    Cells = cells;
    return reached;
}
