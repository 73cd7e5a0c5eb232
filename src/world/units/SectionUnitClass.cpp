/*
 * Builds, resizes, cuts, joins, draws and stores one straight or diagonal piece of way, kept as a
 * corner box with a way type. The way type does the cell work: this code settles the ends and
 * calls PlaceOnMap, RemoveFromMap and the track methods with them. Building fixes direction and
 * lanes, absorbs sections in line through Merge, then writes the cells once; Split goes the other
 * way, through Resize and the template constructor. While cells are being written the placing flag
 * is up, so Discard only marks the section instead of deleting it under the running code.
 */
#include "world/units/SectionUnitClass.h"

#include "world/GameFile.h"

#include "platform/DebugLog.h"
#include "platform/graphics/Draw.h"
#include "world/mapview/RedrawSeams.h"
#include "world/units/UnitFileIndex.h"

#include <cstdlib>
#include <utility>

// Split reads this pool's freeCount before it cuts from the middle, because that cut needs a
// second record.
Pool SectionUnitPool(5000, sizeof(SectionUnitClass), alignof(SectionUnitClass));

namespace {

// LoadRecord accepts a saved way index only when it leads to one of these four kinds; a way of
// another kind is treated like a missing one.
bool IsWayKind(uint8_t kind) {
    return kind == WayTypeBase::kExpressway || kind == WayTypeBase::kRailway ||
           kind == WayTypeBase::kRoadBridge || kind == WayTypeBase::kRailBridge;
}

} // namespace

// Because this is noexcept, a null answer makes the new expression yield null without running the
// constructor. Code that uses new on this class must therefore test the result.
void* SectionUnitClass::operator new(std::size_t) noexcept {
    return SectionUnitPool.New();
}

void SectionUnitClass::operator delete(void* record) noexcept {
    SectionUnitPool.Delete(record);
}

SectionUnitClass::SectionUnitClass(int x, int y, int level) : UnitBaseClass(Section, x, y) {
    this->level = static_cast<int8_t>(level);
    x2 = static_cast<int16_t>(x);
    y2 = static_cast<int16_t>(y);
}

// A failure sets `failed` and returns early, since a constructor cannot answer null; Create reads
// the mark and deletes the section. The ends are put in order on those paths too.
SectionUnitClass::SectionUnitClass(int x1, int y1, int level, int x2, int y2, WayTypeBase* way, int laneCount,
                                   int dirType)
    : UnitBaseClass(Section, x1, y1) {
    DebugLog("SCheckType..");
    this->level = static_cast<int8_t>(level);
    this->way = way;
    this->x2 = static_cast<int16_t>(x2);
    this->y2 = static_cast<int16_t>(y2);
    // The direction is taken from the ends as given, before OrderEnds. Once sorted into a box,
    // (10,25)-(15,20) and (10,20)-(15,25) look the same, and the slope of a diagonal could no
    // longer be told.
    const int dir = dirType != 0 ? dirType : CalcDirTypeXY(x1, y1, x2, y2, nullptr);
    if (!way) {
        failed = true;
        OrderEnds();
        return;
    }
    if (IsRail()) {
        DebugLog("NewTrack..");
        track = way->NewTrack();
        if (!track) {
            // Without a track a rail section is nothing: it stays out of the map.
            DebugLog("Section[%d,%d:%d,%d] no track\n", x1, y1, x2, y2);
            failed = true;
            OrderEnds();
            return;
        }
        // The track is laid with the unsorted ends that belong to `dir`; only afterwards are the
        // section's own corners ordered.
        way->LayTrack(track, PackTile(x1, y1), PackTile(x2, y2), level, level, dir);
        OrderEnds();
    } else {
        DebugLog("NotTrace..");
        OrderEnds();
        // Both -1 and 255, which is -1 held in a byte, ask the way for the count. The way gets the
        // ordered corners here.
        const int lanes =
            laneCount == -1 || laneCount == 255 ? way->LaneCount(x, y, this->x2, this->y2, dir) : laneCount;
        // Direction 4 with two lanes gives 4 | (2 << 4) = 0x24. Lane shift and length start at
        // zero.
        flags = static_cast<uint16_t>((dir & 15) | ((lanes & 3) << 4));
    }
    DebugLog("lpConnectSU..");
    // From here until the cells are written, a cut that takes this section whole may only mark it,
    // because this constructor is still using the object.
    placing = true;
    // Each merge can widen the span, so the search is repeated with the new ends until nothing
    // more lines up. The cells are written once afterwards, for the final span.
    while (SectionUnitClass* other = way->FindMergeable(First(), Last(), this->level, this)) {
        if (other == this)
            break;
        DebugLog("Marge[%X]..", Pool::IndexOf(other));
        Merge(other);
    }
    DebugLog("AppendMap[%d,%d:%d,%d]%X..", x, y, this->x2, this->y2, Pool::IndexOf(this));
    way->PlaceOnMap(First(), Last(), this, this, FlagOrTrack());
    placing = false;
    DebugLog("SetConnectFlag..");
    SetConnectFlag(0);
    DebugLog("SOK\n");
}

