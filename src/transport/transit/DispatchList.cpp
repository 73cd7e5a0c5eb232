/*
 * Sends ambulances, police cars and fire engines from public buildings to incidents and keeps one
 * record for each vehicle out. Dispatch starts from an incident and DispatchFromBuilding from a
 * post; both move the incident's position to a nearby road cell, test the reach and leave the rest
 * to SendVehicle. A building's count of vehicles at home falls when a car leaves and rises again
 * in RemoveVehicle, so a record stands for a vehicle owed to its building. The car callbacks must
 * be installed before vehicles go out, because arrivals and deletions reach the records through
 * them.
 */
#include "transport/transit/DispatchList.h"

#include "platform/DebugLog.h"
#include "transport/transit/AccidentBase.h"
#include "transport/vehicles/CarBaseClass.h"
#include "transport/vehicles/CarDUnitClass.h"
#include "world/buildings/BuildingInfo.h"
#include "world/buildings/BuildingUnitClass.h"
#include "world/mapview/MapView.h"

#include <algorithm>

DispatchList TheDispatchList;

namespace {

constexpr int kRadiusBase = 20;
constexpr int kRadiusPerLevel = 5;
constexpr int kFar = 1 << 30;

void BuildingPosts(std::vector<ServicePost>* out) {
    out->clear();
    for (void* p = BuildingUnitPool.First(); p; p = BuildingUnitPool.Next()) {
        auto* b = static_cast<BuildingUnitClass*>(p);
        BuildingInfo info{};
        b->GetInfo(&info, kInfoCategory | kInfoGrade);
        if (info.category < kServiceHospital || info.category > kServiceFire)
            continue;
        TilePoint16 first, last;
        // The centre is the whole-number mean of the corner tiles: a building over x 10 to 13 gets
        // centre 11.
        b->GetArea(&first, &last);
        out->push_back(
            ServicePost{b, info.category, info.grade, (first.x + last.x) / 2, (first.y + last.y) / 2});
    }
}

// The service code is ignored, so all three services reach equally far: level 0 gives 20 cells,
// level 2 gives 30.
int DefaultRadius(int, int level) {
    return kRadiusBase + kRadiusPerLevel * level;
}

// The first kind of the class in the table wins; without one SendVehicle refuses to send.
CarBaseClass* KindOfClass(int vehicleClass) {
    for (int i = 0; i < CarKindCount; ++i)
        if (CarKinds[i] && CarKinds[i]->vehicleClass == vehicleClass)
            return CarKinds[i];
    return nullptr;
}

bool IsRoad(int x, int y) {
    // The cell is looked up first because the ring search does no bounds check of its own; a
    // position without a cell is no road.
    return TheMapView.Cell(x, y) && TheMapView.GetCode(x, y, nullptr) == 3;
}

} // namespace

// Both pointers are called without a null check, so a replacement has to fill in both.
DispatchSeams TheDispatchSeams{BuildingPosts, DefaultRadius};

int ServiceVehicleClass(int code) {
    switch (code) {
    case kServiceHospital:
        return kCarClassAmbulance;
    case kServicePolice:
        return kCarClassPolice;
    case kServiceFire:
        return kCarClassFire;
    default:
        return 0;
    }
}

uint8_t ServiceResponderBit(int code) {
    return VehicleResponderBit(ServiceVehicleClass(code));
}

uint8_t VehicleResponderBit(int vehicleClass) {
    switch (vehicleClass) {
    case kCarClassPolice:
        return kResponderPolice;
    case kCarClassFire:
        return kResponderFire;
    case kCarClassAmbulance:
        return kResponderAmbulance;
    default:
        return 0;
    }
}

// ReleaseIncident relies on vehicleGone: it deletes vehicles and expects their records to vanish
// with them.
void InstallDispatchServices() {
    TheCarServices.vehicleArrived = [](CarDUnitClass* v) { return TheDispatchList.OnVehicleArrived(v); };
    TheCarServices.vehicleGone = [](CarDUnitClass* v) { TheDispatchList.RemoveVehicle(v); };
}

