/*
 * Holds a building as a stack of floors, each a grid of 16-bit module codes, over one grid of
 * ground values, and turns these into map cells, heights, masks and pictures. The data comes from
 * a description file or a city record, and both ways end in Finish, which derives the anchor, the
 * construction kinds and the top cell. Calls that take turned footprint coordinates bring them
 * back to stored ones with RotatePoint before reading the grids. Floors may be shifted by half a
 * cell, which ModuleAt and FloorShift account for. A refused type has no arrays, and a null cells
 * pointer makes placing and drawing do nothing.
 */
#include "world/buildings/ModuleBuilding.h"

#include "host/FileSystem.h"
#include "platform/DebugLog.h"
#include "platform/FileData.h"
#include "platform/graphics/Display.h"
#include "platform/graphics/Draw.h"
#include "platform/graphics/Projection.h"
#include "world/buildings/ModuleBuildingFile.h"
#include "world/mapview/ConstructGrid.h"
#include "world/mapview/MapView.h"
#include "world/units/NodeUnitClass.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

// The pool is built on the first call, so a building can be made even by a global constructor that
// runs before this file's own globals are set up. The operators below go through this function for
// that reason.
Pool& ModuleBuildingPoolOf() {
    static Pool pool(3000, sizeof(ModuleBuilding), alignof(ModuleBuilding));
    return pool;
}
Pool& ModuleBuildingPool = ModuleBuildingPoolOf();
// Called after each sinking step with the clipped screen rectangle and the step number, counted
// from 1. While it is null the steps run without a callback.
void (*SinkFrameHook)(const RECT& screen, int step) = nullptr;

namespace {

constexpr DWORD kKeyedBlt = DDBLT_KEYSRC | DDBLT_WAIT;
constexpr int kPanelBlack = 237;
constexpr int kMaxSinkSteps = 400;

// A module code holds the module number in bits 5 to 15, a hint in bits 2 to 4 and a quarter turn
// in bits 0 and 1. Module 100 with hint 3 and turn 2 is 3200 + 12 + 2 = 3214.
int ModuleId(uint16_t cell) {
    return cell >> 5;
}
int ModuleHint(uint16_t cell) {
    return (cell >> 2) & 7;
}
int ModuleRotation(uint16_t cell) {
    return cell & 3;
}

// Bytes are joined low first, whatever the host's own order. On a short read the value is left
// unchanged.
bool ReadI32(std::FILE* file, int32_t* value) {
    uint8_t b[4];
    if (std::fread(b, 1, 4, file) != 4)
        return false;
    *value = static_cast<int32_t>(b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<uint32_t>(b[3]) << 24));
    return true;
}
bool WriteI32(std::FILE* file, int32_t value) {
    const uint8_t b[4] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                          static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
    return std::fwrite(b, 1, 4, file) == 4;
}
// Stops at the first short read with the earlier elements already filled, so the caller has to
// throw the array away on false.
bool ReadU16s(std::FILE* file, uint16_t* out, long n) {
    for (long i = 0; i < n; ++i) {
        uint8_t b[2];
        if (std::fread(b, 1, 2, file) != 2)
            return false;
        out[i] = static_cast<uint16_t>(b[0] | (b[1] << 8));
    }
    return true;
}
bool WriteU16s(std::FILE* file, const uint16_t* in, long n) {
    for (long i = 0; i < n; ++i) {
        const uint8_t b[2] = {static_cast<uint8_t>(in[i]), static_cast<uint8_t>(in[i] >> 8)};
        if (std::fwrite(b, 1, 2, file) != 2)
            return false;
    }
    return true;
}

// The footprint the sinking grid covers, for its steps.
struct SinkArea {
    int x = 0, y = 0, w = 0, h = 0;
} sinkArea;

// Moves each cell of the area one step towards its target depth, clamped so that it does not
// overshoot. The answer turns false once no cell moved, which ends the animation.
bool SinkStep() {
    bool more = false;
    for (int y = sinkArea.y; y < sinkArea.y + sinkArea.h; ++y)
        for (int x = sinkArea.x; x < sinkArea.x + sinkArea.w; ++x)
            if (ConstructCell* c = ConstructGrid::Lookup(x, y); c && c->depth < c->targetDepth) {
                c->depth = static_cast<int16_t>(std::min<int>(c->targetDepth, c->depth + kSinkPixelsPerStep));
                more = true;
            }
    return more;
}

} // namespace

bool DecodeModuleToken(const char* word, uint16_t* cell) {
    // A token is three digits and one more character; anything after the fourth is ignored. On
    // failure the cell is left as it was.
    if (!word || std::strlen(word) < 4)
        return false;
    for (int i = 0; i < 3; ++i)
        if (!std::isdigit(static_cast<unsigned char>(word[i])))
            return false;
    const int id = 100 * (word[0] - '0') + 10 * (word[1] - '0') + (word[2] - '0');
    const unsigned char c = static_cast<unsigned char>(word[3]);
    int low;
    if (std::isdigit(c)) {
        const int d = c - '0';
        // A digit gives only the turn, with 0 and 1 both meaning none: "0123" is module 12 with
        // turn 2, so 12 * 32 + 2 = 386.
        low = (d >= 1 ? d - 1 : 0) % 4;
    } else {
        // Other characters carry a turn and a hint in their code. For "012A" the A is 65: turn 65
        // % 4 = 1 and hint 65 / 16 = 4, which gives 384 + 16 + 1 = 401.
        low = (c % 4) | (((c / 16) % 8) << 2);
    }
    // Module 0 is an empty cell whatever its fourth character: a cell is empty exactly when it is 0.
    *cell = id ? static_cast<uint16_t>((id << 5) | low) : uint16_t{0};
    return true;
}

