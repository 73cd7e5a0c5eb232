// The build previews: the construction cost and its tariff, the cell marks and arrows drawn on the
// back buffer, the previews of way lines, diagonals, joints, buildings and bridges, and the map query.
#include "platform/graphics/Display.h"
#include "ui/controls/TextLabel.h"
#include "world/buildings/BuildingInfo.h"
#include "world/buildings/BuildingType.h"
#include "world/buildings/BuildingUnitClass.h"
#include "world/mapview/MapView.h"
#include "world/mapview/PreviewSeams.h"
#include "world/mapview/SpiralTable.h"
#include "world/units/ConnectionKindBase.h"
#include "world/units/ConnectionUnitClass.h"
#include "world/units/NodeUnitClass.h"
#include "world/units/SectionUnitClass.h"
#include "world/units/StationUnitClass.h"
#include "world/units/WayTypeBase.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>

// Previews building work on the back buffer and adds up its price. A preview walks the cells of
// its rectangle, gets a mark for each from a kind object, a MapPreviewSeams hook or its own rules,
// and outlines the cell through MarkCell; it returns 0 once a cell is refused. The way, joint and
// bridge previews clear BuildCost first and charge each cell through AddBuildCost, so the total
// belongs to the latest of them. PreviewLine chooses between the straight and the slanted preview,
// and DumpNodes outlines what already stands on a cell and shows its radius.
BuildCostRecord BuildCost;
uint16_t CommandState = 0;
// Chooses the group of tariff entries in TariffIndexForRoad, so it must be set before a preview
// charges its cells.
uint32_t SelectedRoadKind = 0;
// The hooks may be null, and every use here tests for that first. A missing check refuses the
// cell, and a missing radius counts as 0.
PreviewSeams MapPreviewSeams;

namespace {

// The marks are both results and drawing values: CheckBuild and GetCellColour return them, the
// previews compare them, and DrawCellOutline receives them. A changed value must change in those
// methods too.
constexpr int kMarkFree = 255;
constexpr int kMarkRefused = 236;
constexpr int kMarkJoin = 225;
constexpr int kMarkOtherLevel = 237;
constexpr int kRadiusInner = 17;
constexpr int kRadiusOuter = 137;
constexpr int kArrowColour = 255;
constexpr int kWaterTerrain = 3;
constexpr int kLandValueByte = 16;
constexpr int kWaterIndex = 17;

// Kinds 0 to 2 have consecutive groups of entries, one per level: kind 1 at level 2 is entry 7.
// The groups start four apart, so level 4 of kind 0 would already read the first entry of kind 1.
int TariffIndexForRoad(int level) {
    switch (SelectedRoadKind) {
    case 0:
        return level + 1;
    case 1:
        return level + 5;
    case 2:
        return level + 9;
    case 3:
        return 13;
    case 4:
        return 14;
    default:
        return 0;
    }
}

// The tariff entry plus the ground under it: five times the entry on water, the land value elsewhere.
void ChargeCell(const _MapUnit& cell, int index) {
    // A level the tariff has no entry for costs nothing rather than reading past the table.
    if (index < 0 || index >= static_cast<int>(std::size(kBuildTariff)))
        index = 0;
    const uint32_t price = kBuildTariff[index];
    BuildCost.cost += price;
    // The ground is charged on top of the price already added: on water the price once more for
    // each unit of the water entry, on land the cell's own value byte.
    if (cell.TerrainKind() == kWaterTerrain)
        BuildCost.cost += kBuildTariff[kWaterIndex] * price;
    else
        BuildCost.cost += cell.At(kLandValueByte);
}

// The back buffer as a pixel record for one preview.
struct BackBits {
    SurfaceBits bits;
    BackBits() { LockSurfaceBits(BackBuffer, &bits); }
};

WayTypeBase* WayOrDefault(WayTypeBase* way) {
    return way ? way : MapPreviewSeams.defaultWay;
}

// A way preview must share a cell with the map inside its outer ring: a line lying wholly on the
// ring or beyond it is refused, wherever the map lies on the screen.
bool InsideBuildArea(const MapView& map, int minX, int minY, int maxX, int maxY) {
    // On a map 100 cells wide, a line with all its cells at x = 0 or at x = 99 is refused, while
    // one reaching from 0 to 1 passes.
    return maxX >= 1 && maxY >= 1 && minX <= map.width - 2 && minY <= map.height - 2;
}

int CheckRoadJoint(int x, int y, int t, int lanes, int lane, int wayKind, int level, int k) {
    if (!MapPreviewSeams.checkRoadJoint)
        return kMarkRefused;
    return MapPreviewSeams.checkRoadJoint(x, y, t, lanes, lane, wayKind, level, k);
}

// first and last are passed as pointers so that the hook can move the ends of the joint. Without a
// hook the answer is 0, which callers take as no joint.
int ExtendJoint(int x, int y, uint32_t* first, uint32_t* last, int wayKind, int level) {
    return MapPreviewSeams.extendJoint ? MapPreviewSeams.extendJoint(x, y, first, last, wayKind, level) : 0;
}

// The kinds take the unit their joint attaches to only as "something stands there"; what the map
// holds at that cell is handed on as it is, whatever its type.
ConnectionUnitClass* AsJointArgument(UnitBaseClass* unit) {
    return reinterpret_cast<ConnectionUnitClass*>(unit);
}

// Halves are cut off: an area from x 2 to 5 has its centre at 3. A null unit gives 0 and leaves
// the centre at (0, 0).
int ObjectCentre(UnitBaseClass* unit, int* x, int* y) {
    *x = *y = 0;
    if (!unit)
        return 0;
    TilePoint16 a{0, 0}, b{0, 0};
    unit->GetArea(&a, &b);
    *x = (a.x + b.x) / 2;
    *y = (a.y + b.y) / 2;
    return 1;
}

int ServiceRadius(int category, int grade) {
    return MapPreviewSeams.serviceRadius ? MapPreviewSeams.serviceRadius(category, grade) : 0;
}

int MarkRadius(int category, int grade) {
    return MapPreviewSeams.markRadius ? MapPreviewSeams.markRadius(category, grade) : 0;
}

int CoverageRow(int grade) {
    // Grades below 1 share the first row and grades above 3 the last, so the table is not read
    // outside its rows.
    return std::clamp(grade - 1, 0, 2);
}

} // namespace

