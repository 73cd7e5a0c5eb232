/*
 * Lays rail on the map, merges aligned pieces and tells whether a cell can take rail. PlaceOnMap
 * trims a new section's ends, sets its track's points and walks its cells through PlaceCell, which
 * passes meetings at the same level to JoinAtCell for a joint or branch. Pieces that must meet the
 * new line again wait in pending_ until the outermost placement is over. A placing step answers 1
 * when the section was used up, and the walk must then stop. The high-speed railway has its own
 * PlaceCell, which clears cells instead of joining, and it does not merge.
 */
#include "transport/network/Railway.h"

#include "platform/DebugLog.h"
#include "platform/memory/GeneralSlot.h"
#include "transport/network/ConnectionKinds.h"
#include "transport/network/RailServices.h"
#include "transport/network/Track.h"
#include "world/mapview/MapView.h"
#include "world/units/ConnectionUnitClass.h"
#include "world/units/NodeUnitClass.h"
#include "world/units/SectionUnitClass.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

// Sections point at their way, and code here compares ways by address, so all sections of one kind
// must share its single instance.
Railway RailwayInstance;
HighSpeedRailway HighSpeedRailwayInstance;

const char* const kExpresswayKindName = "快速道路";
const char* const kRailwayKindName = "鐵路";
const char* const kHighSpeedRailwayKindName = "高速鐵路";

namespace {

// The answers of CheckBuild. kFree lets the piece share or take the cell, kSame means the line is
// already carried there, kJoin and kTerminal ask for a connection at the same or another level,
// and kLevelCrossing for one with a ground road.
constexpr int kFree = 255;
constexpr int kBlocked = 236;
constexpr int kSame = 137;
constexpr int kJoin = 225;
constexpr int kTerminal = 237;
constexpr int kLevelCrossing = 234;

// The edge lists by map side.
constexpr int kNorth = 0, kWest = 1, kSouth = 2, kEast = 3;

// Direction types: 1 runs along y, 2 along x, 3 is the diagonal on which y falls as x grows, and 4
// the one on which y grows with x.
bool Straight(int t) {
    return t == 1 || t == 2;
}
bool Diagonal(int t) {
    return t == 3 || t == 4;
}

// Gives the world coordinate of a tile's near border: tile 1 starts at 0 and tile 6 at 100. The
// middle of the tile lies 10 further.
float WorldX(int x) {
    return static_cast<float>((x - 1) * 20);
}
float WorldY(int y) {
    return static_cast<float>((y - 1) * 20);
}

SectionUnitClass* AsSection(UnitBaseClass* u) {
    return u && u->type == UnitBaseClass::Section ? static_cast<SectionUnitClass*>(u) : nullptr;
}
ConnectionUnitClass* AsConnection(UnitBaseClass* u) {
    return u && u->type == UnitBaseClass::Connection ? static_cast<ConnectionUnitClass*>(u) : nullptr;
}

// Accepts all four corners of the bounding box, so for a diagonal it also holds at the two corners
// the line does not reach.
bool IsCorner(const SectionUnitClass* s, int x, int y) {
    return (x == s->x || x == s->x2) && (y == s->y || y == s->y2);
}

// Whether the cell names the unit, directly or in its node chain.
bool CellNames(int x, int y, const UnitBaseClass* unit) {
    const uintptr_t word = TheMapView.GetUnit(x, y);
    if (word == WordOfUnit(unit))
        return true;
    for (NodeUnitClass* n = NodeOfWord(word); n; n = n->next)
        if (n->held == WordOfUnit(unit))
            return true;
    return false;
}

int KindOf(const SectionUnitClass* s) {
    return s->way ? s->way->kind : 0;
}

// Whether the cell lies on an end row (along y) or end column (along x) of a straight section.
bool OnEndLine(const SectionUnitClass* o, int x, int y) {
    const int t = o->GetDirType();
    return (t == 1 && (y == o->y || y == o->y2)) || (t == 2 && (x == o->x || x == o->x2));
}

// Whether two rail sections of one direction type lie on one line: same row or column for straights,
// same diagonal for diagonals.
bool SameLine(const SectionUnitClass* a, const SectionUnitClass* b) {
    // Looks at the direction of a alone, so callers compare the directions first. For type 3, x +
    // y2 is the constant of the line: a piece from (2, 9) to (5, 6) gives 11, and so does its
    // continuation from (6, 5) to (8, 3).
    switch (a->GetDirType()) {
    case 1:
        return a->x == b->x;
    case 2:
        return a->y == b->y;
    case 3:
        return a->x + a->y2 == b->x + b->y2;
    case 4:
        return a->x - a->y == b->x - b->y;
    default:
        return false;
    }
}

void LinkTracks(Track* from, Track* to, float px, float py) {
    if (from && to && from != to)
        from->ConnectAt(to, px, py, 0.0f);
}

// Moves the end of a straight section that lies on the cell one tile inward. Answers the length left;
// at 0 the section is left as it was for its owner to remove.
int ShortenAt(SectionUnitClass* s, int x, int y) {
    const int t = s->GetDirType();
    TilePoint16 f{s->x, s->y}, l{s->x2, s->y2};
    // A cell that is not the first end counts as the last one, and any type other than 1 is
    // handled as running along x.
    const bool atFirst = t == 1 ? y == s->y : x == s->x;
    if (t == 1)
        (atFirst ? f.y : l.y) = static_cast<int16_t>(atFirst ? f.y + 1 : l.y - 1);
    else
        (atFirst ? f.x : l.x) = static_cast<int16_t>(atFirst ? f.x + 1 : l.x - 1);
    // A section over y 3 to 7 met at y = 3 becomes 4 to 7. One that covers just y = 7 would run
    // from 8 to 7, so 0 is answered before Resize is called.
    if (f.x > l.x || f.y > l.y)
        return 0;
    return s->Resize(&f, &l, 0);
}

} // namespace

Railway::Railway() : WayType(kRailway) {}

int Railway::IsRail() {
    return 1;
}

int HighSpeedRailway::IsHighSpeed() {
    return 1;
}

// Numbers the cells across the line, with 0 on the line itself and -1 and 1 beside a diagonal. For
// type 3 with x1 = 2 and y2 = 9, the cell (3, 8) gives 0 and (3, 9) gives 1.
int Railway::LaneIndexAt(int x1, int y1, int, int y2, int x, int y, int, int dirType) {
    switch (dirType) {
    case 1:
        return x - x1;
    case 2:
        return y - y1;
    case 3:
        return y - y2 + x - x1;
    case 4:
        return y1 + x - x1 - y;
    default:
        return 0;
    }
}

int Railway::LaneCount(int, int, int, int, int) {
    return 1;
}

