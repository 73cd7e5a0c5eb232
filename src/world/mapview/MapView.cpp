/*
 * Makes, empties and repairs the world map's grid and reads and writes what its cells hold. Both
 * builders size the parallel arrays through AllocateCells, write the terrain and then call
 * FinishBuild; Release empties the map so that a builder may run again. A cell's unit word is
 * nothing at 0, a cell code below 0x10000 with its family in the top two of 16 bits, or else an
 * object, which may be a node chain holding further words. The code writers and lookups share that
 * layout, and ReviseMapError uses them to put a whole grid in order.
 */
#include "world/mapview/MapView.h"

#include "host/Random.h"
#include "host/ZeroedBlock.h"
#include "platform/DebugLog.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Display.h"
#include "platform/memory/PointBag.h"
#include "world/DevelopSeams.h"
#include "world/buildings/BuildingUnitClass.h"
#include "world/mapview/MoverSeams.h"
#include "world/units/ConnectionUnitClass.h"
#include "world/units/NodeUnitClass.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <type_traits>

MapView::MapView() {
    originX = static_cast<int32_t>(-32 * ZoomScale);
    originY = static_cast<int32_t>(-16 * ZoomScale);
}

MapView::~MapView() {
    host::FreeZeroed(cells);
    host::FreeZeroed(vitality);
    delete[] cursorMask;
    if (thumbnail)
        thumbnail->Release();
    if (markerScratch)
        markerScratch->Release();
}

// Pointers are set to null once freed, because the destructor frees them again and the builders
// take a non-null cells as an existing map.
void MapView::Release() {
    delete[] cursorMask;
    cursorMask = nullptr;
    host::FreeZeroed(cells);
    cells = nullptr;
    host::FreeZeroed(vitality);
    vitality = nullptr;
    unitClasses.clear();
    TheZoneMarks.NoteAll();
    // A released map is an empty one: every walk over the grid ends at once.
    width = height = 0;
    HeightBound = 0;
    worldWidth = worldHeight = 0.0f;
    mapRect = RECT{0, 0, 0, 0};
    lowerBits = SurfaceBits{};
    if (thumbnail)
        thumbnail->Release();
    thumbnail = nullptr;
}

// Sizes are clamped to 0..MaxSize and a cell is 20 world units wide, so 100 cells make 2000. The
// callers have checked that cells is null, so an older block is not lost here.
int MapView::AllocateCells(int w, int h) {
    HeightBound = 0;
    width = std::clamp(w, 0, MaxSize);
    height = std::clamp(h, 0, MaxSize);
    worldWidth = width * 20.0f;
    worldHeight = height * 20.0f;
    // Cleared as a whole, vitality included, so no cell starts with another map's leftovers: the
    // block comes zeroed, and a cell of zero bytes is an empty one.
    static_assert(std::is_trivially_default_constructible_v<_MapUnit> &&
                  std::is_trivially_destructible_v<_MapUnit>);
    if (width > 0 && height > 0) {
        cells = static_cast<_MapUnit*>(
            host::AllocateZeroed(sizeof(_MapUnit) * static_cast<size_t>(width) * height));
        vitality = static_cast<uint8_t*>(host::AllocateZeroed(static_cast<size_t>(width) * height));
    }
    TheZoneMarks.NoteAll();
    if (cells && vitality)
        unitClasses.assign(static_cast<size_t>(width) * height, kNoUnit);
    // The two planes exist together or not at all: if one allocation fails the other is given
    // back. A width or height of 0 also ends here, since nothing was allocated.
    if (!cells || !vitality) {
        host::FreeZeroed(cells);
        host::FreeZeroed(vitality);
        cells = nullptr;
        vitality = nullptr;
        width = height = 0; // no grid: nothing may walk one
        worldWidth = worldHeight = 0.0f;
        return 0;
    }
    return 1;
}

void MapView::NoteAllUnits() {
    for (int i = 0; i < width * height; ++i)
        NoteUnit(i);
}

bool MapView::UnitClassesHold() const {
    for (int i = 0; i < width * height; ++i)
        if (unitClasses[static_cast<size_t>(i)] != ClassOfUnit(cells[i].unit))
            return false;
    return true;
}

void MapView::ClearCursor() {
    cursorMode = 0;
    delete[] cursorMask;
    cursorMask = nullptr;
    cursorObject = nullptr;
}