// Clears the running price as well as the cost. AddBuildCost only adds, so without this call a
// preview would continue the previous total.
void ResetBuildCost() {
    BuildCost = BuildCostRecord{};
}

uint32_t AddBuildCost(int x, int y, int width, int level, int costClass, const WayTypeBase* object) {
    // The arguments are cut to 16 signed bits before use, so 65537 counts as 1.
    x = static_cast<int16_t>(x);
    y = static_cast<int16_t>(y);
    width = static_cast<int16_t>(width);
    level = static_cast<int16_t>(level);
    costClass = static_cast<int16_t>(costClass);
    const _MapUnit* cell = TheMapView.Cell(x, y);
    // A cell off the map adds nothing, but the total so far is still returned.
    if (!cell)
        return BuildCost.cost;
    switch (costClass) {
    case 0:
    case 1:
        ChargeCell(*cell, TariffIndexForRoad(level));
        break;
    case 2: {
        BridgeFacts facts;
        // For a bridge, level is the cell's offset across the deck. Only offsets 1 to width are
        // charged: with width 2 and four cells across, cells 1 and 2 cost and the outer ones do
        // not.
        if (level > 0 && level <= width && MapPreviewSeams.bridgeFacts &&
            MapPreviewSeams.bridgeFacts(object, &facts)) {
            BuildCost.cost += static_cast<uint32_t>(facts.price);
            BuildCost.running += static_cast<uint32_t>(facts.runningPrice);
        }
        break;
    }
    case 3:
        // Ramps and joints have one entry for rail kinds and another for the rest; a missing
        // object counts as not rail.
        ChargeCell(*cell, object && object->IsRailKind() ? 16 : 15);
        break;
    case 4:
        // Class 4 prices plain area work by the current command. Water costs nothing, and neither
        // does a command other than 9, 11 or 12. Only command 11 adds the land value.
        if (cell->TerrainKind() == kWaterTerrain)
            break;
        if (CommandState == 12)
            BuildCost.cost += kBuildTariff[18];
        else if (CommandState == 11)
            BuildCost.cost += kBuildTariff[19] + cell->At(kLandValueByte);
        else if (CommandState == 9)
            BuildCost.cost += kBuildTariff[20];
        break;
    default:
        break;
    }
    return BuildCost.cost;
}

namespace {

// Outlines one previewed cell and keeps its mark for whoever asked for them.
void MarkCell(MapView& map, SurfaceBits* bits, int x, int y, int mark) {
    // The list is optional. Marks are appended in the order the cells are walked, with coordinates
    // narrowed to 16 bits and the mark to 8.
    if (map.previewMarks)
        map.previewMarks->push_back(MapView::PreviewMark{static_cast<int16_t>(x), static_cast<int16_t>(y),
                                                         static_cast<uint8_t>(mark)});
    map.DrawCellOutline(bits, x, y, mark);
}

} // namespace

void MapView::DrawCellArrow(SurfaceBits* bits, int x, int y, int side) {
    // Bottom, left, top and right corners, each moved halfway towards the cell's middle.
    static constexpr int kCorners[4] = {0, 3, 1, 2};
    const int h = GetGroundHeight(x, y, 0);
    int32_t points[8];
    for (int i = 0; i < 4; ++i) {
        POINT p;
        CellToScreen(x, y, h, &p, kCorners[i]);
        points[2 * i] = p.x;
        points[2 * i + 1] = p.y;
    }
    // The shifts are a quarter of a 64 by 32 cell, halfway from a corner to the middle, and they
    // shrink with the zoom.
    points[1] -= static_cast<int>(8 * ZoomScale);
    points[2] += static_cast<int>(16 * ZoomScale);
    points[5] += static_cast<int>(8 * ZoomScale);
    points[6] -= static_cast<int>(16 * ZoomScale);
    // The side is counted on the map, so the view's rotation is added to find the same side on the
    // screen.
    const int s = ((side + ViewRotation) % 4 + 4) % 4;
    const int t = (s + 1) % 4;
    const int mx = (points[2 * s] + points[2 * t]) / 2, my = (points[2 * s + 1] + points[2 * t + 1]) / 2;
    // Both corners of the chosen side move to its midpoint. The four points then form a triangle
    // whose tip lies on that side: side 0 in view 0 joins the bottom and left corners.
    points[2 * s] = points[2 * t] = mx;
    points[2 * s + 1] = points[2 * t + 1] = my;
    DrawTriangle(bits, points, 4, kArrowColour);
}

