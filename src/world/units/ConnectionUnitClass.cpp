/*
 * Implements a connection piece that covers a rectangle of cells and leaves the rules of its type
 * to a kind object. Create checks that a pool record and the tracks can be had; the constructor
 * then orders the corners, lets the kind build tracks and places the piece, and the destructor
 * undoes this through the same kind. Heights, ends and widths are worked out on each call from the
 * kind byte, dirType and slope, a terminal's height also from the neighbouring map cell. Loading
 * restores the record without building or placing.
 */
#include "world/units/ConnectionUnitClass.h"

#include "platform/DebugLog.h"
#include "platform/graphics/Draw.h"
#include "world/mapview/MapView.h"
#include "world/mapview/RedrawSeams.h"
#include "world/units/NodeUnitClass.h"
#include "world/units/SectionUnitClass.h"
#include "world/units/UnitFileIndex.h"

#include <algorithm>
#include <cstdlib>

Pool ConnectionUnitPool(5000, sizeof(ConnectionUnitClass), alignof(ConnectionUnitClass));

void* ConnectionUnitClass::operator new(std::size_t) noexcept {
    return ConnectionUnitPool.New();
}

void ConnectionUnitClass::operator delete(void* record) noexcept {
    ConnectionUnitPool.Delete(record);
}

ConnectionUnitClass::ConnectionUnitClass(int x, int y, int level) : UnitBaseClass(Connection, x, y) {
    this->level = static_cast<int8_t>(level);
    x2 = static_cast<int16_t>(x);
    y2 = static_cast<int16_t>(y);
}

// Section a decides the direction, b only when a is no section; with neither, dirType keeps its
// initial value. The kind is handed this half-built unit, so direction and corners must be set
// before BuildTracks, and Place comes last.
ConnectionUnitClass::ConnectionUnitClass(int x1, int y1, int x2, int y2, UnitBaseClass* a, UnitBaseClass* b,
                                         ConnectionKindBase* kind, UnitBaseClass* extra)
    : UnitBaseClass(Connection, x1, y1), kind(kind) {
    if (a && a->type == Section)
        dirType = static_cast<uint8_t>(static_cast<SectionUnitClass*>(a)->GetDirType());
    else if (b && b->type == Section)
        dirType = static_cast<uint8_t>(static_cast<SectionUnitClass*>(b)->GetDirType());
    TilePoint16 p{static_cast<int16_t>(x1), static_cast<int16_t>(y1)};
    TilePoint16 q{static_cast<int16_t>(x2), static_cast<int16_t>(y2)};
    NormalizeCellPair16(&p.x, &q.x);
    x = p.x, y = p.y, this->x2 = q.x, this->y2 = q.y;
    BuildTracks(a, b, extra);
    if (kind)
        kind->Place(First(), Last(), this);
}

ConnectionUnitClass::ConnectionUnitClass(std::FILE* file, int version) : UnitBaseClass(Connection, 0, 0) {
    Load(file, version);
}

bool ConnectionUnitClass::CanCreate(ConnectionKindBase* kind) {
    return kind && ConnectionUnitPool.freeCount > 0 && kind->CanMakeTracks(kind->TracksNeeded());
}

ConnectionUnitClass* ConnectionUnitClass::Create(int x1, int y1, int x2, int y2, UnitBaseClass* a,
                                                 UnitBaseClass* b, ConnectionKindBase* kind,
                                                 UnitBaseClass* extra) {
    if (!CanCreate(kind)) {
        DebugLog("Connection[%d,%d:%d,%d] cannot be made\n", x1, y1, x2, y2);
        return nullptr;
    }
    return new ConnectionUnitClass(x1, y1, x2, y2, a, b, kind, extra);
}

ConnectionUnitClass::~ConnectionUnitClass() {
    // Tracks go first, while the links still name them; Remove then sees a unit with empty links.
    // For junctions and ramps GetTrack gives null, so their linked connections are merely dropped.
    for (int i = 0; i < 2; ++i)
        if (Track* t = GetTrack(i); t && kind)
            kind->DeleteTrack(t);
    link[0] = link[1] = nullptr;
    if (kind)
        kind->Remove(First(), Last(), this);
}

