/*
 * Loads the bridge types from their files, checks and places bridges on the map, and draws them. A
 * bridge has three parts (ends, approaches and a repeating span), each a table of picture strips
 * with matching masks, and the same row and column counts rule both the length check and the
 * drawing. Draw asks LocatePart which part and row a cell belongs to, then takes the strip from
 * StripAt. LoadBridgeTypes builds the list BridgeTypes, which owns its bridges until
 * ReleaseBridgeTypes.
 */
#include "transport/network/Bridge.h"

#include "host/FileSystem.h"
#include "host/Random.h"
#include "platform/DebugLog.h"
#include "platform/FileData.h"
#include "platform/graphics/Display.h"
#include "platform/graphics/Draw.h"
#include "platform/text/KeywordTable.h"
#include "transport/network/MapSprites.h"
#include "transport/network/Track.h"
#include "world/mapview/MapView.h"
#include "world/units/ConnectionKindBase.h"
#include "world/units/ConnectionUnitClass.h"
#include "world/units/NodeUnitClass.h"
#include "world/units/SectionUnitClass.h"

#include <algorithm>
#include <cstring>

std::vector<Bridge*> BridgeTypes;

namespace {

constexpr int kFree = 255;
constexpr int kBlocked = 236;
constexpr int kWaterTerrain = 3;
constexpr DWORD kStripCaps = 0x840; // off-screen, system memory
constexpr DWORD kKeyed = DDBLT_KEYSRC | DDBLT_WAIT;
constexpr int kWaterSprite = 2;
constexpr int kMaxFileStrips = 4096;

// Puts the value together from its bytes, lowest first, so the machine's own byte order does not
// matter; FE FF FF FF gives -2. A short read leaves v as it was.
bool ReadI32(std::FILE* f, int32_t* v) {
    uint8_t b[4];
    if (std::fread(b, 1, 4, f) != 4)
        return false;
    *v = static_cast<int32_t>(b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<uint32_t>(b[3]) << 24));
    return true;
}

bool ReadI16(std::FILE* f, int16_t* v) {
    uint8_t b[2];
    if (std::fread(b, 1, 2, f) != 2)
        return false;
    *v = static_cast<int16_t>(b[0] | (b[1] << 8));
    return true;
}

// The test FindSectionInWord applies to the sections in a cell; context points to the level
// wanted. It insists on a track, so PlaceCell may use the found section's track without asking
// again.
bool IsRailwaySection(SectionUnitClass* s, void* context) {
    const int level = *static_cast<int*>(context);
    return s->way && s->way->kind == WayTypeBase::kRailway && s->GetLevel() == level && s->track;
}

// A division that a damaged or empty part cannot turn into a fault.
int SafeMod(int a, int b) {
    return b > 0 ? a % b : a;
}

} // namespace

// The kind handed in holds until Read replaces it with the one in the file. A missing or refused
// file is logged and not reported to the caller.
Bridge::Bridge(const char* fileStem, uint8_t catalogueKind) : WayType(catalogueKind), name(fileStem) {
    std::snprintf(fileName, sizeof fileName, "%s", fileStem);
    char path[300];
    std::snprintf(path, sizeof path, "%s\\%s.%s", "SplitBuildings", fileStem, "bsf");
    if (DeveloperLevel >= 1)
        DebugLog("Load Bridge:%s\n", path);
    std::FILE* f = host::OpenFile(path, "rb", host::PathSource::Data);
    if (!f) {
        DebugLog("Bridge %s: no file\n", path);
        return;
    }
    Read(f, path);
    // The file is closed here whether Read succeeded or not, so its refusals must leave it open.
    std::fclose(f);
}

Bridge::~Bridge() {
    Release();
}

// Brings the bridge back to the empty state in which a part has 1 row and 0 columns, the same row
// count that marks an absent part in the file. Since the lists are emptied after their pictures
// are deleted, a second call does no harm.
void Bridge::Release() {
    for (int p = 0; p < 3; ++p) {
        for (Strip& s : strips[p])
            delete s.image;
        for (Strip& s : masks[p])
            delete s.image;
        strips[p].clear();
        masks[p].clear();
        rows[p] = 1;
        columns[p] = 0;
    }
    width = deckHeight = spanLimit = 0;
    endCount = 2;
    loaded = false;
}