// Puts one arrow per row for sides 0 and 2, or per column for sides 1 and 3, on the first covered
// cell met from that side, so the arrows follow an irregular footprint.
void MapView::DrawAreaOutline(int x1, int y1, int x2, int y2, int side) {
    const int minX = std::min(x1, x2), maxX = std::max(x1, x2), minY = std::min(y1, y2),
              maxY = std::max(y1, y2);
    BackBits back;
    const int rowWidth = maxX - minX + 1;
    // Counted in 64 bits so that a very large rectangle cannot overflow before it is compared with
    // the mask's size.
    const int64_t cellCount = static_cast<int64_t>(rowWidth) * (maxY - minY + 1);
    // A mask shorter than the rectangle is not read past its end: the arrows follow the edge instead.
    const bool masked = cursorMask && cellCount <= cursorMaskSize;
    // The mask is stored row by row from the lowest corner. Without a usable mask each cell counts
    // as covered, so the scan stops at its first cell.
    auto set = [&](int x, int y) { return !masked || cursorMask[(y - minY) * rowWidth + (x - minX)] != 0; };
    switch (side) {
    case 0:
    case 2:
        for (int y = minY; y <= maxY; ++y)
            for (int i = 0; i < rowWidth; ++i) {
                const int x = side == 0 ? minX + i : maxX - i;
                if (set(x, y)) {
                    DrawCellArrow(&back.bits, x, y, side);
                    // Ends the scan of this row after its arrow; a row with no covered cell gets
                    // none.
                    break;
                }
            }
        break;
    case 1:
    case 3:
        for (int x = minX; x <= maxX; ++x)
            for (int i = 0; i <= maxY - minY; ++i) {
                const int y = side == 1 ? minY + i : maxY - i;
                if (set(x, y)) {
                    DrawCellArrow(&back.bits, x, y, side);
                    break;
                }
            }
        break;
    default:
        break;
    }
}

void MapView::DrawRadiusMarks(SurfaceBits* bits, int cx, int cy, int radius, int innerRadius) {
    // An empty map has nothing to scan, and the zoom scale is a divisor below.
    if (width <= 0 || height <= 0 || ZoomScale <= 0.0f)
        return;
    const RECT clip{0, 0, width - 1, height - 1};
    // Counts how many cells fit on the screen, with a margin. A screen 1024 wide gives 17 columns
    // at scale 1 and 34 at scale 0.5.
    const int columns = static_cast<int>((ScreenFullRect.right / 64 + 1) / ZoomScale);
    const int halfRows = static_cast<int>((2 * (ScreenFullRect.bottom / 32) + 2) / ZoomScale);
    SpiralScan scan;
    const float reach = static_cast<float>(radius);
    for (int more = SpiralScan::Begin(&scan, cx, cy, &clip, reach); more;
         more = SpiralScan::Next(&scan, cx, cy, &clip, reach)) {
        POINT v{scan.x, scan.y};
        CellToView(&v);
        int d0, d1;
        ViewToDiamond(v.x, v.y, &d0, &d1);
        // Cells outside the screen are skipped, but the scan goes on, because a wide radius can
        // leave the screen and come back into it.
        if (d0 < 0 || d0 >= columns || d1 < 0 || d1 >= halfRows)
            continue;
        // Cells up to the inner radius get their own colour. With an inner radius of 0 that leaves
        // only cells at distance 0.
        MarkCell(*this, bits, scan.x, scan.y,
                 scan.distance <= static_cast<float>(innerRadius) ? kRadiusInner : kRadiusOuter);
    }
}

int MapView::PreviewLine(int x1, int y1, int x2, int y2, int w, int level, int diagonal, WayTypeBase* way) {
    WayTypeBase* type = WayOrDefault(way);
    // An expressway at ground level is never slanted, whatever the caller asked for.
    if (level == 0 && type && type->kind == WayTypeBase::kExpressway)
        diagonal = 0;
    const int dx = std::abs(x2 - x1), dy = std::abs(y2 - y1);
    bool slanted = false;
    if (dx >= dy) {
        // A drag along x is slanted only when its y part is wider than the lanes and more than
        // half of the x part. With w 2 and dx 10, dy 6 is slanted and dy 5 is straight.
        if (diagonal && w - 1 < dy && dx / 2 < dy) {
            slanted = true;
            // The long end is pulled in to fit the slope: w 2 and dy 6 put x2 seven cells from x1,
            // on the side of the drag.
            x2 = x2 > x1 ? x1 + (w - 1) + dy : x1 + 1 - w - dy;
        } else {
            // A straight line drops the sideways drag and keeps exactly w lanes on the side the
            // drag went to.
            y2 = y2 > y1 ? y1 + (w - 1) : y1 - (w - 1);
        }
    } else {
        if (diagonal && w - 1 < dx && dy / 2 < dx) {
            slanted = true;
            y2 = y2 > y1 ? y1 + (w - 1) + dx : y1 + 1 - w - dx;
            // A slope that runs mainly along y is also widened by w - 1 cells at both x ends,
            // outwards whichever way it was dragged.
            if (x1 <= x2)
                x1 -= w - 1, x2 += w - 1;
            else
                x1 += w - 1, x2 -= w - 1;
        } else {
            x2 = x2 > x1 ? x1 + (w - 1) : x1 - (w - 1);
        }
    }
    if (slanted)
        return PreviewDiagonalLine(x1, y1, x2, y2, w, level, diagonal, 0, type);
    // The level is kept only when diagonal is exactly 1; otherwise the straight line is previewed
    // at level 0.
    return PreviewWayLine(x1, y1, x2, y2, w, diagonal == 1 ? level : 0, 1, type);
}