// Called once the terrain is written, so the newMap hook finds filled cells. The right and bottom
// of mapRect lie one past the last cell.
void MapView::FinishBuild() {
    ClearCursor();
    if (TheDevelopSeams.newMap)
        TheDevelopSeams.newMap();
    mapRect = RECT{0, 0, width, height};
    if (LowerMapSurface)
        LockSurfaceBits(LowerMapSurface, &lowerBits);
}

// Makes one cell of each picture pixel, cut to the first MaxSize columns and rows. The picture is
// released on each way out after it was loaded, on success only after the thumbnail has been
// scaled from it.
int MapView::CreateFromPicture(const char* name) {
    if (cells)
        return 0;
    char path[300];
    std::snprintf(path, sizeof(path), "%s\\%s.bmp", "maps", name ? name : "");
    DDSURFACEDESC desc{};
    LPDIRECTDRAWSURFACE picture = LoadBitmap(DirectDrawObject, path, &desc, 0, DDSCAPS_SYSTEMMEMORY);
    if (!picture) {
        // Without the picture there is no size to take: no map is made.
        DebugLog("CreateFromPicture: %s cannot be loaded\n", path);
        return 0;
    }
    SetViewCenter(71, 88);
    if (!AllocateCells(picture->Width(), picture->Height())) {
        picture->Release();
        return 0;
    }
    const uint8_t* bits = picture->Bits();
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            _MapUnit& c = cells[y * width + x];
            // A pixel byte of 191 gives terrain kind 2 and any other value kind 3. Rows are
            // stepped by the pitch because a surface row may be longer than its visible width.
            c.SetTerrain(bits[y * picture->Pitch() + x] == 191 ? 2 : 3, host::rand() % 8);
        }
    FinishBuild();
    thumbnail = ResizeBitmap(DirectDrawObject, picture, 240, 240);
    picture->Release();
    return 1;
}

int MapView::CreateBlank(int w, int h) {
    if (cells)
        return 0;
    if (!AllocateCells(w, h))
        return 0;
    for (int i = 0; i < width * height; ++i)
        cells[i].SetTerrain(2, host::rand() % 4);
    FinishBuild();
    thumbnail = CreateOffscreenSurface(240, 240, 0, 0x800);
    return 1;
}

// Puts the mover at the head of the cell's list. On an empty cell its own link is not written, so
// it must come in null, as RemoveMover leaves it. A mover that is already the head would be linked
// to itself and the list would never end.
void MapView::AddMover(int x, int y, DUnitBaseClass* mover) {
    _MapUnit* c = Cell(x, y);
    if (!c || !mover || !CellMoverSeams.nextOnCell)
        return;
    if (c->movers)
        *CellMoverSeams.nextOnCell(mover) = c->movers;
    c->movers = mover;
}

// Unlinks the mover by handing its successor to the one before it, or to the cell when it is the
// head. Its own link is cleared only after that, since the successor is read from it. A mover not
// on the cell changes nothing.
void MapView::RemoveMover(int x, int y, DUnitBaseClass* mover) {
    _MapUnit* c = Cell(x, y);
    if (!c || !mover || !CellMoverSeams.nextOnCell)
        return;
    auto next = CellMoverSeams.nextOnCell;
    DUnitBaseClass* previous = nullptr;
    for (DUnitBaseClass* m = c->movers; m; previous = m, m = *next(m)) {
        if (m != mover)
            continue;
        if (previous)
            *next(previous) = *next(m);
        else
            c->movers = *next(m);
        *next(mover) = nullptr;
        return;
    }
}

namespace {

// The seams are called unchecked, so the caller must have found them set. The mover is skipped
// because it may stand on the list it asks.
int AskMovers(DUnitBaseClass* first, DUnitBaseClass* mover, float a, float b, float c) {
    for (DUnitBaseClass* other = first; other; other = *CellMoverSeams.nextOnCell(other))
        if (other != mover && CellMoverSeams.blocks(other, mover, a, b, c) == 1)
            return 1;
    return 0;
}

} // namespace