// Starts from the empty state and returns to it on each refusal, so strips of a half-read file do
// not remain. kind, extraByte and loaded are set once everything else has been read.
bool Bridge::Read(std::FILE* f, const char* path) {
    Release();
    auto refuse = [&](const char* why) {
        DebugLog("Bridge %s refused: %s\n", path, why);
        Release();
        return false;
    };
    char w1[32], w2[32], w4[32], w5[32];
    int version = 0;
    // The limit of 31 characters leaves room for the closing zero in each buffer.
    if (std::fscanf(f, "%31s %31s %d %31s %31s", w1, w2, &version, w4, w5) != 5)
        return refuse("no header line");
    if (version == 102) {
        laneOne = 1;
        DebugLog("It is Lane 1\n");
    }
    // Reading the fifth word stops before the character that follows it; that one byte is skipped
    // here, and the binary fields begin right after it.
    if (std::fgetc(f) == EOF)
        return refuse("nothing after the header");
    uint8_t kindAndExtra[2];
    if (std::fread(kindAndExtra, 1, 2, f) != 2)
        return refuse("truncated");
    if (kindAndExtra[0] != kRoadBridge && kindAndExtra[0] != kRailBridge)
        return refuse("not a road or rail bridge");
    const uint8_t fileKind = kindAndExtra[0];
    const uint8_t extra = kindAndExtra[1];
    int32_t w = 0, deck = 0, limit = 0, ends = 0;
    if (!ReadI32(f, &w) || !ReadI32(f, &deck) || !ReadI32(f, &limit) || !ReadI32(f, &ends))
        return refuse("truncated");
    // These limits come before any use of the sizes, because the width goes into the number of
    // strips that ReadPart makes room for.
    if (w < 1 || w > kMaxWidth || deck < 0 || deck > kMaxDeckHeight || limit < 0 ||
        limit > kMaxColumns * kMaxRows || ends < 0 || ends > kMaxEndCount)
        return refuse("a size out of range");
    width = w;
    deckHeight = deck;
    spanLimit = limit;
    // An end count of 0 in the file stands for 2.
    endCount = ends == 0 ? 2 : ends;
    DebugLog("%d %d %d %d\n", width, deckHeight, spanLimit, endCount);
    if (!ReadI16(f, &prices[0]) || !ReadI16(f, &prices[1]))
        return refuse("truncated");
    for (int p = 0; p < 3; ++p)
        if (!ReadPart(f, p, path))
            return false;
    // The stored name is read just to make sure the file is complete; its content is not kept.
    char stored[64];
    if (std::fread(stored, 1, sizeof stored, f) != sizeof stored)
        return refuse("truncated name");
    kind = fileKind;
    extraByte = extra;
    loaded = true;
    return true;
}

// Reads one part: row count, column count, then strip and mask in turn for each place. It needs
// width to be set already, since the length of a row depends on it.
bool Bridge::ReadPart(std::FILE* f, int p, const char* path) {
    auto refuse = [&](const char* why) {
        DebugLog("Bridge %s refused: part %d %s\n", path, p, why);
        Release();
        return false;
    };
    int32_t m = 0, c = 0;
    if (!ReadI32(f, &m))
        return refuse("truncated");
    if (m < 1 || m > kMaxRows)
        return refuse("has a row count out of range");
    // A part with one row has no column count and no strips in the file, so reading on here would
    // eat into the next part.
    if (m == 1)
        return true; // absent
    if (!ReadI32(f, &c))
        return refuse("truncated");
    if (c < 1 || c > kMaxColumns)
        return refuse("has a column count out of range");
    // A row has one strip for each step along two sides of a block, with the corner counted once:
    // 4 columns and width 3 give 4 + 3 - 1 = 6 strips, and 4 such rows 24.
    const int n = m * (c + width - 1);
    if (n > kMaxFileStrips)
        return refuse("has too many strips");
    rows[p] = m;
    columns[p] = c;
    strips[p].resize(n);
    masks[p].resize(n);
    for (int i = 0; i < n; ++i) {
        for (Strip* s : {&strips[p][i], &masks[p][i]}) {
            if (!ReadI32(f, &s->present))
                return refuse("truncated");
            // An absent strip has neither an offset nor a picture in the file.
            if (s->present == 0)
                continue;
            if (!ReadI32(f, &s->offset))
                return refuse("truncated");
            if (s->offset < -kMaxStripOffset || s->offset > kMaxStripOffset)
                return refuse("has a strip offset out of range");
            DDSURFACEDESC desc{};
            // The picture is hung on the strip before it is checked, so that Release deletes it
            // too when it turns out unreadable.
            s->image = new FileData(f, &desc, 0, kStripCaps);
            if (!s->image->surfaces[0])
                return refuse("has a strip picture that cannot be read");
            FileData::DitherOut(s->image, 195, 237, s->offset & 0xFF);
            FileData::SetColorKey(s->image, 0, -1);
        }
    }
    return true;
}