// Works in two passes over the same cells. The first asks CheckBuild about each cell and sums up
// joins, refusals and the room needed for ramps; the second uses those totals to choose the final
// marks, draw them and charge the cells. One pass would not do, as a late cell can change the
// marks of earlier ones.
int MapView::PreviewWayLine(int x1, int y1, int x2, int y2, int w, int level, int check, WayTypeBase* way) {
    way = WayOrDefault(way);
    const int minX = std::min(x1, x2), maxX = std::max(x1, x2), minY = std::min(y1, y2),
              maxY = std::max(y1, y2);
    // Direction type 2 runs along x, so lanes are counted in y; otherwise the line runs along y.
    // Type 5 is refused below.
    const int t = CalcDirTypeXY(x1, y1, x2, y2, nullptr);
    const int length = t == 2 ? maxX - minX : maxY - minY;
    auto laneOf = [&](int x, int y) { return t == 2 ? y - minY : x - minX; };
    auto distanceOf = [&](int x, int y) { return t == 2 ? x - minX : y - minY; };
    // Flags 1 and 2 are the low and high x end, 3 and 4 the low and high y end. A straight line
    // has only the two across its direction; for other types x is tested first, so a corner gets
    // the x flag.
    auto endFlagOf = [&](int x, int y) {
        if (t != 1 && x == minX)
            return 1;
        if (t != 1 && x == maxX)
            return 2;
        if (t != 2 && y == minY)
            return 3;
        if (t != 2 && y == maxY)
            return 4;
        return 0;
    };
    BackBits back;
    ResetBuildCost();
    int result = 1;
    if (!check || t == 5 || !way) {
        // With check off, every cell is marked free unless the direction type is 5. A way that is
        // still missing after the default matters only when a check was asked for.
        const int mark = t == 5 || (check && !way) ? kMarkRefused : kMarkFree;
        for (int x = minX; x <= maxX; ++x)
            for (int y = minY; y <= maxY; ++y) {
                AddBuildCost(x, y, w, level, 4, way);
                MarkCell(*this, &back.bits, x, y, mark);
            }
        return mark == kMarkRefused ? 0 : 1;
    }
    const bool rail = way->kind == WayTypeBase::kRailway;
    int openRun = 0, best = 0;
    int startAllowance = 0, farAllowance = 0;
    bool refused = false;
    for (int x = minX; x <= maxX; ++x)
        for (int y = minY; y <= maxY; ++y) {
            const int end = endFlagOf(x, y);
            const int c = way->CheckBuild(x, y, level, w, t, laneOf(x, y), end);
            // The line counts as refused once any cell reports another level; the ramp sums decide
            // below whether that can be lifted.
            if (rail) {
                // For rail, openRun is the current unbroken run of joins and best the longest one.
                // For other ways openRun is the total of joins and best is joins minus refusals,
                // so the later tests on them mean different things.
                openRun = c == kMarkJoin ? openRun + 1 : 0;
                best = std::max(best, openRun);
            } else if (c == kMarkJoin) {
                ++openRun;
                ++best;
            } else if (c == kMarkRefused) {
                --best;
            }
            if (c != kMarkOtherLevel)
                continue;
            int h = 0;
            if (UnitBaseClass* unit = UnitOfWord(GetUnit(x, y))) {
                // A station's level can differ from cell to cell, so it is asked per cell and kept
                // from going below 0. An empty cell counts as ground.
                if (unit->type == UnitBaseClass::Station)
                    h = MapPreviewSeams.stationEntryLevel
                            ? std::max(0, MapPreviewSeams.stationEntryLevel(unit, x, y))
                            : 0;
                else
                    h = unit->GetLevel();
            }
            // A ramp takes the difference in level plus two cells, and one more when either side
            // is on the ground: from 0 to level 2 that is 5, from 1 to 2 it is 3.
            const int ramp = std::abs(h - level) + 2 + (h == 0 || level == 0 ? 1 : 0);
            if (end == 1 || end == 3)
                startAllowance += ramp;
            else
                farAllowance += ramp;
            refused = true;
        }
    if (refused) {
        // Each lane added its own ramp, so the sums are divided by the width: two lanes of 5 make
        // 10 and then 5. The guard keeps a width of 0 from dividing by zero.
        startAllowance /= std::max(w, 1);
        farAllowance /= std::max(w, 1);
        // Both ramps must fit into the line and no join may be open. With length 12, ramps of 5
        // and 5 fit and 7 and 6 do not.
        if (startAllowance + farAllowance <= length && openRun == 0)
            refused = false;
    }
    // Comes after the ramp test so that a fitting ramp cannot lift this refusal.
    if (!InsideBuildArea(*this, minX, minY, maxX, maxY))
        refused = true;
    ConnectionKindBase* terminal = ConnectionKindBase::ByKind(ConnectionKindBase::kTerminal);
    // The units at the two outer corners are what the ramps attach to; either may be null.
    UnitBaseClass* farUnit = UnitOfWord(GetUnit(maxX, maxY));
    UnitBaseClass* startUnit = UnitOfWord(GetUnit(minX, minY));
    for (int x = minX; x <= maxX; ++x)
        for (int y = minY; y <= maxY; ++y) {
            int mark;
            if (refused) {
                mark = kMarkRefused;
                AddBuildCost(x, y, w, level, 3, way);
            } else {
                const int end = endFlagOf(x, y);
                const int along = distanceOf(x, y);
                // The end cells keep their normal check and the ramps lie between them. With
                // length 12 and an allowance of 5, cells 8 to 11 belong to the far ramp and cells
                // 1 to 4 to the near one. The far ramp is tested first.
                if (end == 0 && farAllowance != 0 && along > length - farAllowance) {
                    mark = terminal ? terminal->GetCellColour(x, y, AsJointArgument(farUnit)) : kMarkRefused;
                    AddBuildCost(x, y, w, level, 3, way);
                } else if (end == 0 && along < startAllowance) {
                    mark =
                        terminal ? terminal->GetCellColour(x, y, AsJointArgument(startUnit)) : kMarkRefused;
                    AddBuildCost(x, y, w, level, 3, way);
                } else {
                    mark = way->CheckBuild(x, y, level, w, t, laneOf(x, y), end);
                    // On a raised two-lane way a single join is refused, since one lane alone
                    // cannot connect. Along x, refused cells are freed when the first pass counted
                    // at least as many joins as refusals.
                    if (w == 2 && level > 0) {
                        if (mark == kMarkJoin && openRun < 2)
                            mark = kMarkRefused;
                        else if (t == 2 && mark == kMarkRefused && best >= 0)
                            mark = kMarkFree;
                    }
                    // A rail line that met more than two joins in a row has all its joins refused.
                    if (rail && mark == kMarkJoin && best > 2)
                        mark = kMarkRefused;
                    AddBuildCost(x, y, w, level, 0, way);
                }
            }
            if (mark == kMarkRefused)
                result = 0;
            MarkCell(*this, &back.bits, x, y, mark);
        }
    return result;
}

