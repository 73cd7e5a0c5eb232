/*
 * Places the pieces where two ways meet, judges their cells and lays their tracks: terminals,
 * expressway junctions, ramps, rail joints, rail branches and level crossings. Place writes a unit
 * into the cells of TheMapView, while BuildTracks derives its level and slope from the ways it
 * joins. The rail pieces also get tracks there, tied to the neighbouring tracks at a world point.
 * Junctions, rail joints and rail branches keep a shape number from 0 to 7 in slope, whereas a
 * terminal keeps its direction of climb there. The two FindJoint searches turn one tile into the
 * rectangle a piece would cover.
 */
#include "transport/network/ConnectionKinds.h"

#include "platform/DebugLog.h"
#include "platform/graphics/Draw.h"
#include "transport/network/RailServices.h"
#include "transport/network/Track.h"
#include "transport/network/WayType.h"
#include "world/mapview/MapView.h"
#include "world/units/ConnectionUnitClass.h"
#include "world/units/NodeUnitClass.h"
#include "world/units/SectionUnitClass.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

TerminalKind TerminalKindInstance;
ExpresswayJunctionKind ExpresswayJunctionKindInstance;
RampKind RampKindInstance;
RailJointKind RailJointKindInstance;
RailBranchKind RailBranchKindInstance;
CrossingKind CrossingKindInstance;

namespace {

// These values also steer the search and are not just colours: ExtendJoint stops at
// kTerminalColour and steps past any other answer from CheckRoadJoint.
constexpr int kFree = 255;
constexpr int kBlocked = 236;
constexpr int kSame = 137;
constexpr int kJoin = 225;
constexpr int kTerminalColour = 237;

SectionUnitClass* AsSection(UnitBaseClass* unit) {
    return unit && unit->type == UnitBaseClass::Section ? static_cast<SectionUnitClass*>(unit) : nullptr;
}

// A road section gives null here, and Link skips null tracks, so callers can pass the result on
// unchecked.
Track* SectionTrack(SectionUnitClass* s) {
    return s && s->IsRail() ? s->track : nullptr;
}

// Type 1 runs along y and type 2 along x; the shape code below treats 3 and 4 as the diagonals.
bool Straight(int t) {
    return t == 1 || t == 2;
}

// The world corner of a cell and its centre.
float CornerX(int x) {
    // Tiles count from 1 in world space and are 20 units wide: tile 5 has its corner at 80, and
    // callers add 10 to reach its centre at 90.
    return static_cast<float>((x - 1) * 20);
}
float CornerY(int y) {
    return static_cast<float>((y - 1) * 20);
}

// Both corners are included. The first must not exceed the last on either axis, or nothing is
// visited.
template <class Visit> void ForRect(uint32_t first, uint32_t last, Visit visit) {
    for (int y = TileY(first); y <= TileY(last); ++y)
        for (int x = TileX(first); x <= TileX(last); ++x)
            visit(x, y);
}

void Link(Track* from, Track* to, float px, float py) {
    if (from && to)
        from->ConnectAt(to, px, py, 0.0f);
}

} // namespace

// Shared by every kind.

void ConnectionKind::Remove(uint32_t first, uint32_t last, ConnectionUnitClass* unit) {
    ForRect(first, last, [&](int x, int y) { WayType::ClearUnitFromCell(x, y, unit); });
}

bool ConnectionKind::CanMakeTracks(int count) {
    // The test for zero or less comes before the cast, because a negative count made unsigned
    // would ask for a huge number of tracks.
    return count <= 0 || TrackPool.freeCount >= static_cast<uint32_t>(count);
}

void ConnectionKind::DeleteTrack(Track* track) {
    delete track;
}

int ConnectionKind::TrackCanPass(Track* track) {
    return track ? track->CanPass(0, 0, nullptr, nullptr, 0) : 0;
}

Track* ConnectionKind::MakeTrack() {
    Track* t = new Track();
    if (!t)
        DebugLog("Connection track pool full\n");
    return t;
}