// The tiles after which the span pattern repeats. Four rows of 3 columns give 6 tiles, two
// segments that alternate; two rows give 3, a single segment repeated.
int Bridge::Period() const {
    return (rows[kSpan] * columns[kSpan]) / 2;
}

// Room for the ends, both approaches and one full period: 2 ends of 1 column, approaches of 2 and
// a period of 6 need 2 + 4 + 6 = 12 tiles.
int Bridge::MinimumSpan() const {
    return endCount * columns[kEnd] + 2 * columns[kApproach] + Period();
}

int Bridge::IsPlaceable(int, int, int) {
    return 1;
}

SectionUnitClass* Bridge::FindMergeable(uint32_t, uint32_t, int, SectionUnitClass*) {
    return nullptr;
}

int Bridge::LaneIndexAt(int, int, int, int, int, int, int, int) {
    return 0;
}

int Bridge::LaneCount(int, int, int, int, int) {
    // Odd widths have one lane and even widths two: 3 gives 1, 4 gives 2.
    return ((width - 1) % 2) + 1;
}

int Bridge::IsRoad() {
    return kind == kRoadBridge ? 1 : 0;
}

int Bridge::IsRail() {
    return kind == kRoadBridge ? 0 : 1;
}

int Bridge::IsHighSpeed() {
    return 0;
}

bool Bridge::CanMakeTrack() {
    return kind == kRailBridge && WayType::CanMakeTrack();
}

// Tells which outer lane of the section a cell lies on: 0 for the lower coordinate, 1 for the
// higher, -1 for neither. With width 4 and a section over x 10 to 13 in direction 1, x 11 answers
// 0 and x 12 answers 1. With width 3 both lanes fall together and the answer is 0.
int Bridge::EndIndexOf(int x, int y, int dirType, const SectionUnitClass* s) {
    if (!s)
        return -1;
    int ax = std::min<int>(s->x, s->x2), bx = std::max<int>(s->x, s->x2);
    int ay = std::min<int>(s->y, s->y2), by = std::max<int>(s->y, s->y2);
    if (width > 2) {
        // The outermost tile on each side carries no lane.
        if (dirType == 1)
            ++ax, --bx;
        else if (dirType == 2)
            ++ay, --by;
    }
    switch (dirType) {
    case 1:
        return x == ax ? 0 : (x == bx ? 1 : -1);
    case 2:
        return y == ay ? 0 : (y == by ? 1 : -1);
    default:
        DebugLog("Error:  Direction is Impassable!!\n");
        return -1;
    }
}

