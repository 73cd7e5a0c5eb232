// Area removal: the bulldozer, the railway removal and the incidents clear one class of things from a
// rectangle, cutting the ways that reach out of it and turning crossings back into plain ways.
#include "platform/DebugLog.h"
#include "platform/memory/GeneralSlot.h"
#include "world/DevelopSeams.h"
#include "world/mapview/MapView.h"
#include "world/units/ConnectionUnitClass.h"
#include "world/units/NodeUnitClass.h"
#include "world/units/SectionUnitClass.h"
#include "world/units/StationTypes.h"
#include "world/units/StationUnitClass.h"

#include <algorithm>
#include <cmath>

// RemoveNode turns a piece class into a mode, a mask of things to take plus a level, and visits
// the rectangle row by row. A word that refers to a unit goes to RebuildSectionsAfterRemove, and a
// plain cell code goes to RemovePieceFootprint, which ends in ClearCodes and, at a cut road end,
// RepairCrossing. A cell with several things holds a node chain, so the helpers look both at the
// word itself and through its chain. The work is done directly on the shared TheMapView, and
// bridge charges collect in BuildCost, which is reset at the start. The callbacks held here are
// optional and are tested before each call.
RemovalSeams TheRemovalSeams;

namespace {

// The top two bits of a cell code give its family. An empty word also reads as the single family,
// so code that relies on the family must rule out 0 separately.
constexpr uintptr_t kFamilyMask = 0xC000;
constexpr uintptr_t kSingleFamily = 0x0000;
constexpr uintptr_t kRoadFamily = 0x4000;
constexpr uintptr_t kRuinFamily = 0x8000;
constexpr uintptr_t kCrossingFamily = 0xC000;
// A node chain is never longer than this; the guard only stops a broken chain from looping.
constexpr int kChainGuard = 64;

// Either lane bit is enough, so roads stored as cell codes go whatever their width. Sections and
// connections are instead matched against the bit for their own width.
bool TakesWays(MapView::RemovalMode mode) {
    return (mode.mask & (MapView::kRemoveOneLane | MapView::kRemoveTwoLane)) != 0;
}

bool GroundLevel(MapView::RemovalMode mode) {
    return mode.level == 0 || mode.level == MapView::kEveryLevel;
}

// Whether the mode removes a cell code; ruins go only when no new ruins are being left.
bool TakesCode(uintptr_t code, MapView::RemovalMode mode, int ruin) {
    switch (code & kFamilyMask) {
    case kSingleFamily:
        // The test for 0 keeps an empty cell from passing as a building. Buildings held as codes
        // are not taken at level 0, which matches ClassifyPieceChain giving them level 1.
        return code != 0 && (mode.mask & MapView::kRemoveBuildings) && mode.level != 0;
    case kRoadFamily:
    case kCrossingFamily:
        return TakesWays(mode) && GroundLevel(mode);
    default:
        // With ruin at 0 old ruins are swept away whatever the mask says; with any other value
        // they stay.
        return ruin == 0;
    }
}

int AxisOf(uintptr_t code) {
    return static_cast<int>((code >> 12) & 3);
}
int RoadWidthOf(uintptr_t code) {
    // A stored width of 0 reads as 1, so a loop across the road visits at least one cell.
    return std::max(1, static_cast<int>((code >> 6) & 3));
}
int RoadPositionOf(uintptr_t code) {
    return static_cast<int>((code >> 4) & 3);
}

// The crossing rectangle a crossing code at (x, y) belongs to: bits 8-9 and 4-5 along x, bits 6-7
// and 2-3 along y.
RECT CrossingRect(uintptr_t code, int x, int y) {
    // Both corners of the result are inclusive. For code 0xC2D8 at (10, 20) the sizes are 2 and 3
    // and the position is (1, 2), which gives left 9, top 18, right 10, bottom 20.
    const int sx = std::max(1, static_cast<int>((code >> 8) & 3));
    const int sy = std::max(1, static_cast<int>((code >> 6) & 3));
    const int px = static_cast<int>((code >> 4) & 3), py = static_cast<int>((code >> 2) & 3);
    return RECT{x - px, y - py, x - px + sx - 1, y - py + sy - 1};
}

// The first cell code of a word: the word itself or the first code held in its node chain; 0 for none.
uintptr_t FirstCode(uintptr_t word) {
    if (NodeUnitClass* n = NodeOfWord(word)) {
        for (int guard = 0; n && guard < kChainGuard; n = n->next, ++guard)
            if (n->held != 0 && MapView::IsCellCode(n->held))
                return n->held;
        return 0;
    }
    return MapView::IsCellCode(word) ? word : 0;
}

// Whether the cell still holds `held`, directly or in its chain.
bool CellHolds(int x, int y, uintptr_t held) {
    // Only the words are compared and `held` is never followed, so the question can be asked even
    // about a unit that has already been deleted.
    const uintptr_t word = TheMapView.GetUnit(x, y);
    if (word == held)
        return true;
    int guard = 0;
    for (NodeUnitClass* n = NodeOfWord(word); n && guard < kChainGuard; n = n->next, ++guard)
        if (n->held == held)
            return true;
    return false;
}

uintptr_t RoadCode(int axis, int width, int position) {
    uint32_t code = 0;
    TheMapView.SetFamily4000Code(&code, axis, 1, width, position, -1);
    return code;
}

bool IsTaken(const _MapUnit* cell) {
    // A cell off the map and a cell with the incident bit are treated alike: removal leaves both
    // alone.
    return !cell || (cell->Ground() & _MapUnit::IncidentBit);
}

// Takes the codes of one family out of a cell, directly or from its chain. Answers whether one went.
bool ClearCodes(int x, int y, uintptr_t family, MapView::RemovalMode mode, int ruin) {
    // An entry goes only if it is of the given family and TakesCode also agrees. In a chain every
    // match is taken, but a new ruin is laid and the cell info cleared only when the code was the
    // cell's whole word.
    _MapUnit* cell = TheMapView.Cell(x, y);
    if (IsTaken(cell))
        return false;
    const uintptr_t word = cell->unit;
    if (NodeOfWord(word)) {
        // Each taken entry is unlinked and the walk starts again: a chain left with one thing collapses
        // into a plain word.
        bool any = false;
        for (int guard = 0; guard < kChainGuard; ++guard) {
            // The head is read afresh on each pass, because the last removal may have replaced it
            // or turned the cell back into a plain word, which ends the loop.
            NodeUnitClass* first = NodeOfWord(cell->unit);
            if (!first)
                break;
            NodeUnitClass* previous = nullptr;
            NodeUnitClass* n = first;
            for (; n; previous = n, n = n->next)
                if (n->held != 0 && MapView::IsCellCode(n->held) && (n->held & kFamilyMask) == family &&
                    TakesCode(n->held, mode, ruin))
                    break;
            if (!n)
                break;
            // RemoveUnit needs the predecessor, null for the head, and the head itself to close
            // the gap, so it must run before the node is deleted.
            n->RemoveUnit(previous, first);
            delete n;
            any = true;
        }
        return any;
    }
    if (word == 0 || !MapView::IsCellCode(word) || (word & kFamilyMask) != family ||
        !TakesCode(word, mode, ruin))
        return false;
    const bool leavesRuin = ruin == 1 && family != kRuinFamily;
    // The cell is emptied and noted before a ruin is written, so that the ruin is not wiped out
    // again.
    cell->unit = 0;
    TheMapView.NoteUnitAt(cell);
    if (leavesRuin)
        TheMapView.SetRandom8000Code(x, y, -1);
    if (family == kSingleFamily)
        TheMapView.ClearCellInfo(x, y, 0);
    return true;
}

bool IsBusStopGrade3(UnitBaseClass* unit) {
    return unit && unit->type == UnitBaseClass::Station &&
           static_cast<StationUnitClass*>(unit)->GetCategory() == StationTypeBase::kBusStopGrade3;
}

// Whether the word continues a crossing's arm of the axis and width.
bool ContinuesArm(uintptr_t word, int axis, int width) {
    // A bus stop of this grade counts as road, alone or in a chain, so a crossing beside it keeps
    // its arm without any axis or width being compared.
    if (IsBusStopGrade3(UnitOfWord(word)))
        return true;
    for (NodeUnitClass* n = NodeOfWord(word); n; n = n->next)
        if (IsBusStopGrade3(UnitOfWord(n->held)))
            return true;
    const uintptr_t code = FirstCode(word);
    // Two adjoining crossings hold each other open whatever their sizes. A plain road must match
    // in both axis and width, and an empty cell continues nothing.
    if ((code & kFamilyMask) == kCrossingFamily)
        return true;
    return (code & kFamilyMask) == kRoadFamily && AxisOf(code) == axis && RoadWidthOf(code) == width;
}

} // namespace