// Judges whether the way found at a tile can take the far end of a terminal that starts at level
// L. Here k is the number of levels climbed or descended so far, and values below 1 mean it is too
// early to join. Direction, lane count and lane index must all match.
int ConnectionKind::CheckRoadJoint(int x, int y, int dirType, int lanes, int laneIndex, int wayKind, int L,
                                   int k) {
    const uintptr_t word = TheMapView.GetUnit(x, y);
    if (word == 0)
        return kFree;
    if (MapView::IsCellCode(word)) {
        // A ground road is packed into the cell word itself: tag 01 in bits 14 and 15, direction
        // in bits 12 and 13, lane count in bits 6 and 7, lane index in bits 4 and 5. A railway
        // can't join one, so it falls through to blocked.
        if (wayKind != WayTypeBase::kRailway && (word & 0xC000) == 0x4000 &&
            static_cast<int>((word >> 12) & 3) == dirType && static_cast<int>((word >> 6) & 3) == lanes &&
            static_cast<int>((word >> 4) & 3) == laneIndex) {
            if (k < 1)
                return kFree;
            // Reaching the ground takes one step more than the level: from level 2 a ground road
            // fits at k = 3.
            return k == L + 1 ? kTerminalColour : kJoin;
        }
        return kBlocked;
    }
    SectionUnitClass* s = AsSection(UnitOfWord(word));
    if (!s || !s->way)
        return kBlocked;
    const bool kindFits = wayKind == WayTypeBase::kRailway ? s->way->IsRailKind() : s->way->IsRoadKind();
    if (!kindFits || s->GetWidth() != lanes || s->GetDirType() != dirType || s->IndexOf(x, y) != laneIndex)
        return kBlocked;
    if (k < 1)
        return kFree;
    // Going down, the wanted level is L - k, except that the last level needs an extra tile. With
    // L = 2, k = 1 wants level 1, k = 2 wants -1, which stands for no descent here, and k = 3
    // wants level 0, the same distance as for a ground road.
    int t = L - k;
    if (k == L)
        t = -1;
    if (k == L + 1)
        t = 0;
    if (s->GetLevel() == t)
        return kTerminalColour;
    // Going up has no extra tile: with L = 2, a section at level 3 fits at k = 1 and one at level
    // 4 at k = 2.
    return s->GetLevel() != L + k ? kJoin : kTerminalColour;
}

// Takes the area of a section in first and last and replaces it with the rectangle a terminal
// would cover beyond the end at (x, y). On failure both become that one tile and the answer is 0,
// so the section's area is not kept.
int ConnectionKind::ExtendJoint(int x, int y, uint32_t* first, uint32_t* last, int wayKind, int L) {
    const int fx = TileX(*first), fy = TileY(*first), lx = TileX(*last), ly = TileY(*last);
    auto fail = [&] {
        *first = *last = PackTile(x, y);
        return 0;
    };
    const int d = CalcDirTypeXY(fx, fy, lx, ly, nullptr);
    if (!Straight(d))
        return fail();
    // lo and hi run across the way, so they are x values for direction 1 and y values for
    // direction 2.
    int lo = d == 1 ? std::min(fx, lx) : std::min(fy, ly);
    int hi = d == 1 ? std::max(fx, lx) : std::max(fy, ly);
    int lanes = hi - lo + 1;
    // A section wider than two tiles loses one tile on each side, so four tiles across, 10 to 13,
    // become the two lanes 11 and 12.
    if (lanes > 2) {
        ++lo, --hi;
        lanes -= 2;
    }
    int step;
    int end;
    // The tile must lie on an end row of the section, and the search runs outward from there. For
    // a section one tile long both ends match and the lower side wins.
    if (d == 1 && fy == y)
        step = -1, end = fy;
    else if (d == 1 && ly == y)
        step = 1, end = ly;
    else if (d == 2 && fx == x)
        step = -1, end = fx;
    else if (d == 2 && lx == x)
        step = 1, end = lx;
    else
        return fail();
    // CheckRoadJoint gets k - 2, so the first two tiles can't match and the shortest terminal has
    // three. The bound is the distance to the ground: with L = 1 a ground road needs k - 2 = 2,
    // which is k = 4 = L + 3.
    for (int k = 1; k <= L + 3; ++k) {
        const int along = end + step * k;
        const int cx = d == 1 ? lo : along, cy = d == 1 ? along : lo;
        // Only the lane at lo is tested, as lane index 0; the width check inside stands for the
        // other lane.
        if (CheckRoadJoint(cx, cy, d, lanes, 0, wayKind, L, k - 2) != kTerminalColour)
            continue;
        // The rectangle starts one tile past the section and includes the matching tile itself.
        // TerminalKind::BuildTracks later gives that shared tile back.
        const int a = std::min(end + step, along), b = std::max(end + step, along);
        if (d == 1) {
            *first = PackTile(lo, a);
            *last = PackTile(hi, b);
        } else {
            *first = PackTile(a, lo);
            *last = PackTile(b, hi);
        }
        return 1;
    }
    return fail();
}

// Terminal.

