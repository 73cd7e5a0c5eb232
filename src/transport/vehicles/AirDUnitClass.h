// Aircraft: they arrive from the map's edge, fly to an airport's route, land, taxi to a berth, park,
// are pushed back, taxi to the runway, hold, take off and fly straight off the map. The route nodes
// decide where they may go; the aircraft keeps its state, its speed and its straight flight.
#pragma once

#include "platform/memory/Pool.h"
#include "transport/vehicles/DUnitBaseClass.h"

#include <cstddef>
#include <cstdint>

class PlaneBaseClass;
class RouteNode;

enum AirState : uint8_t {
    kAirCreated = 0,
    kAirParked = 1,
    kAirToBerth = 2,
    kAirLanding = 3,
    kAirFlying = 4,
    kAirTaxiing = 5,
    kAirWaiting = 6,
    kAirToRunway = 7,
    kAirHolding = 8,
    kAirPushBack = 9,
};

class AirDUnitClass final : public DUnitBaseClass {
public:
    static constexpr uint16_t kArriving = 2;
    static constexpr uint16_t kDeparting = 1;

    // Enters the node from (x, y, z) and runs its first update.
    AirDUnitClass(int x, int y, int z, RouteNode* entry, PlaneBaseClass* kind, int heading);
    // Lets go of its node without handing itself on, and gives back a check-in place still held.
    ~AirDUnitClass() override;

    // A full pool answers none and no constructor runs.
    static void* operator new(std::size_t size) noexcept;
    static void operator delete(void* record) noexcept;

    int Draw() override;
    int SoundUpdate() override;
    // 1 while the position lies inside the world, else 0.
    int Update() override;

    // The speed a state aims at.
    static float TargetSpeed(int state);
    // Leaves the route where it stands: the node let go of, a check-in place given back.
    void LeaveRoute();

    uint16_t routeFlag = kArriving;
    uint16_t waitTimer = 0;
    float speedStep = 0;
    RouteNode* currentNode = nullptr;
    RouteNode* checkIn = nullptr; // the check-in whose place it holds until its check-out
    float circled = 0;            // how far round its holding circle, in radians
    PlaneBaseClass* kind = nullptr;

private:
    void SetState(int next);
};

constexpr int kAirDUnitPoolSize = 200;
extern Pool AirDUnitPool;

// Aircraft outside this margin around the world are removed; the world follows the map's size.
constexpr float kAirMargin = 500.0f;
bool AircraftInWorld(float x, float y);