// Finds the track another rail piece can connect to at the cell. Branches, crossings and terminals
// answer none here; code that links to those takes the track from the connection itself.
Track* Railway::GetTrackAt(UnitBaseClass* unit, int x, int y) {
    if (!unit)
        return nullptr;
    switch (unit->type) {
    case UnitBaseClass::Station:
        return TheRailServices.stationEntryAt(unit, x, y);
    case UnitBaseClass::Section: {
        auto* s = static_cast<SectionUnitClass*>(unit);
        return KindOf(s) == kRailway || KindOf(s) >= kRailBridge ? s->track : nullptr;
    }
    case UnitBaseClass::Connection: {
        auto* c = static_cast<ConnectionUnitClass*>(unit);
        return c->KindByte() == ConnectionKindBase::kRailJoint ? c->GetTrack(0) : nullptr;
    }
    default:
        return nullptr;
    }
}

void Railway::LinkUnitTracks(SectionUnitClass* a, SectionUnitClass* b, SectionUnitClass* c) {
    Track* ta = a ? a->track : nullptr;
    if (!ta)
        return;
    Track* tb = b ? b->track : nullptr;
    Track* tc = c ? c->track : nullptr;
    // Without b, and with a and c on one track, there is nothing to splice in, so the track just
    // sheds its stale links.
    if (!tb && ta == tc)
        ta->DropStaleLinks();
    else
        ta->Splice(tb, tc);
}

// Placement.

void Railway::Queue(int x, int y, SectionUnitClass* unit) {
    pending_.push_back(PendingCell{x, y, unit});
}

void Railway::PlaceOnMap(uint32_t, uint32_t, SectionUnitClass* s, SectionUnitClass* mark, uintptr_t) {
    if (!s || !s->track)
        return;
    // A placement can start while another is running. The outermost call alone empties and replays
    // the queue; a nested one would otherwise work on cells of a line that is only half laid.
    const bool owner = placingDepth_ == 0;
    if (owner)
        pending_.clear();
    ++placingDepth_;
    // The ends are trimmed before the track gets its points and the cells are walked, since both
    // use the final bounds. A section passed as its own mark is the one that gets trimmed ends and
    // edge tracks.
    if (mark == s)
        TrimEnds(s);
    const int dir = s->GetDirType();
    const int L = s->GetLevel();
    // The bounds are read live: a joint met on the way can shorten the section while it is placed.
    if (dir == 1) {
        // The track needs its points before the first cell is placed, because joints read its end
        // points to make their links.
        s->track->SetByTiles(s->First(), s->Last(), L, L, kTrackPlain, 1);
        for (int y = s->y; y <= s->y2; ++y)
            if (PlaceCell(s->x, y, s, mark))
                break;
    } else if (dir == 2) {
        s->track->SetByTiles(s->First(), s->Last(), L, L, kTrackPlain, 2);
        for (int x = s->x; x <= s->x2; ++x)
            if (PlaceCell(x, s->y, s, mark))
                break;
    } else if (dir == 3 || dir == 4) {
        // JoinAtCell and MakeRailJoint shorten straight pieces and not diagonal ones, so a
        // diagonal's corners can be copied once.
        const int x1 = s->x, y1 = s->y, x2 = s->x2, y2 = s->y2;
        if (dir == 3)
            s->track->SetByTiles(PackTile(x2, y1), PackTile(x1, y2), L, L, kTrackPlain, 3);
        else
            s->track->SetByTiles(s->First(), s->Last(), L, L, kTrackPlain, 4);
        bool stop = false;
        // Each step along the diagonal visits the cell on the line and the ones above and below
        // it, as far as they lie within the bounds. From (4, 4) to (6, 6) these are rows 4 and 5,
        // then 4 to 6, then 5 and 6.
        for (int i = 0; i <= x2 - x1 && !stop; ++i)
            for (int j = -1; j <= 1 && !stop; ++j) {
                const int cx = dir == 3 ? x2 - i : x1 + i;
                const int cy = y1 + i + j;
                if (cy >= y1 && cy <= y2)
                    stop = PlaceCell(cx, cy, s, mark) != 0;
            }
    } else {
        DebugLog("fail direction\n");
    }
    TheRailServices.calcProximityKind(2, s->x, s->y, s->x2, s->y2);
    --placingDepth_;
    if (owner)
        ReplayPending();
}

void Railway::ReplayPending() {
    // The raised depth keeps a placement started from here from clearing or replaying the queue
    // that is being walked.
    ++placingDepth_;
    size_t done = 0;
    // The number of rounds is limited because two pieces could go on queuing each other without
    // end.
    for (int round = 0; round < kReplayRounds && done < pending_.size(); ++round) {
        // Each round places what was queued before it began; cells queued meanwhile wait for the next.
        const size_t count = pending_.size();
        for (size_t i = done; i < count; ++i) {
            // Taken by value, since PlaceCell may queue more cells and so move the vector's
            // storage.
            const PendingCell p = pending_[i];
            DebugLog("[%d %d] %X\n", p.x, p.y, static_cast<unsigned>(p.unit ? Pool::IndexOf(p.unit) : 0));
            // A unit merged or cut away since it was queued has nothing left to place.
            if (!p.unit || SectionUnitPool.IsFree(p.unit) || p.unit->Consumed())
                continue;
            // Without a mark no edge track is laid, as the first placement has dealt with that.
            PlaceCell(p.x, p.y, p.unit, nullptr);
        }
        done = count;
    }
    if (pending_.size() > done)
        DebugLog("Pending cells still queued after %d rounds: %zu dropped\n", kReplayRounds,
                 pending_.size() - done);
    pending_.clear();
    --placingDepth_;
}

// Makes room where an end of the new section lies on another unit. CheckEnd tells how many cells a
// terminal needs: a negative answer changes nothing, 0 gives up the shared cell and links
// directly, and n gives up n + 1 cells, with a terminal on n of them. A line over x 3 to 12 with n
// = 2 at its first end becomes 6 to 12, the terminal takes 4 and 5, and cell 3 stays with the
// other unit.
void Railway::TrimStraightEnd(SectionUnitClass* s, bool firstEnd) {
    const int dir = s->GetDirType();
    const int ex = firstEnd ? s->x : s->x2, ey = firstEnd ? s->y : s->y2;
    UnitBaseClass *higher = nullptr, *lower = nullptr;
    const int n = CheckEnd(ex, ey, s, &higher, &lower);
    if (n < 0)
        return;
    const int span = dir == 1 ? s->y2 - s->y : s->x2 - s->x;
    // span is one less than the number of cells, so this keeps at least one cell: with n = 2 the
    // section must cover four.
    if (span < n + 1) {
        DebugLog("Rail[%d,%d] too short for its end\n", ex, ey);
        return;
    }
    // Tested before the section is cut, so a refusal leaves no gap between the section and the
    // unit at its end.
    if (n > 0 && !ConnectionUnitClass::CanCreate(&TerminalKindInstance)) {
        DebugLog("Terminal[%d,%d] cannot be made\n", ex, ey);
        return;
    }
    TilePoint16 f{s->x, s->y}, l{s->x2, s->y2};
    const int step = firstEnd ? n + 1 : -(n + 1);
    if (dir == 1)
        (firstEnd ? f.y : l.y) = static_cast<int16_t>((firstEnd ? f.y : l.y) + step);
    else
        (firstEnd ? f.x : l.x) = static_cast<int16_t>((firstEnd ? f.x : l.x) + step);
    s->Resize(&f, &l, 0);
    if (n == 0) {
        // The unit at the old end cell joins the section directly.
        Track* t = GetTrackAt(UnitOfWord(TheMapView.GetUnit(ex, ey)), ex, ey);
        if (t && s->track)
            t->ConnectAt(s->track, WorldX(ex), WorldY(ey), 0.0f);
        return;
    }
    // The terminal's track is made for the section it is given first.
    if (!AsSection(higher))
        std::swap(higher, lower);
    const int newEnd = dir == 1 ? (firstEnd ? s->y : s->y2) : (firstEnd ? s->x : s->x2);
    // The terminal fills the cells between the new end and the old end cell, on the low side for
    // the first end and on the high side for the last.
    const int a = firstEnd ? newEnd - n : newEnd + 1;
    const int b = a + n - 1;
    if (dir == 1)
        ConnectionUnitClass::Create(s->x, a, s->x2, b, higher, lower, &TerminalKindInstance, nullptr);
    else
        ConnectionUnitClass::Create(a, s->y, b, s->y2, higher, lower, &TerminalKindInstance, nullptr);
}

