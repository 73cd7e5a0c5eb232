/*
 * Starts private cars on roads and expressways as the view uncovers them, keeps more coming while
 * it stands still, and deletes those that report an event from outside it. FollowView triggers
 * Rebuild, which compares the new view with the old one in `area`, refreshes the spawn and edge
 * points and starts the first cars itself. Update then draws from those points. Its trips, and
 * those from OnCarEvent, pass through StartTrip, which shifts the start cell, to SpawnCar, which
 * checks movers and the car limit. Until the first full Rebuild carLimit is 0, so no car can
 * start.
 */
#include "transport/vehicles/TrafficGenerator.h"

#include "host/Random.h"
#include "host/Win32.h"
#include "platform/graphics/Projection.h"
#include "transport/transit/TransitNet.h"
#include "transport/vehicles/CarBaseClass.h"
#include "transport/vehicles/CarDUnitClass.h"
#include "world/mapview/MapView.h"
#include "world/units/ConnectionUnitClass.h"
#include "world/units/MapUnit.h"
#include "world/units/SectionUnitClass.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>

TrafficGenerator TheTrafficGenerator;

namespace {

constexpr int kDensityByte = 14;
// From this zoom divisor on Rebuild leaves the area empty, which drops the spawn points and starts
// no cars.
constexpr int kNoZoomArea = 4;
constexpr int kMinChance = 5;
constexpr int kMaxChance = 60;
constexpr uint32_t kEndBits = 0x000C;
constexpr int kEdgeDraws = 2;

// Filter 5 admits class 1 alone; other values admit classes 1 and 2. An empty table slot is never
// eligible.
bool Eligible(const CarBaseClass* k, int filter) {
    if (!k)
        return false;
    if (filter == 5)
        return k->vehicleClass == 1;
    return k->vehicleClass == 1 || k->vehicleClass == 2;
}

TrafficCell ViewCell(int vx, int vy) {
    POINT p{vx, vy};
    TheMapView.ViewToCell(&p);
    return TrafficCell{static_cast<int>(p.x), static_cast<int>(p.y)};
}

int Density(int x, int y) {
    const _MapUnit* cell = TheMapView.Cell(x, y);
    return cell ? cell->At(kDensityByte) : 0;
}

int Toward(int from, int to, int steps) {
    return from < to ? from + steps : from - steps;
}

// The expressway or road-bridge section the cell names itself (a node's chain is not looked into).
SectionUnitClass* RoadSectionAt(int x, int y) {
    UnitBaseClass* u = UnitOfWord(TheMapView.GetUnit(x, y));
    if (!u || u->type != UnitBaseClass::Section)
        return nullptr;
    auto* s = static_cast<SectionUnitClass*>(u);
    return s->way && (s->way->kind == WayTypeBase::kExpressway || s->way->kind == WayTypeBase::kRoadBridge)
               ? s
               : nullptr;
}

// The terminal connection a section's label names (index + 1), or none: no label, or one left from
// a terminal graph that has since been rebuilt smaller.
const TransitConnection* TerminalOf(const SectionUnitClass* s) {
    const auto& graph = TheTransitNet.terminalConnections;
    if (s->connectFlag == 0 || s->connectFlag > graph.size())
        return nullptr;
    return &graph[s->connectFlag - 1];
}

// Cells of a section where no car can start: the half cells along a diagonal expressway's edges and
// the tiles of a bridge that carry no lane.
bool NoStartOn(SectionUnitClass* s, int x, int y) {
    const int i = s->IndexOf(x, y);
    if (s->way->kind == WayTypeBase::kRoadBridge)
        return i == -1;
    const int dir = s->GetDirType();
    if (dir != 3 && dir != 4)
        return false;
    return s->GetWidth() == 2 ? (i == 1 || i == -2) : (i == 1 || i == -1);
}

} // namespace

void TrafficGenerator::Reset() {
    area = TrafficArea{};
    carLimit = 0;
    spawnPoints.clear();
    edgePoints.clear();
    pendingTrips.clear();
    std::fill(std::begin(followedView), std::end(followedView), -1);
}

void TrafficGenerator::FollowView() {
    const int now[4] = {TheMapView.centerX, TheMapView.centerY, ZoomDivisor, ViewRotation};
    if (std::equal(std::begin(now), std::end(now), std::begin(followedView)))
        return;
    std::copy(std::begin(now), std::end(now), std::begin(followedView));
    Rebuild();
}