// Direction and lanes come from the template instead of being computed again, and no neighbours
// are searched for merging. The section is written into its cells before the constructor returns.
SectionUnitClass::SectionUnitClass(SectionUnitClass* templ, int x1, int y1, int x2, int y2)
    : UnitBaseClass(Section, x1, y1) {
    level = templ->level;
    way = templ->way;
    this->x2 = static_cast<int16_t>(x2);
    this->y2 = static_cast<int16_t>(y2);
    if (!way) {
        failed = true;
        return;
    }
    if (IsRail()) {
        track = way->NewTrack();
        if (!track) {
            DebugLog("Section[%d,%d:%d,%d] no track\n", x1, y1, x2, y2);
            failed = true;
            OrderEnds();
            return;
        }
        way->LayTrack(track, PackTile(x1, y1), PackTile(x2, y2), level, level, templ->GetDirType());
        OrderEnds();
    } else {
        OrderEnds();
        // Bits 0-7 carry over direction, lane count and lane shift. The length byte is dropped
        // because it described the template's span, not this one.
        flags = static_cast<uint16_t>(templ->flags & 0xFF);
    }
    placing = true;
    way->PlaceOnMap(First(), Last(), this, nullptr, FlagOrTrack());
    placing = false;
    SetConnectFlag(0);
}

SectionUnitClass::SectionUnitClass(std::FILE* file, int version) : UnitBaseClass(Section, 0, 0) {
    Load(file, version);
}

SectionUnitClass* SectionUnitClass::Create(int x1, int y1, int level, int x2, int y2, WayTypeBase* way,
                                           int laneCount, int dirType) {
    if (!way)
        return nullptr;
    SectionUnitClass* s = new SectionUnitClass(x1, y1, level, x2, y2, way, laneCount, dirType);
    // `failed` means the section never reached the map, `consumed` that a cut took it whole during
    // its own placement. With placing over, this is the point where it can be deleted.
    if (s && (s->failed || s->consumed)) {
        delete s;
        return nullptr;
    }
    return s;
}

void SectionUnitClass::Discard(SectionUnitClass* section) {
    if (!section)
        return;
    if (section->placing)
        section->consumed = true;
    else
        delete section;
}

// A failed section was never written into cells, so only its track, if there is one, needs giving
// back. Otherwise the cells are cleared first, while the track still exists.
SectionUnitClass::~SectionUnitClass() {
    if (way && !failed)
        way->RemoveFromMap(First(), Last(), this, 0);
    if (way && track)
        way->DeleteTrack(track);
    track = nullptr;
}

void SectionUnitClass::OrderEnds() {
    TilePoint16 a{x, y}, b{x2, y2};
    NormalizeCellPair16(&a.x, &b.x);
    x = a.x, y = a.y, x2 = b.x, y2 = b.y;
}

// A rail section has no direction of its own: its track answers. `track` must therefore be set
// before this is called on a rail section.
int SectionUnitClass::GetDirType() const {
    if (IsRail())
        return way->TrackDirType(track);
    return flags & 15;
}