void Railway::TrimEnds(SectionUnitClass* s) {
    const int dir = s->GetDirType();
    const int w = TheMapView.width, h = TheMapView.height;
    if (dir == 1 || dir == 2) {
        // Straight sections stay off the outermost row and column.
        TilePoint16 f{s->x, s->y}, l{s->x2, s->y2};
        // On a map 100 tiles wide a straight section along x keeps to 1 to 98. LayEdgeTrack looks
        // for straight lines at exactly these border cells.
        const int limit = dir == 2 ? w - 2 : h - 2;
        // lo and hi are references into f and l, so clamping them changes the points given to
        // Resize.
        int16_t& lo = dir == 2 ? f.x : f.y;
        int16_t& hi = dir == 2 ? l.x : l.y;
        hi = static_cast<int16_t>(std::min<int>(hi, limit));
        lo = static_cast<int16_t>(std::max<int>(lo, 1));
        if (lo > hi) {
            DebugLog("Rail[%d,%d] off the map\n", s->x, s->y);
            return;
        }
        if (lo != (dir == 2 ? s->x : s->y) || hi != (dir == 2 ? s->x2 : s->y2))
            s->Resize(&f, &l, 0);
        // The second call reads the bounds left by the first, so its length test counts the cells
        // already given up.
        TrimStraightEnd(s, true);
        TrimStraightEnd(s, false);
        return;
    }
    if (dir == 3 || dir == 4) {
        // Diagonals are clamped into the map, the other coordinate moving with the clamped one so
        // that the piece stays diagonal. The band runs from (x, y) to (x2, y2) for type 4 and from
        // (x, y2) to (x2, y) for type 3.
        int ax = s->x, bx = s->x2;
        int ay = dir == 4 ? s->y : s->y2, by = dir == 4 ? s->y2 : s->y;
        const int sy = dir == 4 ? 1 : -1; // y step per x step along the band
        // Finds how many steps the end must go inward to satisfy every bound, and moves both
        // coordinates by that number. A y outside the map counts when moving inward brings it
        // back. On type 4, a start at (-2, 3) moves two steps to (0, 5).
        auto clampEnd = [&](int& px, int& py, int dx) {
            // dx: the direction (into the piece) the end may move.
            int move = 0;
            if (px < 0)
                move = std::max(move, -px);
            if (px > w - 1)
                move = std::max(move, px - (w - 1));
            if (py < 0)
                move = std::max(move, dx * sy > 0 ? -py : 0);
            if (py > h - 1)
                move = std::max(move, dx * sy < 0 ? py - (h - 1) : 0);
            px += dx * move;
            py += dx * sy * move;
        };
        clampEnd(ax, ay, 1);
        clampEnd(bx, by, -1);
        // The ends have passed each other, so no cell of the diagonal lies on the map and the
        // section is left as it was.
        if (ax > bx) {
            DebugLog("Rail[%d,%d] off the map\n", s->x, s->y);
            return;
        }
        TilePoint16 f{static_cast<int16_t>(ax), static_cast<int16_t>(std::min(ay, by))};
        TilePoint16 l{static_cast<int16_t>(bx), static_cast<int16_t>(std::max(ay, by))};
        if (f.x != s->x || f.y != s->y || l.x != s->x2 || l.y != s->y2) {
            s->x = f.x, s->y = f.y, s->x2 = l.x, s->y2 = l.y;
            s->track->SetByTiles(dir == 3 ? PackTile(s->x2, s->y) : s->First(),
                                 dir == 3 ? PackTile(s->x, s->y2) : s->Last(), s->GetLevel(), s->GetLevel(),
                                 kTrackPlain, dir);
        }
    }
}

// Tells what the section needs at an end cell held by another unit: -1 for nothing, 0 for a direct
// link, otherwise the length of a terminal in cells. higher and lower are set when the answer is
// not negative, and are null otherwise.
int Railway::CheckEnd(int x, int y, SectionUnitClass* s, UnitBaseClass** higher, UnitBaseClass** lower) {
    *higher = *lower = nullptr;
    UnitBaseClass* u = UnitOfWord(TheMapView.GetUnit(x, y));
    if (!u || u == s)
        return -1;
    const int L = s->GetLevel();
    if (u->type == UnitBaseClass::Connection) {
        DebugLog("Find Connect\n");
        return -1;
    }
    if (SectionUnitClass* o = AsSection(u)) {
        // A terminal leads rail to rail only.
        if (!o->IsRail())
            return -1;
        if (o->GetLevel() != L && o->GetDirType() == s->GetDirType()) {
            const int hi = std::max<int>(o->GetLevel(), L), lo = std::min<int>(o->GetLevel(), L);
            *higher = o->GetLevel() > L ? static_cast<UnitBaseClass*>(o) : s;
            *lower = o->GetLevel() > L ? static_cast<UnitBaseClass*>(s) : o;
            // A terminal takes one cell more than the level difference, and another one when it
            // comes down to level 0: levels 2 and 3 need 2 cells, levels 0 and 2 need 4.
            return hi - lo + 1 + (lo == 0 ? 1 : 0);
        }
        // A rail bridge that did not call for a terminal above is linked directly and counts as
        // the higher unit, whatever its level.
        if (KindOf(o) >= kRailBridge) {
            *higher = o;
            *lower = s;
            return 0;
        }
        return -1;
    }
    if (u->type == UnitBaseClass::Station) {
        Track* entry = TheRailServices.stationEntryAt(u, x, y);
        if (!entry)
            return -1;
        const int level = entry->GetLevel();
        if (level == L) {
            *higher = u;
            *lower = s;
            return 0;
        }
        const int hi = std::max(level, L), lo = std::min(level, L);
        *higher = level > L ? u : static_cast<UnitBaseClass*>(s);
        *lower = level > L ? static_cast<UnitBaseClass*>(s) : u;
        return hi - lo + 1 + (lo == 0 ? 1 : 0);
    }
    return -1;
}

