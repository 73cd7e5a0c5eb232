/*
 * Fits a rail station into the railway around it and takes it out again. Placing cuts the rail
 * sections under the footprint and notes them in the station unit's railCuts, then tries to join
 * the free end of each straight entry track to rail just outside. Removing deletes the station's
 * layout and lays the noted stretches again, so both steps depend on the unit keeping railCuts and
 * layout in between. Two further methods need no station unit: one works out a station's corner
 * tiles from the map code, the other marks track cells in the building's mask.
 */
#include "transport/transit/TransitStationType.h"

#include "platform/DebugLog.h"
#include "transport/network/RailRoad.h"
#include "transport/network/Track.h"
#include "world/buildings/BuildingType.h"
#include "world/mapview/MapView.h"
#include "world/units/ConnectionUnitClass.h"
#include "world/units/NodeUnitClass.h"
#include "world/units/SectionUnitClass.h"
#include "world/units/StationUnitClass.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <vector>

namespace {

// 1 along y, 2 along x, 3 and 4 the diagonals, from a track's end tiles.
int DirTypeOf(const Track* t) {
    // Ends in one column give 1, even when both are the same tile, because dx is tested first.
    // Tiles (2,2) and (5,5) give 4, (2,5) and (5,2) give 3, and swapping the ends changes nothing.
    uint32_t a = 0, b = 0;
    t->GetEndTiles(&a, &b);
    const int dx = TileX(b) - TileX(a), dy = TileY(b) - TileY(a);
    if (dx == 0)
        return 1;
    if (dy == 0)
        return 2;
    return (dx > 0) == (dy > 0) ? 4 : 3;
}

void ForEachUnit(uintptr_t word, const std::function<void(UnitBaseClass*)>& visit) {
    if (NodeUnitClass* node = NodeOfWord(word)) {
        // The next pointer is read after the visit, so a visitor must not free the node it is
        // called from.
        for (; node; node = node->next)
            if (UnitBaseClass* u = UnitOfWord(node->held))
                visit(u);
    } else if (UnitBaseClass* u = UnitOfWord(word)) {
        visit(u);
    }
}

// The rail sections under the turned footprint, each once.
std::vector<SectionUnitClass*> RailSectionsIn(int x, int y, int w, int h) {
    // A long section turns up in several cells, hence the search before adding. The list is
    // complete before the caller splits anything, so the cell walk never runs over a map that is
    // changing.
    std::vector<SectionUnitClass*> found;
    for (int cy = y; cy < y + h; ++cy)
        for (int cx = x; cx < x + w; ++cx)
            ForEachUnit(TheMapView.GetUnit(cx, cy), [&](UnitBaseClass* u) {
                if (u->type != UnitBaseClass::Section)
                    return;
                auto* s = static_cast<SectionUnitClass*>(u);
                if (s->IsRail() && std::find(found.begin(), found.end(), s) == found.end())
                    found.push_back(s);
            });
    return found;
}

void JoinSection(SectionUnitClass* s, int level, int axis, Track* stationTrack, float px, float py) {
    // Level and direction must both match, so rail that crosses the entry or runs at another
    // height stays unlinked.
    if (s->IsRail() && s->track && s->level == level && s->GetDirType() == axis)
        s->track->ConnectAt(stationTrack, px, py, static_cast<float>(level));
}

} // namespace

TransitStationType::TransitStationType(const char* entryName, BuildingType* type)
    : StationType(kTrain, entryName, type) {
    BuildingInfo info{};
    if (buildingType)
        buildingType->GetInfo(&info, kInfoAll);
    // The base is constructed as kTrain first; the category is settled here, once buildingType can
    // be asked for its info.
    category = info.category == kCategoryTrainStation ? kTrain : kRapidTransit;
}