// Asks the movers on the mover's own cell first, then those on the neighbouring cell towards the
// goal. Heading 2, for example, looks at (x - 1, y); a neighbour outside the map has no movers and
// blocks nothing.
int MapView::CheckCollision(int x, int y, DUnitBaseClass* mover, float a, float b, float c) const {
    if (!Cell(x, y) || !mover || !CellMoverSeams.nextOnCell || !CellMoverSeams.blocks ||
        !CellMoverSeams.position)
        return 0;
    if (AskMovers(GetMovers(x, y), mover, a, b, c))
        return 1;
    float from[2];
    CellMoverSeams.position(mover, &from[0], &from[1]);
    const int heading = QuarterHeading(from[0], from[1], a, b);
    // The heading is -1 when the mover is already at (a, b), and it must not index the step table.
    if (heading < 0)
        return 0;
    return AskMovers(GetMovers(x + kQuarterStep[heading][0], y + kQuarterStep[heading][1]), mover, a, b, c);
}

void MapView::SetDevelopState(int x, int y, int state, int wait) {
    if (_MapUnit* c = Cell(x, y)) {
        c->At(18) = static_cast<uint8_t>(state);
        TheZoneMarks.Note(x, y);
        c->At(19) = static_cast<uint8_t>(wait);
    }
}

// Each corner packs x in the low and y in the high 16 bits, both signed: 0x0005FFFE is x = -2, y =
// 5. The corners are included and clipped to the map, but not ordered, so corner1 must hold the
// minima or the answer is 0.
int MapView::HasAccidentInRect(uint32_t corner1, uint32_t corner2) const {
    const int x1 = static_cast<int16_t>(corner1 & 0xFFFF), y1 = static_cast<int16_t>(corner1 >> 16);
    const int x2 = static_cast<int16_t>(corner2 & 0xFFFF), y2 = static_cast<int16_t>(corner2 >> 16);
    for (int y = std::max(y1, 0); y <= y2 && y < height; ++y)
        for (int x = std::max(x1, 0); x <= x2 && x < width; ++x)
            if (cells[y * width + x].Ground() & _MapUnit::IncidentBit)
                return 1;
    return 0;
}

int MapView::UnitKind(uintptr_t word) {
    return word == 0 ? 0 : (IsCellCode(word) ? 2 : 1);
}

int MapView::GetUnitKind(int x, int y) const {
    const _MapUnit* c = Cell(x, y);
    return c ? UnitKind(c->unit) : 0;
}

// A node chain answers for the first cell code it holds, even if that is neither way nor crossing
// and gives 0. The recursion goes one level deep, since the held word is already a code. When the
// answer is 0, code is left unwritten.
int MapView::UnitCode(uintptr_t word, uint32_t* code) {
    if (NodeUnitClass* node = NodeOfWord(word)) {
        for (; node; node = node->next)
            if (node->held != 0 && IsCellCode(node->held))
                return UnitCode(node->held, code);
        return 0;
    }
    return IsCellCode(word) ? CellCodeKind(word, code) : 0;
}

namespace {

// A connection is asked for its height at this very cell, while other units have one level for
// their whole area.
int LevelAt(UnitBaseClass* unit, int x, int y) {
    if (unit->type == UnitBaseClass::Connection)
        return static_cast<ConnectionUnitClass*>(unit)->GetHeightAt(x, y, 1);
    return unit->GetLevel();
}

} // namespace

// The result describes the cell's own word and not the match: a node chain answers 1 even when no
// entry lies at the level. Whether something was found is told by out, which is 0 when nothing
// was.
int MapView::FindUnitAtLevel(int x, int y, int level, uintptr_t* out) const {
    const uintptr_t word = GetUnit(x, y);
    *out = word;
    if (word == 0)
        return 0;
    if (NodeUnitClass* node = NodeOfWord(word)) {
        *out = 0;
        if (level == 0) {
            for (NodeUnitClass* n = node; n; n = n->next)
                if (n->held != 0 && IsCellCode(n->held) && (n->held & 0x4000)) {
                    *out = node->held;
                    return UnitKindEx(word);
                }
        }
        for (NodeUnitClass* n = node; n; n = n->next)
            if (UnitBaseClass* unit = UnitOfWord(n->held); unit && LevelAt(unit, x, y) == level) {
                *out = n->held;
                break;
            }
        return UnitKindEx(word);
    }
    if (UnitBaseClass* unit = UnitOfWord(word)) {
        if (LevelAt(unit, x, y) != level)
            *out = 0;
    } else if (!(word & 0x4000) || level != 0) {
        *out = 0; // only ways and crossings stand at level 0 as codes
    }
    return UnitKindEx(word);
}