// The kinds hold the rules; they live with the transport network, which the map units cannot reach.
void ConnectionUnitClass::BuildTracks(UnitBaseClass* a, UnitBaseClass* b, UnitBaseClass* extra) {
    if (kind)
        kind->BuildTracks(this, a, b, extra);
}

// The two link slots hold either tracks or other connections, and this test and the next decide
// which cast is right. Among terminals, slope 1 or -1 means road links and 2 or -2 means tracks.
bool ConnectionUnitClass::CarriesTracks() const {
    const int k = KindByte();
    return k == ConnectionKindBase::kRailJoint || k == ConnectionKindBase::kRailBranch ||
           k == ConnectionKindBase::kCrossing || (k == ConnectionKindBase::kTerminal && std::abs(slope) != 1);
}

bool ConnectionUnitClass::CarriesRoadLinks() const {
    const int k = KindByte();
    return k == ConnectionKindBase::kJunction || k == ConnectionKindBase::kRamp ||
           (k == ConnectionKindBase::kTerminal && std::abs(slope) != 2);
}

Track* ConnectionUnitClass::GetTrack(int i) const {
    return i >= 0 && i < 2 && CarriesTracks() ? static_cast<Track*>(link[i]) : nullptr;
}

ConnectionUnitClass* ConnectionUnitClass::GetRoadLink(int i) const {
    return i >= 0 && i < 2 && CarriesRoadLinks() ? static_cast<ConnectionUnitClass*>(link[i]) : nullptr;
}

// Lets a walk along linked connections go on: arriving from one neighbour gives the other, which
// may be null. A piece not linked here also gives null.
ConnectionUnitClass* ConnectionUnitClass::GetOtherRoadLink(const ConnectionUnitClass* other) const {
    if (!CarriesRoadLinks() || !other)
        return nullptr;
    if (link[0] == other)
        return static_cast<ConnectionUnitClass*>(link[1]);
    if (link[1] == other)
        return static_cast<ConnectionUnitClass*>(link[0]);
    return nullptr;
}

namespace {

// The level of what a way held in a cell word stands at: a ground road code at -1, a way, joint or
// station at its level; kNoLevel for anything else.
constexpr int kNoLevel = -128;

int WayLevel(uintptr_t word, const UnitBaseClass* self) {
    if (word == 0)
        return kNoLevel;
    if (MapView::IsCellCode(word))
        return (word & 0xC000) == 0x4000 ? -1 : kNoLevel;
    const UnitBaseClass* u = UnitOfWord(word);
    // A terminal must not take its own level for that of the way it meets.
    if (!u || u == self)
        return kNoLevel;
    switch (u->type) {
    case UnitBaseClass::Section:
    case UnitBaseClass::Connection:
    case UnitBaseClass::Station:
        return u->level;
    default:
        return kNoLevel;
    }
}

// The level of the way beyond a terminal's far end at (x, y) on the side of the start level `from`
// that the terminal climbs or falls toward, the nearest to `to` (where one level a cell would end) when
// the cell holds several; kNoLevel for none.
int LevelBeyond(const UnitBaseClass* self, int x, int y, int from, int to) {
    const uintptr_t word = TheMapView.GetUnit(x, y);
    int best = kNoLevel;
    auto consider = [&](uintptr_t held) {
        const int level = WayLevel(held, self);
        if (level == kNoLevel)
            return;
        // The start level itself does not count. Rising from -1 to 2, ways at -1, 1 and 3 leave 1
        // and 3, both one level off, and the strict comparison below keeps the one met first.
        const bool inside = to > from ? level > from : level < from;
        if (inside && (best == kNoLevel || std::abs(to - level) < std::abs(to - best)))
            best = level;
    };
    if (NodeUnitClass* node = NodeOfWord(word)) {
        for (; node; node = node->next)
            consider(node->held);
    } else {
        consider(word);
    }
    return best;
}

} // namespace