// Counts the pool slots in use whoever took them, so vehicles made elsewhere from this pool use up
// the limit too.
int TrafficGenerator::GetCarCount() {
    return static_cast<int>(CarDUnitPool.capacity - CarDUnitPool.freeCount);
}

// The middle of the square Rebuild takes as the view: -4Z is halfway between -24Z and 16Z, 20Z
// between 0 and 40Z.
TrafficCell TrafficGenerator::ReferencePoint() {
    return ViewCell(-4 * ZoomDivisor, 20 * ZoomDivisor);
}

CarBaseClass* TrafficGenerator::PickCarKind(int filter) const {
    int n = 0;
    for (int i = 0; i < CarKindCount; ++i)
        n += Eligible(CarKinds[i], filter);
    if (n == 0)
        return nullptr;
    int steps = host::rand() % n + 1;
    // Walks the table with wrapping until the drawn number of eligible kinds has passed. With five
    // kinds, of which 0, 2 and 4 are eligible, n is 3; steps = 2 starts at 3, counts 4 and returns
    // kind 0. The loop ends because n is at least 1 here.
    for (int k = 0, i = n % CarKindCount;; ++k, i = (i + 1) % CarKindCount)
        if (Eligible(CarKinds[i], filter) && --steps == 0)
            return CarKinds[i];
}

void TrafficGenerator::Rebuild() {
    if (!PickCarKind(0) || !TheMapView.cells)
        return;
    const int z = ZoomDivisor;
    TrafficArea next;
    if (z < kNoZoomArea) {
        const TrafficCell a = ViewCell(-24 * z, 0), b = ViewCell(16 * z + 1, 40 * z + 1);
        // A turned view can swap the corners, hence min and max. The clamps keep the area off the
        // outermost cells: on a map 100 wide, left is at least 1 and right, itself outside, at
        // most 98.
        next.left = std::max(1, std::min(a.x, b.x));
        next.top = std::max(1, std::min(a.y, b.y));
        next.right = std::min(TheMapView.width - 2, std::max(a.x, b.x));
        next.bottom = std::min(TheMapView.height - 2, std::max(a.y, b.y));
    }
    if (next.Empty())
        next = TrafficArea{};
    // Points still in view stay listed; the loop below skips cells of the old area, so it does not
    // add them twice.
    spawnPoints.erase(std::remove_if(spawnPoints.begin(), spawnPoints.end(),
                                     [&](const TrafficCell& c) { return !next.Contains(c.x, c.y); }),
                      spawnPoints.end());
    carLimit = kPrivateCarLimit;
    const TrafficCell reference = ReferencePoint();
    // A newly visible road cell with a side entry becomes a spawn point; any newly visible cell may
    // get a car (a road by its neighbours' density, an expressway by its terminal's load).
    for (int y = next.top; y < next.bottom; ++y)
        for (int x = next.left; x < next.right; ++x) {
            if (area.Contains(x, y))
                continue;
            uint32_t code = 0;
            if (TheMapView.GetCode(x, y, &code) == 3 && (code & kEndBits))
                spawnPoints.push_back(TrafficCell{x, y});
            if (static_cast<uint32_t>(GetCarCount()) >= carLimit || !ShouldStartCar(x, y))
                continue;
            TrafficCell out;
            const int filter = PickDestination(reference, x, y, &out, 0);
            if (CarBaseClass* kind = PickCarKind(filter))
                new CarDUnitClass(x, y, out.x, out.y, kNoBusRoute, kind);
        }
    edgePoints.clear();
    const auto edgeRoad = [this](int x, int y) {
        uint32_t code = 0;
        if (TheMapView.GetCode(x, y, &code) == 3)
            edgePoints.push_back(TrafficCell{x, y});
    };
    for (int y = next.top; y < next.bottom; ++y) {
        const bool across = y == next.top || y == next.bottom - 1;
        // The top and bottom rows are walked cell by cell, the others only at their two ends: with
        // left 10 and right 15 a middle row visits 10 and 14.
        for (int x = next.left; x < next.right; x = across || x == next.right - 1 ? x + 1 : next.right - 1)
            edgeRoad(x, y);
    }
    // Set only now, because the loop above and ShouldStartCar need the old area to tell which
    // cells are newly visible.
    area = next;
    pendingTrips.clear();
}