// Continues a line that reaches the map's border with a track lying outside the map, and links the
// two. Straight lines do this one cell in from the border, where TrimEnds keeps them, and
// diagonals on the outermost cell of their middle line. Cells elsewhere leave end at -1 and
// nothing happens.
void Railway::LayEdgeTrack(int x, int y, SectionUnitClass* s) {
    Track* t = s->track;
    if (!t)
        return;
    const int w = TheMapView.width, h = TheMapView.height;
    const int dir = s->GetDirType();
    const float wx = WorldX(x), wy = WorldY(y), xc = wx + 10, yc = wy + 10;
    const float len = static_cast<float>(kEdgeTrackLength);
    int end = -1, list = -1;
    float nx = 0, ny = 0, fx = 0, fy = 0; // near end (on the map) and far end
    if (dir == 2 && x == 1) {
        end = 0, list = kWest, nx = wx, ny = yc, fx = wx - len, fy = yc;
    } else if (dir == 2 && x == w - 2) {
        end = 1, list = kEast, nx = wx + 20, ny = yc, fx = wx + 20 + len, fy = yc;
    } else if (dir == 1 && y == 1) {
        end = 0, list = kNorth, nx = xc, ny = wy, fx = xc, fy = wy - len;
    } else if (dir == 1 && y == h - 2) {
        end = 1, list = kSouth, nx = xc, ny = wy + 20, fx = xc, fy = wy + 20 + len;
    } else if (Diagonal(dir) && s->IndexOf(x, y) == 0) {
        // A corner cell touches two borders and takes the first that matches, so (0, 0) counts as
        // west.
        if (x == 0) {
            end = 0, list = kWest, nx = wx + 20, ny = dir == 4 ? wy : wy + 20;
            fx = nx - len, fy = ny;
        } else if (x == w - 1) {
            end = 1, list = kEast, nx = wx, ny = dir == 4 ? wy + 20 : wy;
            fx = nx + len, fy = ny;
        } else if (y == 0) {
            end = dir == 4 ? 0 : 1, list = kNorth, nx = dir == 4 ? wx : wx + 20, ny = wy + 20;
            fx = nx, fy = ny - len;
        } else if (y == h - 1) {
            end = dir == 4 ? 1 : 0, list = kSouth, nx = dir == 4 ? wx + 20 : wx, ny = wy;
            fx = nx, fy = ny + len;
        }
    }
    if (end < 0)
        return;
    const Track::LinkPair& links = t->LinksAt(end);
    if (links[0] || links[1])
        return; // that end already leads somewhere
    const int height = static_cast<int>(t->h[0]);
    // The near end is end 0 on the west and north sides, end 1 on the east and south sides, so that
    // a loaded edge track finds its list by its end 0.
    const bool nearIsEnd0 = list == kWest || list == kNorth;
    const float e0x = nearIsEnd0 ? nx : fx, e0y = nearIsEnd0 ? ny : fy;
    const float e1x = nearIsEnd0 ? fx : nx, e1y = nearIsEnd0 ? fy : ny;
    // An edge track left here by a removed line is taken up again rather than laid twice.
    if (GeneralSlot* edges = TrackEdgeLists[list])
        for (int i = 0; i < edges->count; ++i) {
            // An edge track is reused when it has no links and lies at exactly these points.
            // Comparing floats for equality works because the same sums over whole numbers
            // produced them.
            auto* old = static_cast<Track*>(edges->data[i]);
            if (old && !old->next[0] && !old->next[1] && !old->prev[0] && !old->prev[1] && old->x[0] == e0x &&
                old->y[0] == e0y && old->x[1] == e1x && old->y[1] == e1y) {
                // Height takes no part in the comparison, so the old track is set again to get
                // this line's height.
                old->Set(e1x, e1y, height, e0x, e0y, height, kTrackEdge);
                t->ConnectAt(old, wx, wy, static_cast<float>(height));
                return;
            }
        }
    Track* edge = new Track(e1x, e1y, height, e0x, e0y, height, kTrackEdge);
    if (!edge) {
        DebugLog("Edge track[%d,%d] no track left\n", x, y);
        return;
    }
    if (TrackEdgeLists[list])
        TrackEdgeLists[list]->Add(edge);
    t->ConnectAt(edge, wx, wy, static_cast<float>(height));
}

// Puts the section into one cell according to what is there: bare ground is taken over, roads and
// units at other levels share the cell through a node chain, and rail at the same level goes to
// JoinAtCell. Answers 1 when the section was used up by a joint, and 0 otherwise.
int Railway::PlaceCell(int x, int y, SectionUnitClass* s, SectionUnitClass* mark) {
    _MapUnit* cell = TheMapView.Cell(x, y);
    if (!cell || !s || !s->track)
        return 0;
    const UnitClassNote noted{cell}; // every way below may write the unit word
    if (mark == s)
        LayEdgeTrack(x, y, s);
    const uintptr_t word = cell->unit;
    UnitBaseClass* unit = UnitOfWord(word);
    if (!unit) {
        if (word != 0 && (word & 0x4000)) {
            // Drops bits 8 to 11 of a road word whose bits 6 and 7 hold 2, so 0x4380 becomes
            // 0x4080. ChainIntoCell is not handed the word, so the change must be in the cell
            // first; if chaining fails, the full word is put back.
            if ((word & 0xC000) == 0x4000 && ((word >> 6) & 3) == 2 && ((word >> 8) & 15) != 0)
                cell->unit = word & ~static_cast<uintptr_t>(0x0F00);
            if (!ChainIntoCell(x, y, s))
                cell->unit = word;
        } else {
            TheMapView.ClearCellInfo(x, y, 0);
            cell->unit = WordOfUnit(s);
        }
    } else if (unit == s) {
        // already there
    } else if (unit->type == UnitBaseClass::Node) {
        // A chain that already holds the section, or a unit that compares equal to it, is left
        // alone, so no level is entered twice.
        bool levelTaken = false;
        for (NodeUnitClass* n = NodeOfWord(word); n; n = n->next)
            if (UnitBaseClass* u = UnitOfWord(n->held); u && (u == s || u->Compare(WordOfUnit(s)) == 0))
                levelTaken = true;
        if (!levelTaken)
            ChainIntoCell(x, y, s);
    } else if (unit->type == UnitBaseClass::Building) {
        if (unit->GetState() == 1) {
            // The footprint is cleared from the building itself, so this comes before Remove.
            TheMapView.ClearInfoFootprint(unit);
            unit->Remove(s);
            cell->unit = WordOfUnit(s);
        } else {
            ChainIntoCell(x, y, s);
        }
    } else if (unit->type == UnitBaseClass::Station) {
        // the station's own tracks carry the line through
    } else if ((unit->type == UnitBaseClass::Section && unit->GetLevel() == s->GetLevel()) ||
               unit->type == UnitBaseClass::Connection) {
        // A used-up section must not mark the cell, so this leaves before MarkWayCell.
        if (JoinAtCell(x, y, unit, s))
            return 1;
    } else {
        ChainIntoCell(x, y, s);
    }
    MarkWayCell(x, y);
    return 0;
}