// A terminal climbs or falls one level a cell from its level at the first corner, and its last cell
// meets the way beyond the last corner at that way's level: a span longer than the rise runs level on
// the deck instead of climbing past it, a shorter one takes the rest of the rise in its last cell.
int ConnectionUnitClass::GetHeightAt(int cx, int cy, int flag) const {
    const int L = level;
    switch (KindByte()) {
    case ConnectionKindBase::kTerminal: {
        if (dirType != 1 && dirType != 2)
            return L + (slope < 0 ? -L : L) - (L == 0 ? 1 : 0);
        const bool alongY = dirType == 1;
        const int sign = slope < 0 ? -1 : 1;
        const int t = alongY ? std::clamp(cy, static_cast<int>(y), static_cast<int>(y2)) - y
                             : std::clamp(cx, static_cast<int>(x), static_cast<int>(x2)) - x;
        const int n = alongY ? y2 - y : x2 - x;
        // Level 0 starts at -1, the level WayLevel gives a ground road. With level 0, slope 1,
        // dirType 1 and y 10 to 12, start is -1 and end 1: a way beyond at 0 gives heights -1, 0,
        // 0, and one at 2 gives -1, 0, 2.
        const int start = L - (L == 0 ? 1 : 0), end = start + sign * n;
        // The cell just past the second corner is probed in the asked cell's own lane, so lanes
        // meeting different ways can differ in height.
        const int bx = alongY ? std::clamp(cx, static_cast<int>(x), static_cast<int>(x2)) : x2 + 1;
        const int by = alongY ? y2 + 1 : std::clamp(cy, static_cast<int>(y), static_cast<int>(y2));
        const int beyond = n > 0 ? LevelBeyond(this, bx, by, start, end) : kNoLevel;
        const int h = start + sign * t;
        if (beyond == kNoLevel)
            return h;
        if (t == n)
            return beyond;
        return sign > 0 ? std::min(h, beyond) : std::max(h, beyond);
    }
    case ConnectionKindBase::kRamp: {
        // A non-zero flag gives the level throughout. With 0, cells strictly between the ends
        // answer 0: for dirType 1 and y 4 to 7, rows 5 and 6 give 0, rows 4 and 7 the level.
        if (flag != 0)
            return L;
        const int c = dirType == 1 ? cy : cx;
        const int lo = dirType == 1 ? y : x, hi = dirType == 1 ? y2 : x2;
        return lo < c && c < hi ? 0 : L;
    }
    default:
        return L;
    }
}

int ConnectionUnitClass::GetEndAt(int cx, int cy) const {
    switch (KindByte()) {
    case ConnectionKindBase::kTerminal:
    case ConnectionKindBase::kRamp:
        // The side is taken across the direction, so dirType 1 compares x although the piece runs
        // along y. A piece one cell wide answers 0, because the first edge is tested first.
        if (dirType == 1)
            return cx == x ? 0 : (cx == x2 ? 1 : 0);
        if (dirType == 2)
            return cy == y ? 0 : (cy == y2 ? 1 : 0);
        return 0;
    case ConnectionKindBase::kJunction: {
        const bool atFirst = cx == x && cy == y;
        if (slope >= 4)
            return atFirst ? 0 : 1;
        return atFirst ? 1 : 0;
    }
    case ConnectionKindBase::kRailBranch:
        // Slopes 0 to 3 look at a column, 4 to 7 at a row. Each singles out one edge, answering 1
        // or -1 there and 0 elsewhere; slope 5, for instance, gives 1 on row y.
        switch (slope) {
        case 0:
        case 2:
            return cx == x2 ? 1 : 0;
        case 1:
        case 3:
            return cx == x ? -1 : 0;
        case 4:
            return cy == y2 ? -1 : 0;
        case 5:
            return cy == y ? 1 : 0;
        case 6:
            return cy == y ? -1 : 0;
        case 7:
            return cy == y2 ? 1 : 0;
        default:
            return 0;
        }
    default:
        return 0;
    }
}

uint8_t ConnectionUnitClass::GetWidth() {
    switch (KindByte()) {
    case ConnectionKindBase::kTerminal:
    case ConnectionKindBase::kRamp:
    case ConnectionKindBase::kCrossing:
        return static_cast<uint8_t>(dirType == 1 ? x2 - x + 1 : (dirType == 2 ? y2 - y + 1 : 0));
    case ConnectionKindBase::kJunction:
        return x == x2 && y == y2 ? 1 : 2;
    default:
        return 0;
    }
}

int ConnectionUnitClass::CanPass() const {
    if (KindByte() != ConnectionKindBase::kCrossing)
        return 0;
    return kind->TrackCanPass(GetTrack(0));
}

