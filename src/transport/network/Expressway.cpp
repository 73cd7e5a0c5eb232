/*
 * Lays expressway sections into the map cells and decides where they join, merge or end in
 * terminals. PlaceOnMap trims the ends when the section is its own mark, then writes cell by cell
 * through PlaceCell, which hands same-level sections and connections to Junction. CheckBuild says
 * what a cell allows, and Junction, CheckEnd and TrimEnds act on its answers. A section can shrink
 * or be cut away while it is being placed, so bounds read before such a step may be stale after
 * it.
 */
#include "transport/network/Expressway.h"

#include "platform/DebugLog.h"
#include "transport/network/ConnectionKinds.h"
#include "world/mapview/MapView.h"
#include "world/units/ConnectionUnitClass.h"
#include "world/units/NodeUnitClass.h"
#include "world/units/SectionUnitClass.h"

#include <cstdlib>

Expressway ExpresswayInstance;

namespace {

// CheckBuild's answers for a cell. kTerminal here is the answer 237, not the piece kind, which is
// written with ConnectionKindBase in front.
constexpr int kFree = 255;
constexpr int kBlocked = 236;
constexpr int kSame = 137;
constexpr int kJoin = 225;
constexpr int kTerminal = 237;

bool Straight(int t) {
    return t == 1 || t == 2;
}
bool Diagonal(int t) {
    return t == 3 || t == 4;
}

} // namespace

Expressway::Expressway() : WayType(kExpressway) {}

int Expressway::IsRoad() {
    return 1;
}

int Expressway::LaneIndexAt(int x1, int y1, int, int y2, int x, int y, int s, int dirType) {
    switch (dirType) {
    case 1:
        return x - x1;
    case 2:
        return y - y1;
    case 3:
        // x + y is constant along direction 3, and x - y along direction 4, so the lane is that
        // value's offset from the start corner, which is lane 0 with shift 1 and lane 1 with shift
        // 0.
        return x + y - y2 - s - x1 + 1;
    case 4:
        return x - y + y1 - s - x1 + 1;
    default:
        return 0;
    }
}

int Expressway::LaneCount(int x1, int y1, int x2, int y2, int dirType) {
    switch (dirType) {
    case 1:
        return std::abs(x1 - x2) + 1;
    case 2:
        return std::abs(y1 - y2) + 1;
    case 3:
    case 4:
        // A diagonal box is longer in x than in y by the lanes less one: x 0 to 5 and y 0 to 4
        // give 5 - 4 + 1 = 2.
        return std::abs(x1 - x2) - std::abs(y1 - y2) + 1;
    default:
        return 0;
    }
}

void Expressway::PlaceOnMap(uint32_t, uint32_t, SectionUnitClass* s, SectionUnitClass* mark, uintptr_t) {
    if (!s)
        return;
    // Trimming comes first, so that the loops below run over the bounds it leaves.
    if (mark == s)
        TrimEnds(s);
    const int dir = s->GetDirType();
    if (dir == 1 || dir == 2) {
        // The bounds are read live: a junction can shorten the section while it is being placed.
        for (int y = s->y; y <= s->y2; ++y)
            for (int x = s->x; x <= s->x2; ++x)
                if (PlaceCell(x, y, s, mark))
                    return;
    } else if (dir == 3 || dir == 4) {
        bool stop = false;
        ForBandCells(s->x, s->y, s->x2, s->y2, s->GetLaneCount(), s->GetLaneShift(), dir, [&](int x, int y) {
            if (!stop && PlaceCell(x, y, s, mark))
                stop = true;
        });
    } else {
        DebugLog("fail direction\n");
    }
}

