// The location fields of the tiles: road proximity, nuisance and area marks, service coverage,
// assembly and transit access.
#include "platform/DebugLog.h"
#include "simulation/development/DevelopManager.h"
#include "simulation/development/DevelopTables.h"
#include "simulation/development/DirectReach.h"
#include "world/buildings/BuildingInfo.h"
#include "world/buildings/BuildingUnitClass.h"
#include "world/mapview/MapView.h"
#include "world/mapview/SpiralTable.h"
#include "world/units/ConnectionUnitClass.h"
#include "world/units/MapUnit.h"
#include "world/units/NodeUnitClass.h"
#include "world/units/PortUnitClass.h"
#include "world/units/SectionUnitClass.h"
#include "world/units/StationTypes.h"
#include "world/units/StationUnitClass.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

// Search radius in tiles, indexed by the kind 1..3 that CalcProximityKind takes.
constexpr float kKindRadius[4] = {2.0f, 6.0f, 4.0f, 10.0f};
// Share of a service's table radius by building level; the index goes through ClampLevel first.
constexpr float kMarkFactor[4] = {0.1f, 0.15f, 0.2f, 0.25f};
constexpr float kServiceFactor[4] = {0.2f, 0.5f, 0.7f, 1.0f};
// The marks sit in the upper half of tile byte 17, above the assembly value in the lower half.
// CalcProximityKind uses 0x20, 0x40 and 0x80 for kinds 1 to 3, so the airport mark is the bit of
// kind 3. LandValueOf reads this half as a number times 32: the area mark costs 32, the airport
// mark 256.
constexpr uint8_t kAreaMark = 0x10;
constexpr uint8_t kAirportMark = 0x80;
// Both reaches serve twice: as the scan radius around one tile and as the margin by which a
// changed rectangle is widened. The two uses must stay equal, or tiles near a change keep old
// values.
constexpr int kRoadReach = 6;
constexpr int kAssemblyReach = 32;

// Assembly bonus per zone kind index and service bit 1..7.
constexpr int kAssemblyBonus[3][8] = {
    {0, 0, 0, 1, 1, 1, 2, 0},
    {0, 2, 1, 2, 0, 0, 2, 1},
    {0, 2, 0, 0, 0, 0, 2, 1},
};

int ClampLevel(int level) {
    return std::clamp(level, 0, 3);
}

// The rectangle of two corners widened and clipped to the map; the whole map for x1 < 0.
RECT Widened(int x1, int y1, int x2, int y2, int by) {
    const int w = TheMapView.width, h = TheMapView.height;
    // A negative value in any of the four coordinates selects the whole map.
    if (x1 < 0 || y1 < 0 || x2 < 0 || y2 < 0)
        return RECT{0, 0, w - 1, h - 1};
    // The corners may come in either order.
    return RECT{std::max(0, std::min(x1, x2) - by), std::max(0, std::min(y1, y2) - by),
                std::min(w - 1, std::max(x1, x2) + by), std::min(h - 1, std::max(y1, y2) + by)};
}

// Hands out one static rectangle so that the scans can be given its address. It is refilled on
// each call and so follows the current map size.
const RECT& WholeMap() {
    static RECT r;
    r = RECT{0, 0, TheMapView.width - 1, TheMapView.height - 1};
    return r;
}

// Every unit a cell word stands for: the unit itself, or each unit a node chain holds.
template <class Visit> void ForUnits(uintptr_t word, Visit visit) {
    if (NodeUnitClass* node = NodeOfWord(word)) {
        for (; node; node = node->next)
            if (UnitBaseClass* u = UnitOfWord(node->held))
                visit(u);
        return;
    }
    if (UnitBaseClass* u = UnitOfWord(word))
        visit(u);
}

BuildingInfo InfoOf(BuildingUnitClass* b) {
    BuildingInfo info{};
    // Only category and grade are asked for, so callers should rely on no other field.
    b->GetInfo(&info, kInfoCategory | kInfoGrade);
    return info;
}

// A marking object and its circle: public buildings of kinds 3-5 and stations other than simple stops.
struct Circle {
    // The circles also stand for ports and for service buildings; x, y and r are in tiles.
    UnitBaseClass* unit;
    int x, y, r;
};