uint16_t DecodeSurfaceToken(long n) {
    if (n < 0)
        return 0;
    // The last five decimal digits are packed into bit fields of 4, 4, 3 and 5 bits. 12305 becomes
    // 1 + 16 * 2 + 256 * 3 + 2048 * 5 = 11041. The final pair has room for 0 to 31 only; the cast
    // drops higher bits.
    const long d1 = (n / 10000) % 10, d2 = (n / 1000) % 10, d3 = (n / 100) % 10, d45 = n % 100;
    return static_cast<uint16_t>(d1 + 16 * d2 + 256 * (d3 % 8) + 2048 * d45);
}

void SetTileSurface(int x, int y, uint16_t value, int clear) {
    _MapUnit* cell = TheMapView.Cell(x, y);
    if (!cell)
        return;
    // A zero low nibble leaves the cell's terrain as it is, while the high byte is stored in any
    // case.
    if (value & 15)
        cell->SetTerrain(value & 7, (value >> 4) & 7);
    cell->At(2) = static_cast<uint8_t>(value >> 8);
    // Placing a building clears the old unit word before its own is written. Laying the ground
    // again under a standing building passes 0, so that the building stays in the cell.
    if (clear) {
        cell->unit = 0;
        TheMapView.NoteUnitAt(cell);
    }
}

void* ModuleBuilding::operator new(std::size_t) noexcept {
    return ModuleBuildingPoolOf().New();
}
void ModuleBuilding::operator delete(void* record) noexcept {
    ModuleBuildingPoolOf().Delete(record);
}

ModuleBuilding::ModuleBuilding(const char* name, const char* folder, int customFlag) : BuildingType(Module) {
    // The name is stored before the file is opened, so a type whose file is missing still carries
    // it, with readOk left false.
    std::snprintf(kindName, sizeof(kindName), "%s", name);
    const std::string path = std::string(folder ? folder : "Description") + "\\" + name + ".mdl";
    std::FILE* file = host::OpenFile(path.c_str(), "r");
    if (!file)
        return;
    custom = customFlag;
    readOk = ReadDescription(file, path.c_str());
    std::fclose(file);
    if (!readOk) {
        FreeArrays();
        // The sizes are zeroed along with the arrays, so the loops over floors and footprint find
        // nothing to visit.
        XSize = YSize = floors = cellsPerFloor = 0;
        std::memset(&info, 0, sizeof(info));
        return;
    }
    Finish();
}

ModuleBuilding::ModuleBuilding(std::FILE* file, int, int customFlag) : BuildingType(Module) {
    custom = customFlag;
    // Load calls Finish itself and reports through readOk, which is what a caller of this
    // constructor has to look at.
    Load(file);
}

ModuleBuilding::~ModuleBuilding() {
    FreeArrays();
}

void ModuleBuilding::FreeArrays() {
    delete[] cells;
    delete[] ground;
    delete[] floorBase;
    delete[] floorShift;
    // The null pointers make a second call harmless and are what the other methods test to tell an
    // unusable type.
    cells = ground = floorBase = floorShift = nullptr;
}

bool ModuleBuilding::Allocate() {
    // The limits are checked before any size is multiplied, so a wild value from a file cannot
    // overflow or ask for a huge block. Existing arrays are not freed here; FreeArrays must come
    // first when a type is loaded again.
    if (XSize < 1 || YSize < 1 || XSize > kMaxSide || YSize > kMaxSide || floors < 1 || floors > kMaxFloors)
        return false;
    cellsPerFloor = XSize * YSize;
    cells = new uint16_t[static_cast<size_t>(floors) * cellsPerFloor]();
    ground = new uint16_t[cellsPerFloor]();
    // One entry more than there are floors: entry f is the base of floor f and the last is the top
    // of the highest floor. The empty parentheses zero the array, so floor 0 starts at 0.
    floorBase = new uint16_t[floors + 1]();
    floorShift = new uint16_t[2 * (floors + 1)]();
    return true;
}

bool ModuleBuilding::ReadDescription(std::FILE* file, const char* path) {
    ModuleBuildingFile d;
    ModuleBuildingFile::Rules rules;
    rules.maxX = rules.maxY = kMaxSide;
    rules.maxFloors = kMaxFloors;
    if (!d.Read(file, path, rules))
        return false;
    XSize = d.X;
    YSize = d.Y;
    floors = d.F;
    baseHeight = d.baseHeight;
    if (!Allocate())
        return false;
    std::copy(d.cells.begin(), d.cells.end(), cells);
    std::copy(d.ground.begin(), d.ground.end(), ground);
    for (int f = 0; f < floors; ++f) {
        // Heights become running sums: floors of 40, 39 and 39 give the bases 0, 40, 79 and 118.
        floorBase[f + 1] = static_cast<uint16_t>(floorBase[f] + d.height[f]);
        floorShift[2 * f] = d.offsetX[f];
        floorShift[2 * f + 1] = d.offsetY[f];
    }
    info = d.info;
    return true;
}