void TerminalKind::Place(uint32_t first, uint32_t last, ConnectionUnitClass* unit) {
    ForRect(first, last, [&](int x, int y) {
        if (!TheMapView.Cell(x, y))
            return;
        TheMapView.SetUnit(x, y, WordOfUnit(unit));
        WayType::MarkWayCell(x, y);
    });
}

int TerminalKind::GetCellColour(int x, int y, ConnectionUnitClass* unit) {
    if (!unit)
        return kBlocked;
    // Anything already in the cell blocks it, the unit itself included, unlike the kinds that
    // answer kSame for their own cells.
    return TheMapView.GetUnit(x, y) != 0 ? kBlocked : kFree;
}

UnitBaseClass* TerminalKind::FindJoint(int x, int y, uint32_t* first, uint32_t* last) {
    SectionUnitClass* s = AsSection(UnitOfWord(TheMapView.GetUnit(x, y)));
    if (!s || !s->way) {
        *first = *last = PackTile(x, y);
        return nullptr;
    }
    *first = s->First();
    *last = s->Last();
    // Road sections of whatever kind are searched as an expressway, since CheckRoadJoint only
    // tells the railway apart from the rest.
    const int kind = s->way->IsRailKind() ? WayTypeBase::kRailway : WayTypeBase::kExpressway;
    return ExtendJoint(x, y, first, last, kind, s->GetLevel()) ? s : nullptr;
}

Track* TerminalKind::GetTrackAt(UnitBaseClass* unit, int x, int y) {
    if (!unit)
        return nullptr;
    if (unit->type == UnitBaseClass::Section)
        return SectionTrack(static_cast<SectionUnitClass*>(unit));
    if (unit->type == UnitBaseClass::Connection)
        return static_cast<ConnectionUnitClass*>(unit)->GetTrack(0);
    // A station may have several entries, so the tile decides which track is meant; the other unit
    // types ignore it.
    if (unit->type == UnitBaseClass::Station)
        return TheRailServices.stationEntryAt(unit, x, y);
    return nullptr;
}

// Lays the terminal's track between the units before and after it and answers the level at the
// lower coordinate end. A unit passed in replaces the map lookup on that side, and a side without
// a track counts as level 0.
int TerminalKind::CalcLevel(ConnectionUnitClass* c, int dirType, UnitBaseClass* a, UnitBaseClass* b) {
    if (!c)
        return 0;
    // These are the tiles just outside the terminal along its axis: for direction 2 covering x 10
    // to 13 they are x 9 and x 14.
    const int bx = dirType == 2 ? c->x - 1 : c->x, by = dirType == 2 ? c->y : c->y - 1;
    const int ax = dirType == 2 ? c->x2 + 1 : c->x2, ay = dirType == 2 ? c->y2 : c->y2 + 1;
    UnitBaseClass* before = a ? a : UnitOfWord(TheMapView.GetUnit(bx, by));
    UnitBaseClass* after = b ? b : UnitOfWord(TheMapView.GetUnit(ax, ay));
    Track* ta = GetTrackAt(before, bx, by);
    Track* tb = GetTrackAt(after, ax, ay);
    Track* t = c->GetTrack(0);
    const int ha = ta ? ta->GetLevel() : 0, hb = tb ? tb->GetLevel() : 0;
    if (t) {
        t->SetByTiles(c->First(), c->Last(), ha, hb, kTrackPlain, dirType);
        Link(t, ta, CornerX(c->x), CornerY(c->y));
        Link(t, tb, CornerX(c->x2), CornerY(c->y2));
    }
    return ha;
}