// Gives 0 for a unit that makes no area mark, which callers take as nothing to do. Ports fall
// under this too. The station share is cut to whole tiles: a service radius of 12 gives 3.
int MarkRadiusOf(UnitBaseClass* unit) {
    if (unit->type == UnitBaseClass::Building) {
        const BuildingInfo info = InfoOf(static_cast<BuildingUnitClass*>(unit));
        return GetBuildingMarkRadius(info.category, info.grade);
    }
    if (unit->type == UnitBaseClass::Station)
        return static_cast<int>(0.3 * static_cast<StationUnitClass*>(unit)->GetServiceRadius(0));
    return 0;
}

// Passing a unit as except leaves it out by identity, so it may still be in its pool while its own
// mark is being taken away.
std::vector<Circle> MarkingCircles(const UnitBaseClass* except) {
    std::vector<UnitBaseClass*> units;
    for (void* p = BuildingUnitPool.First(); p; p = BuildingUnitPool.Next()) {
        auto* b = static_cast<BuildingUnitClass*>(p);
        const BuildingInfo info = InfoOf(b);
        // Buildings whose state is not 0 are left out. The category range matches the one
        // GetBuildingMarkRadius accepts.
        if (b->GetState() == 0 && info.category >= 3 && info.category <= 5)
            units.push_back(b);
    }
    for (void* p = StationUnitPool.First(); p; p = StationUnitPool.Next()) {
        auto* s = static_cast<StationUnitClass*>(p);
        if (s->GetCategory() != StationTypeBase::kBusStop)
            units.push_back(s);
    }
    std::vector<Circle> circles;
    for (UnitBaseClass* u : units) {
        if (u == except)
            continue;
        Circle c{u, 0, 0, MarkRadiusOf(u)};
        if (c.r > 0 && GetObjectCentre(WordOfUnit(u), &c.x, &c.y))
            circles.push_back(c);
    }
    return circles;
}

// The rim does not count as inside: for r = 5 the offset (3, 4) gives 25 < 25, which is false. The
// squares are taken in 64 bits so that they cannot overflow.
bool Inside(const Circle& c, int x, int y) {
    const int64_t dx = x - c.x, dy = y - c.y, r = c.r;
    return dx * dx + dy * dy < r * r;
}

// Returns 1 only when there is both a service bit to write and a radius above 0. For a category
// past the table it returns before setting mask and radius, so they may be read only after a 1.
int ServiceKindOf(BuildingUnitClass* b, uint16_t* mask, int* radius) {
    const BuildingInfo info = InfoOf(b);
    if (info.category >= DevelopTables::kServiceKinds)
        return 0;
    // Bit 0 of the service byte is the growth mark: no service may write it.
    *mask = static_cast<uint16_t>(TheDevelopTables.service[info.category].mask & 0xFE);
    *radius = GetBuildingServiceRadius(info.category, info.grade);
    return *mask != 0 && *radius > 0;
}

// Replaces only the low half of byte 17 and keeps the marks. AssemblyOf reads the service byte of
// the tile, so that byte must be changed before this is called.
void RecomputeAssembly(int x, int y) {
    _MapUnit* t = TheMapView.Cell(x, y);
    if (t && t->LandUse() != 0)
        t->At(17) = static_cast<uint8_t>((t->At(17) & 0xF0) | DevelopManager::AssemblyOf(x, y));
}

// Tells whether one tile found by the scan is a source for the kind. Kind 1 looks at land use
// alone, the others at the units on the tile. A rail section of level 0 counts at any distance the
// scan reaches, one of another level only up to 2 tiles away.
bool MarksKind(int kind, const _MapUnit& found, float distance) {
    if (kind == 1)
        return found.LandUse() == 3;
    bool hit = false;
    ForUnits(found.unit, [&](UnitBaseClass* u) {
        if (kind == 2 && u->type == UnitBaseClass::Section) {
            auto* s = static_cast<SectionUnitClass*>(u);
            if (s->IsRail() && (s->GetLevel() == 0 || distance <= 2.0f))
                hit = true;
        } else if (kind == 3 && u->type == UnitBaseClass::Port) {
            hit = true;
        }
    });
    return hit;
}

} // namespace