int SectionUnitClass::GetLaneCount() const {
    return IsRail() ? 1 : (flags >> 4) & 3;
}

int SectionUnitClass::GetLaneShift() const {
    return IsRail() ? 0 : (flags >> 6) & 3;
}

// Clears bits 6-7 and writes the new value there: flags 0x24 with shift 1 become 0x64.
void SectionUnitClass::SetLaneShift(int shift) {
    flags = static_cast<uint16_t>((flags & ~0xC0) | ((shift & 3) << 6));
}

// Replaces the high byte and keeps the low one: flags 0x24 with length 12 become 0x0C24.
void SectionUnitClass::SetLength(int length) {
    flags = static_cast<uint16_t>((flags & 0xFF) | ((length & 0xFF) << 8));
}

// Counted from the corners, both ends included, not read from the length byte: a type 2 section
// from column 10 to 14 answers 5. The other types count rows.
int SectionUnitClass::GetLength() const {
    return GetDirType() == 2 ? std::abs(x - x2) + 1 : std::abs(y - y2) + 1;
}

uint8_t SectionUnitClass::GetWidth() {
    return static_cast<uint8_t>(GetLaneCount());
}

void SectionUnitClass::SetConnectFlag(int value) {
    if (way && way->IsRoad())
        connectFlag = static_cast<uint16_t>(value);
}

int SectionUnitClass::IsHighSpeed() const {
    return way ? way->IsHighSpeed() : 0;
}

// Tells which lane of the section a cell lies on. Straights compare the coordinate across the way
// and answer 0, 1 or -1. Diagonals measure the offset from an anchor corner, (x, y2) for type 3
// and (x, y) for type 4, and that result is not clamped. For a one-lane type 4 section starting at
// (10,5), cell (12,7) gives 2 - 2 - 1 + 0 + 1 = 0.
int SectionUnitClass::IndexOf(int cx, int cy) const {
    const int dir = GetDirType();
    if (way && (way->kind == WayTypeBase::kRoadBridge || way->kind == WayTypeBase::kRailBridge))
        return way->EndIndexOf(cx, cy, dir, this);
    const int w = GetLaneCount(), s = GetLaneShift();
    switch (dir) {
    case 1:
        return cx == x ? 0 : (cx == x2 ? 1 : -1);
    case 2:
        return cy == y ? 0 : (cy == y2 ? 1 : -1);
    case 3:
        return (cx - x) + (cy - y2) - w + s + 1;
    case 4:
        return (cx - x) - (cy - y) - w + s + 1;
    default:
        return -1;
    }
}

void SectionUnitClass::GetArea(TilePoint16* first, TilePoint16* last) {
    if (first)
        *first = TilePoint16{x, y};
    if (last)
        *last = TilePoint16{x2, y2};
}

// Sharing needs a different level that is not negative; the cell coordinates play no part.
int32_t SectionUnitClass::CanShareCell(int, int, int otherLevel) {
    return otherLevel != level && otherLevel >= 0 ? 1 : 0;
}

int32_t SectionUnitClass::Draw(int cx, int cy, int height) {
    // A redraw hook that answers nonzero has dealt with the piece, so the way's own drawing is
    // skipped.
    if (MapRedrawSeams.drawWayPiece && MapRedrawSeams.drawWayPiece(this, cx, cy, height))
        return 0;
    if (!way)
        return -1;
    return way->Draw(cx, cy, height, First(), Last(), level, GetDirType(), FlagOrTrack());
}