// Derives a mode from what one cell holds. It answers 0 and leaves *mode untouched for an empty
// word, a ruin or a unit type it does not list, so a caller must check the answer before using the
// mode.
int MapView::ClassifyPieceChain(uintptr_t word, RemovalMode* mode) {
    if (NodeUnitClass* n = NodeOfWord(word)) {
        // The walk goes to the last node, so the last entry of a chain decides the class and the
        // others are ignored.
        for (int guard = 0; n->next && guard < kChainGuard; ++guard)
            n = n->next;
        // A node that holds its own word would recurse for ever, so it counts as nothing.
        return n->held != word ? ClassifyPieceChain(n->held, mode) : 0;
    }
    if (word == 0)
        return 0;
    if (IsCellCode(word)) {
        switch (word & kFamilyMask) {
        case kSingleFamily:
            *mode = {kRemoveBuildings, 1};
            return 1;
        case kRoadFamily:
        case kCrossingFamily:
            *mode = {kRemoveOneLane, 0};
            return 1;
        default:
            return 0; // a ruin
        }
    }
    UnitBaseClass* unit = UnitOfWord(word);
    const uint8_t level = static_cast<uint8_t>(unit->GetLevel());
    switch (unit->type) {
    case UnitBaseClass::Building:
    case UnitBaseClass::Station:
    case UnitBaseClass::Port:
        *mode = {kRemoveBuildings, static_cast<uint8_t>(unit->GetState() != 0 ? 1 : 0)};
        return 1;
    case UnitBaseClass::Section: {
        auto* s = static_cast<SectionUnitClass*>(unit);
        // Rail is asked first because width only matters for roads. The bridge bit is never set
        // here, yet a bridge can still be taken, since RebuildSectionsAfterRemove also accepts its
        // lane or rail bit.
        if (s->IsRail())
            *mode = {kRemoveRail, level};
        else
            *mode = {static_cast<uint8_t>(s->GetWidth() == 2 ? kRemoveTwoLane : kRemoveOneLane), level};
        return 1;
    }
    case UnitBaseClass::Connection: {
        auto* c = static_cast<ConnectionUnitClass*>(unit);
        if (c->GetTrack(0))
            *mode = {kRemoveRail, level};
        else
            *mode = {static_cast<uint8_t>(c->GetWidth() == 2 ? kRemoveTwoLane : kRemoveOneLane), level};
        return 1;
    }
    default:
        return 0;
    }
}