// Writes s into one cell according to what the cell already holds. It returns 1 only when Junction
// has cut s away whole, and the caller must then stop; off the map it returns 0 and placing goes
// on.
int Expressway::PlaceCell(int x, int y, SectionUnitClass* s, SectionUnitClass*) {
    _MapUnit* cell = TheMapView.Cell(x, y);
    if (!cell || !s)
        return 0;
    const UnitClassNote noted{cell}; // every way below may write the unit word
    const uintptr_t word = cell->unit;
    UnitBaseClass* unit = UnitOfWord(word);
    if (!unit) {
        if (word != 0 && (word & 0x4000)) {
            uintptr_t code = word;
            // When bits 14-15 are 1 and bits 6-7 are 2, bits 8-11 are cleared before chaining, so
            // 0x4380 becomes 0x4080. If chaining fails, the old word is written back.
            if ((code & 0xC000) == 0x4000 && ((code >> 6) & 3) == 2 && ((code >> 8) & 15) != 0) {
                code &= ~static_cast<uintptr_t>(0x0F00);
                cell->unit = code;
            }
            if (!ChainIntoCell(x, y, s))
                cell->unit = word;
        } else {
            cell->unit = WordOfUnit(s);
        }
    } else if (unit->type == UnitBaseClass::Node) {
        bool levelTaken = false;
        for (NodeUnitClass* n = NodeOfWord(word); n; n = n->next)
            if (UnitBaseClass* u = UnitOfWord(n->held); u && u->Compare(WordOfUnit(s)) == 0)
                levelTaken = true;
        if (!levelTaken)
            ChainIntoCell(x, y, s);
    } else if (unit == s) {
        // already there
    } else if ((unit->type == UnitBaseClass::Section && unit->GetLevel() == s->GetLevel()) ||
               unit->type == UnitBaseClass::Connection) {
        if (Junction(x, y, unit, s))
            return 1;
    } else if (unit->type == UnitBaseClass::Section) {
        ChainIntoCell(x, y, s);
    } else if (unit->type == UnitBaseClass::Building || unit->type == UnitBaseClass::Station) {
        unit->Remove(s);
        cell->unit = WordOfUnit(s);
    } else {
        ChainIntoCell(x, y, s);
    }
    MarkWayCell(x, y);
    return 0;
}

// Settles s meeting another unit at (x, y). A connection can make s give up an end row; a section
// that CheckBuild answers with kJoin gets a junction piece, and S, which is s if s is straight and
// the other section if not, is split around it.
int Expressway::Junction(int x, int y, UnitBaseClass* u, SectionUnitClass* s) {
    const int c = CheckBuild(x, y, s->GetLevel(), s->GetLaneCount(), s->GetDirType(), s->IndexOf(x, y), 0);
    const int dir = s->GetDirType();
    if (u->type == UnitBaseClass::Connection) {
        const bool corner = (x == s->x || x == s->x2) && (y == s->y || y == s->y2);
        if (!corner || !Straight(dir))
            return 0;
        // The end touched moves in by one tile: direction 1 over y 10 to 20, meeting a connection
        // in row 10, then runs from 11 to 20.
        TilePoint16 first{s->x, s->y}, last{s->x2, s->y2};
        const bool atFirst = dir == 1 ? y == s->y : x == s->x;
        if (dir == 1)
            (atFirst ? first.y : last.y) += atFirst ? 1 : -1;
        else
            (atFirst ? first.x : last.x) += atFirst ? 1 : -1;
        s->Resize(&first, &last, 0);
        return 0;
    }
    if (c != kJoin)
        return 0;
    auto* other = static_cast<SectionUnitClass*>(u);
    SectionUnitClass* S = Straight(dir) ? s : other;
    int x1 = x, y1 = y, x2 = x, y2 = y;
    if (s->GetLaneCount() == 2) {
        // With two lanes the junction also covers the other lane of S: lanes at x 4 and 5 met at 5
        // have index 1, so x2 becomes 4, and min and max below order the box as 4 to 5.
        const int step = S->IndexOf(x, y) == 0 ? 1 : -1;
        if (S->GetDirType() == 1)
            x2 += step;
        else
            y2 += step;
    }
    // A junction needs its own piece and may split the straight section in two: without room for
    // both nothing is changed.
    if (!ConnectionUnitClass::CanCreate(&ExpresswayJunctionKindInstance) || SectionUnitPool.freeCount == 0) {
        DebugLog("Junction[%d,%d] no room\n", x, y);
        return 0;
    }
    ConnectionUnitClass::Create(std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2), s,
                                other, &ExpresswayJunctionKindInstance, 0);
    // Getting S itself back means that it was cut away whole. If that was the other section, s
    // lives on and its placing continues.
    SectionUnitClass* cut =
        S->Split(PackTile(std::min(x1, x2), std::min(y1, y2)), PackTile(std::max(x1, x2), std::max(y1, y2)));
    if (cut == S) {
        // The section being placed may be the one cut away whole: it is then deleted by whoever
        // made it, once its placement is over, and placing stops here.
        SectionUnitClass::Discard(S);
        return S == s ? 1 : 0;
    }
    return 0;
}

