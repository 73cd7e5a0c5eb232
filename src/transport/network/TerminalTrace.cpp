/*
 * Walks the map cell by cell along a road from one end of a connection piece, and either records
 * where the walk ended or stamps an edge number on the sections it passed. TraceTerminals picks
 * the start cell, direction and height; FollowRoad walks, asking UnitAt for the unit at the
 * current height on each cell. A piece must be traced with edge 0 first, because the marking pass
 * reads the stored links to decide whether, and to which side, to walk. The map exit functions
 * pack a border cell into a link word and unpack it.
 */
#include "transport/network/TerminalTrace.h"

#include "transport/network/DirStep.h"
#include "transport/network/ObjectWalk.h"
#include "transport/transit/TransitNet.h"
#include "world/mapview/MapView.h"
#include "world/units/ConnectionUnitClass.h"
#include "world/units/NodeUnitClass.h"
#include "world/units/SectionUnitClass.h"

#include <cstdlib>

namespace {

// Bounds a walk round a closed ring of road, and one held on a piece it cannot follow.
constexpr int kMaxSteps = 1000;

// A connection piece can differ in height from cell to cell, so it is asked for this cell; a
// section has one level for all its cells.
int HeightOf(UnitBaseClass* u, int x, int y) {
    if (u->type == UnitBaseClass::Connection)
        return static_cast<ConnectionUnitClass*>(u)->GetHeightAt(x, y, 1);
    return u->GetLevel();
}

// The section or piece standing on the cell at height h.
UnitBaseClass* UnitAt(int x, int y, int h) {
    const uintptr_t word = TheMapView.GetUnit(x, y);
    // The cell word can lead to a list of nodes, each with a held word of its own. A list without
    // a match ends the search.
    if (NodeUnitClass* n = NodeOfWord(word)) {
        for (; n; n = n->next)
            if (UnitBaseClass* u = UnitOfWord(n->held);
                u && (u->type == UnitBaseClass::Section || u->type == UnitBaseClass::Connection) &&
                HeightOf(u, x, y) == h)
                return u;
        return nullptr;
    }
    UnitBaseClass* u = UnitOfWord(word);
    if (u && (u->type == UnitBaseClass::Section || u->type == UnitBaseClass::Connection) &&
        HeightOf(u, x, y) == h)
        return u;
    return nullptr;
}

bool OnBorder(int x, int y) {
    return x == 0 || y == 0 || x == TheMapView.width - 1 || y == TheMapView.height - 1;
}

} // namespace

// Both numbers are cut to 14 bits. Column 5, row 3 gives 0x40000000 | 3 << 16 | 5 << 2 =
// 0x40030014, plus the tag.
uintptr_t MakeMapExitMarker(int column, int row) {
    const uint32_t v = 0x40000000u | (static_cast<uint32_t>(row) & 0x3FFF) << 16 |
                       (static_cast<uint32_t>(column) & 0x3FFF) << 2;
    return kMapExitTag | v;
}

bool IsMapExitMarker(uintptr_t link) {
    return (link & kMapExitTag) != 0;
}

int MapExitColumn(uintptr_t link) {
    return static_cast<int>((link & 0xFFFF) >> 2);
}

// The mask drops bit 30 and the tag, which the shift brings down to bits 14 and 47.
int MapExitRow(uintptr_t link) {
    return static_cast<int>((link >> 16) & 0x3FFF);
}

int MapExitEdge(uintptr_t link) {
    const int x = MapExitColumn(link), y = MapExitRow(link);
    // The column is tested before the row, so a corner belongs to its column's edge: the cell in
    // the last column and last row gives 3.
    if (x == 0)
        return 1;
    if (x >= TheMapView.width - 1)
        return 3;
    if (y >= TheMapView.height - 1)
        return 2;
    return 0;
}