// Moves the ends and answers the new length in tiles, or 0 when nothing usable remains. A null end
// keeps the present one. With `replace` the cells are cleared under the old ends first and written
// again under the new ones; without it no cells are touched.
int SectionUnitClass::Resize(const TilePoint16* newFirst, const TilePoint16* newLast, int replace) {
    TilePoint16 nf = newFirst ? *newFirst : TilePoint16{x, y};
    TilePoint16 nl = newLast ? *newLast : TilePoint16{x2, y2};
    if (replace && way)
        way->RemoveFromMap(First(), Last(), this, 0);
    // Inverted ends leave the section's own ends unchanged, but with `replace` its cells have
    // already been cleared by now.
    if (nf.x > nl.x || nf.y > nl.y)
        return 0;
    const int dir = GetDirType();
    const bool twoLaneDiagonal = (dir == 3 || dir == 4) && GetLaneCount() == 2;
    int length = 0;
    switch (dir) {
    case 1:
        y = nf.y, y2 = nl.y;
        length = y2 - y + 1;
        break;
    case 2:
        x = nf.x, x2 = nl.x;
        length = x2 - x + 1;
        break;
    case 4:
        // IndexOf measures from the first corner, so moving that corner an odd number of steps
        // must flip the shift to keep the lanes in place. From (10,5) with shift 1 to (12,8) is 2
        // + 3 = 5 steps: the shift becomes 0, and cell (13,8) has index 0 both before and after.
        if (twoLaneDiagonal && (std::abs(nf.y - y) + std::abs(nf.x - x)) % 2 == 1)
            SetLaneShift(GetLaneShift() ^ 1);
        x = nf.x, y = nf.y, x2 = nl.x, y2 = nl.y;
        length = x2 - x + 1;
        break;
    case 3:
        // Type 3 is anchored at x and y2 in IndexOf, so the steps are counted on those two
        // coordinates.
        if (twoLaneDiagonal && (std::abs(nf.x - x) + std::abs(nl.y - y2)) % 2 == 1)
            SetLaneShift(GetLaneShift() ^ 1);
        if (replace) {
            x = nf.x, y = nf.y, x2 = nl.x, y2 = nl.y;
        } else {
            x = nf.x, y = nl.y, x2 = nl.x, y2 = nf.y;
            OrderEnds();
        }
        length = x2 - x + 1;
        break;
    default:
        length = 0;
        break;
    }
    if (replace && way) {
        // While its cells are written again a cut may take the section whole; it is then only marked
        // (Consumed) and left to its owner.
        const bool wasPlacing = placing;
        placing = true;
        way->PlaceOnMap(First(), Last(), this, nullptr, FlagOrTrack());
        // Restored rather than cleared, so a resize made during an outer placement does not end
        // that placement's protection.
        placing = wasPlacing;
    } else if (way && way->kind == WayTypeBase::kRailway && track) {
        way->LayTrack(track, First(), Last(), level, level, dir);
    }
    // A diagonal only one column wide counts as nothing left. Split relies on this 0 to hand the
    // section back for deletion.
    if ((dir == 3 || dir == 4) && length == 1)
        length = 0;
    if (IsRoad())
        SetLength(length);
    return length;
}

