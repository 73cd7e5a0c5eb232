/*
 * Gives all building kinds their common base: neutral answers to override, footprint and rotation
 * arithmetic, preview drawing and access to the information record. Free functions beside it find
 * the front edge of a footprint, work out construction layers and zoom scale, and enter buildings
 * in the census. AppendBuilding and RemoveBuilding both use RowOf, so what one adds to a
 * category's series the other takes from the same series. Footprint sizes depend on the building's
 * direction, while FrontCellOf also follows the view's rotation.
 */
#include "world/buildings/BuildingType.h"

#include "platform/DebugLog.h"
#include "platform/graphics/Display.h"
#include "platform/graphics/Draw.h"
#include "platform/graphics/Projection.h"
#include "ui/controls/TextLabel.h"
#include "world/CensusData.h"
#include "world/buildings/BuildingUnitClass.h"
#include "world/mapview/MapView.h"
#include "world/units/PortUnitClass.h"
#include "world/units/StationUnitClass.h"

#include <algorithm>
#include <climits>
#include <cmath>

TextLabel* DebugInfoLabel = nullptr;
BuildingType* CustomBuildingTable[kCustomBuildingSlots] = {};

namespace {

// Where a category's amounts go: capacity series, upkeep series (-1 none) and its trace line.
struct CensusRow {
    int capacity;
    int upkeep;
    const char* trace; // nullptr: no trace line; "%d" pairs as the census table gives them
};

// Universities, medical and civic centres and the capital share the leisure upkeep series and add
// no capacity, so a medical centre does not count as hospital places. Categories without a case,
// such as religion, touch neither series.
CensusRow RowOf(int category) {
    switch (category) {
    case kCategorySchool:
    case kCategoryLibrary:
        return {CensusData::kSchoolCapacity, CensusData::kSchoolUpkeep, nullptr};
    case kCategoryHospital:
        return {CensusData::kHospitalCapacity, CensusData::kHospitalUpkeep, nullptr};
    case kCategoryPolice:
        return {CensusData::kPoliceCapacity, CensusData::kPoliceUpkeep, "AppendPolice:%d(%d)\n"};
    case kCategoryFire:
        return {CensusData::kFireCapacity, CensusData::kFireUpkeep, "AppendFire:%d(%d)\n"};
    case kCategoryLeisure:
    case kCategoryUniversity:
    case kCategoryMedicalCentre:
    case kCategoryCivicCentre:
    case kCategoryCapital:
        return {-1, CensusData::kLeisureUpkeep, nullptr};
    case kCategoryBusStop:
    case kCategoryTrainStation:
    case kCategoryRapidStation:
    case kCategoryAirport:
        return {-1, CensusData::kStationUpkeep, "AppendStation:%d(%d)\n"};
    default:
        return {-1, -1, nullptr};
    }
}

// The category can come straight from a stored byte that was not checked against the table, so
// values above 15 must not index it.
const char* CategoryName(int category) {
    return category >= 0 && category < 16 ? kCategoryNames[category] : "";
}

} // namespace

BuildingType::BuildingType(uint32_t k) : kind(k) {}
BuildingType::~BuildingType() = default;

int BuildingType::Load(std::FILE*) {
    return 0;
}
int BuildingType::Save(std::FILE*) {
    return 0;
}
// These defaults draw nothing and leave the map alone; a kind that stands on cells has to override
// placing and removing together.
int BuildingType::DrawCell(int, int, int, int, int, int, int, int) {
    return 0;
}
void BuildingType::PlaceOnMap(int, int, int, UnitBaseClass*) {}
void BuildingType::RemoveFromMap(int, int, UnitBaseClass*, int) {}
LPDIRECTDRAWSURFACE BuildingType::Draw2Surface(int) {
    return nullptr;
}