// Connects the section with rail or a connection found at the same cell. Where a straight section
// ends on the cell, it first gives up that tile, and if it had no other it is linked, bridged over
// and discarded, which answers 1. An answer of 0 lets the placement go on, also where nothing
// could be joined.
int Railway::JoinAtCell(int x, int y, UnitBaseClass* other, SectionUnitClass* s) {
    const int dir = s->GetDirType();
    if (SectionUnitClass* o = AsSection(other)) {
        if (!o->IsRail() || o->IsHighSpeed() != s->IsHighSpeed())
            return 0;
        // Two ends meeting on the same lane make a joint; any other meeting is tried as a branch.
        if (o->IndexOf(x, y) == s->IndexOf(x, y) && IsCorner(o, x, y) && IsCorner(s, x, y))
            return MakeRailJoint(x, y, o, s);
        return MakeRailBranch(x, y, o, s);
    }
    ConnectionUnitClass* c = AsConnection(other);
    if (!c)
        return 0;
    const int k = c->KindByte();
    if (k == ConnectionKindBase::kTerminal || k == ConnectionKindBase::kCrossing) {
        if (Straight(dir) && ShortenAt(s, x, y) == 0) {
            SectionUnitClass::Discard(s);
            return 1;
        }
        float px, py, ph;
        // Read after the shortening, so the link is made at the track's present end point.
        s->track->GetEndPoint(0, 1, &px, &py, &ph);
        LinkTracks(s->track, c->GetTrack(0), px, py);
        return 0;
    }
    if (k == ConnectionKindBase::kRailJoint) {
        if (!IsCorner(s, x, y)) {
            // The new line runs through the joint: the joint goes, and the piece it joined is queued
            // so that it meets the new line again once this one is placed.
            const int shape = c->slope;
            // The shape was read beforehand because it is gone with the connection. It tells on
            // which side of the new line the other piece lies: for a line along y, shapes 0 and 1
            // mean x - 1 and the rest x + 1.
            delete c;
            TheMapView.SetUnit(x, y, WordOfUnit(s));
            if (Straight(dir)) {
                int nx = x, ny = y;
                if (dir == 1)
                    nx = shape == 0 || shape == 1 ? x - 1 : x + 1;
                else
                    ny = shape == 2 || shape == 3 ? y - 1 : y + 1;
                if (SectionUnitClass* beside = AsSection(UnitOfWord(TheMapView.GetUnit(nx, ny))))
                    Queue(x, y, beside);
            }
            return 0;
        }
        if (Straight(dir) && ShortenAt(s, x, y) == 0) {
            // The link to the joint must come before JoinAcross, which ties the track's neighbours
            // together and can include the joint only once it is one of them.
            RailJointKind::LinkSection(c, s);
            s->track->JoinAcross();
            SectionUnitClass::Discard(s);
            return 1;
        }
        RailJointKind::LinkSection(c, s);
        return 0;
    }
    if (k == ConnectionKindBase::kRailBranch) {
        if (!IsCorner(s, x, y))
            return 0;
        if (Straight(dir) && ShortenAt(s, x, y) == 0) {
            // The same order as at a joint: link, join across, then discard.
            RailBranchKind::LinkSection(c, s, x, y);
            s->track->JoinAcross();
            SectionUnitClass::Discard(s);
            return 1;
        }
        RailBranchKind::LinkSection(c, s, x, y);
        return 0;
    }
    return 0; // expressway junctions and ramps carry no rail
}

// Makes the bend between a straight and a diagonal piece that end on one cell. The straight piece
// gives the cell up to the joint.
int Railway::MakeRailJoint(int x, int y, SectionUnitClass* o, SectionUnitClass* s) {
    const bool sStraight = Straight(s->GetDirType()), oStraight = Straight(o->GetDirType());
    if (sStraight == oStraight) {
        DebugLog("RailJoint[%d,%d] needs a straight and a diagonal\n", x, y);
        return 0;
    }
    // Tested before anything is shortened, so both pieces stay whole when no joint can be made.
    if (!ConnectionUnitClass::CanCreate(&RailJointKindInstance)) {
        DebugLog("RailJoint[%d,%d] cannot be made\n", x, y);
        return 0;
    }
    SectionUnitClass* straight = sStraight ? s : o;
    const int left = ShortenAt(straight, x, y);
    // This also happens when the straight piece has no tile to spare. It still exists then, so the
    // joint can link to it and JoinAcross can pass that link on to its neighbours.
    ConnectionUnitClass::Create(x, y, x, y, o, s, &RailJointKindInstance, nullptr);
    if (left != 0)
        return 0;
    // Nothing is left of the straight piece: its neighbours are joined across it.
    if (straight->track)
        straight->track->JoinAcross();
    SectionUnitClass::Discard(straight);
    // The caller must stop if its own section was the one used up; losing the other piece does not
    // concern it.
    return straight == s ? 1 : 0;
}

// Lets a diagonal leave a straight line. The straight piece is split and a branch of two cells is
// put into the gap, made of the meeting cell and the next one on the side to which the diagonal
// runs. For a line along x met at (8, 5), a diagonal's left end gives cells 8 and 9, its right end
// cells 7 and 8.
int Railway::MakeRailBranch(int x, int y, SectionUnitClass* u, SectionUnitClass* s) {
    const int tu = u->GetDirType(), ts = s->GetDirType();
    if (Straight(tu)) {
        if (!Diagonal(ts) || u->IndexOf(x, y) != s->IndexOf(x, y))
            return 0;
        const int ax = s->x, ay = s->y, bx = s->x2, by = s->y2;
        const bool atA = (x == ax && y == ay), atB = (x == bx && y == by);
        uint32_t c1, c2;
        if (tu == 2) {
            if (atA || (x == ax && y == by)) {
                c1 = PackTile(x, y), c2 = PackTile(x + 1, y);
            } else if (atB || (x == bx && y == ay)) {
                c1 = PackTile(x - 1, y), c2 = PackTile(x, y);
            } else {
                DebugLog("RailBranch[%d,%d] away from the new piece's ends\n", x, y);
                return 0;
            }
        } else {
            if (atA || (x == bx && y == ay)) {
                c1 = PackTile(x, y), c2 = PackTile(x, y + 1);
            } else if (atB || (x == ax && y == by)) {
                c1 = PackTile(x, y - 1), c2 = PackTile(x, y);
            } else {
                DebugLog("RailBranch[%d,%d] away from the new piece's ends\n", x, y);
                return 0;
            }
        }
        // A split can need another section, and the branch needs tracks, so all of these are
        // tested before the line is cut.
        if (!ConnectionUnitClass::CanCreate(&RailBranchKindInstance) || SectionUnitPool.freeCount == 0 ||
            !CanMakeTrack()) {
            DebugLog("RailBranch[%d,%d] no room\n", x, y);
            return 0;
        }
        SectionUnitClass* part = u->Split(c1, c2);
        SectionUnitClass* kept = u;
        // Getting the same piece back is taken to mean that nothing of it remains on either side,
        // so the branch is created without neighbours.
        if (part == u) {
            SectionUnitClass::Discard(u);
            kept = nullptr;
            part = nullptr;
        }
        ConnectionUnitClass::Create(TileX(c1), TileY(c1), TileX(c2), TileY(c2), kept, part,
                                    &RailBranchKindInstance, s);
        return 0;
    }
    // The existing piece is the diagonal one: the new straight one takes the cell, and the diagonal
    // meets it again once this placement is over.
    TheMapView.SetUnit(x, y, WordOfUnit(s));
    // Cells beside the diagonal's middle line are not queued, as no joint would be made there.
    if (u->IndexOf(x, y) == s->IndexOf(x, y))
        Queue(x, y, u);
    return 0;
}