// Previews a stepped band of cells between two corners. For two lanes it first counts joins and
// refusals over the whole band, because the mark of a single cell depends on those totals.
int MapView::PreviewDiagonalLine(int x1, int y1, int x2, int y2, int w, int level, int check, int dirType,
                                 WayTypeBase* way) {
    way = WayOrDefault(way);
    // The ends are kept in the order given, because LaneIndexAt receives them that way, while the
    // walk below uses the ordered corners.
    const int fx = x1, fy = y1, lx = x2, ly = y2;
    if (dirType == 0)
        dirType = CalcDirTypeXY(x1, y1, x2, y2, nullptr);
    int32_t first[2] = {x1, y1}, second[2] = {x2, y2};
    NormalizeCellPair(first, second);
    x1 = first[0], y1 = first[1], x2 = second[0], y2 = second[1];
    BackBits back;
    ResetBuildCost();
    // A missing way or a bad place refuses the whole band, but only when a check is wanted. The
    // way is called without a null test below, so this must be settled first.
    const bool allRefused = check && (dirType == 5 || !way || !InsideBuildArea(*this, x1, y1, x2, y2));
    const int steps = x2 - x1;
    auto visit = [&](auto&& cell) {
        for (int i = 0; i <= steps; ++i) {
            // Type 3 falls the other way, so its columns are walked from the right while y still
            // grows.
            const int x = dirType == 3 ? x2 - i : x1 + i;
            // Each column holds up to w + 2 cells, one step lower than the last: with w 1, column
            // 4 covers y1 + 3 to y1 + 5. The limits cut the band at the rectangle.
            for (int y = std::max(y1, y1 + i - w); y <= std::min(y2, y1 + i + 1); ++y)
                cell(i, x, y);
        }
    };
    int joins = 0, balance = 0;
    if (check && !allRefused && w == 2)
        visit([&](int, int x, int y) {
            const int lane = way->LaneIndexAt(fx, fy, lx, ly, x, y, 2, dirType);
            const int c = way->CheckBuild(x, y, level, w, dirType, lane, 0);
            if (c == kMarkJoin)
                ++joins, ++balance;
            else if (c == kMarkRefused)
                --balance;
        });
    int result = 1;
    visit([&](int i, int x, int y) {
        int mark = kMarkFree;
        if (allRefused) {
            mark = kMarkRefused;
        } else if (check) {
            // The x ends come first, so a corner cell gets flag 1 or 2.
            const int end = x == x1 ? 1 : x == x2 ? 2 : y == y1 ? 3 : y == y2 ? 4 : 0;
            const int lane = way->LaneIndexAt(fx, fy, lx, ly, x, y, w, dirType);
            mark = way->CheckBuild(x, y, level, w, dirType, lane, end);
            if (w == 2) {
                // An odd number of joins leaves one lane unconnected, so all joins are refused.
                // Refused cells in the first and last column are freed when joins make up for
                // refusals; if they do not, the joins are refused instead.
                if (mark == kMarkJoin && joins % 2 == 1)
                    mark = kMarkRefused;
                else if (mark == kMarkRefused && (i == 0 || i == steps) && balance >= 0)
                    mark = kMarkFree;
                else if (mark == kMarkJoin && balance < 0)
                    mark = kMarkRefused;
            }
        }
        if (mark == kMarkRefused)
            result = 0;
        AddBuildCost(x, y, w, level, 0, way);
        MarkCell(*this, &back.bits, x, y, mark);
    });
    return result;
}