int TransitStationType::ProbeEntrance(int x, int y, StationCorner* first, StationCorner* second,
                                      uint16_t* direction) const {
    uint32_t code = 0;
    // Bits 6 and 7 must equal XSize + YSize - 1, which is 1 for a single tile and 2 for a two-tile
    // station. On a mismatch the outputs are left untouched.
    if (TheMapView.GetCode(x, y, &code) != 3 || static_cast<int>((code >> 6) & 3) != XSize + YSize - 1)
        return 0;
    const int rotation = static_cast<int>((code >> 12) & 3);
    StationCorner a{x, y}, b{x, y};
    // With two tiles, bits 4 and 5 tell which one was probed: at 0 the second corner lies one
    // further on, otherwise the first lies one back. Probing (10,7) with a nonzero value there and
    // rotation 2 gives (10,6) and (10,7).
    if (((code >> 6) & 3) == 2) {
        if (((code >> 4) & 3) == 0) {
            if (rotation == 2)
                ++b.y;
            else
                ++b.x;
        } else if (rotation == 2) {
            --a.y;
        } else {
            --a.x;
        }
    }
    if (first)
        *first = a;
    if (second)
        *second = b;
    if (direction)
        *direction = static_cast<uint16_t>(rotation);
    return 1;
}

void TransitStationType::PlaceOnMap(int x, int y, int direction, UnitBaseClass* unit) {
    const int w = GetXSize(direction), h = GetYSize(direction);
    auto* station =
        unit && unit->type == UnitBaseClass::Station ? static_cast<StationUnitClass*>(unit) : nullptr;
    // The railway under the footprint gives way; what it covered is remembered to be laid again.
    for (SectionUnitClass* s : RailSectionsIn(x, y, w, h)) {
        const int dir = s->GetDirType();
        // The stretch is clipped along the section's own direction: one running from x 3 to 12
        // over a footprint of x 5 to 8 is noted as 5 to 8. It has to be read before Split and
        // Discard work on the section.
        int cx1 = std::max<int>(s->x, x), cy1 = std::max<int>(s->y, y);
        int cx2 = std::min<int>(s->x2, x + w - 1), cy2 = std::min<int>(s->y2, y + h - 1);
        if (station && station->railCutCount < StationUnitClass::kMaxRailCuts && (dir == 1 || dir == 2))
            station->railCuts[station->railCutCount++] = {s->way,
                                                          static_cast<int16_t>(dir == 2 ? cx1 : s->x),
                                                          static_cast<int16_t>(dir == 1 ? cy1 : s->y),
                                                          static_cast<int16_t>(dir == 2 ? cx2 : s->x2),
                                                          static_cast<int16_t>(dir == 1 ? cy2 : s->y2),
                                                          s->level};
        SectionUnitClass* part = s->Split(PackTile(x, y), PackTile(x + w - 1, y + h - 1));
        if (part == s)
            SectionUnitClass::Discard(s);
    }
    StationType::PlaceOnMap(x, y, direction, unit);
    RailRoad* layout = station ? station->layout : nullptr;
    if (!layout)
        return;
    for (int i = 0; i < layout->entryCount; ++i) {
        Track* t = layout->entries[i].track;
        if (!t)
            continue;
        const int axis = DirTypeOf(t);
        if (axis != 1 && axis != 2)
            continue;
        // The free end of the entry track, and the tile just beyond it outside the footprint.
        const int end = t->LinksAt(0)[0] || t->LinksAt(0)[1] ? 1 : 0;
        const float px = t->x[end], py = t->y[end];
        const float ox = t->x[1 - end], oy = t->y[1 - end];
        // Ten units away from the track's other end leads out of the station: with px 100 and ox
        // 80 the probe is at 110. It only selects the tile; the join itself is made at px, py.
        float qx = px, qy = py;
        if (axis == 2)
            qx += px > ox ? 10.0f : -10.0f;
        else
            qy += py > oy ? 10.0f : -10.0f;
        int tx, ty;
        TheMapView.WorldToCell(qx, qy, &tx, &ty, nullptr);
        LinkEntranceTrack(tx, ty, axis, t, px, py);
    }
}

void TransitStationType::RemoveFromMap(int x, int y, UnitBaseClass* unit) {
    StationType::RemoveFromMap(x, y, unit);
    auto* station =
        unit && unit->type == UnitBaseClass::Station ? static_cast<StationUnitClass*>(unit) : nullptr;
    if (!station)
        return;
    // The station's own tracks go first, so the railway laid again joins only the railway outside.
    delete station->layout;
    // Cleared so that nothing reaches the deleted layout through the unit.
    station->layout = nullptr;
    for (int i = 0; i < station->railCutCount; ++i) {
        const StationRailCut& c = station->railCuts[i];
        SectionUnitClass::Create(c.x1, c.y1, c.level, c.x2, c.y2, c.way, -1, 0);
    }
    // With the count at zero, a repeated removal does not lay the same stretches twice.
    station->railCutCount = 0;
}