int ModuleBuilding::Load(std::FILE* file) {
    // The old arrays go first, and readOk is false until everything has been read, so each early
    // return leaves a type that draws nothing.
    FreeArrays();
    int32_t cpf = 0;
    readOk = false;
    if (!ReadI32(file, &XSize) || !ReadI32(file, &YSize) || !ReadI32(file, &floors) || !ReadI32(file, &cpf) ||
        !ReadI32(file, &baseHeight) || !ReadI32(file, &count) || !ReadBuildingInfo(file, &info)) {
        DebugLog("LoadModuleBuilding: record cut short\n");
        XSize = YSize = floors = 0;
        return 0;
    }
    // The cell count is stored beside the sizes; one that disagrees would index past the arrays.
    if (!Allocate() || cpf != XSize * YSize) {
        DebugLog("LoadModuleBuilding: %d x %d cells (%d), %d floors refused\n", XSize, YSize, cpf, floors);
        FreeArrays();
        XSize = YSize = floors = cellsPerFloor = 0;
        return 0;
    }
    // The order of the four arrays is the one Save writes; changing one side alone would misread
    // the city file.
    if (!ReadU16s(file, cells, static_cast<long>(floors) * cellsPerFloor) ||
        !ReadU16s(file, ground, cellsPerFloor) || !ReadU16s(file, floorBase, floors + 1) ||
        !ReadU16s(file, floorShift, 2 * (floors + 1))) {
        DebugLog("LoadModuleBuilding: arrays cut short\n");
        FreeArrays();
        XSize = YSize = floors = cellsPerFloor = 0;
        return 0;
    }
    readOk = true;
    Finish();
    return 1;
}

int ModuleBuilding::Save(std::FILE* file) {
    bool ok = WriteI32(file, XSize) && WriteI32(file, YSize) && WriteI32(file, floors) &&
              WriteI32(file, cellsPerFloor) && WriteI32(file, baseHeight) && WriteI32(file, count) &&
              WriteBuildingInfo(file, info);
    // A type without arrays writes its header alone. Its sizes are then zero, and Load refuses
    // such a record before it looks for arrays.
    if (ok && cells)
        ok = WriteU16s(file, cells, static_cast<long>(floors) * cellsPerFloor) &&
             WriteU16s(file, ground, cellsPerFloor) && WriteU16s(file, floorBase, floors + 1) &&
             WriteU16s(file, floorShift, 2 * (floors + 1));
    return ok ? 1 : 0;
}

// Runs only after the arrays and the information record are filled: the anchor and top cell are
// searched in the grids, and the site kinds depend on zone and capacity.
void ModuleBuilding::Finish() {
    FindAnchor();
    ChooseSiteKinds(&siteKind, &topKind);
    topSide = FindTopCell();
}

bool ModuleBuilding::HasContent(int bx, int by) const {
    return ModuleAt(bx, by) != 0 || GroundAt(bx, by) != 0;
}

void ModuleBuilding::FindAnchor() {
    for (int y = 0; y < YSize; ++y)
        for (int x = 0; x < XSize; ++x)
            if (HasContent(x, y)) {
                // The anchor is the first cell with any content, row by row in the unturned
                // footprint. AddAnchorOffset turns it when a placed building asks.
                anchor[0] = static_cast<uint16_t>(x);
                anchor[1] = static_cast<uint16_t>(y);
                return;
            }
}

uint16_t ModuleBuilding::ModuleAt(int x, int y) const {
    if (!cells || x < 0 || y < 0 || x >= XSize || y >= YSize)
        return 0;
    for (int f = 0; f < floors; ++f) {
        // Any shift other than zero makes a module reach into the next cell along that axis. A
        // module stored at (2, 3) on a floor shifted in x therefore also answers for (3, 3).
        const bool xs = floorShift[2 * f] != 0, ys = floorShift[2 * f + 1] != 0;
        if (uint16_t c = CellAt(f, x, y); ModuleId(c))
            return c;
        if (!xs && !ys)
            continue;
        if (xs && ys && x >= 1 && y >= 1)
            if (uint16_t c = CellAt(f, x - 1, y - 1); ModuleId(c))
                return c;
        if (xs && x >= 1)
            if (uint16_t c = CellAt(f, x - 1, y); ModuleId(c))
                return c;
        if (ys && y >= 1)
            if (uint16_t c = CellAt(f, x, y - 1); ModuleId(c))
                return c;
    }
    return 0;
}

int ModuleBuilding::FindTopCell() {
    // The -1 values stay when no cell qualifies, and DrawTopKind takes them as a sign to draw
    // nothing.
    topCell[0] = topCell[1] = topNeighbour[0] = topNeighbour[1] = -1;
    for (int f = floors - 1; f >= 0; --f)
        for (int y = 0; y < YSize; ++y)
            for (int x = 0; x < XSize; ++x) {
                if (!ModuleId(CellAt(f, x, y)))
                    continue;
                // Takes the highest module and a neighbour inside the footprint, and records where
                // that neighbour lies: 2 for x + 1, 3 for y + 1, 0 for x - 1, 1 for y - 1.
                // DrawTopKind adds the turns to this number.
                int side = -1, nx = 0, ny = 0;
                if (x + 1 < XSize)
                    side = 2, nx = x + 1, ny = y;
                else if (y + 1 < YSize)
                    side = 3, nx = x, ny = y + 1;
                else if (x >= 1)
                    side = 0, nx = x - 1, ny = y;
                else if (y >= 1)
                    side = 1, nx = x, ny = y - 1;
                // Only a footprint of a single cell has no neighbour at all.
                if (side < 0)
                    continue;
                topCell[0] = static_cast<int16_t>(x);
                topCell[1] = static_cast<int16_t>(y);
                topNeighbour[0] = static_cast<int16_t>(nx);
                topNeighbour[1] = static_cast<int16_t>(ny);
                return side;
            }
    return 0;
}