// Gives the tiles a terminal needs at an end of s, or -1 when CheckBuild offers none. Against
// another unit that is the level difference plus one, so level 3 over 1 gives 3; against a bare
// cell code it is the level plus two, so level 2 gives 4. Equal levels, possible at a road
// bridge's end line, give 0: the end is pulled back without a terminal.
int Expressway::CheckEnd(int x, int y, SectionUnitClass* s, int endFlag, UnitBaseClass** higher,
                         UnitBaseClass** lower) {
    *higher = *lower = nullptr;
    const int c =
        CheckBuild(x, y, s->GetLevel(), s->GetLaneCount(), s->GetDirType(), s->IndexOf(x, y), endFlag);
    if (c != kTerminal)
        return -1;
    const uintptr_t word = TheMapView.GetUnit(x, y);
    UnitBaseClass* u = UnitOfWord(word);
    if (NodeUnitClass* node = NodeOfWord(word)) {
        u = nullptr;
        for (; node && !u; node = node->next)
            if (UnitBaseClass* held = UnitOfWord(node->held); held && held != s)
                u = held;
    }
    if (!u) {
        *lower = s;
        return s->GetLevel() + 2;
    }
    const int d = std::abs(s->GetLevel() - u->GetLevel());
    if (s->GetLevel() >= u->GetLevel())
        *higher = s, *lower = u;
    else
        *higher = u, *lower = s;
    return d == 0 ? 0 : d + 1;
}

// Shortens one end of s by n + 1 tiles and fills n of them with a terminal. For direction 1 over y
// 10 to 30 with n = 4, the first end moves to 15 and the terminal takes rows 11 to 14; at the
// other end s stops at 25 and the terminal takes 26 to 29.
void Expressway::TrimStraightEnd(SectionUnitClass* s, bool firstEnd, bool* stop) {
    const int dir = s->GetDirType();
    const int ex = firstEnd ? s->x : s->x2, ey = firstEnd ? s->y : s->y2;
    const int flag = dir == 1 ? (firstEnd ? 3 : 4) : (firstEnd ? 1 : 2);
    // The end row (along y) or column (along x) is tested at its first cell.
    const int tx = dir == 1 ? s->x : ex, ty = dir == 1 ? ey : s->y;
    UnitBaseClass *higher = nullptr, *lower = nullptr;
    const int n = CheckEnd(tx, ty, s, flag, &higher, &lower);
    if (n < 0)
        return;
    const int span = dir == 1 ? s->y2 - s->y : s->x2 - s->x;
    // One row or column of s must remain: with n = 4, y 10 to 15 just suffices and shrinks to row
    // 15. On a shorter section stop keeps TrimEnds from trying the second end.
    if (span < n + 1) {
        *stop = true;
        return;
    }
    // The terminal is made first: when it cannot be, the end stays where it is.
    if (n > 0 && !ConnectionUnitClass::CanCreate(&TerminalKindInstance)) {
        DebugLog("Terminal[%d,%d] cannot be made\n", tx, ty);
        return;
    }
    TilePoint16 first{s->x, s->y}, last{s->x2, s->y2};
    const int sign = firstEnd ? 1 : -1;
    if (dir == 1)
        (firstEnd ? first.y : last.y) += static_cast<int16_t>(sign * (n + 1));
    else
        (firstEnd ? first.x : last.x) += static_cast<int16_t>(sign * (n + 1));
    s->Resize(&first, &last, 0);
    if (n == 0)
        return;
    // The n tiles between the old end (which stays free) and the new one, across the full width.
    int a = firstEnd ? (dir == 1 ? ey : ex) + 1 : (dir == 1 ? ey : ex) - n;
    int b = a + n - 1;
    // Against a cell code CheckEnd sets only lower, so s itself is the joined unit and there is no
    // other.
    UnitBaseClass* joined = higher ? higher : lower;
    UnitBaseClass* other = higher ? lower : nullptr;
    if (dir == 1)
        ConnectionUnitClass::Create(s->x, a, s->x2, b, joined, other, &TerminalKindInstance, 0);
    else
        ConnectionUnitClass::Create(a, s->y, b, s->y2, joined, other, &TerminalKindInstance, 0);
}