SectionUnitClass* SectionUnitClass::Split(uint32_t c1, uint32_t c2) {
    const int cx1 = TileX(c1), cy1 = TileY(c1), cx2 = TileX(c2), cy2 = TileY(c2);
    const int dir = GetDirType();
    // Without a known direction there is no axis to cut along: the section is either covered in
    // its columns or left alone.
    if (dir < 1 || dir > 4)
        return x >= cx1 && x2 <= cx2 ? this : nullptr;
    // The axis the span is cut along: columns for type 2, rows for type 1, the narrower for diagonals.
    bool onColumns = dir == 2;
    if (dir == 3 || dir == 4)
        onColumns = !(cx2 - cx1 > cy2 - cy1);
    const int lo = onColumns ? x : y, hi = onColumns ? x2 : y2;
    const int spanLo = onColumns ? cx1 : cy1, spanHi = onColumns ? cx2 : cy2;
    // The whole section lies within the span along the cut axis. The object stays alive, and the
    // caller deletes it.
    if (lo >= spanLo && hi <= spanHi) {
        if (way)
            way->RemoveFromMap(First(), Last(), this, 0);
        return this;
    }
    // A position along the cut axis -> the other coordinate on the band (diagonals), kept for straights.
    auto across = [&](int along, bool first) -> int {
        // On type 4 both coordinates grow together: with the first corner at (10,5), column 13
        // lies on row 5 + 3 = 8.
        if (dir == 4)
            return onColumns ? y + (along - x) : x + (along - y);
        if (dir == 3)
            return onColumns ? y2 - (along - x) : x2 - (along - y);
        return first ? (onColumns ? y : x) : (onColumns ? y2 : x2);
    };
    auto point = [&](int along, bool first) -> TilePoint16 {
        const int other = across(along, first);
        return onColumns ? TilePoint16{static_cast<int16_t>(along), static_cast<int16_t>(other)}
                         : TilePoint16{static_cast<int16_t>(other), static_cast<int16_t>(along)};
    };
    TilePoint16 keepFirst{x, y}, keepLast{x2, y2}, partFirst{}, partLast{};
    bool inside = false;
    // The three cases, for a type 2 section over columns 10 to 20: a span 8..12 leaves 13..20, a
    // span 18..25 leaves 10..17, and a span 14..16 leaves 10..13 here and gives 17..20 to a new
    // part. The span is expected to overlap the section, as no case handles one that misses it.
    if (lo >= spanLo) {
        keepFirst = dir <= 2 ? point(spanHi + 1, true) : point(spanHi + 1, true);
    } else if (hi <= spanHi) {
        keepLast = point(spanLo - 1, false);
    } else {
        inside = true;
        // A part can only be split off when there is room for it; without, nothing changes.
        if (SectionUnitPool.freeCount == 0 || (IsRail() && way && !way->CanMakeTrack())) {
            DebugLog("Split[%d,%d:%d,%d] no room for the new part\n", x, y, x2, y2);
            return nullptr;
        }
        TilePoint16 before = point(spanLo - 1, false), after = point(spanHi + 1, true);
        if (dir <= 2) {
            keepLast = before;
            partFirst = after;
            partLast = TilePoint16{x2, y2};
        } else if (dir == 4) {
            keepLast = before;
            if (onColumns)
                keepLast.y = static_cast<int16_t>(keepLast.y + GetLaneShift());
            else
                keepLast.x = static_cast<int16_t>(keepLast.x + GetLaneShift());
            partFirst = after;
            partLast = TilePoint16{x2, y2};
        } else {
            // Type 3 keeps the part beyond the span; the new part takes the part before it.
            partFirst = TilePoint16{x, y};
            partLast = before;
            keepFirst = after;
        }
    }
    // Diagonal corners: the band's box from the two ends along the cut axis.
    auto box = [&](TilePoint16& a, TilePoint16& b) {
        if (dir == 3 || dir == 4)
            NormalizeCellPair16(&a.x, &b.x);
    };
    box(keepFirst, keepLast);
    // The resize comes before the part is made: it takes the old span off the map, and the part
    // then copies flag bits 0-7 as the resize left them.
    const int length = Resize(&keepFirst, &keepLast, 1);
    SectionUnitClass* part = nullptr;
    if (inside) {
        box(partFirst, partLast);
        // A diagonal part that is one column or one row wide is not built, in line with Resize
        // answering 0 for a one-column diagonal.
        const bool oneCell =
            (dir == 3 || dir == 4) && (partFirst.x == partLast.x || partFirst.y == partLast.y);
        if (!oneCell)
            part = new SectionUnitClass(this, partFirst.x, partFirst.y, partLast.x, partLast.y);
    }
    if (IsRail() && way)
        way->LinkUnitTracks(this, part, this);
    // Nothing usable is left of this section, so it is handed back like a covered one, for the
    // caller to delete.
    if (length == 0)
        return this;
    return part;
}