// Works out on which side of the terminal the joined way lies, finds the way at the other end, and
// sets slope to 1 for a climb towards higher coordinates or -1 for a descent. After that, joined
// lies on the higher coordinate side when slope is positive and on the lower side when it is
// negative. The rail part at the end relies on this.
void TerminalKind::BuildTracks(ConnectionUnitClass* c, UnitBaseClass* A, UnitBaseClass* B, UnitBaseClass*) {
    // A terminal to a ground road has only the way it leads up to.
    UnitBaseClass* joined = A ? A : B;
    // If only B is given it becomes joined, and the other end is left to the map lookup below.
    UnitBaseClass* other = A ? B : nullptr;
    if (!joined)
        return;
    TilePoint16 a{}, b{};
    joined->GetArea(&a, &b);
    const int dir = c->dirType;
    if (dir == 1 || dir == 2) {
        const bool alongX = dir == 2;
        if (alongX)
            DebugLog("Terminal[%d,%d] Road[%d,%d] \n", c->x, c->x2, a.x, b.x);
        const int p1 = alongX ? c->x : c->y, p2 = alongX ? c->x2 : c->y2;
        const int aa = alongX ? a.x : a.y, bb = alongX ? b.x : b.y;
        // Shortens the terminal by one tile at the chosen end, writing straight into the unit's
        // own corner.
        auto step = [&](bool atFirst) {
            int16_t& v = atFirst ? (alongX ? c->x : c->y) : (alongX ? c->x2 : c->y2);
            v = static_cast<int16_t>(v + (atFirst ? 1 : -1));
        };
        // The terminal starts before the joined way, so the far end is its first tile.
        if (p1 <= aa) {
            c->slope = 1;
            if (other) {
                c->level = other->GetLevel();
            } else {
                const uintptr_t word = TheMapView.GetUnit(c->x, c->y);
                if (SectionUnitClass* u = AsSection(UnitOfWord(word))) {
                    c->level = u->GetLevel();
                    // The tile goes back to the section before Split reads the terminal's corners;
                    // in the other order the section would lose the tile the two should meet at.
                    step(true);
                    SectionUnitClass* cut = u->Split(c->First(), c->Last());
                    if (cut == u)
                        SectionUnitClass::Discard(u); // the span covered it: nothing of it is left to join
                    else
                        other = u;
                    // If the far way is the higher one the terminal descends instead. With u at
                    // level 3 and joined at level 1, the two swap and slope becomes -1, while
                    // level stays 3, the level at the starting end.
                    if (other && c->level > joined->GetLevel()) {
                        std::swap(joined, other);
                        c->slope = -1;
                    }
                } else if (word != 0) {
                    // A ground road is no section to split, so the terminal just backs off its
                    // tile.
                    step(true);
                }
            }
        } else if (p2 >= bb) {
            // The mirrored case: joined lies at the starting end, so level comes from it and the
            // map is read at the last tile.
            c->slope = -1;
            c->level = joined->GetLevel();
            const uintptr_t word = TheMapView.GetUnit(c->x2, c->y2);
            if (SectionUnitClass* u = AsSection(UnitOfWord(word))) {
                step(false);
                SectionUnitClass* cut = u->Split(c->First(), c->Last());
                if (cut == u)
                    SectionUnitClass::Discard(u);
                else
                    other = u;
                if (other && c->level < other->GetLevel()) {
                    std::swap(joined, other);
                    c->slope = 1;
                }
            } else if (word != 0) {
                step(false);
            }
        } else {
            // The terminal lies strictly inside the joined way's extent, so neither end leads away
            // from it.
            c->slope = 0;
            c->level = 0;
        }
    }
    SectionUnitClass* js = AsSection(joined);
    if (js && js->IsRail()) {
        // Rail terminals carry 2 or -2 instead of 1 or -1, which keeps them apart from road
        // terminals.
        c->slope = static_cast<int8_t>(c->slope * 2);
        DebugLog("It is RailRoad!\n");
        c->link[0] = MakeTrack();
        // CalcLevel wants the unit before the terminal first. At slope 2 joined lies after it, so
        // the arguments change places. The result replaces the level set above.
        if (c->slope == 2)
            c->level = static_cast<int8_t>(CalcLevel(c, dir, other, joined));
        else
            c->level = static_cast<int8_t>(CalcLevel(c, dir, joined, other));
    }
}

// Expressway junction.

void ExpresswayJunctionKind::Place(uint32_t first, uint32_t last, ConnectionUnitClass* unit) {
    ForRect(first, last, [&](int x, int y) {
        UnitBaseClass* u = UnitOfWord(TheMapView.GetUnit(x, y));
        // Cells without a section of their own are left alone, so the rectangle may be larger than
        // the ways it covers.
        if (u && u->type == UnitBaseClass::Section)
            TheMapView.SetUnit(x, y, WordOfUnit(unit));
    });
}

int ExpresswayJunctionKind::GetCellColour(int x, int y, ConnectionUnitClass* unit) {
    return unit && TheMapView.GetUnit(x, y) == WordOfUnit(unit) ? kSame : kBlocked;
}