void Expressway::TrimEnds(SectionUnitClass* s) {
    const int dir = s->GetDirType();
    if (dir == 2) {
        // A section of this way ending just inside either end gives way by one tile.
        const int cells[2] = {s->x + 1, s->x2 - 1};
        for (int k = 0; k < 2; ++k) {
            const int cx = cells[k];
            const int endX = k == 0 ? s->x : s->x2;
            if (CheckBuild(cx, s->y, s->GetLevel(), s->GetLaneCount(), dir, s->IndexOf(endX, s->y), 0) !=
                kBlocked)
                continue;
            UnitBaseClass* u = MergeCandidateAt(cx, s->y, s, 1);
            if (!u || u->type != UnitBaseClass::Section || u == s)
                continue;
            auto* o = static_cast<SectionUnitClass*>(u);
            if (o->way != this)
                continue;
            TilePoint16 f{o->x, o->y}, l{o->x2, o->y2};
            // With s over x 10 to 20, a neighbour ending at 11 falls back to 10, so the overlap
            // shrinks from two tiles to one. A neighbour that does not end exactly at the tested
            // cell is left alone.
            if (k == 0 && o->x2 == cx)
                l.x = static_cast<int16_t>(l.x - 1);
            else if (k == 1 && o->x == cx)
                f.x = static_cast<int16_t>(f.x + 1);
            else
                continue;
            o->Resize(&f, &l, 1);
        }
    }
    if (dir == 1 || dir == 2) {
        bool stop = false;
        TrimStraightEnd(s, true, &stop);
        if (!stop)
            TrimStraightEnd(s, false, &stop);
        return;
    }
    if (dir == 3 || dir == 4) {
        // In direction 3 y falls as x rises, so its ends are (first x, last y) and (last x, first
        // y). An end blocked by a same-level expressway section moves inward by one in x.
        const int ends[2][2] = {{s->x, dir == 3 ? s->y2 : s->y}, {s->x2, dir == 3 ? s->y : s->y2}};
        TilePoint16 f{s->x, s->y}, l{s->x2, s->y2};
        bool moved = false;
        for (int k = 0; k < 2; ++k) {
            UnitBaseClass* u = MergeCandidateAt(ends[k][0], ends[k][1], s, 1);
            if (!u || u->type == UnitBaseClass::Connection)
                continue;
            if (CheckBuild(ends[k][0], ends[k][1], s->GetLevel(), s->GetLaneCount(), dir,
                           s->IndexOf(ends[k][0], ends[k][1]), 0) != kBlocked)
                continue;
            if (k == 0)
                f.x = static_cast<int16_t>(f.x + 1);
            else
                l.x = static_cast<int16_t>(l.x - 1);
            moved = true;
        }
        if (moved) {
            // Resize takes the diagonal's box corners as (first x, last y) and (last x, first y).
            if (dir == 3)
                std::swap(f.y, l.y);
            s->Resize(&f, &l, 0);
        }
    }
}