int GetBuildingMarkRadius(int kind, int level) {
    if (kind < 3 || kind > 5)
        return 0;
    // The cast drops the fraction: a table radius of 30 at level 1 gives 4.5 and so 4.
    return static_cast<int>(TheDevelopTables.service[kind].radius * kMarkFactor[ClampLevel(level)]);
}

int GetBuildingServiceRadius(int kind, int level) {
    if (kind < 0 || kind >= DevelopTables::kServiceKinds)
        return 0;
    // Same rounding as for the marks: a table radius of 25 at level 1 gives 12.5 and so 12.
    return static_cast<int>(TheDevelopTables.service[kind].radius * kServiceFactor[ClampLevel(level)]);
}

// Takes the middle of the unit's two corner tiles in whole numbers, so a span from 5 to 8 has its
// centre at 6. Without a unit it sets both coordinates to 0 and returns 0.
int GetObjectCentre(uintptr_t word, int* x, int* y) {
    UnitBaseClass* unit = UnitOfWord(word);
    if (!unit) {
        *x = *y = 0;
        return 0;
    }
    TilePoint16 first{}, last{};
    unit->GetArea(&first, &last);
    *x = (first.x + last.x) / 2;
    *y = (first.y + last.y) / 2;
    return 1;
}

// Scans outward from the tile and rates each road by its two-bit class and its distance. A road
// may raise the result, and the scan ends at the first one that rates below the best so far. The
// result is 0..3 and fits the two bits CalcRoadProximity stores.
int DevelopManager::RoadProximityOf(int x, int y) {
    int proximity = 0;
    SpiralScan scan;
    for (int more = SpiralScan::Begin(&scan, x, y, &WholeMap(), kRoadReach + 0.5f); more;
         more = SpiralScan::Next(&scan, x, y, &WholeMap(), kRoadReach + 0.5f)) {
        uint32_t code = 0;
        const int family = TheMapView.GetCode(scan.x, scan.y, &code);
        int c;
        if (family == 3)
            c = (code >> 6) & 3;
        else if (family == 4)
            c = std::max((code >> 6) & 3, (code >> 8) & 3);
        else
            continue;
        // A tile that itself holds one of these two families gets no proximity.
        if (scan.distance == 0.0f)
            return 0;
        const float d = scan.distance;
        // At distance 2 class 1 gives level 1 and class 2 or 3 gives level 2. Class 0 gives 0 at
        // any distance, while classes 2 and 3 still give 1 at the edge of the scan.
        int level;
        if (c == 1)
            level = d < 1.5f ? 2 : (d < 3.5f ? 1 : 0);
        else if (c == 0)
            level = 0;
        else
            level = d < 1.5f ? 3 : (d < 2.5f ? 2 : 1);
        if (level < proximity)
            break;
        proximity = level;
    }
    return proximity;
}

void DevelopManager::CalcRoadProximity(int x1, int y1, int x2, int y2) {
    if (!TheMapView.cells)
        return;
    const RECT r = Widened(x1, y1, x2, y2, kRoadReach);
    for (int y = r.top; y <= r.bottom; ++y)
        for (int x = r.left; x <= r.right; ++x) {
            _MapUnit* t = TheMapView.Cell(x, y);
            // Only the low two bits belong to road proximity; the upper six hold the access
            // written by CalcAccess.
            t->At(12) = static_cast<uint8_t>((t->At(12) & 0xFC) | RoadProximityOf(x, y));
        }
}