bool MapView::NeedsObjectPass(uintptr_t word, int, int terrainKind) {
    if (terrainKind == 0 || terrainKind == 3)
        return false;
    if (word == 0)
        return true;
    if (UnitBaseClass* unit = UnitOfWord(word))
        return unit->type == UnitBaseClass::Building && unit->GetState() == 1;
    // Among codes, families 0x0000 and 0x8000 take the pass, and 0x4000 and 0xC000, which share
    // this bit, do not.
    return (word & 0x4000) == 0;
}

// The buffer gets the code even when the index is outside the map, so a caller can have a code
// made without touching a cell. The mask keeps the word below 0x10000, where it still reads as a
// code.
void MapView::SetCodeAt(uint32_t* buffer, uint32_t code, int index) {
    if (buffer)
        *buffer = code & 0xFFFF;
    if (cells && index >= 0 && index < width * height) {
        cells[index].unit = code & 0xFFFF;
        NoteUnit(index);
    }
}

// Rotation sits in bits 12 and 13 and the kind in the low 12: rotation 1 with kind 1420 (0x58C)
// gives 0x158C.
void MapView::SetFamily0Code(uint32_t* buffer, int rotation, int kind, int index) {
    SetCodeAt(buffer, static_cast<uint32_t>(((rotation & 3) << 12) | (kind & 0xFFF)), index);
}

void MapView::SetFamily4000Code(uint32_t* buffer, int axis, int variantFactor, int roadWidth, int position,
                                int index) {
    // The factor spreads the four random picks over the 16 variants: factor 4 gives 4, 8, 12 or 0,
    // and factor 0 always gives 0. Axis 1, variant 8, width 2 and position 1 then pack to 0x5890.
    const int variant = (((host::rand() % 4) + 1) * variantFactor) % 16;
    SetCodeAt(buffer,
              static_cast<uint32_t>(0x4000 | ((axis & 3) << 12) | ((variant & 15) << 8) |
                                    ((roadWidth & 3) << 6) | ((position & 3) << 4)),
              index);
}

void MapView::SetFamilyC000Code(uint32_t* buffer, int rotation, int codeClass, int size1, int size2, int pos1,
                                int pos2, int index) {
    const uint32_t code =
        static_cast<uint32_t>(0xC000 | ((rotation & 3) << 12) | ((codeClass & 3) << 10) | ((size1 & 3) << 8) |
                              ((size2 & 3) << 6) | ((pos1 & 3) << 4) | ((pos2 & 3) << 2));
    if (cells && index >= 0 && index < width * height) {
        if (NodeUnitClass* node = NodeOfWord(cells[index].unit)) {
            // The code takes the place of the chain's ground code, or of its first entry when it has none.
            NodeUnitClass* target = node;
            for (NodeUnitClass* n = node; n; n = n->next)
                if (n->held != 0 && IsCellCode(n->held)) {
                    target = n;
                    break;
                }
            // Only the chain entry changes; the cell still holds the node, so its unit class stays
            // right without NoteUnit.
            target->held = code;
            if (buffer)
                *buffer = code;
            return;
        }
    }
    SetCodeAt(buffer, code, index);
}

void MapView::SetFamily8000Code(uint32_t* buffer, int variant, int index) {
    const uint32_t code = static_cast<uint32_t>(0x8000 | ((variant & 15) << 8));
    if (buffer)
        *buffer = code;
    // A node chain is never replaced by this family, though the buffer has its code by then. Any
    // other word in the cell is overwritten, an object's included.
    if (cells && index >= 0 && index < width * height && !NodeOfWord(cells[index].unit)) {
        cells[index].unit = code;
        NoteUnit(index);
    }
}

void MapView::SetRandom8000Code(int x, int y, int variant) {
    if (!Cell(x, y))
        return;
    uint32_t code = 0;
    SetFamily8000Code(&code, variant < 0 ? host::rand() % 16 : variant, y * width + x);
}