// Centres the preview picture in the area, shrinking it in proportion when it does not fit but
// never enlarging it. Without a rectangle the whole target is the area. Answers 0 when there is no
// target or no picture.
int BuildingType::DrawStretched(LPDIRECTDRAWSURFACE target, const RECT* rect, int direction, DWORD flags) {
    if (!target)
        return 0;
    LPDIRECTDRAWSURFACE picture = Draw2Surface(direction);
    if (!picture)
        return 0;
    RECT area = rect ? *rect : RECT{0, 0, target->Width(), target->Height()};
    const int aw = area.right - area.left, ah = area.bottom - area.top;
    const int pw = picture->Width(), ph = picture->Height();
    int w = pw, h = ph;
    if (aw > 0 && ah > 0 && !(pw < aw && ph < ah)) {
        // The side that overshoots more sets the scale. A picture of 200 by 100 in an area of 100
        // by 100 has ratios 2 and 1, so it becomes 100 by 50 with 25 free above and below.
        const double rx = double(pw) / aw, ry = double(ph) / ah;
        if (rx >= ry) {
            w = aw;
            h = static_cast<int>(ph / rx);
        } else {
            h = ah;
            w = static_cast<int>(pw / ry);
        }
    }
    // The odd pixel of a margin goes to the right or bottom.
    const int left = area.left + (aw - w) / 2, top = area.top + (ah - h) / 2;
    RECT to{left, top, left + w, top + h};
    const RECT from{0, 0, pw, ph};
    target->Blt(&to, picture, &from, (flags & 0xFFFF) | DDBLT_WAIT, nullptr);
    // Draw2Surface handed over a surface of its own, so it is released here after the copy.
    picture->Release();
    return 1;
}

int BuildingType::GetSpriteRect(RECT*, int, int, int) {
    return 0;
}

// Moves the rectangle in place, so it must hold the result of GetSpriteRect and be passed only
// once. With left 300 and bottom 400, the rectangle 0, -100, 128, 0 becomes 300, 300, 428, 400.
void BuildingType::GetScreenRect(RECT* rect, int x, int y, int direction, int, float) {
    // The sprite rectangle is relative to the left corner of the footprint's leftmost tile and the
    // bottom of its lowest tile; those are the smallest box x and the largest box bottom of its cells.
    const int w = GetXSize(direction), h = GetYSize(direction);
    int left = INT_MAX, bottom = INT_MIN;
    for (int cy = y; cy < y + h; ++cy)
        for (int cx = x; cx < x + w; ++cx) {
            POINT p;
            TheMapView.CellToScreen(cx, cy, 0, &p, -1);
            left = std::min<int>(left, p.x);
            bottom = std::max<int>(bottom, p.y + 32 / std::max(1, ZoomDivisor));
        }
    // An empty footprint visits no cell; adding the extreme start values to the rectangle could
    // overflow, so fixed ones take their place.
    if (left == INT_MAX) {
        left = 1024;
        bottom = 0;
    }
    rect->left += left;
    rect->right += left;
    rect->top += bottom;
    rect->bottom += bottom;
}

// Odd directions are quarter turns and swap the sides: a 2 by 3 building is 3 by 2 in directions 1
// and 3.
int BuildingType::GetXSize(int direction) {
    return direction & 1 ? YSize : XSize;
}
int BuildingType::GetYSize(int direction) {
    return direction & 1 ? XSize : YSize;
}
int BuildingType::GetFloorCount() {
    return 0;
}
int BuildingType::GetCellHeight(int, int, int) {
    return 0;
}
int BuildingType::GetTopHeight() {
    return 0;
}

void BuildingType::GetInfo(BuildingInfo* out, int mask) {
    if (out)
        CopyInfoFields(out, info, mask);
}
void BuildingType::SetInfo(const BuildingInfo* in, int mask) {
    if (in)
        CopyInfoFields(&info, *in, mask);
}

int BuildingType::IsEmptyAt(int, int, int, int) {
    return 0;
}
int BuildingType::IsCustomZone() {
    return info.zone == 4;
}
int BuildingType::IsPublic() {
    return info.category != 0;
}