// Works out the bit of one kind afresh for each tile in the widened rectangle, so it serves for
// added and for removed sources alike.
void DevelopManager::CalcProximityKind(int kind, int x1, int y1, int x2, int y2) {
    if (!TheMapView.cells || kind < 1 || kind > 3)
        return;
    const float radius = kKindRadius[kind];
    // The scan goes half a tile further than this margin, but offsets are whole tiles: within 4.5
    // no tile lies more than 4 columns or rows away, so widening by 4 is enough.
    const RECT r = Widened(x1, y1, x2, y2, static_cast<int>(radius));
    const uint8_t bit = static_cast<uint8_t>(0x10 << kind);
    for (int y = r.top; y <= r.bottom; ++y)
        for (int x = r.left; x <= r.right; ++x) {
            bool mark = false;
            SpiralScan scan;
            // One source is enough, so the scan stops at the first hit.
            for (int more = SpiralScan::Begin(&scan, x, y, &WholeMap(), radius + 0.5f); more && !mark;
                 more = SpiralScan::Next(&scan, x, y, &WholeMap(), radius + 0.5f))
                mark = MarksKind(kind, *TheMapView.Cell(scan.x, scan.y), scan.distance);
            _MapUnit* t = TheMapView.Cell(x, y);
            t->At(17) = static_cast<uint8_t>(mark ? t->At(17) | bit : t->At(17) & ~bit);
        }
}

// Only sets bits, so circles may overlap freely. Taking a circle away is the work of
// RecalcObjectArea, which has to look at the neighbours.
void DevelopManager::MarkObjectArea(UnitBaseClass* unit) {
    if (!unit || !TheMapView.cells)
        return;
    const int radius = MarkRadiusOf(unit);
    int cx, cy;
    if (radius <= 0 || !GetObjectCentre(WordOfUnit(unit), &cx, &cy))
        return;
    SpiralScan scan;
    for (int more = SpiralScan::Begin(&scan, cx, cy, &WholeMap(), static_cast<float>(radius)); more;
         more = SpiralScan::Next(&scan, cx, cy, &WholeMap(), static_cast<float>(radius)))
        TheMapView.Cell(scan.x, scan.y)->At(17) |= kAreaMark;
}

void DevelopManager::MarkBuildingArea(BuildingUnitClass* building) {
    MarkObjectArea(building);
}

void DevelopManager::RecalcBuildingArea(BuildingUnitClass* building) {
    RecalcObjectArea(building);
}

void DevelopManager::MarkStationArea(StationUnitClass* station) {
    MarkObjectArea(station);
    // The access depends on all stations together, so it is only flagged here and worked out by
    // the next CalcAccess.
    AccessDirty = 1;
}

void DevelopManager::RecalcStationArea(StationUnitClass* station) {
    RecalcObjectArea(station);
    AccessDirty = 1;
}

// With no unit, the area mark is cleared on the whole map and set again from every marking circle.
// With a unit, only its own circle is visited and the mark goes where no other circle holds it.
void DevelopManager::RecalcObjectArea(UnitBaseClass* unit) {
    if (!TheMapView.cells)
        return;
    const int w = TheMapView.width, h = TheMapView.height;
    if (!unit) {
        for (int i = 0; i < w * h; ++i)
            TheMapView.cells[i].At(17) &= static_cast<uint8_t>(~kAreaMark);
        for (const Circle& c : MarkingCircles(nullptr)) {
            SpiralScan scan;
            for (int more = SpiralScan::Begin(&scan, c.x, c.y, &WholeMap(), static_cast<float>(c.r)); more;
                 more = SpiralScan::Next(&scan, c.x, c.y, &WholeMap(), static_cast<float>(c.r)))
                TheMapView.Cell(scan.x, scan.y)->At(17) |= kAreaMark;
        }
        return;
    }
    int radius = 0;
    uint8_t bit = kAreaMark;
    std::vector<Circle> others;
    if (unit->type == UnitBaseClass::Port) {
        // MarkRadiusOf gives 0 for a port, so the radius is set here; it equals the search radius
        // of kind 3.
        radius = 10;
        bit = kAirportMark;
        // Another airport's own nuisance circle keeps the mark.
        for (void* p = PortUnitPool.First(); p; p = PortUnitPool.Next()) {
            auto* port = static_cast<UnitBaseClass*>(p);
            Circle c{port, 0, 0, 10};
            if (port != unit && GetObjectCentre(WordOfUnit(port), &c.x, &c.y))
                others.push_back(c);
        }
    } else {
        radius = MarkRadiusOf(unit);
        others = MarkingCircles(unit);
    }
    int cx, cy;
    if (radius <= 0 || !GetObjectCentre(WordOfUnit(unit), &cx, &cy))
        return;
    const Circle removed{unit, cx, cy, radius};
    // Drops circles too far away to share a tile with this one, which shortens the test per tile
    // below. With radii 10 and 6, a centre 17 tiles away is dropped (256 < 289) and one 16 tiles
    // away stays.
    std::erase_if(others, [&](const Circle& c) {
        const int64_t dx = c.x - cx, dy = c.y - cy, reach = static_cast<int64_t>(c.r) + radius;
        return reach * reach < dx * dx + dy * dy;
    });
    SpiralScan scan;
    for (int more = SpiralScan::Begin(&scan, cx, cy, &WholeMap(), static_cast<float>(radius)); more;
         more = SpiralScan::Next(&scan, cx, cy, &WholeMap(), static_cast<float>(radius))) {
        bool kept = false;
        for (const Circle& c : others)
            kept = kept || Inside(c, scan.x, scan.y);
        if (!kept)
            TheMapView.Cell(scan.x, scan.y)->At(17) &= static_cast<uint8_t>(~bit);
    }
    (void)removed;
}