void ModuleBuilding::ExportToEditView(ModuleEditTarget* view, int xOffset, int yOffset) const {
    if (!view || !cells || floors < 1)
        return;
    view->SetSize(8, floors);
    for (int f = 0; f < floors; ++f) {
        // The stored bases are running sums, so the difference of two gives back the single
        // floor's height. The ground goes out further down as floor -1.
        view->SetFloorHeight(floorBase[f + 1] - floorBase[f], f);
        view->SetFloorInfo(1, floorShift[2 * f], f);
        view->SetFloorInfo(2, floorShift[2 * f + 1], f);
        for (int y = 0; y < YSize; ++y)
            for (int x = 0; x < XSize; ++x)
                view->SetCell(x + xOffset, y + yOffset, f, CellAt(f, x, y));
    }
    for (int y = 0; y < YSize; ++y)
        for (int x = 0; x < XSize; ++x)
            view->SetCell(x + xOffset, y + yOffset, -1, GroundAt(x, y));
    view->SetBaseHeight(baseHeight);
}

int ModuleBuilding::GetFloorCount() {
    return floors;
}

int ModuleBuilding::GetCellHeight(int x, int y, int flag) {
    if (!cells || x < 0 || y < 0 || x >= XSize || y >= YSize)
        return -1;
    // Gives the base of the highest floor with a module in this cell, not the top of that module.
    // A module reaching in from a shifted neighbour does not count. Flag 1 makes a cell with only
    // ground answer 0 instead of -1.
    for (int f = floors - 1; f >= 0; --f)
        if (ModuleId(CellAt(f, x, y)))
            return floorBase[f];
    return flag == 1 && GroundAt(x, y) != 0 ? 0 : -1;
}

int ModuleBuilding::GetTopHeight() {
    // This is the base of the top floor, not the roof. StepConstruction compares the rising stage
    // with it.
    return floors > 0 && floorBase ? floorBase[floors - 1] : 0;
}

int ModuleBuilding::IsEmptyAt(int x, int y, int height, int direction) {
    TilePointU16 b;
    RotatePoint(&b, x, y, direction);
    // The turned point is unsigned, so a coordinate below zero wraps to a large number and is
    // caught by the same test.
    if (!cells || b.x >= XSize || b.y >= YSize)
        return 1;
    // From height 0 upwards, ground or a custom zone takes the cell. A negative height skips this
    // test and asks about modules on any floor.
    if (height >= 0 && (GroundAt(b.x, b.y) != 0 || IsCustomZone()))
        return 0;
    // Floors that start above the asked height leave room beneath them: with a single module at
    // base 79 and no ground, the cell is empty at height 40 but taken at 79.
    for (int f = 0; f < floors; ++f)
        if ((height < 0 || floorBase[f] <= height) && ModuleId(CellAt(f, b.x, b.y)))
            return 0;
    return 1;
}

uint8_t* ModuleBuilding::CreateMask(int direction) {
    const int w = GetXSize(direction), h = GetYSize(direction);
    // At least one byte is allocated, and all are zero, so a type without data still returns an
    // array the caller can free.
    uint8_t* mask = new uint8_t[std::max(1, w * h)]();
    if (!cells)
        return mask;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            TilePointU16 b;
            RotatePoint(&b, x, y, direction);
            bool any = GroundAt(b.x, b.y) != 0;
            for (int f = 0; f < floors && !any; ++f)
                any = ModuleId(CellAt(f, b.x, b.y)) != 0;
            mask[y * w + x] = any ? 1 : 0;
        }
    return mask;
}

void ModuleBuilding::AddAnchorOffset(TilePointU16* p, int direction) {
    const int ax = anchor[0], ay = anchor[1];
    int dx = ax, dy = ay;
    // The anchor turns with the footprint. In a 4 by 3 building with its anchor at (1, 0),
    // direction 1 gives (2, 1), direction 2 gives (2, 2) and direction 3 gives (0, 2).
    switch (direction) {
    case 1:
        dx = YSize - ay - 1, dy = ax;
        break;
    case 2:
        dx = XSize - ax - 1, dy = YSize - ay - 1;
        break;
    case 3:
        dx = ay, dy = XSize - ax - 1;
        break;
    default:
        break;
    }
    p->x = static_cast<uint16_t>(p->x + dx);
    p->y = static_cast<uint16_t>(p->y + dy);
}

void ModuleBuilding::ApplySurfaceAt(int x, int y, int anchorX, int anchorY, int direction) {
    if (!cells)
        return;
    TilePointU16 b;
    RotatePoint(&b, x - anchorX, y - anchorY, direction);
    if (b.x >= XSize || b.y >= YSize)
        return;
    // The ground is laid without clearing the unit, and a cell with no ground value keeps its
    // present surface.
    if (uint16_t g = GroundAt(b.x, b.y))
        SetTileSurface(x, y, g, 0);
}

int ModuleBuilding::IsCustomBuilding() {
    return custom;
}