// Grows this section to the box around both and deletes the other, so the caller's pointer to it
// is dead afterwards. No cells are written for the wider span here; the build constructor does
// that once its merging is done.
void SectionUnitClass::Merge(SectionUnitClass* other) {
    if (!other || other == this)
        return;
    const int oldX = x;
    x = std::min(x, other->x);
    y = std::min(y, other->y);
    x2 = std::max(x2, other->x2);
    y2 = std::max(y2, other->y2);
    // The lane shift belongs to the first corner. If x became smaller, that corner now comes from
    // the other section, and its shift comes along.
    if (x != oldX && GetLaneCount() == 2 && !IsRail())
        SetLaneShift(other->GetLaneShift());
    if (IsRail() && way) {
        const bool rows = GetDirType() == 1;
        const int mineLast = rows ? y2 : x2, theirLast = rows ? other->y2 : other->x2;
        const int mineFirst = rows ? y : x, theirFirst = rows ? other->y : other->x;
        // An end the two now have in common is an outer end and passes to this section; the end at
        // the joint gets null. With 10..14 absorbing 15..20, the last ends match at 20, while the
        // first ends, 10 and 15, do not. This must precede the delete, which also deletes the
        // other's track.
        way->LinkUnitTracks(other, mineLast == theirLast ? this : nullptr,
                            mineFirst == theirFirst ? this : nullptr);
    }
    delete other;
}

// Pointers are stored as table indexes, since addresses mean nothing in a later run. Bytes 0-7
// hold the corners, 8 the level, 9-10 the way, and the last two words depend on the kind: the
// track index twice for rail, flags and connect flag for road.
void SectionUnitClass::SaveRecord(uint8_t* out) const {
    PutLe16(out + 0, static_cast<uint16_t>(x));
    PutLe16(out + 2, static_cast<uint16_t>(y));
    PutLe16(out + 4, static_cast<uint16_t>(x2));
    PutLe16(out + 6, static_cast<uint16_t>(y2));
    out[8] = static_cast<uint8_t>(level);
    PutLe16(out + 9, TheUnitFileIndex.WayIndex(way));
    if (IsRail()) {
        const uint16_t t = TheUnitFileIndex.TrackIndex(track);
        PutLe16(out + 11, t);
        PutLe16(out + 13, t);
    } else {
        PutLe16(out + 11, flags);
        PutLe16(out + 13, connectFlag);
    }
}

// A short record is refused before any field changes. Later failures leave the corners and level
// loaded.
bool SectionUnitClass::LoadRecord(const uint8_t* in, size_t size, long position) {
    if (!in || size < kRecordSize) {
        DebugLog("Section record cut short (%zu bytes)\n", size);
        return false;
    }
    x = static_cast<int16_t>(GetLe16(in + 0));
    y = static_cast<int16_t>(GetLe16(in + 2));
    x2 = static_cast<int16_t>(GetLe16(in + 4));
    y2 = static_cast<int16_t>(GetLe16(in + 6));
    level = static_cast<int8_t>(in[8]);
    WayTypeBase* w = TheUnitFileIndex.Way(GetLe16(in + 9));
    track = nullptr;
    flags = connectFlag = 0;
    if (!w || !IsWayKind(w->kind)) {
        // The two words are kept as read, although without a way it is unknown whether they were
        // flags or track indexes.
        way = nullptr;
        flags = GetLe16(in + 11);
        connectFlag = GetLe16(in + 13);
        if (TheGameFile.KindsNeeded())
            DebugLog("SECTYPE_NULL:%ld\n", position);
        return false;
    }
    // The way must be set before IsRail is asked, because that answer depends on it.
    way = w;
    if (IsRail()) {
        GetLe16(in + 11); // the first copy; the second is the one used
        const uint16_t index = GetLe16(in + 13);
        track = TheUnitFileIndex.TrackAt(index);
        if (!track) {
            DebugLog("Section[%d,%d] track %u not in the track table\n", x, y, index);
            return false;
        }
    } else {
        flags = GetLe16(in + 11);
        connectFlag = GetLe16(in + 13);
    }
    return true;
}

void SectionUnitClass::Save(std::FILE* file, int) {
    uint8_t record[kRecordSize];
    SaveRecord(record);
    if (file)
        std::fwrite(record, 1, sizeof(record), file);
}

void SectionUnitClass::Load(std::FILE* file, int) {
    uint8_t record[kRecordSize] = {};
    // Taken before the read, so that a logged position points at the start of the record.
    const long position = file ? std::ftell(file) : 0;
    // With no file the count is 0, which LoadRecord refuses as a short record.
    const size_t got = file ? std::fread(record, 1, sizeof(record), file) : 0;
    LoadRecord(record, got, position);
}