void MapView::ReviseMapError() {
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const int index = y * width + x;
            _MapUnit& c = cells[index];
            if (c.unit != 0) {
                uint32_t code = 0;
                // UnitCode looks into node chains, so a way held by a node counts too. Such a cell
                // has bits 0, 1 and 3 of byte 3 cleared and bit 2 set, turning 0x1B into 0x14;
                // other occupied cells go to ReviseCell.
                if (UnitCode(c.unit, &code) == 3)
                    c.bytes[3] = static_cast<uint8_t>((c.bytes[3] & ~0x0B) | 0x04);
                else
                    ReviseCell(index);
            }
            // A plot that newcomers have settled (state 2, or 1 with its grow request in the bag,
            // which the file does not keep) still waits for its building: it keeps its state, its
            // wait and its growth mark, and a lost grow request is asked again.
            const int state = c.DevelopState(), wait = c.DevelopWait();
            if (c.unit == 0 && state != 1 && state != 2)
                c.At(21) &= static_cast<uint8_t>(~1);
            // States 2 and 3 stay as they are. State 1, and state 4 with wait 255, ask the bag
            // again with 2 or 3, and if it refuses they fall back to state 2 or 3 with a wait of
            // 10. State 4 with another wait is kept, and the remaining states are reset to 0.
            if (state == 2 || state == 3)
                continue;
            if (state == 1) {
                if (!TileRequestBag.Add(static_cast<uint16_t>(x), static_cast<uint16_t>(y), 2))
                    SetDevelopState(x, y, 2, 10);
            } else if (state == 4 && wait == 255) {
                if (!TileRequestBag.Add(static_cast<uint16_t>(x), static_cast<uint16_t>(y), 3))
                    SetDevelopState(x, y, 3, 10);
            } else if (state != 4) {
                SetDevelopState(x, y, 0, 0);
            }
        }
    // The loop also wrote cell bytes directly, without a note for the single cell.
    TheZoneMarks.NoteAll();
}

void MapView::ReviseCell(int index) {
    if (!cells || index < 0 || index >= width * height)
        return;
    _MapUnit& c = cells[index];
    if (c.TerrainKind() == 0 || c.TerrainKind() == 3)
        return;
    // On land use 2 the kinds 1414 to 1419, the range PickBuildingKind gives for density above
    // 180, are drawn anew from 1420 to 1438 with rotation 0. Other codes of this family are left
    // alone.
    if (c.LandUse() == 2 && c.unit != 0 && IsCellCode(c.unit) && (c.unit & 0xC000) == 0) {
        const int kind = static_cast<int>(c.unit & 0xFFF);
        if (kind >= 1414 && kind <= 1419) {
            uint32_t code = 0;
            SetFamily0Code(&code, 0, 1420 + host::rand() % 19, index);
        }
        return;
    }
    // A building in state 1 applies its surface again to this one cell. The index is turned back
    // into x and y: 205 at width 100 is (5, 2).
    if (UnitBaseClass* unit = UnitOfWord(c.unit);
        unit && unit->type == UnitBaseClass::Building && unit->GetState() == 1)
        static_cast<BuildingUnitClass*>(unit)->ApplySurfaceAt(index % width, index / width);
}

int ReturnZeroOneArg(int) {
    return 0;
}

// Answers a range of kinds for the cell's land use and density; on 0 the outputs are not written.
int MapView::PickBuildingKind(const _MapUnit* cell, int* firstKind, int* count) const {
    if (!cell)
        return 0;
    int group;
    switch (cell->LandUse()) {
    case 1:
        group = 1;
        break;
    case 2:
        group = 0;
        break;
    case 3:
        group = 2;
        break;
    default:
        return 0;
    }
    const int density = cell->At(14);
    if (density == 0)
        return 0;
    if (group == 0 && density > 180) {
        *firstKind = 1414;
        *count = 6;
        return 1;
    }
    // With sub at 0, the rows read are 0, 3 and 6, one for each land use.
    const int sub = ReturnZeroOneArg(0);
    const int16_t* row = variantTable[group * 3 + sub];
    const int last = row[density];
    if (last < 0)
        return 0;
    // The range ends at the kind for this density and reaches back half the row's span, but not
    // below the row's first kind. With row[0] = 100 and row[255] = 120, a last of 115 gives 105 to
    // 115, count 11, while a last of 104 gives 100 to 104, count 5.
    const int first = std::max<int>(row[0], last - (row[255] - row[0]) / 2);
    *firstKind = first;
    *count = last - first + 1;
    return 1;
}