void ModuleBuilding::PlaceOnMap(int x, int y, int direction, UnitBaseClass* unit) {
    if (!cells)
        return;
    const int w = GetXSize(direction), h = GetYSize(direction);
    for (int cy = y; cy < y + h; ++cy)
        for (int cx = x; cx < x + w; ++cx) {
            _MapUnit* cell = TheMapView.Cell(cx, cy);
            if (!cell)
                continue;
            TilePointU16 b;
            RotatePoint(&b, cx - x, cy - y, direction);
            const uint16_t g = GroundAt(b.x, b.y);
            // Cells without module or ground are holes and keep whatever stands there.
            // RemoveFromMap skips the same cells.
            if (!ModuleAt(b.x, b.y) && !g)
                continue;
            // The old unit is cleared along with the new ground, so such a cell does not go on to
            // be shared with what stood there before.
            if (g)
                SetTileSurface(cx, cy, g, 1);
            if (IsPublic() && !IsCustomZone()) {
                MarkPublicCell(cell);
                if (cell->unit && MapView::IsCellCode(cell->unit) && (cell->unit & 0xC000) == 0) {
                    cell->unit = 0;
                    TheMapView.NoteUnitAt(cell);
                }
            }
            // Where another unit stands and the building has nothing at height 0, as under an
            // overhang, a node holds both words. In all other cases the building's word replaces
            // the old one.
            if (TheMapView.GetUnitKind(cx, cy) != 0 && IsEmptyAt(cx - x, cy - y, 0, direction))
                new NodeUnitClass(cx, cy, cell->unit, WordOfUnit(unit));
            else
                TheMapView.SetUnit(cx, cy, WordOfUnit(unit));
        }
}

void ModuleBuilding::RemoveFromMap(int x, int y, UnitBaseClass* unit, int rubble) {
    const int direction = UnitDirection(unit);
    if (!cells)
        return;
    const int w = GetXSize(direction), h = GetYSize(direction);
    // The sinking is played while the cells still name the building; once they are cleared it
    // could no longer be found there to be drawn.
    if (MapView::ProjectionValid()) {
        RECT rect{0, 0, 0, 0};
        GetSpriteRect(&rect, 0, (ViewRotation + direction) % 4, ZoomLevel);
        GetScreenRect(&rect, x, y, direction, ViewRotation, ZoomScale);
        // Only a unit in state 0 sinks. An empty building leaves left greater than right, which is
        // tested before clipping, and a rectangle wholly off the screen is dropped after it.
        if (unit && unit->GetState() == 0 && rect.left < rect.right && ClipRect(&rect, &ScreenClipRect) &&
            rect.left < rect.right && rect.top < rect.bottom) {
            PrimeSinkGrid(x, y, w, h, direction);
            PlaySinkAnimation(rect);
        }
    }
    const uintptr_t word = WordOfUnit(unit);
    for (int cy = y; cy < y + h; ++cy)
        for (int cx = x; cx < x + w; ++cx) {
            _MapUnit* cell = TheMapView.Cell(cx, cy);
            if (!cell)
                continue;
            TilePointU16 b;
            RotatePoint(&b, cx - x, cy - y, direction);
            if (!HasContent(b.x, b.y))
                continue;
            // A shared cell only loses this building's node, so the other unit stays. Rubble and
            // the development reset apply only where the building held the cell alone.
            if (NodeUnitClass* first = NodeOfWord(cell->unit)) {
                NodeUnitClass* previous = nullptr;
                for (NodeUnitClass* node = first; node; previous = node, node = node->next)
                    if (node->held == word) {
                        node->RemoveUnit(previous, first);
                        delete node;
                        // The node is gone, so its next pointer must not be read again.
                        break;
                    }
            } else if (cell->unit == word) {
                if (rubble) {
                    TheMapView.SetRandom8000Code(cx, cy, -1);
                } else {
                    cell->unit = 0;
                    TheMapView.NoteUnitAt(cell);
                }
                TheMapView.SetDevelopState(cx, cy, 0, 0);
            }
        }
}

void ModuleBuilding::PrimeSinkGrid(int x, int y, int w, int h, int direction) {
    ConstructGrid::Start(x, y, w, h);
    sinkArea = {x, y, w, h};
    // Sprites are picked by the turn the viewer sees, because their height decides how far each
    // cell has to sink.
    const int r = (ViewRotation + direction) % 4;
    for (int cy = 0; cy < h; ++cy)
        for (int cx = 0; cx < w; ++cx) {
            TilePointU16 b;
            RotatePoint(&b, cx, cy, direction);
            int top = 0;
            for (int f = 0; f < floors; ++f) {
                const uint16_t c = CellAt(f, b.x, b.y);
                if (!ModuleId(c))
                    continue;
                FileData* sprite = TheMapView.GetKindSprite(ModuleId(c), (ModuleRotation(c) + r) % 4);
                // The target is the highest sprite top in screen pixels: a base of 79 and a sprite
                // of 60 at scale 0.5 give 69. SetTarget counts cells from the grid's start,
                // whereas Lookup takes map cells.
                top = std::max(top,
                               static_cast<int>((floorBase[f] + (sprite ? sprite->height : 0)) * ZoomScale));
            }
            if (top > 0)
                ConstructGrid::SetTarget(cx, cy, top);
        }
}

int ModuleBuilding::PlaySinkAnimation(const RECT& screen) {
    int step = 0;
    // The step limit ends the loop even if some cell has not reached its target.
    while (step < kMaxSinkSteps && SinkStep()) {
        ++step;
        if (SinkFrameHook)
            SinkFrameHook(screen, step);
    }
    // The grid is dropped at the end; as long as it covers a cell, DrawTopKind draws nothing
    // there.
    ConstructGrid::Clear();
    sinkArea = {};
    return step;
}

