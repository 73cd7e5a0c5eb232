#include "TownPlan.h"

#include "host/Random.h"
#include "transport/network/Bridge.h"
#include "transport/network/ConnectionKinds.h"
#include "transport/network/Expressway.h"
#include "transport/network/Railway.h"
#include "transport/transit/StationCatalogue.h"
#include "transport/transit/TransitStationType.h"
#include "world/buildings/BuildingCatalogue.h"
#include "world/buildings/BuildingInfo.h"
#include "world/buildings/BuildingType.h"
#include "world/buildings/BuildingUnitClass.h"
#include "world/mapview/MapView.h"
#include "world/units/ConnectionUnitClass.h"
#include "world/units/NodeUnitClass.h"
#include "world/units/SectionUnitClass.h"
#include "world/units/StationUnitClass.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace datagen {
namespace {

constexpr int kLand = 2;
constexpr int kWater = 3;
constexpr int kWayUse = 4;
constexpr int kAlongY = 1;
constexpr int kAlongX = 2;
constexpr int kExpresswayLevel = 2;

// The streets of one cell: lanes and lane position of a road along x and of one along y.
struct RoadCell {
    uint8_t xLanes = 0, xPos = 0, yLanes = 0, yPos = 0;
};

std::vector<RoadCell> Roads;

RoadCell* RoadAt(int x, int y) {
    if (x < 0 || y < 0 || x >= TheMapView.width || y >= TheMapView.height)
        return nullptr;
    return &Roads[static_cast<size_t>(y * TheMapView.width + x)];
}

int Random(int n) {
    return n > 0 ? host::rand() % n : 0;
}

Bridge* RoadBridge() {
    for (Bridge* b : BridgeTypes)
        if (b->kind == WayTypeBase::kRoadBridge)
            return b;
    return nullptr;
}

} // namespace

TownPlan::TownPlan(const TownSite& site, const BuildingCatalogue& buildings, const StationCatalogue& stations)
    : site_(site), buildings_(buildings), stations_(stations) {
    for (int i = 0; i <= site.columns; ++i)
        columns_.push_back({site.left + kPitch * i, 1});
    for (int j = 0; j <= site.rows; ++j)
        rows_.push_back(
            {site.top + kPitch * j + (j > site.avenueBlock ? 1 : 0), j == site.avenueBlock ? 2 : 1});
    right_ = columns_.back().at;
    bottom_ = rows_.back().at + rows_.back().lanes - 1;
    railX_ = columns_[static_cast<size_t>(site.railBlock)].at + 3;
    expresswayRow_ = rows_[0].at + 3;
}

bool TownPlan::Land(int x, int y) const {
    const _MapUnit* c = TheMapView.Cell(x, y);
    return c && c->TerrainKind() == kLand && x > 1 && y > 1 && x < TheMapView.width - 2 &&
           y < TheMapView.height - 2;
}

bool TownPlan::Free(int x, int y) const {
    return Land(x, y) && TheMapView.Cell(x, y)->unit == 0;
}

void TownPlan::LayStreetCell(int x, int y, int axis, int lanes, int position) {
    RoadCell* r = RoadAt(x, y);
    if (!r || !Land(x, y))
        return;
    if (axis == kAlongX) {
        r->xLanes = static_cast<uint8_t>(lanes);
        r->xPos = static_cast<uint8_t>(position);
    } else {
        r->yLanes = static_cast<uint8_t>(lanes);
        r->yPos = static_cast<uint8_t>(position);
    }
}

// The grid: streets along x on every row line, along y on every column line. A one-lane street stops
// either side of the railway; the avenue crosses it.
void TownPlan::LayStreets() {
    for (const Line& row : rows_)
        for (int x = site_.left; x <= right_; ++x) {
            for (int k = 0; k < row.lanes; ++k)
                LayStreetCell(x, row.at + k, kAlongX, row.lanes, k);
        }
    for (const Line& column : columns_)
        for (int y = site_.top; y <= bottom_; ++y)
            LayStreetCell(column.at, y, kAlongY, 1, 0);
    // A street down the station's side, from the last row to the station's far end.
    for (int y = bottom_ + 1; y <= bottom_ + 12; ++y)
        LayStreetCell(railX_ + 3, y, kAlongY, 1, 0);
    // The stubs that lead onto the expressway's two ends.
    for (int y = expresswayRow_; y <= expresswayRow_ + 1; ++y)
        for (int x : {site_.left + 1, site_.left + 2, right_ - 2, right_ - 1})
            LayStreetCell(x, y, kAlongX, 2, y - expresswayRow_);
}

