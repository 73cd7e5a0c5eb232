// The edit view's building descriptions: the whole building or a turned selection written out, a
// description loaded in place of the building or imported into the clipboard.
#include "editors/mbe/MbeEditView.h"

#include "host/FileSystem.h"
#include "platform/DebugLog.h"
#include "world/buildings/ModuleBuildingFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

namespace {

// The readers' rules for a view of these capacities.
ModuleBuildingFile::Rules RulesFor(int xCap, int yCap, int floorCap, bool info) {
    // Load asks for the info only when the view keeps it, while Import always does. Limits come
    // from the view's capacities, which its tables must hold.
    ModuleBuildingFile::Rules rules;
    rules.who = "MbeEditView";
    rules.maxX = xCap;
    rules.maxY = yCap;
    rules.maxFloors = floorCap;
    rules.honourVersion = true;
    rules.keepWhenCut = true;
    rules.readInfo = info;
    rules.unknownZone = 4;
    return rules;
}

// opened separates a file that is not there from one that could not be read; the callers log only
// the first case themselves. The file is closed in both outcomes of the read.
bool ReadFile(const char* path, const ModuleBuildingFile::Rules& rules, ModuleBuildingFile* d, bool* opened) {
    std::FILE* file = host::OpenFile(path, "rb");
    *opened = file != nullptr;
    if (!file)
        return false;
    const bool ok = d->Read(file, path, rules);
    std::fclose(file);
    return ok;
}

} // namespace

// Fills a description with floors f0 to f1 of the range, turned by r quarter turns through
// SourceOf. Both ends of the range are inclusive and the floors must exist, as nothing is checked
// here. Odd turns swap width and depth, and with them the two offsets.
void MbeEditView::ReadRange(const RECT& range, int f0, int f1, int r, ModuleBuildingFile* out) const {
    const int w = range.right - range.left + 1, h = range.bottom - range.top + 1;
    const int ow = r % 2 ? h : w, oh = r % 2 ? w : h;
    out->Resize(ow, oh, f1 - f0 + 1);
    out->baseHeight = BaseHeight;
    for (int f = f0; f <= f1; ++f) {
        const int k = f - f0;
        const int s = OffsetX[f] != 0 || OffsetY[f] != 0 ? 1 : 0;
        for (int j = 0; j < oh; ++j)
            for (int i = 0; i < ow; ++i) {
                int x = 0, y = 0;
                if (!SourceOf(r, i, j, w, h, s, s, &x, &y))
                    continue;
                const uint16_t c = At(f, range.left + x, range.top + y);
                // The low two bits are the direction and turn with the building: direction 3 at r
                // = 2 becomes 1.
                if (c)
                    out->Cell(k, i, j) = static_cast<uint16_t>((c & ~3) | ((Direction(c) + r) & 3));
            }
        // A description holds each floor's own height, while the view holds running tops. Load and
        // Import add them up again.
        out->height[k] = static_cast<uint16_t>(OwnHeight(f));
        out->offsetX[k] = r % 2 ? OffsetY[f] : OffsetX[f];
        out->offsetY[k] = r % 2 ? OffsetX[f] : OffsetY[f];
    }
    // The ground goes along whichever floors are chosen, and without a shift, since floor offsets
    // do not move it.
    for (int j = 0; j < oh; ++j)
        for (int i = 0; i < ow; ++i) {
            int x = 0, y = 0;
            if (SourceOf(r, i, j, w, h, 0, 0, &x, &y))
                out->Ground(i, j) = At(FloorCap, range.left + x, range.top + y);
        }
    out->hasSurface = true;
}

// Writes the whole building unturned, or the selected floors as the view shows them. Returns 1 on
// success. SaveError tells a failed write from a refused floor range, which returns 0 with
// SaveError still 0.
int MbeEditView::Save(const char* path, int selectionOnly, int firstFloor, int lastFloor) {
    SaveError = 0;
    RECT range{0, 0, X - 1, Y - 1};
    int f0 = 0, f1 = Floors - 1, r = 0;
    if (selectionOnly && HasSelection()) {
        // The tool bar's range is -1 when its fields do not make one; nothing outside the floors is written.
        if (firstFloor < 0 || lastFloor >= Floors || firstFloor > lastFloor) {
            DebugLog("MbeEditView::Save: floors %d to %d are not floors of the building\n", firstFloor,
                     lastFloor);
            return 0;
        }
        range = Selection;
        f0 = firstFloor;
        f1 = lastFloor;
        r = EditRotation;
    }
    ModuleBuildingFile d;
    ReadRange(range, f0, f1, r, &d);
    if (Flags & kKeepsInfo) {
        // The placeholder goes into the view's own info, not just into the file.
        if (!Info.name[0])
            std::snprintf(Info.name, sizeof(Info.name), "(null)");
        d.hasInfo = true;
        d.info = Info;
    }
    // Written beside the description and put in its place only when whole, so that a failed save never
    // leaves half a building where a whole one was.
    host::ReplacingFile file(path, "wb");
    if (!file.file()) {
        SaveError = file.error();
        DebugLog("MbeEditView::Save: %s cannot be created\n", path);
        return 0;
    }
    // Cleared so that an older error is not taken for this one; a write that fails without setting
    // it is reported as EIO.
    errno = 0;
    if (!d.Write(file.file())) {
        SaveError = errno ? errno : EIO;
        DebugLog("MbeEditView::Save: %s was not written\n", path);
        return 0;
    }
    // Only now does the new file take the place of the old one, so this must follow a complete
    // write.
    if (!file.Commit()) {
        SaveError = file.error();
        DebugLog("MbeEditView::Save: %s was not written\n", path);
        return 0;
    }
    return 1;
}