int ModuleBuilding::FloorShift(int bx, int by, int floor, int r, double scale, int* index, int* dx,
                               int* dy) const {
    // Finds the stored cell whose module is painted from this cell, and its pixel offset. A
    // shifted module straddles two cells and is painted from the nearer one, so each shift moves
    // it up by 8 and sideways by 16. With both shifts in turn 0 the source is (bx, by - 1) and the
    // offset (0, -16) at full scale.
    const bool xs = floorShift[2 * floor] != 0, ys = floorShift[2 * floor + 1] != 0;
    int cx = bx, cy = by, ox = 0, oy = 0;
    constexpr int sx = 16, sy = 8;
    if (xs) {
        switch (r) {
        case 0:
            // A module pushed over the footprint's edge is not painted. The answer 0 leaves index,
            // dx and dy unset, so callers test it before they use them.
            if (bx >= XSize - 1)
                return 0;
            ox += sx, oy -= sy;
            break;
        case 1:
            if (bx < 1)
                return 0;
            cx = bx - 1, ox -= sx, oy -= sy;
            break;
        case 2:
            if (bx < 1)
                return 0;
            cx = bx - 1, ox += sx, oy -= sy;
            break;
        default:
            if (bx >= XSize - 1)
                return 0;
            ox -= sx, oy -= sy;
            break;
        }
    }
    if (ys) {
        switch (r) {
        case 0:
            if (by < 1)
                return 0;
            cy = by - 1, ox -= sx, oy -= sy;
            break;
        case 1:
            if (by < 1)
                return 0;
            cy = by - 1, ox += sx, oy -= sy;
            break;
        case 2:
            if (by >= YSize - 1)
                return 0;
            ox -= sx, oy -= sy;
            break;
        default:
            if (by >= YSize - 1)
                return 0;
            ox += sx, oy -= sy;
            break;
        }
    }
    *index = floor * cellsPerFloor + cy * XSize + cx;
    *dx = static_cast<int>(ox * scale);
    *dy = static_cast<int>(oy * scale);
    return 1;
}

int ModuleBuilding::DrawCell(int cellX, int cellY, int cellLevel, int anchorX, int anchorY, int,
                             int direction, int stage) {
    if (!cells || !MapView::ProjectionValid() || direction < 0 || direction > 3)
        return 0;
    TilePointU16 b;
    RotatePoint(&b, cellX - anchorX, cellY - anchorY, direction);
    if (b.x >= XSize || b.y >= YSize)
        return -1;
    const int r = (ViewRotation + direction) % 4;
    // A rising building shows only its site layers and perhaps the top kind; its modules appear
    // once the stage is back at 0.
    if (stage > 0) {
        DrawSiteLayers(cellX, cellY, cellLevel, siteKind, GetCellHeight(b.x, b.y, 0), stage);
        DrawTopKind(cellX, cellY, cellLevel, b.x, b.y, stage, direction);
        return 1;
    }
    for (int f = 0; f < floors;) {
        const uint16_t c = CellAt(f, b.x, b.y);
        const int lift = floorBase[f] - baseHeight;
        int step = 1;
        // A hint of r + 1 pairs two floors in that one view: the next floor's module is painted
        // first, at this floor's height, then this floor's own, and the next floor is skipped.
        // Hint 3 acts only when r is 2, and hint 0 never does.
        if (ModuleHint(c) == r + 1 && f + 1 < floors) {
            const uint16_t up = CellAt(f + 1, b.x, b.y);
            if (ModuleId(up))
                TheMapView.DrawSingleUnit(cellX, cellY, cellLevel, ModuleId(up),
                                          (ModuleRotation(up) + direction) % 4, lift, 0, 0);
            step = 2;
        }
        int index = 0, dx = 0, dy = 0;
        if (FloorShift(b.x, b.y, f, r, ZoomScale, &index, &dx, &dy) && ModuleId(cells[index]))
            TheMapView.DrawSingleUnit(cellX, cellY, cellLevel, ModuleId(cells[index]),
                                      (ModuleRotation(cells[index]) + direction) % 4, lift, dx, dy);
        f += step;
    }
    return 1;
}

void ModuleBuilding::DrawTopKind(int cellX, int cellY, int cellLevel, int bx, int by, int stage,
                                 int direction) {
    if (!topKind || topCell[0] < 0 || ConstructGrid::Lookup(cellX, cellY))
        return;
    // The top kind belongs to a pair of cells and is painted from the one nearer the viewer. That
    // is the neighbour when the turned side is 0 or 3, otherwise the top cell itself.
    const int t = (topSide + direction + ViewRotation) % 4;
    const bool onNeighbour = t == 0 || t == 3;
    const int tx = onNeighbour ? topNeighbour[0] : topCell[0],
              ty = onNeighbour ? topNeighbour[1] : topCell[1];
    if (bx != tx || by != ty)
        return;
    // The layers are counted at the top cell even when the neighbour does the painting, so the
    // sprite keeps one height in all views.
    const int k = ConstructionLayers(GetCellHeight(topCell[0], topCell[1], 0), stage);
    FileData* sprite = TheMapView.GetKindSprite(topKind, t);
    if (!sprite)
        return;
    POINT box;
    TheMapView.CellToScreen(cellX, cellY, cellLevel, &box, -1);
    const int x = box.x - (t & 1 ? 32 / ZoomDivisor : 0);
    // Each layer lifts the sprite by 39: with 3 layers and a sprite 100 high it starts 117 + 9 +
    // 100 - 32 = 194 pixels above the cell's point at full scale.
    const int y = box.y - static_cast<int>((39 * k + 9 + sprite->height - 32) * ZoomScale);
    const RECT all{0, 0, sprite->width, sprite->height};
    DrawFileDataTwin(TheMapView.Lower(), TheMapView.Upper(), x, y, &ScreenClipRect, sprite, &all, kKeyedBlt);
}