// Answers kFree or kBlocked for one cell of a planned bridge. The length is judged first, then
// what already lies in the cell: an empty cell passes, and a way passes when it runs like the
// bridge, lane for lane.
int Bridge::CheckBuild(int x, int y, int span, int lanes, int dirType, int laneIndex, int) {
    const int P = Period();
    if (span < MinimumSpan())
        return kBlocked;
    int r = span - 2 * columns[kApproach];
    if (r < 0)
        return kBlocked;
    if (columns[kSpan] != 0)
        r = SafeMod(r, P);
    // r is the length left for the ends after whole periods are taken out. When that is too short
    // for them, one period is given back: with period 6, approaches of 2 and 2 ends, a span of 17
    // leaves 13, then 1, and so becomes 7.
    if ((endCount != 0 && endCount > r) || (endCount == 0 && r < 2))
        r += P;
    // A limit of 0 means none; otherwise it caps this remainder, not the whole length.
    if (spanLimit != 0 && spanLimit < r)
        return kBlocked;
    int w = lanes, k = laneIndex - 1;
    // Above two lanes the outermost on each side is taken off, to match the way below: lane 2 of 4
    // becomes lane 0 of 2.
    if (w > 2)
        w -= 2, k -= 1;
    const uintptr_t word = TheMapView.GetUnit(x, y);
    if (UnitBaseClass* unit = UnitOfWord(word)) {
        if (unit->type != UnitBaseClass::Section)
            return kBlocked;
        auto* s = static_cast<SectionUnitClass*>(unit);
        const uint8_t wanted = kind == kRoadBridge ? kExpressway : kRailway;
        if (s->way && s->way->kind == wanted && s->GetLaneCount() == w && s->IndexOf(x, y) == k &&
            s->GetDirType() == dirType)
            return kFree;
        return kBlocked;
    }
    // A way can also be stored as a code in the word itself, with the direction in bits 12 and 13,
    // the lane count in bits 6 and 7 and the lane in bits 4 and 5. 0x5090 is direction 1, 2 lanes,
    // lane 1. A rail bridge accepts no such code.
    if (word != 0 && (word & 0xC000) == 0x4000) {
        if (kind == kRoadBridge && static_cast<int>((word >> 12) & 3) == dirType &&
            static_cast<int>((word >> 6) & 3) == w && static_cast<int>((word >> 4) & 3) == k)
            return kFree;
        return kBlocked;
    }
    return kFree;
}

// Turns the ground below into water, writes the section into its cells, then visits the cell
// beyond each end in the middle lane, where PlaceCell gets no unit and just joins tracks.
void Bridge::PlaceOnMap(uint32_t first, uint32_t last, SectionUnitClass* s, SectionUnitClass*, uintptr_t) {
    if (!s)
        return;
    const int x1 = std::min(TileX(first), TileX(last)), x2 = std::max(TileX(first), TileX(last));
    const int y1 = std::min(TileY(first), TileY(last)), y2 = std::max(TileY(first), TileY(last));
    const int dir = s->GetDirType();
    if (dir == 2) {
        // The water stops one tile short of both ends and reaches one tile out at the sides: a
        // bridge over (10,5) to (20,7) in direction 2 gets water from (11,4) to (19,8).
        TheMapView.SetTerrainRect(kWaterTerrain, x1 + 1, y1 - 1, x2 - 1, y2 + 1, 1);
    } else if (dir == 1) {
        TheMapView.SetTerrainRect(kWaterTerrain, x1 - 1, y1 + 1, x2 + 1, y2 - 1, 1);
    } else {
        if (dir == 5)
            DebugLog("fail direction\n");
        return;
    }
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x)
            PlaceCell(x, y, s, s);
    if (dir == 2) {
        const int ym = (y1 + y2) / 2;
        PlaceCell(x1 - 1, ym, s, nullptr);
        PlaceCell(x2 + 1, ym, s, nullptr);
    } else {
        const int xm = (x1 + x2) / 2;
        PlaceCell(xm, y1 - 1, s, nullptr);
        PlaceCell(xm, y2 + 1, s, nullptr);
    }
}