// Classes 0 to 4 are fixed masks that apply at every level. Class 5 takes its mask and level from
// the cell at (x, y), and so fails if that cell holds nothing classifiable.
int MapView::PieceClassKind(int pieceClass, int x, int y, RemovalMode* mode) const {
    static constexpr uint8_t kMasks[] = {kRemoveBuildings, kRemoveOneLane | kRemoveTwoLane, kRemoveRail,
                                         kRemoveBridges, 31};
    if (pieceClass >= 0 && pieceClass < 5) {
        *mode = {kMasks[pieceClass], kEveryLevel};
        return 1;
    }
    if (pieceClass == 5)
        return ClassifyPieceChain(GetUnit(x, y), mode);
    return 0;
}

int MapView::ObjectEndMatches(ConnectionUnitClass* c, int level) {
    // When the ends lie on opposite sides of the ground, the lower one counts as 0. Heights -1 and
    // 2 are compared as 0 and 2, so levels 0 and 2 match but 1 does not.
    int a = c->GetHeightAt(c->x, c->y, 1), b = c->GetHeightAt(c->x2, c->y2, 1);
    if (a < 0 && b > 0)
        a = 0;
    else if (b < 0 && a > 0)
        b = 0;
    return a == level || b == level ? 1 : 0;
}

void MapView::RemovePieceFootprint(int x, int y, RemovalMode mode, int ruin, POINT low, POINT high) {
    const uintptr_t word = GetUnit(x, y);
    if (NodeOfWord(word)) {
        // Buildings and ruins are taken out of the chain first, because only the first code is
        // examined below and one of them could hide a road behind it.
        ClearCodes(x, y, kSingleFamily, mode, ruin);
        ClearCodes(x, y, kRuinFamily, mode, ruin);
    }
    // The word is read again, since the clearing above may have collapsed the chain.
    const uintptr_t code = FirstCode(GetUnit(x, y));
    if (code == 0 || !TakesCode(code, mode, ruin))
        return;
    const uintptr_t family = code & kFamilyMask;
    if (family == kSingleFamily || family == kRuinFamily) {
        ClearCodes(x, y, family, mode, ruin);
        return;
    }
    if (family == kCrossingFamily) {
        const RECT r = CrossingRect(code, x, y);
        // A crossing goes as a whole, including cells outside the rectangle being cleared.
        for (int cy = r.top; cy <= r.bottom; ++cy)
            for (int cx = r.left; cx <= r.right; ++cx)
                ClearCodes(cx, cy, kCrossingFamily, mode, ruin);
        return;
    }
    // A road: every cell across it, then the crossings just beyond a cut end at the rectangle's edge.
    const int axis = AxisOf(code), width = RoadWidthOf(code), position = RoadPositionOf(code);
    const bool alongY = axis == 1;
    // The full width is taken even where it sticks out of the rectangle sideways. For axis 1,
    // width 3 and position 1 at x = 10, the cells are x = 9, 10 and 11.
    for (int i = 0; i < width; ++i) {
        const int cx = alongY ? x - position + i : x, cy = alongY ? y : y - position + i;
        const uintptr_t there = FirstCode(GetUnit(cx, cy));
        // Cells across that no longer hold a road of this axis are passed over, so a neighbour
        // that was changed earlier is not cut by mistake.
        if ((there & kFamilyMask) != kRoadFamily || AxisOf(there) != axis)
            continue;
        if (!ClearCodes(cx, cy, kRoadFamily, mode, ruin))
            continue;
        const int along = alongY ? cy : cx;
        const int lo = alongY ? low.y : low.x, hi = alongY ? high.y : high.x;
        // Both ends are tried for each cell, since in a rectangle one cell long the same cell is
        // the low and the high end.
        for (int end = 0; end < 2; ++end) {
            if (along != (end == 0 ? lo : hi))
                continue;
            const int step = end == 0 ? -1 : 1;
            const int bx = alongY ? cx : cx + step, by = alongY ? cy + step : cy;
            // The side is named as seen from the crossing. A road along y cut at its low end has
            // the crossing at y - 1, and the missing arm is on that crossing's south side.
            const int side =
                alongY ? (end == 0 ? kSideSouth : kSideNorth) : (end == 0 ? kSideEast : kSideWest);
            if ((FirstCode(GetUnit(bx, by)) & kFamilyMask) == kCrossingFamily && !IsTaken(Cell(bx, by)))
                RepairCrossing(bx, by, side);
        }
    }
}