int ModuleBuilding::GetConstructingHeight(int x, int y, int stage) {
    int s = 0;
    if (FileData* sprite = TheMapView.GetKindSprite(siteKind, 0))
        s = sprite->height;
    else
        DebugLog("Error GetConstructingHeight[%d:%d:%d]\n", x, y, stage);
    const int h = GetCellHeight(x, y, 0);
    int result = 0;
    // A cell at least as tall as the stage shows the stage, a lower one its own whole floors. With
    // site sprite height s and stage 2, a cell of height 100 gives s + 40 and one of height 50
    // gives s + 1. A negative height gives 0.
    if (h >= 39 * stage)
        result = s + 39 * stage - 38;
    else if (h >= 0)
        result = 39 * (h / 39) + s - 38;
    if (x == topCell[0] && y == topCell[1] && topKind != 0)
        result += topKind == 1411 ? 60 : 150;
    return result;
}

int ModuleBuilding::GetSpriteRect(RECT* rect, int stage, int r, int zoomLevel) {
    // The rectangle is relative to the building and not yet to the screen. It starts inverted so
    // that the first cell sets all its sides; if no cell counts it stays inverted, which callers
    // take as nothing to draw.
    const double s = GetZoomScale(zoomLevel);
    const int W = static_cast<int>(64 * s), T = static_cast<int>(32 * s), Q = static_cast<int>(16 * s);
    const int w = GetXSize(r), h = GetYSize(r);
    *rect = RECT{1024, 0, 0, -768};
    if (!cells)
        return 1;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            TilePointU16 b;
            RotatePoint(&b, x, y, r);
            if (b.x >= XSize || b.y >= YSize)
                continue;
            const bool hasGround = GroundAt(b.x, b.y) != 0;
            const bool hasModule = ModuleAt(b.x, b.y) != 0;
            if (!hasGround && !hasModule)
                continue;
            int t = hasGround ? 60 : 0;
            if (hasModule && stage > 0) {
                t = GetConstructingHeight(b.x, b.y, stage);
            } else if (hasModule) {
                for (int f = 0; f < floors; ++f) {
                    int index = 0, dx = 0, dy = 0;
                    if (!FloorShift(b.x, b.y, f, r, s, &index, &dx, &dy) || !ModuleId(cells[index]))
                        continue;
                    FileData* sprite = TheMapView.GetKindSprite(ModuleId(cells[index]),
                                                                (r + ModuleRotation(cells[index])) % 4);
                    const int S = sprite ? sprite->height : 0;
                    // The offset dy is zero or negative, so subtracting it raises the top for a
                    // shifted floor.
                    t = std::max(t, static_cast<int>((floorBase[f] + S) * s - dy));
                }
            }
            // Each step in x goes right and up, each step in y right and down. The cell at x = 0,
            // y = h - 1 has its bottom at 0, and the others lie above it with negative values.
            const int X = static_cast<int16_t>((x + y) * T), B = static_cast<int16_t>((y - x - h + 1) * Q);
            rect->left = std::min<LONG>(rect->left, X);
            rect->top = std::min<LONG>(rect->top, B - t);
            rect->right = std::max<LONG>(rect->right, X + W);
            rect->bottom = std::max<LONG>(rect->bottom, B);
        }
    return 1;
}