// Previews a joint at one cell. A terminal on an existing section is worked out from the section's
// area and level and checked cell by cell; in all other cases the kind finds the joint and colours
// its cells. A missing kind falls back to the terminal.
int MapView::PreviewRoadLine(int x, int y, ConnectionKindBase* kind) {
    if (!kind)
        kind = ConnectionKindBase::ByKind(ConnectionKindBase::kTerminal);
    if (!kind)
        return 0;
    ResetBuildCost();
    UnitBaseClass* unit = UnitOfWord(GetUnit(x, y));
    BackBits back;
    int result = 1;
    // Both branches mark their cells through this, so that one refused cell makes the result 0 and
    // each cell is charged as road at level 0.
    auto mark = [&](int cx, int cy, int m) {
        if (m == kMarkRefused)
            result = 0;
        AddBuildCost(cx, cy, 1, 0, 1, nullptr);
        MarkCell(*this, &back.bits, cx, cy, m);
    };
    if (kind->kind == ConnectionKindBase::kTerminal && unit && unit->type == UnitBaseClass::Section) {
        auto* section = static_cast<SectionUnitClass*>(unit);
        TilePoint16 a{0, 0}, b{0, 0};
        section->GetArea(&a, &b);
        uint32_t first = PackTile(a.x, a.y), last = PackTile(b.x, b.y);
        int across = 1;
        const int t = CalcDirType(first, last, &across);
        // A width above 2 loses 2, so a section four cells across is checked as two lanes.
        if (across > 2)
            across -= 2;
        const int level = section->GetLevel();
        int wayKind = 0;
        if (section->way && section->way->IsRoadKind())
            wayKind = WayTypeBase::kExpressway;
        else if (section->way && section->way->IsRailKind())
            wayKind = WayTypeBase::kRailway;
        // Only road and rail sections are extended. When that fails the preview ends before any
        // cell is marked or charged.
        if (wayKind != 0 && !ExtendJoint(x, y, &first, &last, wayKind, level))
            return 0;
        const int x1 = std::min(TileX(first), TileX(last)), x2 = std::max(TileX(first), TileX(last));
        const int y1 = std::min(TileY(first), TileY(last)), y2 = std::max(TileY(first), TileY(last));
        for (int cx = x1; cx <= x2; ++cx)
            for (int cy = y1; cy <= y2; ++cy) {
                int m = kMarkRefused;
                if (t == 1)
                    m = CheckRoadJoint(cx, cy, t, across, cx - x1, wayKind, level,
                                       a.y > y1 ? y2 - cy - 1 : cy - y1 - 1);
                else if (t == 2)
                    m = CheckRoadJoint(cx, cy, t, across, cy - y1, wayKind, level,
                                       a.x > x1 ? x2 - cx - 1 : cx - x1 - 1);
                mark(cx, cy, m);
            }
        return result;
    }
    // Both ends start at the cell itself, so a kind that leaves them alone still gets that one
    // cell marked.
    uint32_t first = PackTile(x, y), last = first;
    UnitBaseClass* found = kind->FindJoint(x, y, &first, &last);
    const int x1 = std::min(TileX(first), TileX(last)), x2 = std::max(TileX(first), TileX(last));
    const int y1 = std::min(TileY(first), TileY(last)), y2 = std::max(TileY(first), TileY(last));
    for (int cx = x1; cx <= x2; ++cx)
        for (int cy = y1; cy <= y2; ++cy)
            mark(cx, cy, kind->GetCellColour(cx, cy, AsJointArgument(found)));
    return result;
}