// With a unit, puts it into the cell, cutting a section that is already there. Without one, the
// cell is left as it is and at most a rail track in it is joined to the bridge's.
int Bridge::PlaceCell(int x, int y, SectionUnitClass* s, SectionUnitClass* unit) {
    _MapUnit* cell = TheMapView.Cell(x, y);
    if (!cell || !s)
        return 0;
    const UnitClassNote noted{cell}; // the ways below may write the unit word
    int level = s->GetLevel();
    if (!unit) {
        // Beyond an end: the railway there is joined to the bridge's track.
        if (kind == kRailBridge && s->track)
            if (SectionUnitClass* rail = FindSectionInWord(cell->unit, IsRailwaySection, &level))
                s->track->ConnectAt(rail->track, (x - 1) * 20.0f, (y - 1) * 20.0f, 0.0f);
        return 0;
    }
    UnitBaseClass* there = UnitOfWord(cell->unit);
    if (there && there != unit && there->type == UnitBaseClass::Section) {
        auto* other = static_cast<SectionUnitClass*>(there);
        // Worked out before Split cuts the section that it looks at.
        const bool joinRail = kind == kRailBridge && other->way && other->way->kind == kRailway &&
                              other->GetLevel() == level && other->track && s->track;
        SectionUnitClass* cut = other->Split(unit->First(), unit->Last());
        // When Split answers the section itself it is discarded, and it must not be touched after
        // that; this is why the join is in the other branch.
        if (cut == other) {
            SectionUnitClass::Discard(other);
        } else if (joinRail) {
            s->track->ConnectAt(other->track, (x - 1) * 20.0f, (y - 1) * 20.0f, 0.0f);
        }
        cell->unit = WordOfUnit(unit);
    } else if (there && there != unit) {
        // Nothing else passes the build check; a chain keeps whatever is there.
        if (!ChainIntoCell(x, y, unit))
            return 0;
    } else {
        cell->unit = WordOfUnit(unit);
    }
    MarkWayCell(x, y);
    return 0;
}

// Visits the same cells as PlaceOnMap, including the one beyond each end, but leaves the terrain
// alone. A unit that is not a section has no direction here, so the cells beyond its ends are
// skipped.
void Bridge::RemoveFromMap(uint32_t first, uint32_t last, UnitBaseClass* unit, int) {
    const int x1 = std::min(TileX(first), TileX(last)), x2 = std::max(TileX(first), TileX(last));
    const int y1 = std::min(TileY(first), TileY(last)), y2 = std::max(TileY(first), TileY(last));
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x)
            RemoveCell(x, y, unit);
    auto* s = unit && unit->type == UnitBaseClass::Section ? static_cast<SectionUnitClass*>(unit) : nullptr;
    const int dir = s ? s->GetDirType() : 0;
    if (dir == 2) {
        const int ym = (y1 + y2) / 2;
        RemoveCell(x1 - 1, ym, unit);
        RemoveCell(x2 + 1, ym, unit);
    } else if (dir == 1) {
        const int xm = (x1 + x2) / 2;
        RemoveCell(xm, y1 - 1, unit);
        RemoveCell(xm, y2 + 1, unit);
    }
}

void Bridge::RemoveCell(int x, int y, UnitBaseClass* unit) {
    _MapUnit* cell = TheMapView.Cell(x, y);
    if (!cell || !unit)
        return;
    // The bridge is taken out first and the word read again after it, so that the test below sees
    // what remains in the cell.
    ClearUnitFromCell(x, y, unit);
    // A terminal that met the bridge's deck goes with it.
    UnitBaseClass* there = UnitOfWord(cell->unit);
    if (there && there->type == UnitBaseClass::Connection) {
        auto* c = static_cast<ConnectionUnitClass*>(there);
        if (c->KindByte() == ConnectionKindBase::kTerminal && c->GetHeightAt(x, y, 1) == unit->GetLevel())
            delete c; // its kind takes it out of the cells
    }
}

// Finds the part and picture row for a tile at `position` along the bridge. On entry start and end
// bound the approaches and the span; on return start is the first tile of the part found, except
// that it stays unchanged for an end. With start 11, end 20, approaches of 2 and span columns of
// 3, position 17 lies in the second span segment and start becomes 13.
int Bridge::LocatePart(int* row, int* start, int end, int position, int axis) const {
    // Axis 1 begins at row 0 and axis 2 at row 3; the far approach and each second span segment
    // take the row two further on.
    const int base = 3 * axis - 3;
    int part = kEnd, r = base;
    const int c1 = columns[kApproach];
    if (position < *start || position > end) {
        part = kEnd;
    } else if (position < *start + c1) {
        part = kApproach;
    } else if (position > end - c1) {
        part = kApproach;
        r = base + 2;
        *start = end - c1 + 1;
    } else {
        part = kSpan;
        // At least 1, since the next line divides by it.
        const int c0 = std::max(1, columns[kSpan]);
        const int segment = (position - (*start + c1)) / c0;
        if (segment % 2 == 1)
            r = base + 2;
        *start += c1;
    }
    const int m = std::max(1, rows[part]);
    *row = ((r + ViewRotation) % m + m) % m;
    return part;
}