// Answers 1 when the arm on `side` still continues and the crossing stays. It answers 0 when there
// is no crossing or when it has been turned into a road, so calling it again for the next cell of
// the same cut is harmless.
int MapView::RepairCrossing(int x, int y, int side) {
    const uintptr_t code = FirstCode(GetUnit(x, y));
    if ((code & kFamilyMask) != kCrossingFamily)
        return 0;
    const RECT r = CrossingRect(code, x, y);
    const int sizeX = r.right - r.left + 1, sizeY = r.bottom - r.top + 1;
    const bool eastWest = side == kSideWest || side == kSideEast;
    int bx = x, by = y;
    switch (side) {
    case kSideWest:
        // Only the neighbour in line with (x, y) is tested, so the caller must pass a cell of the
        // crossing that lies opposite the cut road and must have cleared that road first.
        bx = r.left - 1;
        break;
    case kSideEast:
        bx = r.right + 1;
        break;
    case kSideNorth:
        by = r.top - 1;
        break;
    default:
        by = r.bottom + 1;
        break;
    }
    // The arm on that side runs along x for west and east (axis 2) and is as wide as the crossing's
    // extent in y; along y (axis 1) for north and south.
    if (ContinuesArm(GetUnit(bx, by), eastWest ? 2 : 1, eastWest ? sizeY : sizeX))
        return 1;
    // Nothing goes on that way: the crossing is only the road of the other axis.
    const int axis = eastWest ? 1 : 2, width = eastWest ? sizeX : sizeY;
    for (int cy = r.top; cy <= r.bottom; ++cy)
        for (int cx = r.left; cx <= r.right; ++cx) {
            if (!Cell(cx, cy) || (FirstCode(GetUnit(cx, cy)) & kFamilyMask) != kCrossingFamily)
                continue;
            // The position counts across the remaining road. If the south arm of a crossing 2 wide
            // and 3 deep is gone, a road along x of width 3 is left, with positions 0 to 2 from
            // top to bottom.
            const int position = eastWest ? cx - r.left : cy - r.top;
            const uintptr_t road = RoadCode(axis, width, position);
            // In a chain only the crossing's entry is rewritten, so whatever else shares the cell
            // stays. SetUnit would replace the whole word.
            if (NodeUnitClass* n = NodeOfWord(GetUnit(cx, cy))) {
                for (; n; n = n->next)
                    if ((n->held & kFamilyMask) == kCrossingFamily && IsCellCode(n->held)) {
                        n->held = road;
                        break;
                    }
            } else {
                SetUnit(cx, cy, road);
            }
        }
    return 0;
}