// Looks in the cell for a section that continues s: same way, level, direction, lane count and
// lane index. With flag 1 a miss falls back to the first connection or same-level expressway
// section met, but only after the whole chain is walked, so an exact match further on still wins.
// s itself is passed over.
UnitBaseClass* Expressway::MergeCandidateAt(int x, int y, SectionUnitClass* s, int flag) {
    const uintptr_t word = TheMapView.GetUnit(x, y);
    if (word == 0 || !UnitOfWord(word))
        return nullptr;
    UnitBaseClass* fallback = nullptr;
    auto test = [&](UnitBaseClass* u) -> UnitBaseClass* {
        if (!u || u == s)
            return nullptr;
        if (u->type == UnitBaseClass::Connection) {
            if (flag == 1 && !fallback)
                fallback = u;
            return nullptr;
        }
        if (u->type != UnitBaseClass::Section)
            return nullptr;
        auto* o = static_cast<SectionUnitClass*>(u);
        if (!o->way || o->way->kind != kExpressway || o->GetLevel() != s->GetLevel())
            return nullptr;
        if (o->way == s->way && o->GetDirType() == s->GetDirType() && o->IndexOf(x, y) == s->IndexOf(x, y) &&
            o->GetLaneCount() == s->GetLaneCount())
            return o;
        if (flag == 1 && !fallback)
            fallback = o;
        return nullptr;
    };
    if (NodeUnitClass* node = NodeOfWord(word)) {
        for (; node; node = node->next)
            if (UnitBaseClass* found = test(UnitOfWord(node->held)))
                return found;
    } else if (UnitBaseClass* found = test(UnitOfWord(word))) {
        return found;
    }
    return fallback;
}

SectionUnitClass* Expressway::FindMergeable(uint32_t, uint32_t, int, SectionUnitClass* s) {
    const int dir = s->GetDirType();
    auto at = [&](int x, int y) -> SectionUnitClass* {
        UnitBaseClass* u = MergeCandidateAt(x, y, s, 0);
        return u && u->type == UnitBaseClass::Section ? static_cast<SectionUnitClass*>(u) : nullptr;
    };
    if (dir == 1) {
        // The scan goes one row past each end, so for s over y 10 to 20 a section starting at 21
        // is found. It need not go wider, since the lane index must match.
        for (int y = s->y - 1; y <= s->y2 + 1; ++y)
            for (int x = s->x; x <= s->x2; ++x)
                if (SectionUnitClass* o = at(x, y))
                    return o;
        return nullptr;
    }
    if (dir == 2) {
        for (int x = s->x - 1; x <= s->x2 + 1; ++x)
            for (int y = s->y; y <= s->y2; ++y)
                if (SectionUnitClass* o = at(x, y))
                    return o;
        return nullptr;
    }
    if (dir == 3 || dir == 4) {
        const int w = s->GetLaneCount(), sh = s->GetLaneShift();
        for (int x = s->x - 1; x <= s->x2 + 1; ++x) {
            const int i = x - s->x;
            for (int j = -2; j <= w + 1; ++j) {
                // In both directions LaneIndexAt gives w - 2 * sh - j for this cell. With two
                // lanes, j = 1 and 2 hit lanes 1 and 0 when the shift is 0, and j = -1 and 0 hit
                // them when it is 1.
                const int y = dir == 3 ? s->y2 - 1 + w - sh - i - j : s->y + 1 + sh - w + i + j;
                if (SectionUnitClass* o = at(x, y))
                    return o;
            }
        }
        return nullptr;
    }
    DebugLog("fail direction\n");
    return nullptr;
}