// Merging.

SectionUnitClass* Railway::LinkAt(int x, int y, SectionUnitClass* s) {
    const uintptr_t word = TheMapView.GetUnit(x, y);
    if (word == 0 || !UnitOfWord(word))
        return nullptr;
    const int L = s->GetLevel(), dir = s->GetDirType();
    struct Match {
        SectionUnitClass* s;
    } m{s};
    SectionUnitClass* merge = FindSectionInWord(
        word,
        [](SectionUnitClass* o, void* ctx) {
            // The callback captures nothing, so the section to compare with arrives through the
            // context pointer.
            SectionUnitClass* me = static_cast<Match*>(ctx)->s;
            return o != me && o->way == me->way && o->GetLevel() == me->GetLevel() &&
                   o->GetDirType() == me->GetDirType() && SameLine(o, me);
        },
        &m);
    if (merge)
        return merge;
    UnitBaseClass* u = UnitOfWord(word);
    if (!u || !s->track)
        return nullptr;
    const float cx = WorldX(x) + 10, cy = WorldY(y) + 10;
    if (u->type == UnitBaseClass::Station) {
        Track* entry = TheRailServices.stationEntryAt(u, x, y);
        if (entry && entry->GetLevel() == L && TrackDirType(entry) == dir)
            LinkTracks(entry, s->track, cx, cy);
        return nullptr;
    }
    ConnectionUnitClass* c = AsConnection(u);
    if (!c)
        return nullptr;
    float px, py, ph;
    const int k = c->KindByte();
    // Crossings and terminals have their own level rules and so come before the general level
    // test: a crossing needs level 0, and a terminal is asked for its height at this very cell,
    // with anything below 0 counting as 0.
    if ((k == ConnectionKindBase::kCrossing && c->dirType == dir && L == 0) ||
        (k == ConnectionKindBase::kTerminal && c->dirType == dir &&
         std::max(0, c->GetHeightAt(x, y, 1)) == L)) {
        s->track->GetEndPoint(0, 0, &px, &py, &ph);
        LinkTracks(s->track, c->GetTrack(0), px, py);
        return nullptr;
    }
    if (c->level != L)
        return nullptr;
    if (k == ConnectionKindBase::kRailJoint && Straight(dir)) {
        s->track->GetEndPoint(0, 1, &px, &py, &ph);
        const int shape = c->slope;
        // A joint is linked when its straight side points at the section. The shape pairs are the
        // ones for which CheckBuild answers kSame at the matching end.
        bool faces;
        if (dir == 2)
            faces = cx > px ? (shape == 2 || shape == 7) : (shape == 3 || shape == 6);
        else
            faces = cy > py ? (shape == 1 || shape == 4) : (shape == 0 || shape == 5);
        if (faces)
            LinkTracks(c->GetTrack(0), s->track, px, py);
        return nullptr;
    }
    if (k == ConnectionKindBase::kRailBranch && Straight(dir)) {
        const int shape = c->slope;
        // Branches of shapes 0 to 3 lie on lines along x, and those of shapes 4 to 7 on lines
        // along y.
        if (dir == 2 ? shape > 3 : shape < 4)
            return nullptr;
        // The section must touch the near cell of the branch. For a section over x 3 to 7 and a
        // branch on 8 and 9, cell 8 lies beyond the section and is the branch's first, so they
        // match; a section that starts at 10 must meet cell 9, which is not the first.
        const bool beyond = dir == 2 ? x >= s->x2 : y >= s->y2;
        const bool branchFirst = dir == 2 ? x == c->x : y == c->y;
        if (beyond != branchFirst)
            return nullptr;
        LinkTracks(s->track, c->GetTrack(0), cx, cy);
        // At end 0 the section leads into both tracks of the branch, elsewhere into track 0 alone.
        if (c->GetEndAt(x, y) == 0)
            LinkTracks(s->track, c->GetTrack(1), cx, cy);
    }
    return nullptr;
}

// Looks over the section's own cells and one more past each end, so a line over x 3 to 7 searches
// 2 to 8. The search stops at the first section to merge with, and links that LinkAt made before
// that stay.
SectionUnitClass* Railway::FindMergeable(uint32_t, uint32_t, int, SectionUnitClass* s) {
    const int dir = s->GetDirType();
    if (dir == 1) {
        for (int y = s->y - 1; y <= s->y2 + 1; ++y)
            for (int x = s->x; x <= s->x2; ++x)
                if (SectionUnitClass* o = LinkAt(x, y, s))
                    return o;
        return nullptr;
    }
    if (dir == 2) {
        for (int x = s->x - 1; x <= s->x2 + 1; ++x)
            for (int y = s->y; y <= s->y2; ++y)
                if (SectionUnitClass* o = LinkAt(x, y, s))
                    return o;
        return nullptr;
    }
    if (dir == 3 || dir == 4) {
        for (int x = s->x - 1; x <= s->x2 + 1; ++x) {
            const int i = x - s->x;
            // Follows the middle line of the diagonal, including one step past both ends; the loop
            // below adds the cells above and below it.
            const int yc = dir == 3 ? s->y2 - i : s->y + i;
            for (int j = -1; j <= 1; ++j)
                if (SectionUnitClass* o = LinkAt(x, yc + j, s))
                    return o;
        }
        return nullptr;
    }
    DebugLog("fail direction\n");
    return nullptr;
}

SectionUnitClass* HighSpeedRailway::FindMergeable(uint32_t, uint32_t, int, SectionUnitClass*) {
    return nullptr;
}

// The build check.