namespace {

// The shape of a straight and a diagonal section meeting; `joint` compares a type-4 diagonal's ends
// crosswise, as the rail joint does.
int StraightDiagonalShape(SectionUnitClass* a, SectionUnitClass* b, bool joint) {
    // Answers 0 both for a real shape and for no match, so callers can't tell the two apart. The
    // order of a and b doesn't matter.
    if (!a || !b)
        return 0;
    SectionUnitClass* st = Straight(a->GetDirType()) ? a : b;
    SectionUnitClass* dg = st == a ? b : a;
    const int ts = st->GetDirType(), td = dg->GetDirType();
    if (!Straight(ts) || Straight(td) || (td != 3 && td != 4))
        return 0;
    // Compares across the straight section: x for type 1, y for type 2. The diagonal meets it with
    // whichever of its ends has the same coordinate.
    const int sf = ts == 1 ? st->x : st->y, sl = ts == 1 ? st->x2 : st->y2;
    const int df = ts == 1 ? dg->x : dg->y, dl = ts == 1 ? dg->x2 : dg->y2;
    static constexpr int kShapes[2][2][2] = {{{5, 1}, {4, 0}},
                                             {{6, 2}, {7, 3}}}; // [straight][diagonal][first,last]
    // For example, a type 1 straight at x 12 and a type 4 diagonal with x 12 to 20 match at the
    // first end and give 4.
    const int* row = kShapes[ts - 1][td - 3];
    // Crosswise and plain comparison agree when the straight section is one tile wide; they differ
    // only for wider ones.
    if (joint && td == 4) {
        if (sl == df)
            return row[0];
        if (sf == dl)
            return row[1];
        return 0;
    }
    if (sf == df)
        return row[0];
    if (sl == dl)
        return row[1];
    return 0;
}

} // namespace

int ExpresswayJunctionKind::CalcShape(int, int, int, int, SectionUnitClass* a, SectionUnitClass* b) {
    return StraightDiagonalShape(a, b, false);
}

void ExpresswayJunctionKind::BuildTracks(ConnectionUnitClass* c, UnitBaseClass* A, UnitBaseClass* B,
                                         UnitBaseClass*) {
    // Road junctions get no track. The level comes from A alone, or is 0 without it.
    c->level = A ? A->GetLevel() : 0;
    c->slope = static_cast<int8_t>(CalcShape(c->x, c->y, c->x2, c->y2, AsSection(A), AsSection(B)));
}

// Ramp.

void RampKind::Place(uint32_t first, uint32_t last, ConnectionUnitClass* unit) {
    ForRect(first, last, [&](int x, int y) {
        if (!TheMapView.Cell(x, y))
            return;
        // The ground road the ramp comes down to stays below it, as under an expressway; writing over
        // it (or over a chain) would lose the road and the chain's nodes.
        const uintptr_t word = TheMapView.GetUnit(x, y);
        const bool road = word != 0 && MapView::IsCellCode(word) && (word & 0x4000);
        if (road || NodeOfWord(word)) {
            // Chaining keeps the road word in the list, which GetCellColour and FindJoint read
            // later.
            WayType::ChainIntoCell(x, y, unit);
            return;
        }
        TheMapView.SetUnit(x, y, WordOfUnit(unit));
    });
}

int RampKind::GetCellColour(int x, int y, ConnectionUnitClass* unit) {
    if (!unit)
        return kBlocked;
    const uintptr_t word = TheMapView.GetUnit(x, y);
    if (word == WordOfUnit(unit))
        return kSame;
    NodeUnitClass* n = NodeOfWord(word);
    // Besides a cell held directly, a cell counts as the ramp's own when its chain starts with a
    // ground road and the ramp comes right after it; a place deeper in the chain doesn't count.
    if (n && n->held != 0 && MapView::IsCellCode(n->held) && (n->held & 0xC000) == 0x4000 && n->next &&
        n->next->held == WordOfUnit(unit))
        return kSame;
    return kBlocked;
}