LPDIRECTDRAWSURFACE ModuleBuilding::Draw2Surface(int r) {
    RECT rect;
    GetSpriteRect(&rect, 0, r, 1);
    if (rect.left >= rect.right || rect.top >= rect.bottom)
        return nullptr;
    int level = 1;
    const int w1 = rect.right - rect.left, h1 = rect.bottom - rect.top;
    if (w1 > 1024 || h1 > 768) {
        level = 0;
        // Sprites exist at levels 1 to 3 only; a building that needs level 4 gets no picture.
        for (int L = 2; L <= 3 && !level; ++L)
            if (w1 <= (1024 << (L - 1)) || h1 <= (768 << (L - 1)))
                level = L;
        if (!level)
            return nullptr;
        // Measured again at the chosen level, because the surface size and the positions below
        // must come from the same scale.
        GetSpriteRect(&rect, 0, r, level);
        if (rect.left >= rect.right || rect.top >= rect.bottom)
            return nullptr;
    }
    const int width = rect.right - rect.left, height = rect.bottom - rect.top;
    LPDIRECTDRAWSURFACE surface = CreateOffscreenSurface(width, height, -1, DDSCAPS_SYSTEMMEMORY);
    if (!surface)
        return nullptr;
    // Whatever no sprite covers keeps this colour.
    ColorFill(surface, kPanelBlack, nullptr);
    const double s = GetZoomScale(level);
    const int T = static_cast<int>(32 * s), Q = static_cast<int>(16 * s);
    const int w = GetXSize(r), h = GetYSize(r);
    const RECT clip{0, 0, width, height};
    auto blitModule = [&](uint16_t c, int X, int Y, int f, int dx, int dy) {
        FileData* sprite = TheMapView.GetKindSprite(ModuleId(c), (r + ModuleRotation(c)) % 4);
        if (!sprite || !sprite->surfaces[level - 1])
            return;
        // Y is the bottom of the tile box, so the sprite's top lies its own height and the floor's
        // base above it. Subtracting the rectangle's corner turns building coordinates into
        // surface ones.
        const int top = Y - static_cast<int>((floorBase[f] + sprite->height) * s) + dy;
        const RECT src{0, 0, static_cast<LONG>(sprite->width * s), static_cast<LONG>(sprite->height * s)};
        BltSurface(surface, X + dx - rect.left, top - rect.top, &clip, sprite->surfaces[level - 1], &src,
                   kKeyedBlt, nullptr);
    };
    auto scaled = [s](int v) { return static_cast<LONG>(v * s); };
    // A piece of a map sheet, its source given at full size, with its top left at (X, Y) of the tile box.
    auto blitSheet = [&](FileData* sheet, int sx, int sy, int sw, int sh, int X, int Y) {
        if (!sheet || !sheet->surfaces[level - 1])
            return;
        const RECT src{scaled(sx), scaled(sy), scaled(sx + sw), scaled(sy + sh)};
        BltSurface(surface, X - rect.left, Y - rect.top, &clip, sheet->surfaces[level - 1], &src, kKeyedBlt,
                   nullptr);
    };
    // The auto-tile index of a building cell over the building's own ground values; outside the
    // footprint the ground is terrain kind 1 at layer 0.
    auto ringTile = [&](int bx, int by, int (*value)(uint16_t)) {
        int ring[8];
        for (int k = 0; k < 8; ++k) {
            int dx = 0, dy = 0;
            // The ring is turned with the view, so the border pieces fit the side on which they
            // are seen.
            NeighbourRingOffset(r, k, &dx, &dy);
            const int nx = bx + dx, ny = by + dy;
            const bool inside = nx >= 0 && ny >= 0 && nx < XSize && ny < YSize;
            ring[k] = value(inside ? GroundAt(nx, ny) : uint16_t{1});
        }
        return NeighbourTile(value(GroundAt(bx, by)), ring);
    };
    auto terrainOf = [](uint16_t g) { return g & 15; };
    auto layerOf = [](uint16_t g) { return (g >> 8) & 7; };
    const MapView::Sheets& sheets = TheMapView.sheets;
    auto drawGround = [&](int bx, int by, int X, int B) {
        const uint16_t g = GroundAt(bx, by);
        const int top = B - T;
        // These are the fields DecodeSurfaceToken packs. For 11041, k is 1 and u is 2, and further
        // down L is 3 and v is 5, which picks the piece in column 1, row 1 of the green sheet.
        const int k = g & 15, u = (g >> 4) & 15;
        if (k == 1) {
            blitSheet(sheets.land, 0, 32 * u, 64, 32, X, top);
        } else if (k == 2 || k == 3) {
            FileData* sheet = k == 2 ? sheets.field : sheets.water;
            // Tile 0 takes the plain picture numbered u from the first column. The others start at
            // the second column: tile 10 is column 2, row 2, at (128, 64).
            const int t = ringTile(bx, by, terrainOf);
            if (t == 0)
                blitSheet(sheet, 0, 32 * u, 64, 32, X, top);
            else
                blitSheet(sheet, 64 * (t / 8 + 1), 32 * (t % 8), 64, 32, X, top);
        } else if (k >= 4) {
            blitSheet(sheets.land, 0, 0, 64, 32, X, top);
        }
        const int L = (g >> 8) & 7, v = (g >> 11) & 31;
        const bool module = ModuleAt(bx, by) != 0;
        // On layer 1 the low three bits of v choose the stone and the rest the overlay: 13 is
        // stone 5 with overlay 1. Border pieces are laid over the stone, so they come after it.
        if (L == 1) {
            blitSheet(sheets.stone, 0, 32 * (v % 8), 64, 32, X, top);
            const int t = ringTile(bx, by, layerOf);
            if (t != 0)
                blitSheet(sheets.bound, 64 * (t / 8), 32 * (t % 8), 64, 32, X, top);
            const int overlay = v / 8;
            // Trees are left out where a module stands. Their pictures are 50 high on a tile of
            // 32, so they start 18 higher to stand on the same bottom edge; the green ones, at 58,
            // start 26 higher.
            if ((overlay == 1 || overlay == 2) && !module)
                blitSheet(overlay == 1 ? sheets.roadTrees : sheets.palms, 64 * (t / 8), 50 * (t % 8), 64, 50,
                          X, top - static_cast<int>(18 * s));
        } else if (L == 3 && !module) {
            blitSheet(sheets.green, 64 * (v / 4), 58 * (v % 4), 64, 58, X, top - static_cast<int>(26 * s));
        }
    };
    // Back to front along the diagonals of constant x - y.
    for (int d = w - 1; d >= -(h - 1); --d)
        for (int y = 0; y < h; ++y) {
            // Diagonals run past the corners of the footprint, hence the range test. In a 2 by 2
            // building the order is (1, 0), then (0, 0) and (1, 1), then (0, 1), so nearer cells
            // cover farther ones.
            const int x = d + y;
            if (x < 0 || x >= w)
                continue;
            TilePointU16 b;
            RotatePoint(&b, x, y, r);
            if (b.x >= XSize || b.y >= YSize)
                continue;
            const int X = (x + y) * T, B = (y - x - h + 1) * Q;
            if (GroundAt(b.x, b.y))
                drawGround(b.x, b.y, X, B);
            for (int f = 0; f < floors;) {
                const uint16_t c = CellAt(f, b.x, b.y);
                int step = 1;
                // Pairs floors by the same rule as DrawCell, so that the picture matches the
                // building on the map.
                if (ModuleHint(c) == r + 1 && f + 1 < floors) {
                    if (const uint16_t up = CellAt(f + 1, b.x, b.y); ModuleId(up))
                        blitModule(up, X, B, f, 0, 0);
                    step = 2;
                }
                int index = 0, dx = 0, dy = 0;
                if (FloorShift(b.x, b.y, f, r, s, &index, &dx, &dy) && ModuleId(cells[index]))
                    blitModule(cells[index], X, B, f, dx, dy);
                f += step;
            }
        }
    // No pointer to the surface is kept here, so releasing it is up to the caller.
    return surface;
}