// Every planned cell becomes its code: a road along one axis, or a crossing where two meet.
void TownPlan::LayCrossings() {
    for (int y = 0; y < TheMapView.height; ++y)
        for (int x = 0; x < TheMapView.width; ++x) {
            const RoadCell& r = *RoadAt(x, y);
            if (!r.xLanes && !r.yLanes)
                continue;
            const int index = y * TheMapView.width + x;
            if (r.xLanes && r.yLanes) {
                TheMapView.SetFamilyC000Code(nullptr, 0, 0, r.yLanes, r.xLanes, r.yPos, r.xPos, index);
                ++counts_.crossings;
            } else if (r.xLanes) {
                TheMapView.SetFamily4000Code(nullptr, kAlongX, 1, r.xLanes, r.xPos, index);
            } else {
                TheMapView.SetFamily4000Code(nullptr, kAlongY, 1, r.yLanes, r.yPos, index);
            }
            TheMapView.SetCellInfo(x, y, kWayUse, 0);
            ++counts_.streets;
        }
}

// The avenue leaves the grid westwards, crosses the river on a road bridge and runs on into the
// country on the far bank.
bool TownPlan::LayAvenueAndBridge() {
    const int a = rows_[static_cast<size_t>(site_.avenueBlock)].at;
    auto landRow = [&](int x) { return Land(x, a) && Land(x, a + 1); };
    int x = site_.left - 1;
    while (x > 2 && landRow(x))
        --x;
    const int eastEnd = x + 1; // the last land cell before the water, the bridge's east end
    int west = x;
    while (west > 2 && !landRow(west))
        --west;
    if (west <= 2) {
        std::fprintf(stderr, "zorvane-datagen: the avenue finds no far bank\n");
        return false;
    }
    Bridge* bridge = RoadBridge();
    if (!bridge) {
        std::fprintf(stderr, "zorvane-datagen: no road bridge to lay\n");
        return false;
    }
    // A span the bridge's length rule takes, lengthened on land at either end when it does not.
    int from = west, to = eastEnd, tries = 0;
    auto fits = [&] {
        for (int cx = from; cx <= to; ++cx)
            for (int k = 0; k < 2; ++k)
                if (bridge->CheckBuild(cx, a + k, to - from + 1, 2, kAlongX, k + 1, 0) != 255)
                    return false;
        return true;
    };
    while (!fits() && tries < 6) {
        if (tries % 2 == 0 && landRow(to + 1))
            ++to;
        else if (landRow(from - 1))
            --from;
        ++tries;
    }
    for (int cx = to + 1; cx < site_.left; ++cx)
        for (int k = 0; k < 2; ++k)
            LayStreetCell(cx, a + k, kAlongX, 2, k);
    for (int cx = from - 1; cx > std::max(2, from - 14) && landRow(cx); --cx)
        for (int k = 0; k < 2; ++k)
            LayStreetCell(cx, a + k, kAlongX, 2, k);
    bridgeFrom_ = from;
    bridgeTo_ = to;
    return fits();
}

bool TownPlan::LayBridge() {
    const int a = rows_[static_cast<size_t>(site_.avenueBlock)].at;
    Bridge* bridge = RoadBridge();
    if (!bridge || !SectionUnitClass::Create(bridgeFrom_, a, 0, bridgeTo_, a + 1, bridge, 2, kAlongX)) {
        std::fprintf(stderr, "zorvane-datagen: the road bridge %d..%d could not be laid\n", bridgeFrom_,
                     bridgeTo_);
        return false;
    }
    ++counts_.bridges;
    return true;
}

// The expressway runs over the first block row from stub to stub; both ends meet the ground road there,
// so the placement cuts a terminal down to it at each end.
bool TownPlan::LayExpressway() {
    const int from = site_.left + 2, to = right_ - 2;
    SectionUnitClass* s = SectionUnitClass::Create(from, expresswayRow_, kExpresswayLevel, to,
                                                   expresswayRow_ + 1, &ExpresswayInstance, 2, 0);
    if (!s) {
        std::fprintf(stderr, "zorvane-datagen: no expressway %d..%d on row %d\n", from, to, expresswayRow_);
        return false;
    }
    ++counts_.expressways;
    for (int x : {from + 1, to - 1}) {
        UnitBaseClass* u = UnitOfWord(TheMapView.GetUnit(x, expresswayRow_));
        for (NodeUnitClass* n = NodeOfWord(TheMapView.GetUnit(x, expresswayRow_)); n; n = n->next)
            if (UnitBaseClass* held = UnitOfWord(n->held); held && held->type == UnitBaseClass::Connection)
                u = held;
        if (u && u->type == UnitBaseClass::Connection &&
            static_cast<ConnectionUnitClass*>(u)->KindByte() == ConnectionKindBase::kTerminal)
            ++counts_.terminals;
    }
    return counts_.terminals == 2;
}