// Looks for two ways stacked in one cell and answers the upper one, with the rectangle for a ramp
// between them. A cell without a chain, or without a second way, gives null and leaves the
// rectangle at the one tile.
UnitBaseClass* RampKind::FindJoint(int x, int y, uint32_t* first, uint32_t* last) {
    *first = *last = PackTile(x, y);
    NodeUnitClass* n = NodeOfWord(TheMapView.GetUnit(x, y));
    if (!n)
        return nullptr;
    uintptr_t lowerCode = 0;
    SectionUnitClass* lower = nullptr;
    SectionUnitClass* upper = nullptr;
    // The first ground road or straight section becomes the lower way and the next straight
    // section the upper one. Diagonal sections are passed over. Only one of lower and lowerCode
    // gets set.
    for (; n && !upper; n = n->next) {
        if (MapView::IsCellCode(n->held)) {
            if (!lower && !lowerCode && n->held != 0 && (n->held & 0xC000) == 0x4000)
                lowerCode = n->held;
            continue;
        }
        SectionUnitClass* s = AsSection(UnitOfWord(n->held));
        if (!s || !Straight(s->GetDirType()))
            continue;
        if (!lower && !lowerCode)
            lower = s;
        else
            upper = s;
    }
    if (!upper)
        return nullptr;
    // A ground road counts as level 0, so the upper level is itself the difference.
    const int d = lower ? upper->GetLevel() - lower->GetLevel() : upper->GetLevel();
    int lanes, index;
    if (lower) {
        lanes = lower->GetLaneCount();
        index = lower->IndexOf(x, y);
    } else {
        lanes = static_cast<int>((lowerCode >> 6) & 3);
        index = static_cast<int>((lowerCode >> 4) & 3);
    }
    const bool alongY = upper->GetDirType() == 1;
    // The ramp reaches d + 2 tiles to each side of the clicked tile along the upper way.
    int lo = (alongY ? y : x) - (d + 2), hi = (alongY ? y : x) + (d + 2);
    // With two lanes below, the side of the other lane gets one tile more, so either lane gives
    // the same rectangle. For lanes at y 20 and 21 and d = 1, a click on 20 gives 17 to 23 and
    // then 24, and a click on 21 gives 18 to 24 and then 17: both end as 17 to 24.
    if (lanes == 2) {
        if (index == 0)
            ++hi;
        else
            --lo;
    }
    if (alongY) {
        *first = PackTile(upper->x, lo);
        *last = PackTile(upper->x2, hi);
    } else {
        *first = PackTile(lo, upper->y);
        *last = PackTile(hi, upper->y2);
    }
    return upper;
}

void RampKind::BuildTracks(ConnectionUnitClass* c, UnitBaseClass* A, UnitBaseClass*, UnitBaseClass*) {
    c->level = A ? A->GetLevel() : 0;
    c->slope = 0;
}

// Rail joint.

void RailJointKind::Place(uint32_t first, uint32_t last, ConnectionUnitClass* unit) {
    ForRect(first, last, [&](int x, int y) {
        if (!TheMapView.Cell(x, y))
            return;
        const uintptr_t word = TheMapView.GetUnit(x, y);
        SectionUnitClass* s = AsSection(UnitOfWord(word));
        // Takes empty cells and those of sections whose way is exactly kRailway. Other rail kinds
        // pass IsRailKind elsewhere but keep their cells here.
        if (word == 0 || (s && s->way && s->way->kind == WayTypeBase::kRailway))
            TheMapView.SetUnit(x, y, WordOfUnit(unit));
    });
}

int RailJointKind::GetCellColour(int x, int y, ConnectionUnitClass* unit) {
    return unit && TheMapView.GetUnit(x, y) == WordOfUnit(unit) ? kSame : kBlocked;
}

int RailJointKind::CalcShape(int, int, SectionUnitClass* a, SectionUnitClass* b) {
    return StraightDiagonalShape(a, b, true);
}

void RailJointKind::BuildTracks(ConnectionUnitClass* c, UnitBaseClass* A, UnitBaseClass* B, UnitBaseClass*) {
    c->level = A ? A->GetLevel() : 0;
    // The shape and the track must both be set before LayTrack, which reads them back from the
    // unit for the turn and for the link points.
    c->slope = static_cast<int8_t>(CalcShape(c->x, c->y, AsSection(A), AsSection(B)));
    c->link[0] = MakeTrack();
    LayTrack(c, AsSection(A), AsSection(B));
}

void RailJointKind::LayTrack(ConnectionUnitClass* c, SectionUnitClass* a, SectionUnitClass* b) {
    if (Track* t = c->GetTrack(0))
        t->SetByTiles(c->First(), c->Last(), c->level, c->level, kTrackTurn, c->slope);
    LinkSection(c, a);
    LinkSection(c, b);
}

int RailJointKind::LinkSection(ConnectionUnitClass* c, SectionUnitClass* s) {
    if (!c || !s)
        return 0;
    // A diagonal section links at the centre of the tile. A straight one links at the middle of
    // the edge it comes from, 10 units away.
    float px = CornerX(c->x) + 10, py = CornerY(c->y) + 10;
    if (Straight(s->GetDirType())) {
        // Shapes 0, 1, 4 and 5 come from a straight along y and move py; the others come from one
        // along x and move px. On tile (5, 8) the centre is (90, 150), and shape 4 moves the point
        // to (90, 160).
        switch (c->slope) {
        case 0:
        case 5:
            py -= 10;
            break;
        case 1:
        case 4:
            py += 10;
            break;
        case 2:
        case 7:
            px += 10;
            break;
        default:
            px -= 10;
            break;
        }
    }
    Link(c->GetTrack(0), SectionTrack(s), px, py);
    return 1;
}