bool TrafficGenerator::ShouldStartCar(int x, int y) const {
    if (area.Contains(x, y) || TheMapView.GetMovers(x, y))
        return false;
    // An expressway carries as many new cars as its terminal's connection is loaded.
    if (SectionUnitClass* s = RoadSectionAt(x, y)) {
        const TransitConnection* terminal = TerminalOf(s);
        if (!terminal || NoStartOn(s, x, y))
            return false;
        // A load of 30 starts a car on draws 0 to 29; a load below 5 counts as 5.
        return host::rand() % 100 < std::max(kMinChance, static_cast<int>(terminal->load));
    }
    return RoadStartChance(x, y);
}

bool TrafficGenerator::RoadStartChance(int x, int y) {
    uint32_t c = 0;
    if (TheMapView.GetCode(x, y, &c) != 3)
        return false;
    // The two cells whose density counts lie a + 1 before and b - a + 1 after this one: with a = 1
    // and b = 3 at x = 20 they are 18 and 23.
    const int a = (c >> 4) & 3, b = (c >> 6) & 3;
    TrafficCell side[2] = {{x - a - 1, y}, {x + b - a + 1, y}};
    if ((c & 0x3000) == 0x2000)
        side[0] = {x, y - a - 1}, side[1] = {x, y + b - a + 1};
    int v = kMinChance;
    for (const TrafficCell& s : side)
        if (TheMapView.Cell(s.x, s.y))
            v = std::max(v, Density(s.x, s.y));
    // A density of 128 gives 50, then 75, so draws 0 to 74 start a car. At 255 the cap of 60 makes
    // it 90; the floor of 5 makes it 7.5, met by draws 0 to 7.
    const int chance = std::clamp(v * 100 / 255, kMinChance, kMaxChance);
    return 1.5 * chance > host::rand() % 100;
}

// Answers the filter for PickCarKind: 5 when the destination is a spawn point, 0 when it is on the
// map's edge.
int TrafficGenerator::PickDestination(TrafficCell r, int x, int y, TrafficCell* out, int flag) const {
    *out = TrafficCell{TheMapView.width, TheMapView.height};
    if (flag == 0 && host::rand() % 5 == 0 && !spawnPoints.empty()) {
        *out = spawnPoints[static_cast<size_t>(host::rand()) % spawnPoints.size()];
        return 5;
    }
    // Four times in five the corner lies beyond the reference point as seen from the car, so the
    // trip crosses the view; otherwise it is the corner on the car's own side.
    if (host::rand() % 5 < 4) {
        if (r.x < x)
            out->x = 0;
        if (r.y < y)
            out->y = 0;
    } else {
        if (x < r.x)
            out->x = 0;
        if (y < r.y)
            out->y = 0;
    }
    const int dx = std::abs(r.x - out->x), dy = std::abs(r.y - out->y);
    // The reference point may be the corner itself.
    const int span = dx + dy;
    // Slides the destination k cells from the corner along the map's edges, y first. With corner
    // (0, 0) and reference (50, 60), k = 30 gives (0, 30) and k = 80 gives (20, 0).
    const int k = span > 0 ? host::rand() % span : 0;
    if (k <= dy)
        out->y = Toward(out->y, r.y, k);
    else
        out->x = Toward(out->x, r.x, k - dy);
    return 0;
}

CarDUnitClass* TrafficGenerator::SpawnCar(int x, int y, int flag) {
    if (TheMapView.GetMovers(x, y)) {
        // A trip blocked by a mover waits for the next Update, or is dropped when the queue is
        // full. At the car limit below, it is dropped without waiting.
        if (static_cast<int>(pendingTrips.size()) < kPendingTripLimit)
            pendingTrips.push_back(TrafficCell{x, y});
        return nullptr;
    }
    if (static_cast<uint32_t>(GetCarCount()) >= carLimit)
        return nullptr;
    TrafficCell out;
    const int filter = PickDestination(ReferencePoint(), x, y, &out, 0);
    CarBaseClass* kind = PickCarKind(flag == 1 ? 5 : filter);
    return kind ? new CarDUnitClass(x, y, out.x, out.y, kNoBusRoute, kind) : nullptr;
}