void DevelopManager::AddServiceCoverage(BuildingUnitClass* building) {
    uint16_t mask;
    int radius, cx, cy;
    if (!building || !TheMapView.cells || !ServiceKindOf(building, &mask, &radius) ||
        !GetObjectCentre(WordOfUnit(building), &cx, &cy))
        return;
    SpiralScan scan;
    for (int more = SpiralScan::Begin(&scan, cx, cy, &WholeMap(), static_cast<float>(radius)); more;
         more = SpiralScan::Next(&scan, cx, cy, &WholeMap(), static_cast<float>(radius))) {
        _MapUnit* t = TheMapView.Cell(scan.x, scan.y);
        if (t->At(21) & mask)
            continue;
        t->At(21) |= static_cast<uint8_t>(mask);
        // The assembly takes a bonus from the service byte, so it is recounted where that byte has
        // just changed, and only after the change.
        RecomputeAssembly(scan.x, scan.y);
    }
}

// Every building that added coverage takes it away again, grown ones too: otherwise a grown
// public building would leave its service behind for good.
void DevelopManager::RemoveServiceCoverage(BuildingUnitClass* building) {
    uint16_t mask;
    int radius, cx, cy;
    if (!building || !TheMapView.cells || !ServiceKindOf(building, &mask, &radius) ||
        !GetObjectCentre(WordOfUnit(building), &cx, &cy))
        return;
    // Other buildings with the same mask keep the service on the tiles inside their circles. The
    // building itself is skipped, so it may still be in the pool.
    std::vector<Circle> others;
    for (void* p = BuildingUnitPool.First(); p; p = BuildingUnitPool.Next()) {
        auto* b = static_cast<BuildingUnitClass*>(p);
        uint16_t m;
        Circle c{b, 0, 0, 0};
        if (b != building && ServiceKindOf(b, &m, &c.r) && m == mask &&
            GetObjectCentre(WordOfUnit(b), &c.x, &c.y))
            others.push_back(c);
    }
    SpiralScan scan;
    for (int more = SpiralScan::Begin(&scan, cx, cy, &WholeMap(), static_cast<float>(radius)); more;
         more = SpiralScan::Next(&scan, cx, cy, &WholeMap(), static_cast<float>(radius))) {
        bool kept = false;
        for (const Circle& c : others)
            kept = kept || Inside(c, scan.x, scan.y);
        _MapUnit* t = TheMapView.Cell(scan.x, scan.y);
        if (kept || !(t->At(21) & mask))
            continue;
        t->At(21) &= static_cast<uint8_t>(~mask);
        RecomputeAssembly(scan.x, scan.y);
    }
}

void DevelopManager::RecalcServiceCoverage() {
    if (!TheMapView.cells)
        return;
    for (int i = 0; i < TheMapView.width * TheMapView.height; ++i)
        TheMapView.cells[i].At(21) &= 1;
    std::vector<BuildingUnitClass*> buildings;
    for (void* p = BuildingUnitPool.First(); p; p = BuildingUnitPool.Next())
        buildings.push_back(static_cast<BuildingUnitClass*>(p));
    // The pool walk is over before the first building is added.
    for (BuildingUnitClass* b : buildings)
        AddServiceCoverage(b);
}