int DispatchList::Available(const BuildingUnitClass* building) {
    return building ? building->vehiclesAvailable : 0;
}

int DispatchList::FindRoadNear(int* x, int* y, int tx, int ty) {
    static constexpr int kDirs[4][2] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
    int best = kFar;
    // Ring 0 is the cell itself, so a position already on a road comes back unchanged. The first
    // ring with a road ends the search, even if a cell further out lies nearer to the target. When
    // no ring has one, x and y keep their values.
    for (int r = 0; r < kRoadSearchRings; ++r) {
        bool found = false;
        for (const auto& d : kDirs) {
            const int cx = *x + d[0] * r, cy = *y + d[1] * r;
            if (!IsRoad(cx, cy))
                continue;
            const int distance = std::abs(tx - cx) + std::abs(ty - cy);
            if (distance < best) {
                best = distance;
                *x = cx, *y = cy;
                found = true;
            }
        }
        if (found)
            return 1;
    }
    return 0;
}

bool DispatchList::InReach(int x, int y, const AccidentBase* incident, const ServicePost& post) const {
    if (!incident || post.code < kServiceHospital || post.code > kServiceFire ||
        !incident->HasResponder(ServiceResponderBit(post.code)))
        return false;
    // The squares are compared, which needs no root, and the edge itself is out of reach: at
    // radius 30, an offset of 18 and 24 gives 900 against 900 and fails.
    const int r = TheDispatchSeams.radius(post.code, post.level);
    const int dx = x - post.x, dy = y - post.y;
    return r * r > dx * dx + dy * dy;
}

int DispatchList::SendVehicle(int x, int y, const ServicePost& post, AccidentBase* incident) {
    CarBaseClass* kind = KindOfClass(ServiceVehicleClass(post.code));
    // Everything that can refuse is tested before the incident or the building is changed, so a
    // return of 0 leaves both as they were.
    if (!kind || !incident || Available(post.building) <= 0)
        return 0;
    int sx = post.x, sy = post.y;
    if (!FindRoadNear(&sx, &sy, x, y))
        return 0;
    const uint8_t bit = ServiceResponderBit(post.code);
    if (!incident->HasResponder(bit))
        return 0;
    auto* vehicle = new CarDUnitClass(sx, sy, x, y, kNoBusRoute, kind);
    if (!vehicle)
        return 0;
    incident->TakeResponder(bit);
    --post.building->vehiclesAvailable;
    DispatchRecord record;
    record.incident = incident;
    record.vehicle = vehicle;
    record.home = post;
    // The first tile is copied now because the building may be gone when RemoveVehicle has to
    // recognise it.
    record.buildingX = post.building->x;
    record.buildingY = post.building->y;
    record.homeX = static_cast<int16_t>(sx);
    record.homeY = static_cast<int16_t>(sy);
    records.push_back(record);
    return 1;
}

int DispatchList::Dispatch(AccidentBase* incident) {
    if (!incident)
        return 0;
    int x = incident->x, y = incident->y;
    // Reach and destination both use this road cell and not the incident's own tile; an incident
    // with no road nearby gets no vehicle.
    if (!FindRoadNear(&x, &y, 0, 0))
        return 0;
    std::vector<ServicePost> posts;
    TheDispatchSeams.posts(&posts);
    for (const ServicePost& post : posts)
        if (InReach(x, y, incident, post))
            SendVehicle(x, y, post, incident);
    // Vehicles of ended incidents and drills in reach are called over.
    int examined = 0;
    // The vehicles just sent are already in the list and are passed over by the first test. The
    // answer counts the records looked at, not the vehicles sent.
    for (DispatchRecord& r : records) {
        ++examined;
        if (r.incident == incident)
            continue;
        const bool free = !r.incident || r.incident->finished || r.incident->type >= kFirstDrillType;
        if (!free || !InReach(x, y, incident, r.home))
            continue;
        // This comes after the reach test because it changes the incident: a responder must not be
        // used up by a vehicle that then stays away.
        if (!incident->TakeResponder(
                VehicleResponderBit(r.vehicle->kind ? r.vehicle->kind->vehicleClass : 0)))
            continue;
        r.incident = incident;
        r.arrived = 0;
        r.vehicle->destination[0] = static_cast<int16_t>(x);
        r.vehicle->destination[1] = static_cast<int16_t>(y);
    }
    return examined;
}