// Rows lie one after the other in the list: with 3 columns and width 3 a row has 5 strips, so row
// 2, index 4 is entry 14. The index is checked against the row as well as the list, or a wrong one
// would pick a strip of the next row.
const Bridge::Strip* Bridge::StripAt(int part, int row, int index, bool mask) const {
    const std::vector<Strip>& list = mask ? masks[part] : strips[part];
    const int perRow = columns[part] + width - 1;
    const long i = static_cast<long>(perRow) * row + index;
    if (index < 0 || index >= perRow || i < 0 || i >= static_cast<long>(list.size()))
        return nullptr;
    return &list[i];
}

// Draws the piece of the bridge that belongs to one cell. A block of strips is drawn from the
// cells along two of its sides; its other cells draw nothing.
int32_t Bridge::Draw(int x, int y, int height, uint32_t first, uint32_t last, int, int dirType, uintptr_t) {
    if (!loaded || (dirType != 1 && dirType != 2))
        return 0;
    const int x1 = std::min(TileX(first), TileX(last)), x2 = std::max(TileX(first), TileX(last));
    const int y1 = std::min(TileY(first), TileY(last)), y2 = std::max(TileY(first), TileY(last));
    const bool alongY = dirType == 1;
    const int lo = alongY ? y1 : x1, hi = alongY ? y2 : x2;
    // Two tiles are set aside for the ends, and what remains after the approaches and whole
    // periods is shared between them. From 10 to 23 with approaches of 2 and period 6, L is 12 and
    // r is 8, then 2; start is 12 and end 21, which leaves two tiles at each end. An odd remainder
    // gives its extra tile to the high end.
    const int L = hi - lo - 1;
    int r = L - 2 * columns[kApproach];
    if (r < 0)
        r = L;
    if (columns[kSpan] != 0)
        r = SafeMod(r, alongY ? (rows[kSpan] / 2) * columns[kSpan] : Period());
    int start = r / 2 + 1 + lo;
    const int end = start + (L - r) - 1;
    const int position = alongY ? y : x;
    int row = 0;
    const int part = LocatePart(&row, &start, end, position, alongY ? 1 : 2);
    if (strips[part].empty())
        return 0;
    const int c = std::max(1, columns[part]);
    // The block of c tiles around this position: with start 14 and c 3, position 18 lies in 17 to
    // 19.
    const int segFirst = start + ((position - start) / c) * c, segLast = segFirst + c - 1;
    const int acrossFirst = alongY ? x1 : y1, acrossLast = acrossFirst + width - 1;
    const int X0 = alongY ? acrossFirst : segFirst, X1 = alongY ? acrossLast : segLast;
    const int Y0 = alongY ? segFirst : acrossFirst, Y1 = alongY ? segLast : acrossLast;
    bool onFirst = false, onSecond = false;
    int a = 0, b = 0;
    // For each turn of the view this picks the two sides that carry strips. a + b counts along the
    // first side, round the corner and along the second, so it runs from 0 to columns + width - 2
    // without a gap.
    switch (ViewRotation & 3) {
    case 0:
        onFirst = x == X0, onSecond = y == Y1, a = x - X0, b = y - Y0;
        break;
    case 1:
        onFirst = y == Y1, onSecond = x == X1, a = Y1 - y, b = x - X0;
        break;
    case 2:
        onFirst = x == X1, onSecond = y == Y0, a = X1 - x, b = Y1 - y;
        break;
    default:
        onFirst = y == Y0, onSecond = x == X0, a = y - Y0, b = X1 - x;
        break;
    }
    if (!onFirst && !onSecond)
        return 0;
    POINT p;
    TheMapView.CellToScreen(x, y, height, &p, -1);
    // A tile on the second side shows its strip half a tile further right. The corner tile lies on
    // both sides and counts as the first.
    if (!onFirst)
        p.x += 32 / ZoomDivisor;
    for (bool mask : {false, true}) {
        const Strip* s = StripAt(part, row, a + b, mask);
        // Skips to the mask instead of returning, because a mask can be present where the strip is
        // not.
        if (!s || !s->image)
            continue;
        // Raised by the strip's offset less half a tile, so its bottom row meets the cell's lowest corner.
        const int top = p.y - static_cast<int>(s->offset * ZoomScale) + 32 / ZoomDivisor;
        DrawFileData(mask ? TheMapView.Upper() : TheMapView.Lower(), p.x, top, &ScreenClipRect, s->image,
                     nullptr, kKeyed);
    }
    return 0;
}