int MapView::PreviewPlacement(int x1, int y1, int x2, int y2) {
    const int minX = std::min(x1, x2), maxX = std::max(x1, x2), minY = std::min(y1, y2),
              maxY = std::max(y1, y2);
    auto* type = static_cast<BuildingType*>(cursorObject);
    BackBits back;
    // The range is drawn before the cell marks, so the marks of the footprint end up on top of it.
    if (previewRangeFlag == 1 && type) {
        BuildingInfo info{};
        type->GetInfo(&info, kInfoCategory | kInfoGrade);
        int radius;
        // Stations read their radius from the coverage table, one column per category; a bus stop
        // uses row 2 for grade 3 and row 1 for all others. Other categories ask the serviceRadius
        // hook.
        switch (info.category) {
        case kCategoryBusStop:
            radius = StationCoverageTable[info.grade == 3 ? 2 : 1][2];
            break;
        case kCategoryTrainStation:
            radius = StationCoverageTable[CoverageRow(info.grade)][0];
            break;
        case kCategoryRapidStation:
            radius = StationCoverageTable[CoverageRow(info.grade)][1];
            break;
        default:
            radius = ServiceRadius(info.category, info.grade);
            break;
        }
        DrawRadiusMarks(&back.bits, (minX + maxX) / 2, (minY + maxY) / 2, radius, 0);
    }
    const int rowWidth = maxX - minX + 1;
    const int64_t cellCount = static_cast<int64_t>(rowWidth) * (maxY - minY + 1);
    // The footprint is read only when it covers the whole rectangle.
    const bool masked = cursorMask && cellCount <= cursorMaskSize;
    int result = 1;
    for (int x = minX; x <= maxX; ++x)
        for (int y = minY; y <= maxY; ++y) {
            const int kind = GetUnitKindEx(x, y);
            const _MapUnit* cell = Cell(x, y);
            // Without a building type, cells of kinds 1 and 3 are left unmarked and do not refuse.
            // The masked branch can therefore use type without a null test for those kinds.
            if (!type && (kind == 1 || kind == 3))
                continue;
            int mark = kMarkFree;
            // Without a mask only open water and units that will not share their cell are refused.
            if (!masked) {
                if (kind == 0 && cell && cell->TerrainKind() == kWaterTerrain)
                    mark = kMarkRefused;
                else if (kind == 1 && UnitOfWord(cell->unit)->CanShareCell(x, y, 0) == 0)
                    mark = kMarkRefused;
            } else {
                const int byte = cursorMask[(y - minY) * rowWidth + (x - minX)];
                // A mask byte of 0 means the building does not use this cell, so it is neither
                // marked nor able to refuse the place.
                if (byte == 0)
                    continue;
                if (kind == 0 || kind == 2) {
                    // The outermost ring of the map cannot be built on, just like water.
                    const bool ring = x < 1 || y < 1 || x >= width - 1 || y >= height - 1;
                    mark = ring || (cell && cell->TerrainKind() == kWaterTerrain) ? kMarkRefused : kMarkFree;
                } else if (kind == 3) {
                    mark = type->IsEmptyAt(x - minX, y - minY, 0, cursorMode) ? kMarkFree : kMarkRefused;
                } else {
                    UnitBaseClass* unit = UnitOfWord(cell->unit);
                    mark = kMarkRefused;
                    // Of the units in the way only a section can be accepted: one at ground level
                    // where the building leaves the cell empty, or a railway that fits the mask.
                    if (unit->type == UnitBaseClass::Section) {
                        auto* section = static_cast<SectionUnitClass*>(unit);
                        if (section->GetLevel() == 0 &&
                            type->IsEmptyAt(x - minX, y - minY, 0, cursorMode) == 1)
                            mark = kMarkFree;
                        else if (section->way && section->way->kind == WayTypeBase::kRailway && byte > 1 &&
                                 section->GetDirType() == byte / 10 && section->GetLevel() == byte % 10)
                            mark = kMarkJoin;
                    }
                }
            }
            if (mark == kMarkRefused)
                result = 0;
            MarkCell(*this, &back.bits, x, y, mark);
        }
    return result;
}

// Previews a bridge over the rectangle and then the road or rail joint at each of its two ends.
int MapView::PreviewArea(int x1, int y1, int x2, int y2, WayTypeBase* bridge) {
    const int minX = std::min(x1, x2), maxX = std::max(x1, x2), minY = std::min(y1, y2),
              maxY = std::max(y1, y2);
    const int t = CalcDirTypeXY(x1, y1, x2, y2, nullptr);
    const int span = t == 2 ? std::abs(x2 - x1) + 1 : std::abs(y2 - y1) + 1;
    ResetBuildCost();
    BackBits back;
    BridgeFacts facts;
    // Without a bridge or its facts every cell is refused and the joints are skipped.
    const bool known = bridge && MapPreviewSeams.bridgeFacts && MapPreviewSeams.bridgeFacts(bridge, &facts);
    int result = 1;
    for (int x = minX; x <= maxX; ++x)
        for (int y = minY; y <= maxY; ++y) {
            const int offset = t == 2 ? y - minY : x - minX;
            const int mark = known ? bridge->CheckBuild(x, y, span, facts.width, t, offset, 0) : kMarkRefused;
            if (mark == kMarkRefused)
                result = 0;
            MarkCell(*this, &back.bits, x, y, mark);
            // The offset across the deck goes in as the level, so AddBuildCost leaves the outer
            // rows uncharged.
            AddBuildCost(x, y, facts.width, offset, 2, bridge);
        }
    if (!known || (t != 1 && t != 2))
        return result;
    // The outer row on each side is not part of the way, and a width still above 2 loses 2 more:
    // six cells across become 4 and then 2.
    int across = (t == 2 ? maxY - minY : maxX - minX) + 1 - 2;
    if (across > 2)
        across -= 2;
    int rx1 = minX, ry1 = minY, rx2 = maxX, ry2 = maxY;
    // Removes the same two outer rows from the rectangle, so the joints start from the inner lanes
    // only.
    if (t == 2)
        ++ry1, --ry2;
    else
        ++rx1, --rx2;
    const int wayKind =
        bridge->kind == WayTypeBase::kRoadBridge ? WayTypeBase::kExpressway : WayTypeBase::kRailway;
    for (int end = 0; end < 2; ++end) {
        // Set afresh for each end, because ExtendJoint may have moved them. An end that cannot be
        // extended is passed over and does not refuse the bridge.
        uint32_t first = PackTile(rx1, ry1), last = PackTile(rx2, ry2);
        const int cx = end == 0 ? rx1 : rx2, cy = end == 0 ? ry1 : ry2;
        if (!ExtendJoint(cx, cy, &first, &last, wayKind, facts.deckHeight))
            continue;
        const int sx1 = std::min(TileX(first), TileX(last)), sx2 = std::max(TileX(first), TileX(last));
        const int sy1 = std::min(TileY(first), TileY(last)), sy2 = std::max(TileY(first), TileY(last));
        for (int x = sx1; x <= sx2; ++x)
            for (int y = sy1; y <= sy2; ++y) {
                int lane, along;
                if (t == 1) {
                    lane = x - sx1;
                    // Counts away from the bridge, starting at -1; the comparison with the
                    // bridge's edge tells on which side the joint lies.
                    along = minY <= sy1 ? y - sy1 - 1 : sy2 - y - 1;
                } else {
                    lane = y - sy1;
                    along = minX <= sx1 ? x - sx1 - 1 : sx2 - x - 1;
                }
                const int mark = CheckRoadJoint(x, y, t, across, lane, wayKind, facts.deckHeight, along);
                if (mark == kMarkRefused)
                    result = 0;
                MarkCell(*this, &back.bits, x, y, mark);
                AddBuildCost(x, y, 1, 0, 3, bridge);
            }
    }
    return result;
}