// Measures how far the tile's own zone reaches before something else interrupts it, then adds the
// service bonuses. The scan runs ring by ring, a ring being the tiles at one distance. A tile of
// the zone at distance 9 gives 0.5 * 9 + 0.5 = 5.
int DevelopManager::AssemblyOf(int x, int y) {
    const _MapUnit* centre = TheMapView.Cell(x, y);
    if (!centre)
        return 0;
    const int z = centre->LandUse();
    if (z == 0)
        return 0;
    const int k = ZoneKindIndex(z);
    float a = 0.0f;
    float ring = -1.0f;
    bool blocked = false, ringBlocked = false;
    SpiralScan scan;
    for (int more = SpiralScan::Begin(&scan, x, y, &WholeMap(), static_cast<float>(kAssemblyReach)); more;
         more = SpiralScan::Next(&scan, x, y, &WholeMap(), static_cast<float>(kAssemblyReach))) {
        // A ring with a blocker is still finished, and the scan ends when the next one starts. If
        // the first blocker is at distance 4, a tile of the zone at distance 4 still counts and
        // gives 2.5.
        if (scan.distance != ring) {
            if (ringBlocked)
                break;
            ring = scan.distance;
        }
        const _MapUnit* t = TheMapView.Cell(scan.x, scan.y);
        const int use = t->LandUse();
        // Unzoned land with a unit on it neither extends nor blocks the zone. Empty unzoned land
        // and zones 1 to 3 other than the tile's own block it.
        if (use == z)
            a = 0.5f * scan.distance + 0.5f;
        else if (use == 0 && t->unit != 0)
            continue;
        else if (use <= 3)
            ringBlocked = blocked = true;
    }
    (void)blocked;
    // Bit 0 is left out because it is the growth mark, not a service.
    if (k >= 0)
        for (int bit = 1; bit <= 7; ++bit)
            if (centre->At(21) & (1 << bit))
                a += static_cast<float>(kAssemblyBonus[k][bit]);
    // The sum is cut only here, so 2.5 with a bonus of 1 gives 3. The limit of 15 keeps the value
    // within the low half of byte 17.
    return std::min(15, static_cast<int>(a));
}

// The service bytes must be up to date before this runs, as AssemblyOf reads them. A single
// changed tile already makes a square of 65 by 65 tiles to recount, clipped to the map.
void DevelopManager::CalcAssemble(int x1, int y1, int x2, int y2) {
    if (!TheMapView.cells)
        return;
    const DWORD start = GetTickCount();
    const RECT r = Widened(x1, y1, x2, y2, kAssemblyReach);
    for (int y = r.top; y <= r.bottom; ++y)
        for (int x = r.left; x <= r.right; ++x) {
            _MapUnit* t = TheMapView.Cell(x, y);
            t->At(17) = static_cast<uint8_t>((t->At(17) & 0xF0) | AssemblyOf(x, y));
        }
    // The unsigned difference stays right when the tick counter wraps round.
    DebugLog("CalcAssemble time = %d\n", static_cast<int>(GetTickCount() - start));
}