// Rail branch.

void RailBranchKind::Place(uint32_t first, uint32_t last, ConnectionUnitClass* unit) {
    ForRect(first, last, [&](int x, int y) {
        if (!TheMapView.Cell(x, y))
            return;
        UnitBaseClass* u = UnitOfWord(TheMapView.GetUnit(x, y));
        // The old connection has to go before the cell is written, because its clean-up clears
        // cells. Any of its cells outside this rectangle become empty too.
        if (u && u != unit && u->type == UnitBaseClass::Connection)
            delete static_cast<ConnectionUnitClass*>(u); // clears its own cells
        TheMapView.SetUnit(x, y, WordOfUnit(unit));
    });
}

// Picks the shape from the diagonal's type and from which of its ends lies on the branch's line. A
// branch along x on y 30 with a type 4 diagonal gives 0 if the diagonal has y = 30 and 1 if it has
// y2 = 30. No match also gives 0.
int RailBranchKind::CalcShape(int, int, int, int, ConnectionUnitClass* c, SectionUnitClass* s) {
    if (!c || !s)
        return 0;
    const int d = CalcDirType(c->First(), c->Last(), nullptr);
    const int t = s->GetDirType();
    if (d == 2 && t == 4)
        return c->y == s->y ? 0 : (c->y == s->y2 ? 1 : 0);
    if (d == 2 && t == 3)
        return c->y == s->y2 ? 2 : (c->y == s->y ? 3 : 0);
    if (d == 1 && t == 4)
        return c->x == s->x ? 4 : (c->x == s->x2 ? 5 : 0);
    if (d == 1 && t == 3)
        return c->x == s->x ? 6 : (c->x == s->x2 ? 7 : 0);
    return 0;
}

namespace {

// For these shapes the diagonal leaves from the branch's last tile, for the rest from its first.
// The turn track and the link point must agree on that tile.
bool TurnsOnLastTile(int shape) {
    return shape == 1 || shape == 3 || shape == 5 || shape == 6;
}

void BranchPoint(ConnectionUnitClass* c, float* px, float* py) {
    const bool last = TurnsOnLastTile(c->slope);
    *px = CornerX(last ? c->x2 : c->x) + 10;
    *py = CornerY(last ? c->y2 : c->y) + 10;
}

} // namespace

void RailBranchKind::BuildTracks(ConnectionUnitClass* c, UnitBaseClass* A, UnitBaseClass* B,
                                 UnitBaseClass* extra) {
    c->level = A ? A->GetLevel() : 0;
    SectionUnitClass* s = AsSection(extra);
    // slope is set first because BranchPoint and LayTracks take the turning tile from it.
    c->slope = static_cast<int8_t>(CalcShape(c->x, c->y, c->x2, c->y2, c, s));
    c->link[0] = MakeTrack();
    c->link[1] = MakeTrack();
    LayTracks(c, AsSection(A), AsSection(B), s);
}

// Track 0 runs straight through and links a and b. Track 1 is the turn on a single tile and links
// the diagonal s with the straight section on that side: b at the last tile, a at the first.
void RailBranchKind::LayTracks(ConnectionUnitClass* c, SectionUnitClass* a, SectionUnitClass* b,
                               SectionUnitClass* s) {
    float px, py;
    BranchPoint(c, &px, &py);
    const int L = c->level;
    if (Track* t0 = c->GetTrack(0)) {
        t0->SetByTiles(c->First(), c->Last(), L, L, kTrackPlain, CalcDirType(c->First(), c->Last(), nullptr));
        Link(t0, SectionTrack(a), px, py);
        Link(t0, SectionTrack(b), px, py);
    }
    // Translates a branch shape into the turn number a rail joint would have for the same meeting.
    // Branch shape 0, along x with the first end of a type 4 diagonal, becomes 7, which kShapes
    // also gives for that pair.
    static constexpr int kEnd[8] = {7, 3, 2, 6, 4, 0, 5, 1};
    const int shape = c->slope & 7;
    if (Track* t1 = c->GetTrack(1)) {
        if (TurnsOnLastTile(shape)) {
            t1->SetByTiles(c->Last(), c->Last(), L, L, kTrackTurn, kEnd[shape]);
            Link(t1, SectionTrack(s), px, py);
            Link(t1, SectionTrack(b), px, py);
        } else {
            t1->SetByTiles(c->First(), c->First(), L, L, kTrackTurn, kEnd[shape]);
            Link(t1, SectionTrack(a), px, py);
            Link(t1, SectionTrack(s), px, py);
        }
    }
}