// Lists the nodes of a cell in the debug label, then outlines the unit found there and shows its
// radius. A cell without a unit only returns its kind.
int MapView::DumpNodes(int x, int y) {
    const uintptr_t word = GetUnit(x, y);
    const int kind = UnitKind(word);
    UnitBaseClass* unit = UnitOfWord(word);
    if (kind != 1 || !unit)
        return kind;
    if (unit->type == UnitBaseClass::Node) {
        if (DebugInfoLabel)
            DebugInfoLabel->Printf("node list :\n");
        UnitBaseClass* held = nullptr;
        // The list is walked even without a label, as it also finds the first held unit that is
        // not a cell code.
        for (NodeUnitClass* n = NodeOfWord(word); n; n = n->next) {
            if (DebugInfoLabel) {
                // The whole word: a held unit's address does not fit 32 bits.
                DebugInfoLabel->Printf("%lX ", static_cast<unsigned long>(n->held));
                if (IsCellCode(n->held))
                    DebugInfoLabel->Printf("single\n");
                else
                    DebugInfoLabel->Printf("object:%d\n", UnitOfWord(n->held)->GetLevel());
            }
            if (!held && !IsCellCode(n->held))
                held = UnitOfWord(n->held);
        }
        if (DebugInfoLabel)
            DebugInfoLabel->Printf("node end\n");
        // A list holding only cell codes has no area to outline.
        if (!held)
            return 1;
        unit = held;
    }
    TilePoint16 a{0, 0}, b{0, 0};
    unit->GetArea(&a, &b);
    // With the check off this only outlines the area, but it also clears BuildCost and charges the
    // cells anew.
    PreviewWayLine(a.x, a.y, b.x, b.y, 1, 0, 0, nullptr);
    switch (unit->type) {
    case UnitBaseClass::Building:
        ShowBuildingRadius(unit);
        break;
    case UnitBaseClass::Station:
        ShowStationRadius(unit);
        break;
    case UnitBaseClass::Connection:
        ShowTerminalRadius(unit);
        break;
    default:
        break;
    }
    return 1;
}

int MapView::ShowBuildingRadius(UnitBaseClass* unit) {
    int cx, cy;
    const int centred = ObjectCentre(unit, &cx, &cy);
    // A unit of another type draws nothing and still returns 1; only a null unit gives 0. The two
    // methods below keep the same rule.
    if (!centred || unit->type != UnitBaseClass::Building)
        return centred;
    BuildingInfo info{};
    static_cast<BuildingUnitClass*>(unit)->GetInfo(&info, kInfoCategory | kInfoGrade);
    BackBits back;
    // Cells up to the mark radius get the inner colour, the rest of the service radius the outer
    // one.
    DrawRadiusMarks(&back.bits, cx, cy, ServiceRadius(info.category, info.grade),
                    MarkRadius(info.category, info.grade));
    return 1;
}

int MapView::ShowStationRadius(UnitBaseClass* unit) {
    int cx, cy;
    const int centred = ObjectCentre(unit, &cx, &cy);
    if (!centred || unit->type != UnitBaseClass::Station)
        return centred;
    BackBits back;
    DrawRadiusMarks(&back.bits, cx, cy, static_cast<StationUnitClass*>(unit)->GetServiceRadius(0), 0);
    return 1;
}

int MapView::ShowTerminalRadius(UnitBaseClass* unit) {
    int cx, cy;
    const int centred = ObjectCentre(unit, &cx, &cy);
    if (!centred || unit->type != UnitBaseClass::Connection)
        return centred;
    auto* joint = static_cast<ConnectionUnitClass*>(unit);
    // A terminal with neither road link serves nothing yet, so no radius is drawn, though the call
    // still returns 1.
    if (!joint->GetRoadLink(0) && !joint->GetRoadLink(1))
        return 1;
    BackBits back;
    DrawRadiusMarks(&back.bits, cx, cy, joint->GetServiceRadius(), 0);
    return 1;
}