// The railway runs down the map through one block column, in pieces over the land; it crosses the
// avenue at grade and a station stands on it south of the town.
bool TownPlan::LayRailway() {
    const int h = TheMapView.height;
    for (int y = 2; y < h - 2;) {
        while (y < h - 2 && !Land(railX_, y))
            ++y;
        int end = y;
        while (end + 1 < h - 2 && Land(railX_, end + 1))
            ++end;
        if (end - y >= 3 && SectionUnitClass::Create(railX_, y, 0, railX_, end, &RailwayInstance, -1, 0))
            ++counts_.railways;
        y = end + 2;
    }
    // Every street the railway crosses gets a level crossing as wide as the street.
    for (const Line& row : rows_) {
        SectionUnitClass* rail = nullptr;
        for (NodeUnitClass* n = NodeOfWord(TheMapView.GetUnit(railX_, row.at)); n; n = n->next)
            if (UnitBaseClass* u = UnitOfWord(n->held); u && u->type == UnitBaseClass::Section)
                rail = static_cast<SectionUnitClass*>(u);
        if (rail && rail->way == &RailwayInstance &&
            ConnectionUnitClass::Create(railX_, row.at, railX_, row.at + row.lanes - 1, rail, nullptr,
                                        &CrossingKindInstance))
            ++counts_.levelCrossings;
    }
    if (counts_.levelCrossings == 0) {
        std::fprintf(stderr, "zorvane-datagen: no level crossing on column %d\n", railX_);
        return false;
    }
    TransitStationType* kind = nullptr;
    for (TransitStationType* t : stations_.stations)
        if (std::strcmp(t->GetName(), "train1") == 0)
            kind = t;
    if (!kind)
        return false;
    // The station's first track column is the one beside its left edge.
    const int sx = railX_ - 1;
    for (int sy = bottom_ + 2; sy + kind->YSize < h - 2; ++sy) {
        bool room = true;
        for (int y = sy; y < sy + kind->YSize && room; ++y)
            for (int x = sx; x < sx + kind->XSize && room; ++x)
                room = Land(x, y) && (x == railX_ || TheMapView.Cell(x, y)->unit == 0);
        if (!room)
            continue;
        auto* station = new StationUnitClass(sx, sy, 0, 0, kind);
        if (station && station->layout) {
            ++counts_.stations;
            return true;
        }
        delete station;
        break;
    }
    std::fprintf(stderr, "zorvane-datagen: no room for the station\n");
    return false;
}

// The cells either side of the expressway's deck are kept for trees: a building there would stand
// against the deck.
bool TownPlan::Belt(int x, int y) const {
    return y >= expresswayRow_ - 1 && y <= expresswayRow_ + 2 && x > site_.left && x < right_;
}

// Centre blocks are commercial, the blocks east of the railway industrial, the rest residential.
int TownPlan::ZoneOf(int block, int row) const {
    if (block > site_.railBlock)
        return 3;
    const int cx = site_.railBlock / 2, cy = site_.avenueBlock;
    if (std::abs(block - cx) + std::abs(row - cy) <= 1 || row == cy || row == cy - 1)
        return 2;
    return 1;
}

bool TownPlan::PlaceBuilding(int x, int y, BuildingType* type) {
    if (!type)
        return false;
    const int dir = Random(4);
    const int w = type->GetXSize(dir), h = type->GetYSize(dir);
    for (int cy = y; cy < y + h; ++cy)
        for (int cx = x; cx < x + w; ++cx)
            if (!Free(cx, cy) || TheMapView.Cell(cx, cy)->LandUse() == kWayUse || Belt(cx, cy))
                return false;
    auto* unit = new BuildingUnitClass(x, y, 0, dir, type, 0);
    if (!unit)
        return false;
    ++counts_.buildings;
    return true;
}

