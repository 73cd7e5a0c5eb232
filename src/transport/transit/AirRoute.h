// The route graphs of an airport: the nodes its aircraft taxi, park, take off and land along, with
// the entry, capacity and check-in rules, and the route list read from the airport kind's file
// ("Description\\<kind>.rut"). A node holds at most one aircraft, the one heading for it.
#pragma once

#include "platform/memory/Pool.h"

#include <cstdint>
#include <string>

class AirDUnitClass;

enum RouteNodeType : int32_t {
    kNodeNull = 0,
    kNodeLane = 1,
    kNodeRunwayIn = 2,
    kNodeRunwayOut = 3,
    kNodeTrack = 4,
    kNodeBerth = 5,
    kNodePassenger = 6,
    kNodeFreight = 7,
    kNodeMaintain = 8,
    kNodeReadyIn = 9,
    kNodeLoop = 10,
    kNodeCheckIn = 11,
    kNodeCheckOut = 12,
};

// The node type of a keyword; an unknown word is NULL (0).
int FindRouteNodeType(const char* keyword);
// A point of the route file turned with the airport: 1 a quarter one way, 2 a half, 3 the other way.
void RotateRoutePoint(float* x, float* y, float width, float height, int direction);

class RouteNode {
public:
    static constexpr int kLinks = 3;

    RouteNode() = default;
    // Deletes an aircraft still held, after letting go of it, so that it cannot hand itself back.
    virtual ~RouteNode();
    RouteNode(const RouteNode&) = delete;
    RouteNode& operator=(const RouteNode&) = delete;

    // A full pool answers none and no constructor runs.
    static void* operator new(std::size_t size) noexcept;
    static void operator delete(void* record) noexcept;

    void Set(int x, int y, int z, int type);
    // Without an aircraft: whether the node is free.
    int CanEnter(const AirDUnitClass* aircraft) const;
    // 1 when the aircraft now holds this node and heads for it from (x, y, z).
    int Enter(AirDUnitClass* aircraft, float x, float y, float z, float step, int heading);
    // One step of the aircraft towards this node; 1 when it was handed on to another node.
    int Move(AirDUnitClass* aircraft);
    // Hands the aircraft on along the links; 1 when it left this node.
    int Leave(AirDUnitClass* aircraft, float overshoot);
    // The place an aircraft took on entering this check-in comes back.
    void GiveBackPlace();
    bool IsBerth() const { return type >= kNodeBerth && type <= kNodeMaintain; }

    RouteNode* links[kLinks] = {nullptr, nullptr, nullptr};
    RouteNode* partner = nullptr; // a CHECKOUT's CHECKIN
    int32_t allowed = 0;          // a CHECKIN's places still free
    int32_t places = 0;           // a CHECKIN's places in all
    AirDUnitClass* holder = nullptr;
    float position[3] = {0, 0, 0};
    int32_t type = kNodeNull;

private:
    void Release(AirDUnitClass* aircraft);
};

constexpr int kRouteNodePoolSize = 500;
extern Pool RouteNodePool;

class RouteList {
public:
    static constexpr int kRoutes = 4;

    RouteList() = default;
    // Deletes the aircraft on its routes first, while every node still stands, then the nodes.
    virtual ~RouteList();
    RouteList(const RouteList&) = delete;
    RouteList& operator=(const RouteList&) = delete;

    // Reads "Description\\<name>.rut" for a footprint at (x, y) of width x height world units turned
    // by direction. A missing file leaves no routes; a malformed one (a record that is not one line of
    // its own, a number out of range, a type keyword outside the table) is refused with a log line.
    bool Load(const char* name, float x, float y, float width, float height, int direction);
    // The same from the file's text; nothing when the list already has routes.
    bool Parse(const std::string& text, float x, float y, float width, float height, int direction);

    int IsRouteFree(int r) const;
    // The entry node of the first route (all for r = -1) with room and a free start, or none.
    RouteNode* PickEntry(int r) const;
    int CountOccupied(int r) const;
    int SumCapacity(int r) const;
    void Clear();

    RouteNode** routes[kRoutes] = {nullptr, nullptr, nullptr, nullptr};
    int32_t counts[kRoutes] = {0, 0, 0, 0};
    int32_t entries[kRoutes] = {0, 0, 0, 0};
    int32_t capacities[kRoutes] = {0, 0, 0, 0};
    int32_t routeCount = 0;
};