namespace {

// The junction answers by shape, for the straight-way and one-lane cases.
int JunctionByEnd(int t, int f, int s) {
    const bool hit = (t == 1 && ((f == 3 && (s == 0 || s == 5)) || (f == 4 && (s == 1 || s == 4)))) ||
                     (t == 2 && ((f == 1 && (s == 3 || s == 6)) || (f == 2 && (s == 2 || s == 7)))) ||
                     (t == 3 && ((f == 1 && (s == 2 || s == 5)) || (f == 2 && (s == 1 || s == 6)))) ||
                     (t == 4 && ((f == 1 && (s == 4 || s == 7)) || (f == 2 && (s == 0 || s == 3))));
    return hit ? kSame : kBlocked;
}

int CheckConnection(ConnectionUnitClass* c, int x, int y, int L, int w, int t, int i, int f) {
    const int k = c->KindByte();
    if (L == 0) {
        if (k == ConnectionKindBase::kRamp) {
            const bool alongY = c->dirType == 1;
            const int coord = alongY ? y : x, sum = alongY ? c->y + c->y2 : c->x + c->x2;
            // This is twice the distance from the ramp's middle, which stays whole for even
            // widths: over 4 to 5 both cells give 1, over a single tile 0.
            if (std::abs(2 * coord - sum) == i)
                return kSame;
        }
        return kBlocked;
    }
    if (k == ConnectionKindBase::kTerminal) {
        if (f != 0 && c->dirType == t && c->GetWidth() == w && c->GetEndAt(x, y) == i &&
            std::max(0, c->GetHeightAt(x, y, 1)) == L)
            return kSame;
        return kBlocked;
    }
    if (k == ConnectionKindBase::kJunction && c->GetHeightAt(x, y, 1) == L && c->GetWidth() == w) {
        const int s = c->slope, e = c->GetEndAt(x, y);
        if (w == 2 && Diagonal(t)) {
            if (t == 4 && (((s == 0 || s == 7) && e + i == 0) || ((s == 3 || s == 4) && i - e == -1)))
                return kJoin;
            if (t == 3 && (((s == 1 || s == 2) && e + i == 0) || ((s == 5 || s == 6) && i - e == -1)))
                return kJoin;
            return kBlocked;
        }
        bool fits = false;
        if (w == 2)
            fits = s >= 4 ? e == i : e != i;
        else if (w == 1)
            fits = i == 0;
        return fits ? JunctionByEnd(t, f, s) : kBlocked;
    }
    return kBlocked;
}

int CheckSection(SectionUnitClass* o, int x, int y, int L, int w, int t, int i, int f) {
    const int t2 = o->GetDirType(), i2 = o->IndexOf(x, y);
    // The default lets ways on different levels cross in different directions, and blocks a way on
    // the same level or in the same direction.
    int answer = o->GetLevel() != L && t2 != t ? kFree : kBlocked;
    const int kind = o->way ? o->way->kind : 0;
    auto onEndLine = [&] {
        return (t2 == 1 && (y == o->y || y == o->y2)) || (t2 == 2 && (x == o->x || x == o->x2));
    };
    if (kind == WayTypeBase::kExpressway) {
        if (o->GetLaneCount() != w)
            return answer;
        if (o->GetLevel() == L) {
            if (t2 == t)
                return i2 == i ? kSame : answer;
            if (Straight(t2) == Straight(t))
                return answer;
            // The last two tests are one pairing seen from either side: diagonal lane 0 on
            // straight lane 1, whichever is being laid. Directions 2 and 4 can also meet lane 0 on
            // lane 0.
            if ((w == 1 && i2 == i) || (((t == 2 && t2 == 4) || (t == 4 && t2 == 2)) && i + i2 == 0) ||
                (Diagonal(t) && i - i2 == -1) || (Straight(t) && i - i2 == 1))
                return kJoin;
            return answer;
        }
        if (t2 == t && i2 == i && f != 0 && onEndLine())
            return kTerminal;
        return answer;
    }
    if (kind == WayTypeBase::kRoadBridge) {
        if (t2 == t && o->GetLaneCount() == w && i2 == i)
            return onEndLine() ? kTerminal : kBlocked;
        return answer;
    }
    if (kind == WayTypeBase::kRailBridge)
        return kBlocked;
    if (kind == WayTypeBase::kRailway && L == 0 && o->GetLevel() == 0 && Straight(t2) && t2 != t)
        return kJoin;
    return answer;
}

// Answers for a cell that holds a code and no unit. For example 0x5090 has axis 1, 2 in bits 6-7
// and 1 in bits 4-5. A two-lane way in direction 1 on lane 1 gets kSame at level 0; raised, it
// gets kTerminal with an end flag and kBlocked without. A raised way in direction 2 gets kFree.
int CheckCode(uintptr_t code, int L, int w, int t, int i, int f) {
    const int axis = (code >> 12) & 3;
    const int b67 = (code >> 6) & 3, b45 = (code >> 4) & 3, b23 = (code >> 2) & 3, b89 = (code >> 8) & 3;
    if (L == 0) {
        if (axis != t)
            return kSame;
        if ((b67 == w && b45 == i) || (b67 != w && f != 0))
            return kSame;
        return kBlocked;
    }
    if ((code & 0xC000) == 0x4000) {
        if (axis != t)
            return kFree;
        return f != 0 && b67 == w && b45 == i ? kTerminal : kBlocked;
    }
    if (Diagonal(t))
        return kFree;
    // With bit 15 also set the fields swap roles between directions 2 and 1. Without an end flag
    // neither test can hold, so a straight way is blocked.
    if (t == 2 && b67 == w && b23 == i && ((f == 1 && b45 == b89 - 1) || (f == 2 && b45 == 0)))
        return kTerminal;
    if (t == 1 && b89 == w && b45 == i && ((f == 3 && b23 == b67 - 1) || (f == 4 && b23 == 0)))
        return kTerminal;
    return kBlocked;
}

} // namespace