int TransitStationType::LinkEntranceTrack(int x, int y, int axis, Track* stationTrack, float px, float py) {
    if (!stationTrack)
        return 1;
    const int level = stationTrack->GetLevel();
    const uintptr_t word = TheMapView.GetUnit(x, y);
    ForEachUnit(word, [&](UnitBaseClass* u) {
        if (u->type == UnitBaseClass::Section) {
            JoinSection(static_cast<SectionUnitClass*>(u), level, axis, stationTrack, px, py);
            return;
        }
        // A connection is considered only when the tile's word holds it directly; on a tile with a
        // node list, only sections can join.
        if (u->type != UnitBaseClass::Connection || NodeOfWord(word))
            return;
        auto* c = static_cast<ConnectionUnitClass*>(u);
        Track* link = c->GetTrack(0);
        if (!link)
            return;
        switch (c->KindByte()) {
        case ConnectionKindBase::kTerminal:
            // A negative height counts as level 0, so a terminal reading -1 still meets a
            // ground-level entry.
            if (c->dirType == axis && std::max(0, c->GetHeightAt(x, y, 1)) == level)
                link->ConnectAt(stationTrack, px, py, static_cast<float>(level));
            break;
        case ConnectionKindBase::kRailJoint: {
            if (c->level != level)
                break;
            float wx, wy;
            TheMapView.CellToWorld(x, y, &wx, &wy, nullptr);
            wx += 10, wy += 10;
            // The side of the entry on which the tile's point lies picks the two shapes that may
            // join: along x, 2 and 7 on the higher side, 3 and 6 on the lower. Any other shape
            // stays unlinked even at the right level.
            const int shape = c->slope;
            bool fits;
            if (axis == 2)
                fits = wx > px ? (shape == 2 || shape == 7) : (shape == 3 || shape == 6);
            else
                fits = wy > py ? (shape == 1 || shape == 4) : (shape == 0 || shape == 5);
            if (fits)
                link->ConnectAt(stationTrack, px, py, static_cast<float>(level));
            break;
        }
        case ConnectionKindBase::kCrossing:
            if (level == 0 && c->dirType == axis)
                link->ConnectAt(stationTrack, px, py, 0.0f);
            break;
        default:
            break;
        }
    });
    // The result is 1 whether or not anything was joined, so it cannot serve as a test for a link.
    return 1;
}

uint8_t* TransitStationType::BuildTrackMask(int direction) {
    if (!buildingType)
        return nullptr;
    // This array becomes the return value and is not freed here, while the layout loaded below is
    // scratch and deleted before returning.
    uint8_t* mask = buildingType->CreateMask(direction);
    if (!mask)
        return nullptr;
    const int w = GetXSize(direction), h = GetYSize(direction);
    RailRoad* layout = new RailRoad();
    if (!layout)
        return mask;
    // Read in the mask's own direction, so the marks land on the turned footprint's cells.
    layout->LoadRut(name, 0, 0, direction & 3);
    for (int i = 0; i < layout->trackCount; ++i) {
        const Track* t = layout->GetTrack(i);
        if (!t)
            continue;
        uint32_t a = 0, b = 0;
        t->GetEndTiles(&a, &b);
        const int x1 = std::min(TileX(a), TileX(b)), x2 = std::max(TileX(a), TileX(b));
        const int y1 = std::min(TileY(a), TileY(b)), y2 = std::max(TileY(a), TileY(b));
        const int d = DirTypeOf(t), l = t->GetLevel();
        auto mark = [&](int col, int row, int value) {
            // Cells that are zero in the building's mask stay zero. Marks are nonzero themselves,
            // so a later track overwrites an earlier one on a shared cell.
            if (col >= 0 && row >= 0 && col < w && row < h && mask[row * w + col])
                mask[row * w + col] = static_cast<uint8_t>(value);
        };
        // Tile numbers shift down by one and the last tile is left out: ends at x 1 and 4 mark
        // columns 0 to 2. A mark is ten times the direction plus the level, so 21 means along x at
        // level 1. Diagonals take the else branch and mark only column x1 - 1.
        if (d == 2)
            for (int col = x1 - 1; col <= x2 - 2; ++col)
                mark(col, y1 - 1, 20 + l);
        else
            for (int row = y1 - 1; row <= y2 - 2; ++row)
                mark(x1 - 1, row, 10 * d + l);
    }
    delete layout;
    return mask;
}