bool Railway::CanBranch(int x, int y, int t, int t2, int f, int i, const SectionUnitClass* o) {
    const int ax = o->x, ay = o->y, bx = o->x2, by = o->y2;
    if (t2 == 1) {
        if (t == 3)
            return (f == 1 && i == -1 && by - y >= 2 && y - ay >= 1) ||
                   (f == 2 && i == 1 && by - y >= 1 && y - ay >= 2);
        if (t == 4)
            return (f == 1 && i == -1 && by - y >= 1 && y - ay >= 2) ||
                   (f == 2 && i == 1 && by - y >= 2 && y - ay >= 1);
        return false;
    }
    if (t2 == 2) {
        if (t == 3)
            return ((f == 1 || f == 3) && i == -1 && bx - x >= 2 && x - ax >= 1) ||
                   ((f == 2 || f == 4) && i == 1 && bx - x >= 1 && x - ax >= 2);
        if (t == 4)
            return ((f == 2 || f == 3) && i == 1 && bx - x >= 1 && x - ax >= 2) ||
                   ((f == 1 || f == 4) && i == -1 && bx - x >= 2 && x - ax >= 1);
        return false;
    }
    // Running through a diagonal with no end at the cell is allowed just in its first or last
    // column or row.
    if (Diagonal(t2) && f == 0)
        return (t == 1 && (x == ax || x == bx)) || (t == 2 && (y == ay || y == by));
    return false;
}

namespace {

bool In(int v, int a, int b) {
    return v == a || v == b;
}

} // namespace

// Decides what a new piece of direction t and level L, on lane i, would meet at the cell. f is 0
// along the piece and otherwise names its end: 1 and 2 for low and high x, 3 and 4 for low and
// high y. The answers have to agree with what placing does, because the high-speed PlaceCell also
// acts on them.
int Railway::CheckBuild(int x, int y, int L, int w, int t, int i, int f) {
    const _MapUnit* cell = TheMapView.Cell(x, y);
    if (!cell)
        return kBlocked;
    const uintptr_t word = cell->unit;
    UnitBaseClass* unit = UnitOfWord(word);
    if (!unit) {
        if ((word & 0xC000) == 0xC000)
            return Diagonal(t) || L == 0 ? kBlocked : kFree;
        if ((word & 0xC000) == 0x4000) {
            // Bits 12 and 13 of a road word hold its direction, so 0x6000 is a road along x. A
            // line in that same direction is refused at any level; one across it is free above
            // ground, and on the ground must be straight and not end there.
            if (static_cast<int>((word >> 12) & 3) == t)
                return kBlocked;
            if (L > 0)
                return kFree;
            return Diagonal(t) || f != 0 ? kBlocked : kLevelCrossing;
        }
        return L == 0 && cell->TerrainKind() == 3 ? kBlocked : kFree;
    }
    switch (unit->type) {
    case UnitBaseClass::Building:
    case UnitBaseClass::Port:
        // The height passed is ten times the level. A building that cannot share the cell still
        // counts as free while its state is not 0.
        if (unit->CanShareCell(x, y, L * 10))
            return kFree;
        return unit->GetState() != 0 ? kFree : kBlocked;
    case UnitBaseClass::Station: {
        Track* entry = TheRailServices.stationEntryAt(unit, x, y);
        if (entry && TrackDirType(entry) == t)
            return entry->GetLevel() == L ? kJoin : kTerminal;
        return unit->CanShareCell(x, y, L * 10) ? kFree : kBlocked;
    }
    case UnitBaseClass::Section: {
        auto* o = static_cast<SectionUnitClass*>(unit);
        const int t2 = o->GetDirType(), i2 = o->IndexOf(x, y), kind = KindOf(o);
        // The general rule for sections: passing at another level and in another direction is
        // free, anything else is blocked.
        const int answer = o->GetLevel() != L && t2 != t ? kFree : kBlocked;
        if (kind == kRailway && o->GetLevel() == L) {
            if (o->IsHighSpeed() != IsHighSpeed())
                return kBlocked;
            if (t2 == t)
                return i2 == i ? kSame : kBlocked;
            if (Straight(t2) == Straight(t))
                return kBlocked;
            if (f != 0 && i2 == i) {
                if (Diagonal(t))
                    return kJoin;
                if ((t == 1 && ((f == 3 && y == o->y) || (f == 4 && y == o->y2))) ||
                    (t == 2 && ((f == 1 && x == o->x) || (f == 2 && x == o->x2))))
                    return kJoin;
            }
            return CanBranch(x, y, t, t2, f, i, o) ? kJoin : kBlocked;
        }
        if (kind == kRailway) {
            // Two ordinary lines on the same lane at different levels can be connected where the
            // new one ends on an end of the old one, which is where CheckEnd later measures the
            // terminal.
            if (!IsHighSpeed() && !o->IsHighSpeed() && t2 == t && i2 == i && f != 0 && OnEndLine(o, x, y))
                return kTerminal;
            return answer;
        }
        if (kind == kRailBridge)
            return t2 == t && i2 == i && OnEndLine(o, x, y) ? kTerminal : kBlocked;
        if (kind == kRoadBridge)
            return kBlocked;
        return answer;
    }
    case UnitBaseClass::Connection: {
        auto* c = static_cast<ConnectionUnitClass*>(unit);
        const int k = c->KindByte(), s = c->slope;
        if (k == ConnectionKindBase::kTerminal)
            return f != 0 && c->dirType == t && std::max(0, c->GetHeightAt(x, y, 1)) == L ? kSame : kBlocked;
        if (k == ConnectionKindBase::kCrossing)
            return L == 0 && f != 0 && c->dirType == t ? kSame : kBlocked;
        if (c->level != L)
            return kBlocked;
        if (k == ConnectionKindBase::kRailJoint) {
            // Covers a joint that faces the other way while the line itself continues in the next
            // cell, so a join is possible. The inner call passes f = 0, and no case that asks this
            // question accepts 0, so the recursion goes one cell deep.
            auto branchBeside = [&](int a, int b, int nx, int ny) {
                return In(s, a, b) && CheckBuild(nx, ny, L, w, t, i, 0) == kSame;
            };
            if (t == 1 && f == 3)
                return In(s, 0, 5) ? kSame : (branchBeside(1, 4, x, y - 1) ? kJoin : kBlocked);
            if (t == 1 && f == 4)
                return In(s, 1, 4) ? kSame : (branchBeside(0, 5, x, y + 1) ? kJoin : kBlocked);
            if (t == 2 && f == 1)
                return In(s, 3, 6) ? kSame : (branchBeside(2, 7, x - 1, y) ? kJoin : kBlocked);
            if (t == 2 && f == 2)
                return In(s, 2, 7) ? kSame : (branchBeside(3, 6, x + 1, y) ? kJoin : kBlocked);
            if (t == 3 && i == 0 && ((f == 1 && In(s, 2, 5)) || (f == 2 && In(s, 1, 6))))
                return kSame;
            if (t == 4 && i == 0 && ((f == 1 && In(s, 4, 7)) || (f == 2 && In(s, 0, 3))))
                return kSame;
            return kBlocked;
        }
        if (k == ConnectionKindBase::kRailBranch) {
            // A straight piece ending on a branch that lies along its own direction continues the
            // same line.
            if ((t == 1 && f != 0 && s >= 4 && s <= 7) || (t == 2 && f != 0 && s >= 0 && s <= 3))
                return kSame;
            if (c->GetEndAt(x, y) == i) {
                if (t == 3 && ((f == 1 && In(s, 2, 6)) || (f == 2 && In(s, 3, 7)) || (f == 3 && s == 3) ||
                               (f == 4 && s == 2)))
                    return kSame;
                if (t == 4 && ((f == 1 && In(s, 0, 4)) || (f == 2 && In(s, 1, 5)) || (f == 3 && s == 0) ||
                               (f == 4 && s == 1)))
                    return kSame;
            }
        }
        return kBlocked;
    }
    case UnitBaseClass::Node: {
        // The first unit found at level L decides: the same way, direction and lane is the same
        // line, and anything else at that level blocks. Words that are no unit are just noted as
        // ground roads, and a station met before that blocks at any level.
        bool ground = false;
        for (NodeUnitClass* n = NodeOfWord(word); n; n = n->next) {
            UnitBaseClass* u = UnitOfWord(n->held);
            if (!u) {
                ground = ground || (n->held & 0x4000) != 0;
                continue;
            }
            if (u->type == UnitBaseClass::Station)
                return kBlocked;
            if (u->GetLevel() == L) {
                SectionUnitClass* o = AsSection(u);
                return o && o->way == this && o->GetDirType() == t && o->IndexOf(x, y) == i ? kSame
                                                                                            : kBlocked;
            }
        }
        // A ground road under a viaduct leaves no room for a crossing.
        return ground && L == 0 ? kBlocked : kFree;
    }
    default:
        return kFree;
    }
}