// Applies the mode to one unit according to its type. The unit may be deleted on return, so the
// caller must not use it afterwards.
void MapView::RebuildSectionsAfterRemove(UnitBaseClass* unit, RemovalMode mode, POINT low, POINT high,
                                         int ruin) {
    const bool everyLevel = mode.level == kEveryLevel;
    switch (unit->type) {
    case UnitBaseClass::Building:
    case UnitBaseClass::Station:
    case UnitBaseClass::Port: {
        if (unit->type == UnitBaseClass::Station &&
            static_cast<StationUnitClass*>(unit)->IsHighSpeedStation())
            return; // the high-speed railway's stations go only with the railway
        DebugLog("1.");
        if (!(mode.mask & kRemoveBuildings))
            return;
        bool take = everyLevel;
        if (everyLevel)
            DebugLog("11.a.");
        else if (mode.level == 0) {
            // For buildings the level selects by state rather than height: level 0 takes those in
            // state 0, and any other single level those in state 1.
            DebugLog("12.");
            take = unit->GetState() == 0;
            if (take)
                DebugLog("121.");
        } else {
            take = unit->GetState() == 1;
            if (take)
                DebugLog("122.");
        }
        if (!take)
            return;
        // The info is cleared first because the footprint is found through the unit, which the
        // next call removes.
        ClearInfoFootprint(unit);
        if (ruin == 1)
            unit->RemoveFlagged(unit);
        else
            unit->Remove(unit);
        DebugLog("OK\n");
        return;
    }
    case UnitBaseClass::Section: {
        auto* s = static_cast<SectionUnitClass*>(unit);
        if (!s->way || s->IsHighSpeed())
            return;
        const bool levelOk = everyLevel || s->GetLevel() == mode.level;
        const uint8_t laneBit = s->GetWidth() == 2 ? kRemoveTwoLane : kRemoveOneLane;
        const int kind = s->way->kind;
        if (kind == WayTypeBase::kRoadBridge || kind == WayTypeBase::kRailBridge) {
            // One matching bit is enough: a road bridge goes with its lane class or with bridges,
            // a rail bridge with rail or bridges. The level is not consulted for either.
            const uint8_t bits = kind == WayTypeBase::kRoadBridge ? (laneBit | kRemoveBridges)
                                                                  : (kRemoveRail | kRemoveBridges);
            if (!(mode.mask & bits))
                return;
            int build = 0, running = 0, width = 0;
            if (TheRemovalSeams.bridgePrices &&
                TheRemovalSeams.bridgePrices(s->way, &build, &running, &width)) {
                // The length has to be read before the section is discarded below.
                const int length = s->GetLength();
                // A tenth of the building price is charged and the fraction cut off after the
                // addition. Length 3, build 5 and width 1 add 1.5, which turns a cost of 0 into 1.
                BuildCost.cost =
                    static_cast<uint32_t>(std::trunc(BuildCost.cost + 0.1 * length * build * width));
                // The running cost is added in full: length 20, running 3 and width 2 give 120.
                BuildCost.running += static_cast<uint32_t>(length * running * width);
            }
            SectionUnitClass::Discard(s);
            return;
        }
        const bool rail = s->IsRail();
        if (!levelOk || !(mode.mask & (rail ? kRemoveRail : laneBit)))
            return;
        // Split receives the corners of the cleared rectangle. The section is discarded here only
        // when Split hands back that same section.
        if (s->Split(PackTile(low.x, low.y), PackTile(high.x, high.y)) == s)
            SectionUnitClass::Discard(s);
        if (rail)
            if (TheDevelopSeams.calcProximityKind)
                TheDevelopSeams.calcProximityKind(2, low.x, low.y, high.x, high.y);
        return;
    }
    case UnitBaseClass::Connection: {
        auto* c = static_cast<ConnectionUnitClass*>(unit);
        if (!everyLevel && !ObjectEndMatches(c, mode.level))
            return;
        const bool roads = TakesWays(mode), rails = (mode.mask & kRemoveRail) != 0;
        if (c->KindByte() == ConnectionKindBase::kCrossing) {
            if (!roads && !rails)
                return;
            // The place and direction are copied because they are still needed after the delete to
            // lay what remains. When both roads and rails are taken, nothing is laid again.
            const int x1 = c->x, y1 = c->y, x2 = c->x2, y2 = c->y2, dirType = c->dirType;
            delete c;
            // What the mode does not take stays: the railway when only the roads go, the road cells
            // when only the railway goes.
            if (roads && !rails) {
                if (TheRemovalSeams.layRailway)
                    TheRemovalSeams.layRailway(x1, y1, x2, y2, dirType);
            } else if (rails && !roads) {
                // The road crosses the railway: along x over a railway along y, and the reverse.
                const bool roadAlongX = dirType == 1;
                // The road's width is the extent across its direction. With dirType 1, y1 = 5 and
                // y2 = 6 it runs along x with width 2, and the two rows get positions 0 and 1.
                const int width = roadAlongX ? y2 - y1 + 1 : x2 - x1 + 1;
                for (int cy = y1; cy <= y2; ++cy)
                    for (int cx = x1; cx <= x2; ++cx)
                        if (Cell(cx, cy))
                            WriteRoadCode(
                                cx, cy, RoadCode(roadAlongX ? 2 : 1, width, roadAlongX ? cy - y1 : cx - x1));
            }
            return;
        }
        const bool track = c->GetTrack(0) != nullptr;
        const uint8_t laneBit = c->GetWidth() == 2 ? kRemoveTwoLane : kRemoveOneLane;
        // A first track makes the piece a railway, and its lane width then plays no part.
        if (track ? rails : (mode.mask & laneBit) != 0)
            delete c;
        return;
    }
    default:
        return;
    }
}