// Links one section to a branch already laid. A diagonal belongs to the turn; a straight section
// gets the through track, and the turn as well when GetEndAt answers 0 for the tile. The 1 means
// both units were given, not that a link was made.
int RailBranchKind::LinkSection(ConnectionUnitClass* c, SectionUnitClass* s, int x, int y) {
    if (!c || !s)
        return 0;
    float px, py;
    BranchPoint(c, &px, &py);
    if (!Straight(s->GetDirType())) {
        Link(c->GetTrack(1), SectionTrack(s), px, py);
        return 1;
    }
    Link(c->GetTrack(0), SectionTrack(s), px, py);
    if (c->GetEndAt(x, y) == 0)
        Link(c->GetTrack(1), SectionTrack(s), px, py);
    return 1;
}

// Level crossing.

void CrossingKind::Place(uint32_t first, uint32_t last, ConnectionUnitClass* unit) {
    ForRect(first, last, [&](int x, int y) {
        if (TheMapView.Cell(x, y))
            TheMapView.SetUnit(x, y, WordOfUnit(unit));
    });
}

void CrossingKind::BuildTracks(ConnectionUnitClass* c, UnitBaseClass* A, UnitBaseClass* B, UnitBaseClass*) {
    c->level = 0;
    c->slope = 0;
    c->link[0] = MakeTrack();
    LayTracks(c, A, B);
}

// Links the crossing to a station or another connection on the tile next to it and tells whether
// it did. A section there is not handled and gives 0.
int CrossingKind::LinkBeyond(int x, int y, Track* track, float px, float py) {
    UnitBaseClass* u = UnitOfWord(TheMapView.GetUnit(x, y));
    if (!u || !track)
        return 0;
    if (u->type == UnitBaseClass::Station) {
        Track* entry = TheRailServices.stationEntryAt(u, x, y);
        Link(track, entry, px, py);
        return entry ? 1 : 0;
    }
    if (u->type != UnitBaseClass::Connection)
        return 0;
    auto* c = static_cast<ConnectionUnitClass*>(u);
    int linked = 0;
    if (Track* t = c->GetTrack(0)) {
        Link(track, t, px, py);
        linked = 1;
    }
    // The second track, a branch's turn, is reachable from only one end, so it is linked just for
    // end 0.
    if (Track* t = c->GetTrack(1); t && c->GetEndAt(x, y) == 0) {
        Link(track, t, px, py);
        linked = 1;
    }
    return linked;
}

void CrossingKind::LayTracks(ConnectionUnitClass* c, UnitBaseClass* A, UnitBaseClass*) {
    // If the crossing's first cell holds a chain, the first unit in it replaces the A passed in.
    if (NodeUnitClass* n = NodeOfWord(TheMapView.GetUnit(c->x, c->y)))
        for (; n; n = n->next)
            if (UnitBaseClass* u = UnitOfWord(n->held)) {
                A = u;
                break;
            }
    const float px = CornerX(c->x) + 10, py = CornerY(c->y) + 10;
    Track* T = c->GetTrack(0);
    if (T)
        T->SetByTiles(c->First(), c->Last(), c->level, c->level, kTrackCrossing, c->dirType);
    SectionUnitClass* a = AsSection(A);
    if (!a)
        return;
    const int bx = c->dirType == 2 ? c->x - 1 : c->x, by = c->dirType == 2 ? c->y : c->y - 1;
    const int ax = c->dirType == 2 ? c->x2 + 1 : c->x, ay = c->dirType == 2 ? c->y : c->y2 + 1;
    // Cuts the railway at the crossing; the result decides what is left to link on each side.
    SectionUnitClass* part = a->Split(c->First(), c->Last());
    if (part == a) {
        // From here on a must not be used, so the crossing links straight to what lies beyond on
        // both sides.
        SectionUnitClass::Discard(a); // clears its cells and deletes its track
        LinkBeyond(bx, by, T, px, py);
        LinkBeyond(ax, ay, T, px, py);
    } else if (part) {
        // Railway remains on both sides: a and the new part each link to the crossing.
        Link(T, SectionTrack(a), px, py);
        Link(T, SectionTrack(part), px, py);
    } else {
        Link(T, SectionTrack(a), px, py);
        // Only a remains, so one side is open. The tile before the crossing is tried first, and
        // the one after it only if nothing linked there.
        if (!LinkBeyond(bx, by, T, px, py))
            LinkBeyond(ax, ay, T, px, py);
    }
}