int ConnectionUnitClass::GetServiceRadius() const {
    const int k = KindByte();
    if (k != ConnectionKindBase::kTerminal && k != ConnectionKindBase::kRamp)
        return 0;
    // GetRoadLink is null for a terminal of slope 2 or -2, so one that carries just tracks has
    // radius 0.
    return GetRoadLink(0) || GetRoadLink(1) ? 25 : 0;
}

void ConnectionUnitClass::GetArea(TilePoint16* first, TilePoint16* last) {
    if (first)
        *first = TilePoint16{x, y};
    if (last)
        *last = TilePoint16{x2, y2};
}

int32_t ConnectionUnitClass::Draw(int cx, int cy, int height) {
    // The height argument goes just to this hook; the kind's Draw gets a level in its place, which
    // for a terminal can differ from cell to cell.
    if (MapRedrawSeams.drawWayPiece && MapRedrawSeams.drawWayPiece(this, cx, cy, height))
        return 0;
    if (!kind)
        return 0;
    if (kind->kind == ConnectionKindBase::kTerminal)
        return kind->Draw(cx, cy, GetHeightAt(cx, cy, 1), First(), Last(), slope, dirType);
    return kind->Draw(cx, cy, level, First(), Last(), slope, dirType);
}

// The offsets must stay in step with LoadRecord. Road links are not part of the record; the last
// two fields name tracks by index.
void ConnectionUnitClass::SaveRecord(uint8_t* out) const {
    PutLe16(out + 0, static_cast<uint16_t>(x));
    PutLe16(out + 2, static_cast<uint16_t>(y));
    PutLe16(out + 4, static_cast<uint16_t>(x2));
    PutLe16(out + 6, static_cast<uint16_t>(y2));
    out[8] = static_cast<uint8_t>(level);
    out[9] = static_cast<uint8_t>(KindByte());
    out[10] = dirType;
    out[11] = static_cast<uint8_t>(slope);
    PutLe16(out + 12, TheUnitFileIndex.TrackIndex(GetTrack(0)));
    PutLe16(out + 14, TheUnitFileIndex.TrackIndex(GetTrack(1)));
}

bool ConnectionUnitClass::LoadRecord(const uint8_t* in, size_t size) {
    // Cleared first, so a refused record leaves no old links behind. A short record also leaves
    // the coordinates as they were.
    link[0] = link[1] = nullptr;
    transitIndex = -1;
    if (!in || size < kRecordSize) {
        DebugLog("Connection record cut short (%zu bytes)\n", size);
        kind = nullptr;
        return false;
    }
    x = static_cast<int16_t>(GetLe16(in + 0));
    y = static_cast<int16_t>(GetLe16(in + 2));
    x2 = static_cast<int16_t>(GetLe16(in + 4));
    y2 = static_cast<int16_t>(GetLe16(in + 6));
    level = static_cast<int8_t>(in[8]);
    // Kind and slope must be read before the links, since CarriesTracks goes by them.
    kind = ConnectionKindBase::ByKind(in[9]);
    dirType = in[10];
    slope = static_cast<int8_t>(in[11]);
    if (!kind) {
        DebugLog("Connection[%d,%d] kind %d unknown\n", x, y, in[9]);
        return false;
    }
    for (int i = 0; i < 2; ++i) {
        const uint16_t index = GetLe16(in + 12 + 2 * i);
        if (index == 0xFFFF)
            continue;
        // An index on a kind that carries no tracks refuses the record, as does one the file index
        // cannot resolve.
        Track* t = CarriesTracks() ? TheUnitFileIndex.TrackAt(index) : nullptr;
        if (!t) {
            DebugLog("Connection[%d,%d] link %d names no track (%u)\n", x, y, i, index);
            link[0] = link[1] = nullptr;
            return false;
        }
        link[i] = t;
    }
    return true;
}

void ConnectionUnitClass::Save(std::FILE* file, int) {
    uint8_t record[kRecordSize];
    SaveRecord(record);
    if (file)
        std::fwrite(record, 1, sizeof(record), file);
}

void ConnectionUnitClass::Load(std::FILE* file, int) {
    uint8_t record[kRecordSize] = {};
    // A missing file counts as 0 bytes, so LoadRecord refuses it just as it does a short read.
    const size_t got = file ? std::fread(record, 1, sizeof(record), file) : 0;
    LoadRecord(record, got);
}