void TrafficGenerator::StartTrip(int x, int y, int flag) {
    if (!PickCarKind(0))
        return;
    uint32_t c = 0;
    switch (TheMapView.GetUnitKindEx(x, y)) {
    case 1:
        StartOnWayUnit(x, y, flag);
        return;
    case 2:
        if (flag && TheMapView.GetCode(x, y, &c) && !(c & 0xC000))
            SpawnCar(x, y, flag);
        return;
    case 3:
        break;
    default:
        return;
    }
    if (TheMapView.GetCode(x, y, &c) != 3)
        return;
    const bool alongY = (c & 0x3000) == 0x2000;
    // Cells with end bits start a car only for a nonzero flag, and one cell away: bit 4 picks plus
    // or minus, the 0x3000 field the axis.
    if (c & kEndBits) {
        if (!flag)
            return;
        if ((c & 0x3000) == 0x1000)
            x += (c & 4) ? 1 : -1;
        else
            y += (c & 4) ? 1 : -1;
    } else if ((c & 0x00C0) == 0x0080) {
        const int step = (c & 0x30) == 0x10 ? -1 : 1;
        (alongY ? y : x) += step;
    } else if ((c & 0x00C0) == 0x00C0) {
        // Position 0 moves two cells on and 2 moves two back; 1 and 3 start where they are.
        int& v = alongY ? y : x;
        if ((c & 0x30) == 0x20)
            v -= 2;
        else if ((c & 0x30) == 0)
            v += 2;
    }
    SpawnCar(x, y, flag);
}

// A two-lane piece starts its car in the lane beside the one the trip ended in.
void TrafficGenerator::StartOnWayUnit(int x, int y, int flag) {
    if (SectionUnitClass* s = RoadSectionAt(x, y)) {
        if (!TerminalOf(s))
            return;
        const int i = s->IndexOf(x, y);
        if (s->GetWidth() == 2)
            switch (s->GetDirType()) {
            case 1:
                x += i == 1 ? -1 : 1;
                break;
            case 2:
                y += i == 1 ? -1 : 1;
                break;
            case 3:
                // Indexes 0 and 1 move x by -1 and -2, indexes -1 and -2 by +1 and +2. Direction 4
                // shifts y with the signs reversed.
                x -= i < 0 ? i : i + 1;
                break;
            case 4:
                y += i < 0 ? i : i + 1;
                break;
            default:
                break;
            }
        SpawnCar(x, y, flag);
        return;
    }
    UnitBaseClass* u = UnitOfWord(TheMapView.GetUnit(x, y));
    if (!u || u->type != UnitBaseClass::Connection)
        return;
    auto* c = static_cast<ConnectionUnitClass*>(u);
    if (c->KindByte() != ConnectionKindBase::kTerminal)
        return;
    if (c->GetWidth() == 2) {
        const int step = c->GetEndAt(x, y) == 1 ? -1 : 1;
        (c->dirType == 2 ? y : x) += step;
    }
    SpawnCar(x, y, flag);
}

void TrafficGenerator::Update() {
    std::vector<TrafficCell> retry;
    // The queue is emptied first because SpawnCar appends to it while the retries run. Retries
    // skip StartTrip, since the stored cell is already shifted.
    retry.swap(pendingTrips);
    for (const TrafficCell& t : retry)
        SpawnCar(t.x, t.y, 1);
    if (static_cast<uint32_t>(GetCarCount()) < carLimit && !spawnPoints.empty()) {
        const TrafficCell& s = spawnPoints[static_cast<size_t>(host::rand()) % spawnPoints.size()];
        StartTrip(s.x, s.y, 1);
    }
    // A road into the view brings as many cars as the town beside it is dense: two roads are drawn a
    // tick, about the traffic a moving view meets.
    for (int draw = 0; draw < kEdgeDraws && !edgePoints.empty(); ++draw) {
        const TrafficCell& e = edgePoints[static_cast<size_t>(host::rand()) % edgePoints.size()];
        // The limit is tested at each draw, as the one before may have taken the last slot.
        if (static_cast<uint32_t>(GetCarCount()) < carLimit && RoadStartChance(e.x, e.y))
            StartTrip(e.x, e.y, 1);
    }
}

int TrafficGenerator::OnCarEvent(CarDUnitClass* car, int event) {
    if (!car || !car->kind || (car->kind->vehicleClass != 1 && car->kind->vehicleClass != 2))
        return 1;
    const int dx = car->destination[0], dy = car->destination[1];
    // Event 3 keeps the car wherever it is; a further trip starts from its destination if that is
    // in the area.
    if (event == 3) {
        if (area.Contains(dx, dy))
            StartTrip(dx, dy, 0);
        return 1;
    }
    int cx = 0, cy = 0;
    TheMapView.WorldToCell(car->position[0], car->position[1], &cx, &cy, nullptr);
    if (area.Contains(cx, cy))
        return 1;
    if (area.Contains(dx, dy))
        StartTrip(dx, dy, 0);
    // The caller must not touch the car after a 0. Its destination was copied above, before the
    // trip started.
    delete car;
    return 0;
}