void TownPlan::ZoneAndBuild() {
    // The ordinary types of each zone and grade.
    std::vector<BuildingType*> byZone[4][4];
    for (BuildingType* t : buildings_.types) {
        BuildingInfo info{};
        t->GetInfo(&info, kInfoAll);
        if (info.category == 0 && info.zone >= 1 && info.zone <= 3 && info.grade >= 1 && info.grade <= 3)
            byZone[4 - info.zone][info.grade].push_back(t);
    }
    const int centreX = site_.railBlock / 2, centreY = site_.avenueBlock;
    // Public buildings and the park take their blocks first, near the centre.
    struct Public {
        const char* name;
        int block, row;
    } publics[] = {{"Park", centreX, centreY + 1},
                   {"School", centreX - 1, centreY + 2},
                   {"Temple", centreX + 1, centreY - 1},
                   {"Police", centreX, centreY - 1},
                   {"FireStation", centreX + 1, centreY + 2}};
    for (const Public& p : publics) {
        if (p.block < 0 || p.block >= site_.columns || p.row < 0 || p.row >= site_.rows)
            continue;
        const int x = columns_[static_cast<size_t>(p.block)].at + 2;
        const int y = rows_[static_cast<size_t>(p.row)].at + rows_[static_cast<size_t>(p.row)].lanes + 1;
        PlaceBuilding(x, y, buildings_.Find(p.name));
    }
    for (int j = 0; j < site_.rows; ++j)
        for (int i = 0; i < site_.columns; ++i) {
            const int zone = ZoneOf(i, j);
            const int dist = std::abs(i - centreX) + std::abs(j - centreY);
            // Tall buildings only in the middle; homes and small shops towards the edges.
            const int grade = dist == 0 ? 3 : (dist <= 2 ? 2 : 1);
            const int x0 = columns_[static_cast<size_t>(i)].at + 1,
                      x1 = columns_[static_cast<size_t>(i + 1)].at - 1;
            const int y0 = rows_[static_cast<size_t>(j)].at + rows_[static_cast<size_t>(j)].lanes;
            const int y1 = rows_[static_cast<size_t>(j + 1)].at - 1;
            for (int y = y0; y <= y1; ++y)
                for (int x = x0; x <= x1; ++x)
                    if (Free(x, y) && !Belt(x, y) && TheMapView.Cell(x, y)->LandUse() == 0)
                        TheMapView.SetCellInfo(x, y, zone, 0);
            // Fuller towards the centre; the rest is left zoned for the city to grow into.
            const int fill = std::max(45, 85 - 12 * dist);
            for (int y = y0; y <= y1; ++y)
                for (int x = x0; x <= x1; ++x) {
                    if (!Free(x, y) || Random(100) >= fill)
                        continue;
                    for (int tries = 0; tries < 4; ++tries) {
                        // The middle block tries a tall building first, so the town always has some.
                        const int g = tries == 0 && grade == 3 ? 3 : 1 + Random(grade);
                        const std::vector<BuildingType*>& pick = byZone[zone][g];
                        if (!pick.empty() &&
                            PlaceBuilding(x, y,
                                          pick[static_cast<size_t>(Random(static_cast<int>(pick.size())))]))
                            break;
                    }
                }
        }
}

// Woods in the open country: clumps of trees round a few centres, none on the town or its ways.
void TownPlan::PlantTrees() {
    const int w = TheMapView.width, h = TheMapView.height;
    for (int y = expresswayRow_ - 1; y <= expresswayRow_ + 2; ++y)
        for (int x = site_.left + 1; x < right_; ++x)
            if (Free(x, y) && Random(100) < 70) {
                TheMapView.SetLayerRect(3, x, y, x, y, 0, 0);
                ++counts_.trees;
            }
    const int clumps = w * h / 250;
    for (int k = 0; k < clumps; ++k) {
        const int cx = 3 + Random(w - 6), cy = 3 + Random(h - 6);
        const int r = 2 + Random(5);
        for (int y = cy - r; y <= cy + r; ++y)
            for (int x = cx - r; x <= cx + r; ++x) {
                const double d = std::hypot(x - cx, y - cy) / r;
                const bool inTown =
                    x >= site_.left - 2 && x <= right_ + 2 && y >= site_.top - 2 && y <= bottom_ + 12;
                if (inTown || d > 1.0 || Random(100) > 90 - static_cast<int>(60 * d) || !Free(x, y) ||
                    TheMapView.Cell(x, y)->LandUse() != 0)
                    continue;
                TheMapView.SetLayerRect(3, x, y, x, y, 0, 0);
                ++counts_.trees;
            }
    }
}

bool TownPlan::Lay() {
    host::srand(site_.seed);
    Roads.assign(static_cast<size_t>(TheMapView.width * TheMapView.height), RoadCell{});
    LayStreets();
    const bool avenue = LayAvenueAndBridge();
    LayCrossings();
    Roads.clear();
    if (!avenue || !LayBridge() || !LayExpressway() || !LayRailway())
        return false;
    ZoneAndBuild();
    PlantTrees();
    return true;
}

} // namespace datagen