// Tells whether a way of level L with w lanes, direction t and lane i can use the cell; f is the
// end flag, 0 when no end is being tested.
int Expressway::CheckBuild(int x, int y, int L, int w, int t, int i, int f) {
    const _MapUnit* cell = TheMapView.Cell(x, y);
    if (!cell)
        return kBlocked;
    if (L == 0 && cell->TerrainKind() == 3)
        return kBlocked;
    const uintptr_t word = cell->unit;
    UnitBaseClass* unit = UnitOfWord(word);
    if (!unit) {
        if (word != 0 && (word & 0x4000))
            return CheckCode(word, L, w, t, i, f);
        return kFree;
    }
    switch (unit->type) {
    case UnitBaseClass::Node: {
        if (L == 0)
            for (NodeUnitClass* n = NodeOfWord(word); n; n = n->next)
                if (n->held != 0 && MapView::IsCellCode(n->held))
                    return kSame;
        // The first unit on level L settles the answer and units on other levels are passed over,
        // but a station reached before that blocks whatever its level.
        for (NodeUnitClass* n = NodeOfWord(word); n; n = n->next) {
            UnitBaseClass* u = UnitOfWord(n->held);
            if (!u)
                continue;
            if (u->type == UnitBaseClass::Station)
                return kBlocked;
            if (u->GetLevel() == L) {
                if (u->type == UnitBaseClass::Section) {
                    auto* o = static_cast<SectionUnitClass*>(u);
                    if (o->way && o->way->kind == kExpressway && o->GetDirType() == t &&
                        o->IndexOf(x, y) == i)
                        return kSame;
                }
                return kBlocked;
            }
        }
        return kFree;
    }
    case UnitBaseClass::Building:
    case UnitBaseClass::Station:
    case UnitBaseClass::Port:
        // Level 2 asks with 20. A refusal still leaves the cell free if the unit's state is
        // nonzero.
        if (unit->CanShareCell(x, y, L * 10))
            return kFree;
        return unit->GetState() != 0 ? kFree : kBlocked;
    case UnitBaseClass::Section:
        return CheckSection(static_cast<SectionUnitClass*>(unit), x, y, L, w, t, i, f);
    case UnitBaseClass::Connection:
        return CheckConnection(static_cast<ConnectionUnitClass*>(unit), x, y, L, w, t, i, f);
    default:
        return kFree;
    }
}