// Puts one period of the bridge with its approaches and ends into a new surface, which the caller
// must release. The strips are gathered first, since the height needed is known after all of them
// have been placed.
LPDIRECTDRAWSURFACE Bridge::ComposePicture(int) const {
    struct Placed {
        const Strip* strip;
        int x, y;
    };
    std::vector<Placed> placed;
    int x = 0;
    // Adds one row of a part to the right of what is already placed. The strips go down 16 pixels
    // each up to the corner and up again after it: 3 columns and width 3 give 0, 16, 32, 16, 0.
    auto row = [&](int part, int r) {
        if (strips[part].empty())
            return;
        const int c = columns[part], perRow = c + width - 1;
        int dy = 0;
        for (int i = 0; i < perRow; ++i) {
            if (const Strip* s = StripAt(part, r % std::max(1, rows[part]), i, false); s && s->image)
                placed.push_back({s, x, dy - s->offset});
            // An absent strip still takes its place, so the ones after it do not shift.
            x += 32;
            if (i == c - 1)
                x += 32;
            dy += i < c - 1 ? 16 : -16;
        }
    };
    row(kEnd, 0);
    row(kApproach, 0);
    row(kSpan, 0);
    // With four rows a period has two different segments, so the second one is added too.
    if (rows[kSpan] == 4)
        row(kSpan, 2);
    // Row 2 is the far side of the part; a part with two rows falls back to row 0.
    row(kApproach, 2 % std::max(1, rows[kApproach]));
    row(kEnd, 2 % std::max(1, rows[kEnd]));
    const int w = (Period() + 2 * (columns[kApproach] + columns[kEnd]) + width) * 32;
    int minY = 0, maxY = w / 2 + (deckHeight + 1) * 10;
    for (const Placed& p : placed) {
        // Offsets can lift strips above 0, so minY may be negative and is taken off again when
        // they are drawn: a strip at -40 lands on row 0 if it is the highest.
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y + p.strip->image->height);
    }
    const int pictureWidth = std::max(w, x + 32);
    LPDIRECTDRAWSURFACE surface = CreateOffscreenSurface(pictureWidth, maxY - minY, 0, DDSCAPS_SYSTEMMEMORY);
    if (!surface)
        return nullptr;
    // The memory of a new surface is undefined, and keyed strips leave gaps between them.
    ColorFill(surface, 0, nullptr);
    for (const Placed& p : placed)
        BltSurface(surface, p.x, p.y - minY, nullptr, p.strip->image->surfaces[0], nullptr, kKeyed, nullptr);
    return surface;
}