// Level crossings.

void Railway::MakeLevelCrossings(SectionUnitClass* s) {
    if (!s || s->GetLevel() != 0 || !s->IsRail())
        return;
    const int dir = s->GetDirType();
    if (!Straight(dir))
        return;
    // The way, the range and the row are copied before the first crossing is made, and the loop
    // does not read the section again.
    WayTypeBase* way = s->way;
    const int from = dir == 1 ? s->y : s->x, to = dir == 1 ? s->y2 : s->x2, across = dir == 1 ? s->x : s->y;
    for (int p = from; p <= to; ++p) {
        const int x = dir == 1 ? across : p, y = dir == 1 ? p : across;
        // A crossing needs both finds in one cell: the road's word and a ground section of this
        // way, which need not be s itself.
        uintptr_t code = 0;
        SectionUnitClass* here = nullptr;
        const uintptr_t word = TheMapView.GetUnit(x, y);
        for (NodeUnitClass* n = NodeOfWord(word); n; n = n->next) {
            // Only a road crossing the line makes a crossing; one running along it was never allowed.
            if (UnitOfWord(n->held) == nullptr && (n->held & 0xC000) == 0x4000 &&
                static_cast<int>((n->held >> 12) & 3) != dir)
                code = n->held;
            else if (SectionUnitClass* o = AsSection(UnitOfWord(n->held));
                     o && o->way == way && o->GetLevel() == 0)
                here = o;
        }
        if (!code || !here)
            continue;
        // The road's width sits in bits 6 and 7, with 0 counting as 1. A road of width 2 met at p
        // = 5 gets a crossing on 5 and 6, and the scan goes on at 7; the end of the line cuts the
        // crossing short if needed.
        const int width = std::max(1, static_cast<int>((code >> 6) & 3));
        const int last = std::min(p + width - 1, to);
        if (!ConnectionUnitClass::CanCreate(&CrossingKindInstance)) {
            DebugLog("Crossing[%d,%d] cannot be made\n", x, y);
            return;
        }
        if (dir == 1)
            ConnectionUnitClass::Create(x, p, x, last, here, nullptr, &CrossingKindInstance, nullptr);
        else
            ConnectionUnitClass::Create(p, y, last, y, here, nullptr, &CrossingKindInstance, nullptr);
        p = last;
    }
}

// The high-speed railway.

void HighSpeedRailway::ClearCell(int x, int y, SectionUnitClass* s) {
    // Every way piece and building of the cell gives way; the high-speed railway's own pieces and
    // stations stay, as does anything under a running incident, and the section is chained beside them.
    RemoveNode(x, y, x, y, 4, 0);
    // Read after RemoveNode, which can change the word. Whatever is still there shares the cell
    // with the section.
    const uintptr_t word = TheMapView.GetUnit(x, y);
    if (NodeOfWord(word) || (UnitOfWord(word) && word != WordOfUnit(s)))
        ChainIntoCell(x, y, s);
    else
        TheMapView.SetUnit(x, y, WordOfUnit(s));
}

// Lays the high-speed line without joints: where CheckBuild finds the cell free, the section
// shares it with roads, sections or chains, and otherwise the cell is cleared. The answer is 0 in
// all cases, so a placement never stops early.
int HighSpeedRailway::PlaceCell(int x, int y, SectionUnitClass* s, SectionUnitClass* mark) {
    _MapUnit* cell = TheMapView.Cell(x, y);
    if (!cell || !s)
        return 0;
    const UnitClassNote noted{cell}; // every way below may write the unit word
    if (mark == s)
        LayEdgeTrack(x, y, s);
    const uintptr_t word = cell->unit;
    // A section already in the cell or its chain would otherwise be chained a second time.
    if (CellNames(x, y, s)) {
        MarkWayCell(x, y);
        return 0;
    }
    const int dir = s->GetDirType();
    // Works out which end of the section this cell is, in the numbering CheckBuild uses. A line
    // along x over 3 to 9 gives 1 at 3, 2 at 9 and 0 between; a diagonal tries its x ends before
    // its y ends.
    int f = 0;
    if (dir != 1 && (x == s->x || x == s->x2))
        f = x == s->x ? 1 : 2;
    else if (dir != 2 && (y == s->y || y == s->y2))
        f = y == s->y ? 3 : 4;
    const int c = CheckBuild(x, y, s->GetLevel(), 1, dir, s->IndexOf(x, y), f);
    UnitBaseClass* unit = UnitOfWord(word);
    if (unit) {
        // Units other than chains and sections are cleared even when CheckBuild calls the cell
        // free.
        const bool shares = unit->type == UnitBaseClass::Node || unit->type == UnitBaseClass::Section;
        if (shares && c == kFree)
            ChainIntoCell(x, y, s);
        else
            ClearCell(x, y, s);
    } else if (word != 0 && (word & 0x4000)) {
        if (c != kFree) {
            ClearCell(x, y, s);
        } else {
            if ((word & 0xC000) == 0x4000 && ((word >> 6) & 3) == 2 && ((word >> 8) & 15) != 0)
                cell->unit = word & ~static_cast<uintptr_t>(0x0F00);
            if (!ChainIntoCell(x, y, s))
                cell->unit = word;
        }
    } else {
        TheMapView.ClearCellInfo(x, y, 0);
        cell->unit = WordOfUnit(s);
    }
    MarkWayCell(x, y);
    return 0;
}