void MbeEditView::DropUnknownModules(ModuleBuildingFile* d, const char* path) const {
    int dropped = 0;
    for (uint16_t& c : d->cells)
        if (ModuleNumber(c) > ModuleCount) {
            c = 0;
            ++dropped;
        }
    // A number past the list has no picture and no record: the cell stays empty instead.
    if (dropped)
        DebugLog("MbeEditView %s: %d cells name modules beyond the %d of the list, left empty\n", path,
                 dropped, ModuleCount);
}

// Reads into a separate description first, so that a file which fails to read leaves the present
// building untouched. The size outputs may be null and are set only on success.
int MbeEditView::Load(const char* path, int* outX, int* outY, int* outFloors) {
    ModuleBuildingFile d;
    bool opened = false;
    if (!ReadFile(path, RulesFor(XCap, YCap, FloorCap, Flags & kKeepsInfo), &d, &opened)) {
        if (!opened)
            DebugLog("MbeEditView::Load: %s cannot be opened\n", path);
        return 0;
    }
    // Without a module list there is nothing to compare the numbers with, so they are kept as
    // read.
    if (Modules)
        DropUnknownModules(&d, path);
    BaseHeight = d.baseHeight;
    Clear(0);
    int top = 0;
    for (int f = 0; f < d.F; ++f) {
        for (int y = 0; y < d.Y; ++y)
            for (int x = 0; x < d.X; ++x)
                At(f, x, y) = d.Cell(f, x, y);
        // Own heights become running tops: 12 and 8 give 12 and 20.
        top += d.height[f];
        FloorTop[f] = static_cast<uint16_t>(top);
        OffsetX[f] = d.offsetX[f];
        OffsetY[f] = d.offsetY[f];
    }
    // A view that keeps no info also ignores the ground of the description.
    if (Flags & kKeepsInfo) {
        if (d.hasInfo)
            Info = d.info;
        else
            std::snprintf(Info.name, sizeof(Info.name), "(null)");
        if (d.hasSurface)
            for (int y = 0; y < d.Y; ++y)
                for (int x = 0; x < d.X; ++x)
                    At(FloorCap, x, y) = d.Ground(x, y);
    }
    X = d.X;
    Y = d.Y;
    Floors = d.F;
    // Cells are stored unturned, so the view starts at rotation 0. Floor and selection are reset
    // because the old ones may lie outside the new building.
    EditRotation = 0;
    CurrentFloor = 0;
    SetSize(kAxisFloorCount, d.F);
    ClearSelection();
    CenterView();
    if (outX)
        *outX = X;
    if (outY)
        *outY = Y;
    if (outFloors)
        *outFloors = Floors;
    return 1;
}

// Replaces the clipboard and leaves the building alone; a failed read keeps the old clipboard. The
// cells count as already turned to the view, so a paste shows them as they would look at rotation
// 0.
int MbeEditView::Import(const char* path) {
    ModuleBuildingFile d;
    bool opened = false;
    if (!ReadFile(path, RulesFor(XCap, YCap, FloorCap, true), &d, &opened)) {
        if (!opened)
            DebugLog("MbeEditView::Import: %s cannot be opened\n", path);
        return 0;
    }
    if (Modules)
        DropUnknownModules(&d, path);
    ClipWidth = d.X;
    ClipDepth = d.Y;
    ClipFloors = d.F;
    // The layer after the last floor is the ground, where PasteFloor looks for it. It stays zero
    // when the description has none.
    ClipCells.assign(static_cast<size_t>(d.F + 1) * d.X * d.Y, 0);
    std::copy(d.cells.begin(), d.cells.end(), ClipCells.begin());
    if (d.hasSurface)
        std::copy(d.ground.begin(), d.ground.end(), ClipCells.begin() + static_cast<size_t>(d.F) * d.X * d.Y);
    ClipTop.assign(d.F, 0);
    int top = 0;
    for (int f = 0; f < d.F; ++f) {
        // The clipboard needs running tops, since PlacePasteFloors takes each floor's bottom from
        // the top of the one before.
        top += d.height[f];
        ClipTop[f] = static_cast<uint16_t>(top);
    }
    ClipOffsetX = d.offsetX;
    ClipOffsetY = d.offsetY;
    HasClip = true;
    return 1;
}
