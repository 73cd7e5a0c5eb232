/*
 * Connects the port units to the airport route graphs and aircraft through four function hooks,
 * and runs every aircraft once a frame. The port side sees a route list and an entry node only as
 * untyped pointers, which the functions here cast back, so a list made by LoadRoutes has to come
 * back through FreeRoutes. StepAircraft moves, culls and draws the aircraft in the pool, then lets
 * ports spawn arrivals.
 */
#include "transport/transit/AirportSeams.h"

#include "host/Random.h"
#include "transport/transit/AirRoute.h"
#include "transport/vehicles/AirDUnitClass.h"
#include "transport/vehicles/PlaneBaseClass.h"
#include "world/units/PortUnitClass.h"

#include <algorithm>
#include <vector>

namespace {

// An airport with a free entry lets an aircraft arrive about once in this many frames.
constexpr int kArrivalOneIn = 120;
// Arriving aircraft take one of the first kinds loaded.
constexpr int kArrivalKinds = 4;
constexpr int kArrivalAltitude = 100;

void* LoadRoutes(const char* name, float x, float y, float width, float height, int direction) {
    auto* list = new RouteList;
    list->Load(name, x, y, width, height, direction);
    return list;
}

void FreeRoutes(void* routes) {
    delete static_cast<RouteList*>(routes);
}

bool EntryOf(void* routes, float* px, float* py, float* qx, float* qy, void** node) {
    RouteNode* entry = routes ? static_cast<RouteList*>(routes)->PickEntry(-1) : nullptr;
    if (!entry)
        return false;
    // An entry with no first link answers its own position as both points.
    const RouteNode* next = entry->links[0] ? entry->links[0] : entry;
    *px = entry->position[0], *py = entry->position[1];
    *qx = next->position[0], *qy = next->position[1];
    *node = entry;
    return true;
}

void* NewPlane(int x, int y, void* node, int planeKind, int edge) {
    // A kind number outside the loaded table becomes null instead of reading past PlaneKinds.
    PlaneBaseClass* kind = planeKind >= 0 && planeKind < PlaneKindCount ? PlaneKinds[planeKind] : nullptr;
    return new AirDUnitClass(x, y, kArrivalAltitude, static_cast<RouteNode*>(node), kind, edge);
}

} // namespace

void InstallAirportSeams() {
    ThePortHooks.loadRoutes = LoadRoutes;
    ThePortHooks.freeRoutes = FreeRoutes;
    ThePortHooks.entryOf = EntryOf;
    ThePortHooks.newPlane = NewPlane;
}

void StepAircraft(int running) {
    for (void* p = AirDUnitPool.First(); p; p = AirDUnitPool.Next()) {
        auto* plane = static_cast<AirDUnitClass*>(p);
        if (running)
            plane->Update();
        if (!AircraftInWorld(plane->position[0], plane->position[1]))
            delete plane;
        else
            plane->Draw();
    }
    // A paused frame still culls and draws above, but brings no arrivals. The count test also
    // keeps the modulo below from dividing by zero: with two kinds loaded it yields 0 or 1.
    if (!running || PlaneKindCount <= 0)
        return;
    for (void* p = PortUnitPool.First(); p; p = PortUnitPool.Next())
        if (host::rand() % kArrivalOneIn == 0)
            static_cast<PortUnitClass*>(p)->SpawnPlane(host::rand() %
                                                       std::min(PlaneKindCount, kArrivalKinds));
}

void ReleaseAircraft() {
    std::vector<AirDUnitClass*> planes;
    for (void* p = AirDUnitPool.First(); p; p = AirDUnitPool.Next())
        planes.push_back(static_cast<AirDUnitClass*>(p));
    for (AirDUnitClass* plane : planes)
        delete plane;
}