// One byte per cell of the unturned footprint, all set. At least one byte is allocated even for an
// empty size, and the caller frees the array with delete[].
uint8_t* BuildingType::CreateMask(int) {
    const int n = std::max(0, XSize) * std::max(0, YSize);
    uint8_t* mask = new uint8_t[std::max(1, n)];
    std::fill(mask, mask + std::max(1, n), uint8_t{1});
    return mask;
}

void BuildingType::AddAnchorOffset(TilePointU16*, int) {}

// Maps a cell of the turned footprint back to the unturned plan. For XSize 2 and YSize 3 in
// direction 1 the turned footprint is 3 by 2, and its cell 0,0 is plan cell 0,2 while 2,1 is plan
// cell 1,0. A direction outside 0 to 3 leaves the output unwritten, yet the answer is still 1.
int BuildingType::RotatePoint(TilePointU16* out, int x, int y, int direction) {
    switch (direction) {
    case 0:
        *out = {static_cast<uint16_t>(x), static_cast<uint16_t>(y)};
        break;
    case 1:
        *out = {static_cast<uint16_t>(y), static_cast<uint16_t>(YSize - x - 1)};
        break;
    case 2:
        *out = {static_cast<uint16_t>(XSize - x - 1), static_cast<uint16_t>(YSize - y - 1)};
        break;
    case 3:
        *out = {static_cast<uint16_t>(XSize - y - 1), static_cast<uint16_t>(x)};
        break;
    default:
        break;
    }
    return 1;
}

void BuildingType::ApplySurfaceAt(int, int, int, int, int) {}
int BuildingType::IsCustomBuilding() {
    return 0;
}

// False means that the kind gives no bounds; the rectangle is not written, so it must not be read.
bool BuildingType::CellReach(const POINT&, int, int, int, RECT*) {
    return false;
}

// The cases follow the order of kZoneNames. Limits are exclusive: a capacity of exactly 200 counts
// as small, and an industrial footprint of 6 cells is still small while 7 is not.
void BuildingType::ChooseSiteKinds(int32_t* siteKind, int32_t* topKind) const {
    switch (info.zone) {
    case 1:
        *siteKind = 1409;
        *topKind = XSize * YSize < 7 ? 1413 : 1412;
        break;
    case 2:
        *siteKind = info.capacity > 200 ? 1410 : 1409;
        *topKind = info.capacity > 200 ? 1411 : 1412;
        break;
    case 3:
        *siteKind = info.capacity > 200 ? 1409 : 1408;
        *topKind = info.capacity > 200 ? 1411 : 1413;
        break;
    default:
        *siteKind = 1410;
        *topKind = 1412;
        break;
    }
}

void BuildingType::DrawSiteLayers(int cellX, int cellY, int cellLevel, int siteKind, int cellHeight,
                                  int stage) {
    // Layers 0 to k are drawn 39 apart, at offsets -38, 1, 40 and so on; a result of -1 draws
    // none.
    const int k = ConstructionLayers(cellHeight, stage);
    for (int j = 0; j <= k; ++j)
        TheMapView.DrawSingleUnit(cellX, cellY, cellLevel, siteKind, 0, 39 * j - 38, 0, 0);
}

// Numbers the cells along the two front edges from the left end through the front corner to the
// right end. With three cells down the left edge and two along the right, the left edge is 0, 1,
// 2, the corner being 2, and the remaining right cell is 3. DrawCell picks its picture strip by
// this number.
FrontCell FrontCellOf(int anchorX, int anchorY, int w, int h, int cellX, int cellY) {
    FrontCell f;
    if (w < 1 || h < 1)
        return f;
    // In view offsets +vx runs up the screen to the right and +vy down to the right: the front corner
    // is the footprint's smallest vx and largest vy.
    POINT a{anchorX, anchorY}, b{anchorX + w - 1, anchorY + h - 1}, c{cellX, cellY};
    TheMapView.CellToView(&a);
    TheMapView.CellToView(&b);
    TheMapView.CellToView(&c);
    // Turning the view can swap which corner has the smaller coordinates, hence the minimum and
    // the absolute differences.
    const int minX = std::min(a.x, b.x), minY = std::min(a.y, b.y);
    const int wv = std::abs(b.x - a.x) + 1, hv = std::abs(b.y - a.y) + 1;
    const int u = c.x - minX, v = c.y - minY;
    f.hh = hv - 1;
    f.ww = wv - 1;
    if (u < 0 || v < 0 || u >= wv || v >= hv)
        return f;
    // The corner lies on both edges and is taken here first, so it counts as the left edge's last
    // cell, with index equal to hh.
    if (u == 0) {
        f.front = true;
        f.index = v;
    } else if (v == hv - 1) {
        f.front = true;
        f.right = true;
        f.index = f.hh + u;
    }
    return f;
}