void RemoveNode(int x1, int y1, int x2, int y2, int pieceClass, int ruin) {
    MapView& map = TheMapView;
    // The cost is reset before anything can fail, so a call that removes nothing does not leave
    // the charges of an earlier one.
    ResetBuildCost();
    MapView::RemovalMode mode;
    // Class 5 looks at the first corner as passed, (x1, y1), not at the lower corner worked out
    // below.
    if (!map.cells || !map.PieceClassKind(pieceClass, x1, y1, &mode))
        return;
    POINT low{std::min(x1, x2), std::min(y1, y2)}, high{std::max(x1, x2), std::max(y1, y2)};
    // Only the loop is clipped to the map. `low` and `high` keep the requested corners, which the
    // callees use to find cut ends.
    for (int y = std::max(0, static_cast<int>(low.y)); y <= high.y && y < map.height; ++y)
        for (int x = std::max(0, static_cast<int>(low.x)); x <= high.x && x < map.width; ++x) {
            _MapUnit* cell = map.Cell(x, y);
            if (IsTaken(cell) || cell->unit == 0)
                continue;
            // The word is read when the cell is reached, so cells already emptied with a larger
            // object are skipped.
            const uintptr_t word = cell->unit;
            NodeUnitClass* node = NodeOfWord(word);
            if (!node) {
                if (UnitBaseClass* unit = UnitOfWord(word))
                    map.RebuildSectionsAfterRemove(unit, mode, low, high, ruin);
                else
                    map.RemovePieceFootprint(x, y, mode, ruin, low, high);
                continue;
            }
            DebugLog("RemoveNode[%d,%d]..", x, y);
            // The entries are copied first because removing one can delete nodes or collapse the
            // chain while it is being walked.
            GeneralSlot entries(10, 10);
            for (int guard = 0; node && guard < kChainGuard; node = node->next, ++guard)
                entries.Add(reinterpret_cast<void*>(node->held));
            for (int i = 0; i < entries.count; ++i) {
                const uintptr_t held = reinterpret_cast<uintptr_t>(entries.data[i]);
                DebugLog("[%lX]..", static_cast<unsigned long>(held));
                // An earlier entry may have taken this one with it (a chain collapsing, a way cut).
                if (!CellHolds(x, y, held))
                    continue;
                if (UnitBaseClass* unit = UnitOfWord(held))
                    map.RebuildSectionsAfterRemove(unit, mode, low, high, ruin);
                else
                    map.RemovePieceFootprint(x, y, mode, ruin, low, high);
            }
            DebugLog("OK\n");
        }
    // Proximity is recalculated once, after all cells are done, and only if ground roads could
    // have gone.
    if ((mode.mask & MapView::kRemoveOneLane) && GroundLevel(mode) && TheRemovalSeams.calcRoadProximity)
        TheRemovalSeams.calcRoadProximity(low.x, low.y, high.x, high.y);
}