uintptr_t FollowRoad(int d, int x, int y, int h, int v) {
    // If no unit stands at height h on the start cell, the loop is skipped and the start cell
    // itself is tested for the border.
    UnitBaseClass* o = UnitAt(x, y, h);
    for (int step = 0; step < kMaxSteps && o; ++step) {
        if (o->type == UnitBaseClass::Section) {
            auto* s = static_cast<SectionUnitClass*>(o);
            if (v > 0)
                s->SetConnectFlag(v);
            StepPastObject(d, &x, &y, o);
            // The walk stays on the section's last cell when nothing follows, so a road that runs
            // off the map ends on the border cell.
            int nx = x, ny = y;
            StepDir8(d, &nx, &ny);
            o = UnitAt(nx, ny, h);
            if (o)
                x = nx, y = ny;
            continue;
        }
        auto* c = static_cast<ConnectionUnitClass*>(o);
        switch (c->KindByte()) {
        case ConnectionKindBase::kTerminal: {
            if (d < 0 || d > 3)
                return 0;
            int fx = x, fy = y;
            if (d == 0)
                fy = c->y;
            else if (d == 1)
                fx = c->x2;
            else if (d == 2)
                fy = c->y2;
            else
                fx = c->x;
            const int down = c->GetHeightAt(x, y, 1);
            if (down == -1)
                return reinterpret_cast<uintptr_t>(c);
            x = fx, y = fy;
            StepDir8(d, &x, &y);
            h = down;
            o = UnitAt(x, y, h);
            continue;
        }
        case ConnectionKindBase::kJunction: {
            const int nd = DirPairCode(d, c->slope);
            // Where the road turns off, the section straight ahead is marked as well. If the walk
            // goes on into that same section, it gets its flag in the next round of the loop
            // instead.
            if (v > 0) {
                int ax = x, ay = y;
                StepDir8(d, &ax, &ay);
                UnitBaseClass* ahead = UnitAt(ax, ay, h);
                int bx = x, by = y;
                StepDir8(nd, &bx, &by);
                UnitBaseClass* next = UnitAt(bx, by, h);
                if (ahead && ahead->type == UnitBaseClass::Section && ahead != next)
                    static_cast<SectionUnitClass*>(ahead)->SetConnectFlag(v);
            }
            d = nd;
            StepDir8(d, &x, &y);
            o = UnitAt(x, y, h);
            continue;
        }
        case ConnectionKindBase::kRamp:
            return reinterpret_cast<uintptr_t>(c);
        default:
            // Nothing to follow: the walk stands still until its steps run out.
            continue;
        }
    }
    return OnBorder(x, y) ? MakeMapExitMarker(x, y) : 0;
}

int IsExpresswayLane(const ConnectionUnitClass* piece, int x, int y, int dirType, int lane) {
    uintptr_t word = 0;
    TheMapView.FindUnitAtLevel(x, y, piece->level, &word);
    UnitBaseClass* u = UnitOfWord(word);
    if (!u || u->type != UnitBaseClass::Section)
        return 0;
    auto* s = static_cast<SectionUnitClass*>(u);
    if (!s->way || s->way->kind != WayTypeBase::kExpressway)
        return 0;
    return s->GetLaneCount() == 2 && s->GetDirType() == dirType && s->IndexOf(x, y) == lane ? 1 : 0;
}