void MarkPublicCell(_MapUnit* cell) {
    if (cell)
        cell->SetZoning(4, 0);
}

// The highest layer index that fits under the height, but no more than the stage: height 80 at
// stage 3 gives 2, as 117 is too high. Negative heights need their own answer because -1 / 39 is 0
// and would still draw a layer.
int ConstructionLayers(int cellHeight, int stage) {
    if (cellHeight >= 39 * stage)
        return stage;
    return cellHeight >= 0 ? cellHeight / 39 : -1;
}

// Level 0 gives 2, level 1 gives 1 and level 2 gives 0.5; -1 stands for the current zoom level.
double GetZoomScale(int level) {
    if (level == -1)
        level = ZoomLevel;
    return 1.0 / (0.5 * std::pow(2.0, level));
}

// Adds the building's amounts to the current census. Category 0 is left out entirely, while a
// category without series still adds its cost to construction spending.
int AppendBuilding(BuildingType* type) {
    if (!type)
        return 0; // a unit whose type was never found counts nothing
    BuildingInfo record{};
    type->GetInfo(&record, kInfoAll);
    if (record.category == kCategoryOther)
        return 0;
    const CensusRow row = RowOf(record.category);
    if (row.capacity >= 0)
        Census.AddCurrent(row.capacity, record.capacity);
    if (row.upkeep >= 0)
        Census.AddCurrent(row.upkeep, record.upkeep);
    if (row.trace && DebugInfoLabel) {
        // Station trace lines show the category in place of the capacity, which stations do not
        // enter in the census.
        const bool station = row.upkeep == CensusData::kStationUpkeep;
        DebugInfoLabel->Printf(row.trace, station ? record.category : record.capacity, record.upkeep);
    }
    Census.AddCurrent(CensusData::kConstructionSpending, record.cost);
    DebugLog("AppendBuilding:%s(%d)\n", CategoryName(record.category), record.capacity);
    return 0;
}

// Takes back the capacity and upkeep that AppendBuilding added, which balances only if the type's
// record has not changed in between. The building cost is not returned.
int RemoveBuilding(BuildingType* type) {
    if (!type)
        return 0;
    BuildingInfo record{};
    type->GetInfo(&record, kInfoAll);
    if (record.category == kCategoryOther)
        return 0;
    const CensusRow row = RowOf(record.category);
    if (row.capacity >= 0)
        Census.AddCurrent(row.capacity, -static_cast<float>(record.capacity));
    if (row.upkeep >= 0)
        Census.AddCurrent(row.upkeep, -static_cast<float>(record.upkeep));
    // Taking a building down costs a tenth of building it.
    Census.AddCurrent(CensusData::kConstructionSpending, record.cost / 10.0f);
    DebugLog("RemoveBuilding:%s(%d)\n", CategoryName(record.category), record.capacity);
    return 0;
}

// The type tag must be tested before each cast, since static_cast checks nothing. Null and other
// units count as direction 0.
int UnitDirection(UnitBaseClass* unit) {
    if (unit && unit->type == UnitBaseClass::Building)
        return static_cast<BuildingUnitClass*>(unit)->direction;
    // Stations and airports stand on their type's footprint turned as they are.
    if (unit && unit->type == UnitBaseClass::Station)
        return static_cast<StationUnitClass*>(unit)->direction;
    if (unit && unit->type == UnitBaseClass::Port)
        return static_cast<PortUnitClass*>(unit)->direction;
    return 0;
}