int DispatchList::DispatchFromBuilding(const ServicePost& post) {
    int sent = 0;
    // SendVehicle reads the building's live count, so a post with two vehicles at home serves at
    // most two incidents here and refuses the others.
    for (AccidentBase* incident : AccidentPool) {
        if (incident->finished)
            continue;
        int x = incident->x, y = incident->y;
        if (FindRoadNear(&x, &y, 0, 0) && InReach(x, y, incident, post))
            sent += SendVehicle(x, y, post, incident);
    }
    return sent;
}

void DispatchList::ReleaseIncident(AccidentBase* incident) {
    if (!incident)
        return;
    if (incident->finished) {
        // What is still recorded for an ended incident goes with it.
        std::vector<CarDUnitClass*> going;
        for (const DispatchRecord& r : records)
            if (r.incident == incident)
                going.push_back(r.vehicle);
        for (CarDUnitClass* v : going)
            delete v; // its deletion removes its record
        return;
    }
    for (DispatchRecord& r : records) {
        if (r.incident != incident)
            continue;
        r.incident = nullptr;
        r.arrived = 0;
        // The way home is set before another incident is sought, so a vehicle that finds none
        // simply drives back to its starting cell.
        r.vehicle->destination[0] = r.homeX;
        r.vehicle->destination[1] = r.homeY;
        const uint8_t bit = VehicleResponderBit(r.vehicle->kind ? r.vehicle->kind->vehicleClass : 0);
        for (AccidentBase* other : AccidentPool) {
            if (other == incident || other->finished)
                continue;
            int x = other->x, y = other->y;
            // TakeResponder stands last so that the other incident gives up a responder only when
            // its road cell is in reach of the vehicle's home.
            if (!FindRoadNear(&x, &y, 0, 0) || !InReach(x, y, other, r.home) || !other->TakeResponder(bit))
                continue;
            r.incident = other;
            r.vehicle->destination[0] = static_cast<int16_t>(x);
            r.vehicle->destination[1] = static_cast<int16_t>(y);
            break;
        }
    }
}

// Answers 1 as long as the vehicle's incident is running, on repeated arrivals too, but OnArrive
// is called just the first time. A vehicle on its way home or without a record gets 0.
int DispatchList::OnVehicleArrived(CarDUnitClass* vehicle) {
    for (DispatchRecord& r : records) {
        if (r.vehicle != vehicle)
            continue;
        if (!r.incident || r.incident->finished)
            return 0;
        if (!r.arrived) {
            r.arrived = 1;
            r.incident->OnArrive(0, vehicle);
        }
        return 1;
    }
    return 0;
}

void DispatchList::RemoveVehicle(CarDUnitClass* vehicle) {
    for (size_t i = 0; i < records.size(); ++i) {
        if (records[i].vehicle != vehicle)
            continue;
        // The building may have been pulled down while its vehicle was out, and its pool slot given
        // to another building since: only the same building, still standing, takes the vehicle back.
        BuildingUnitClass* home = records[i].home.building;
        // The pool is asked before the building's fields are compared, and the upper limit keeps
        // the 8-bit count from wrapping to 0.
        if (home && !BuildingUnitPool.IsFree(home) && home->x == records[i].buildingX &&
            home->y == records[i].buildingY && home->vehiclesAvailable < UINT8_MAX)
            ++home->vehiclesAvailable;
        records.erase(records.begin() + static_cast<long>(i));
        DebugLog("目前仍有%d輛車出勤中\n", static_cast<int>(records.size()));
        return;
    }
}

// Forgets the records only: no vehicle is deleted and no building gets its count back.
void DispatchList::Clear() {
    records.clear();
}