// Works only if a change was flagged or force is exactly 1. Stations are scored first, then simple
// stops and connections each add 1 to the tiles they cover, and the result is merged into byte 12.
void DevelopManager::CalcAccess(int force) {
    if (!AccessDirty && force != 1)
        return;
    AccessDirty = 0;
    if (!TheMapView.cells)
        return;
    const int w = TheMapView.width, h = TheMapView.height;
    // The access of every tile while it is worked out, a byte a tile: the circles read and raise it in
    // a block that stays in the cache instead of the map's records, which take it in one sweep at the end.
    static std::vector<uint8_t> plane;
    // The storage is kept from call to call, so every run has to start by resetting it to 0.
    plane.assign(static_cast<size_t>(w) * h, 0);
    const auto at = [w](int x, int y) -> uint8_t& { return plane[static_cast<size_t>(y) * w + x]; };
    struct Stop {
        StationUnitClass* station;
        int x, y, r;
    };
    std::vector<Stop> stations, simple;
    for (void* p = StationUnitPool.First(); p; p = StationUnitPool.Next()) {
        auto* s = static_cast<StationUnitClass*>(p);
        Stop stop{s, 0, 0, s->GetServiceRadius(0)};
        GetObjectCentre(WordOfUnit(s), &stop.x, &stop.y);
        (s->GetCategory() == StationTypeBase::kBusStop ? simple : stations).push_back(stop);
    }
    auto raise = [&](int cx, int cy, int radius) {
        SpiralScan scan;
        for (int more = SpiralScan::Begin(&scan, cx, cy, &WholeMap(), static_cast<float>(radius)); more;
             more = SpiralScan::Next(&scan, cx, cy, &WholeMap(), static_cast<float>(radius))) {
            uint8_t& access = at(scan.x, scan.y);
            // Access has six bits in the tile, hence the limit of 63.
            access = static_cast<uint8_t>(std::min(63, access + 1));
        }
    };
    if (!stations.empty()) {
        TheDirectReach.AllocCache(3);
        TheDirectReach.SetParams(5, 6);
        // The first station to reach a tile fixes its score, as tiles with a value are skipped
        // below. Running backwards gives stations later in the list precedence where circles
        // overlap.
        for (size_t n = stations.size(); n-- > 0;) {
            const Stop& s = stations[n];
            TheDirectReach.ClearCache(1);
            const float R = static_cast<float>(s.r), R1 = 1.1f * R;
            std::vector<const Stop*> candidates;
            for (const Stop& o : stations) {
                const int dx = o.x - s.x, dy = o.y - s.y;
                // Only stations whose circles meet this one can cover a tile in it. The station
                // itself is at distance 0 and so is always among them.
                if ((s.r + o.r) * (s.r + o.r) >= dx * dx + dy * dy)
                    candidates.push_back(&o);
            }
            // At least 1, because the score is divided by it below.
            const int largest = std::max(1, s.station->GetServiceRadius(1));
            SpiralScan scan;
            std::vector<StationUnitClass*> set;
            for (int more = SpiralScan::Begin(&scan, s.x, s.y, &WholeMap(), R); more;
                 more = SpiralScan::Next(&scan, s.x, s.y, &WholeMap(), R)) {
                uint8_t& access = at(scan.x, scan.y);
                if (access != 0)
                    continue;
                set.clear();
                for (const Stop* o : candidates) {
                    const int dx = scan.x - o->x, dy = scan.y - o->y;
                    if (dx * dx + dy * dy < o->r * o->r)
                        set.push_back(o->station);
                }
                double score = static_cast<int>(TheDirectReach.Query(set, nullptr, 0) * 200.0);
                // With fewer than two stations in reach the score fades with distance: for R = 10
                // it is whole near the centre and half at distance 6, since (11 - 6) / 10 = 0.5.
                if (set.size() < 2)
                    score *= std::min(1.0f, (R1 - scan.distance) / std::max(R, 1.0f));
                score = static_cast<int>(R / largest * score);
                // The lower limit of 1 also marks the tile as done, so a station handled later
                // does not score it again.
                access = static_cast<uint8_t>(std::clamp(static_cast<int>(score), 1, 63));
            }
        }
        TheDirectReach.FreeCache(3);
    }
    // This has to follow the station loop: raised earlier, these tiles would no longer be 0 and
    // the stations would pass over them.
    for (const Stop& s : simple)
        raise(s.x, s.y, s.r);
    std::vector<ConnectionUnitClass*> connections;
    for (void* p = ConnectionUnitPool.First(); p; p = ConnectionUnitPool.Next())
        connections.push_back(static_cast<ConnectionUnitClass*>(p));
    for (ConnectionUnitClass* c : connections) {
        const int radius = c->GetServiceRadius();
        int cx, cy;
        if (radius > 0 && GetObjectCentre(WordOfUnit(c), &cx, &cy))
            raise(cx, cy, radius);
    }
    _MapUnit* const cells = TheMapView.cells;
    // The plane and the cells share the same row order, so one index serves both. The low two bits
    // keep the road proximity: access 10 with proximity 3 is stored as 43, and 63 shifted by two
    // still fits the byte.
    for (size_t i = 0; i < plane.size(); ++i)
        cells[i].At(12) = static_cast<uint8_t>((cells[i].At(12) & 3) | (plane[i] << 2));
}