// Paints a preview of the bridge over a ground of water, into the given rectangle or the whole
// surface, and then logs how large its strips are.
void Bridge::DrawMemoryStats(LPDIRECTDRAWSURFACE target, const RECT* rect, int viewDirection,
                             DWORD extraFlags) {
    if (!target)
        return;
    RECT area;
    if (rect) {
        area = *rect;
    } else {
        DDSURFACEDESC desc{};
        target->GetSurfaceDesc(&desc);
        area = RECT{0, 0, static_cast<LONG>(desc.dwWidth), static_cast<LONG>(desc.dwHeight)};
    }
    if (FileData* water = GetMapSprite(kWaterSprite); water && water->surfaces[0])
        for (LONG ty = area.top; ty < area.bottom; ty += 8)
            for (LONG tx = area.left; tx < area.right; tx += 8) {
                // One of eight squares from the water picture, chosen at random for each 8 x 8
                // field.
                const LONG sy = (host::rand() & 7) * 8;
                const RECT src{0, sy, 8, sy + 8};
                BltSurface(target, tx, ty, &area, water->surfaces[0], &src, DDBLT_WAIT, nullptr);
            }
    LPDIRECTDRAWSURFACE picture = ComposePicture(viewDirection);
    if (picture) {
        DDSURFACEDESC desc{};
        picture->GetSurfaceDesc(&desc);
        const double pw = desc.dwWidth, ph = desc.dwHeight;
        const double aw = area.right - area.left, ah = area.bottom - area.top;
        // The smaller ratio keeps the proportions and fits both ways: 640 x 200 in an area of 320
        // x 240 is scaled by 0.5 to 320 x 100 and starts 70 pixels down.
        const double scale = std::min(aw / pw, ah / ph);
        const LONG dw = static_cast<LONG>(pw * scale), dh = static_cast<LONG>(ph * scale);
        const RECT dest{area.left + static_cast<LONG>((aw - dw) / 2),
                        area.top + static_cast<LONG>((ah - dh) / 2),
                        area.left + static_cast<LONG>((aw - dw) / 2) + dw,
                        area.top + static_cast<LONG>((ah - dh) / 2) + dh};
        // A very flat or narrow area can round a side to 0, which leaves nothing to draw.
        if (dw > 0 && dh > 0)
            target->Blt(&dest, picture, nullptr, kKeyed + (extraFlags & 0xFFFF), nullptr);
        picture->Release();
    }
    double split = 0, mask = 0;
    for (int p = 0; p < 3; ++p) {
        // The sums take width times height, so a strip of 32 x 40 counts 1280.
        for (const Strip& s : strips[p])
            if (s.image)
                split += static_cast<double>(s.image->width) * s.image->height;
        for (const Strip& s : masks[p])
            if (s.image)
                mask += static_cast<double>(s.image->width) * s.image->height;
    }
    if (DeveloperLevel >= 1)
        DebugLog("Split:%.0f (BYTE)\nMask :%.0f (BYTE)\nTotal:%.0f (BYTE)\n", split, mask, split + mask);
}

// Deletes the present types before it searches, so pointers to earlier bridges end here. Answers
// the number loaded, 0 when no file is found.
int LoadBridgeTypes() {
    ReleaseBridgeTypes();
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA("SplitBuildings\\*.bsf", &found);
    if (search == INVALID_HANDLE_VALUE)
        return 0;
    do {
        std::string file = found.cFileName;
        const size_t dot = file.rfind('.');
        // Folders and names with nothing before the last dot are passed over; continue still runs
        // the loop's condition, which fetches the next file.
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || dot == std::string::npos || dot == 0)
            continue;
        // The kind byte sits at a fixed place behind the 24-character header line.
        uint8_t kindByte = WayTypeBase::kRoadBridge;
        if (std::FILE* f =
                host::OpenFile(("SplitBuildings\\" + file).c_str(), "rb", host::PathSource::Data)) {
            // A file too short for the byte counts as a road bridge for the moment; the
            // constructor reads the file again in full.
            if (std::fseek(f, 25, SEEK_SET) != 0 || std::fread(&kindByte, 1, 1, f) != 1)
                kindByte = WayTypeBase::kRoadBridge;
            std::fclose(f);
        }
        auto* bridge = new Bridge(file.substr(0, dot).c_str(), kindByte);
        if (!bridge->Offered()) {
            DebugLog("Bridge %s left out\n", file.c_str());
            delete bridge;
            continue;
        }
        // From here on the list owns the bridge.
        BridgeTypes.push_back(bridge);
    } while (BridgeTypes.size() < kBridgeTypeLimit && FindNextFileA(search, &found));
    FindClose(search);
    return static_cast<int>(BridgeTypes.size());
}

// Deletes every bridge and empties the list, so that no pointer to a deleted one stays in it.
void ReleaseBridgeTypes() {
    for (Bridge* b : BridgeTypes)
        delete b;
    BridgeTypes.clear();
}