int TraceTerminals(ConnectionUnitClass* c, uint16_t edge) {
    if (!c)
        return 1;
    const int x1 = c->x, y1 = c->y, x2 = c->x2, y2 = c->y2;
    switch (c->KindByte()) {
    case ConnectionKindBase::kTerminal: {
        if (std::abs(c->slope) == 2)
            return 1;
        int sx, sy, d, h;
        if (c->dirType == 2) {
            // The walk leaves from the end opposite the one at height -1, starting one cell past
            // it at that end's height. With x1 = 10, x2 = 12 and -1 at column 10, it starts at
            // column 13 in direction 1 with the height of column 12.
            if (c->GetHeightAt(x1, y1, 1) == -1)
                sx = x2 + 1, sy = y1, d = 1, h = c->GetHeightAt(x2, y1, 1);
            else if (c->GetHeightAt(x2, y1, 1) == -1)
                sx = x1 - 1, sy = y1, d = 3, h = c->GetHeightAt(x1, y1, 1);
            else
                return 1;
        } else if (c->dirType == 1) {
            if (c->GetHeightAt(x1, y1, 1) == -1)
                sx = x1, sy = y2 + 1, d = 2, h = c->GetHeightAt(x1, y2, 1);
            else if (c->GetHeightAt(x1, y2, 1) == -1)
                sx = x1, sy = y1 - 1, d = 0, h = c->GetHeightAt(x1, y1, 1);
            else
                return 1;
        } else {
            return 1;
        }
        if (edge == 0)
            c->link[0] = reinterpret_cast<void*>(FollowRoad(d, sx, sy, h, 0));
        else if (c->link[0])
            FollowRoad(d, sx, sy, h, edge);
        return 1;
    }
    case ConnectionKindBase::kRamp: {
        const bool alongX = c->dirType == 2;
        const int d0 = alongX ? 1 : 2, d1 = alongX ? 3 : 0;
        const int s0x = alongX ? x2 + 1 : x1, s0y = alongX ? y1 : y2 + 1;
        const int s1x = alongX ? x1 - 1 : x1, s1y = alongX ? y1 : y1 - 1;
        if (edge == 0) {
            c->link[0] = reinterpret_cast<void*>(FollowRoad(d0, s0x, s0y, c->level, 0));
            c->link[1] = reinterpret_cast<void*>(FollowRoad(d1, s1x, s1y, c->level, 0));
            return 1;
        }
        const auto& g = TheTransitNet.terminalConnections;
        if (edge - 1 >= static_cast<int>(g.size()))
            return 1;
        const TransitConnection& e = g[edge - 1];
        const uintptr_t other = e.a == reinterpret_cast<uintptr_t>(c) ? e.b : e.a;
        const uintptr_t l0 = reinterpret_cast<uintptr_t>(c->link[0]);
        int side;
        // The edge's other end is either a piece, compared by address, or an outer node, compared
        // with the map edge of a marker. What does not match link[0] is taken as side 1. A marker
        // in column 0 has edge number 1, so an edge to outer node 1 picks side 0.
        if (other >= kTransitOuterNodes)
            side = other == l0 ? 0 : 1;
        else
            side = IsMapExitMarker(l0) && MapExitEdge(l0) == static_cast<int>(other) ? 0 : 1;
        if (side == 0 && c->link[0])
            FollowRoad(d0, s0x, s0y, c->level, edge);
        else if (side == 1 && c->link[1])
            FollowRoad(d1, s1x, s1y, c->level, edge);
        return 1;
    }
    case ConnectionKindBase::kJunction: {
        if (c->GetWidth() != 2)
            return 1;
        struct Probe {
            int dx, dy, dirType, lane;
        };
        // By slope, the two cells to test: the offset from x1, y1, then the direction type and
        // lane index wanted there. For slope 2 these are the cell at column - 1 with type 2, lane
        // 0, and the cell at column + 1 with type 3, lane 0. One match is enough.
        static constexpr Probe kProbes[8][2] = {
            {{0, -1, 4, 0}, {0, 1, 1, 0}},  {{0, -1, 1, 0}, {0, 1, 3, 0}},  {{-1, 0, 2, 0}, {1, 0, 3, 0}},
            {{-1, 0, 4, -1}, {1, 0, 2, 0}}, {{0, -1, 1, 0}, {0, 1, 4, -2}}, {{0, -1, 3, -2}, {0, 1, 1, 0}},
            {{-1, 0, 3, -2}, {1, 0, 2, 0}}, {{-1, 0, 2, 0}, {1, 0, 4, 1}},
        };
        if (c->slope < 0 || c->slope > 7)
            return 1;
        for (const Probe& p : kProbes[c->slope])
            if (IsExpresswayLane(c, x1 + p.dx, y1 + p.dy, p.dirType, p.lane))
                return 1;
        return 0;
    }
    default:
        return 1;
    }
}
