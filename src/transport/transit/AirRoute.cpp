/*
 * Guides aircraft along routes of linked nodes read from a text file, with at most one holder to a
 * node. RouteList builds the nodes and picks a route's entry. Move flies the holder towards its
 * node; on arrival Leave offers it to the linked nodes, and the first whose Enter accepts becomes
 * its new node. The node's `holder` and the aircraft's `currentNode` must agree, or Move does
 * nothing. Check-in nodes also count places, which are taken in Enter and given back at the paired
 * check-out. A filled list must be cleared before it can be loaded again.
 */
#include "transport/transit/AirRoute.h"

#include "host/FileSystem.h"
#include "platform/DebugLog.h"
#include "transport/network/DirStep.h"
#include "transport/transit/RouteListFile.h"
#include "transport/vehicles/AirDUnitClass.h"
#include "transport/vehicles/PlaneBaseClass.h"
#include "transport/vehicles/TurnRecord.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

Pool RouteNodePool(kRouteNodePoolSize, sizeof(RouteNode), alignof(RouteNode));

namespace {

// The position in this table is the node type number that FindRouteNodeType returns, so the order
// must follow the node type constants: "RUNWAYIN" gives 2.
const char* const kNodeKeywords[] = {"NULL",  "LANE",      "RUNWAYIN", "RUNWAYOUT", "TRACK",
                                     "BERTH", "PASSENGER", "FREIGHT",  "MAINTAIN",  "READYIN",
                                     "LOOP",  "CHECKIN",   "CHECKOUT"};

// A lane that will not hand its aircraft on keeps it on a circle of this radius through the lane.
constexpr float kCircleRadius = 300.0f;
// Move looks for this kind to choose StepCircle over StepTowards4, so a planned turn must not use
// the same value.
constexpr uint8_t kTurnCircle = 30;
constexpr float kTwoPi = 6.283185307f;
// Coordinates beyond this are not positions on any map; refusing them keeps the integer casts sound.
constexpr float kCoordinateLimit = 1.0e6f;

MotionPoint PointOf(const float* p) {
    return {p[0], p[1], p[2]};
}

void SetPoint(float* p, const MotionPoint& m) {
    p[0] = m.x, p[1] = m.y, p[2] = m.z;
}

// The centre of the circle a held aircraft flies: beside the lane, on its right.
void StartCircle(AirDUnitClass* a, const RouteNode* lane) {
    // The heading comes from the last two positions. For a lane at (1000, 500) and heading 1 the
    // centre is (1000, 800), which puts the lane itself on the circle.
    const int heading = Dir4Of(a->reference[0], a->reference[1], a->position[0], a->position[1]);
    float cx = lane->position[0], cy = lane->position[1];
    switch (heading) {
    case 0:
        cx += kCircleRadius;
        break;
    case 1:
        cy += kCircleRadius;
        break;
    case 2:
        cx -= kCircleRadius;
        break;
    default:
        cy -= kCircleRadius;
        break;
    }
    a->turn = TurnRecord{};
    a->turn.cx = cx, a->turn.cy = cy;
    a->turn.radius = kCircleRadius;
    a->turn.kind = kTurnCircle;
    a->circled = 0;
}

// One step round the circle; true once it is back over the lane.
bool StepCircle(AirDUnitClass* a, const RouteNode* lane) {
    // The lower bound keeps the angle growing even for a stopped aircraft, so the circle comes to
    // an end.
    const float step = a->speed > 0.01f ? a->speed : 0.01f;
    // Arc length over radius gives the angle in radians: speed 3 on radius 300 turns 0.01 a step,
    // about 628 steps for the full circle.
    const float turned = step / a->turn.radius;
    a->circled += turned;
    std::memcpy(a->reference, a->position, sizeof a->position);
    // Ends when no more than one step is missing and puts the aircraft exactly on the lane, so
    // rounding from the many small steps does not carry over into the next leg.
    if (a->circled >= kTwoPi - turned) {
        a->turn = TurnRecord{};
        a->position[0] = lane->position[0], a->position[1] = lane->position[1];
        return true;
    }
    const double angle = AngleOf(a->turn.cx, a->turn.cy, a->position[0], a->position[1]) + turned;
    a->position[0] = a->turn.cx + a->turn.radius * static_cast<float>(std::cos(angle));
    a->position[1] = a->turn.cy + a->turn.radius * static_cast<float>(std::sin(angle));
    return false;
}

} // namespace

// The comparison is case-sensitive. A null or unknown keyword gives the same answer as "NULL", so
// callers cannot tell them apart.
int FindRouteNodeType(const char* keyword) {
    if (!keyword)
        return kNodeNull;
    for (int i = 0; i < static_cast<int>(sizeof kNodeKeywords / sizeof *kNodeKeywords); ++i)
        if (std::strcmp(keyword, kNodeKeywords[i]) == 0)
            return i;
    return kNodeNull;
}

// Turns a point inside a width by height area by quarter turns. With width 100 and height 60, (10,
// 20) becomes (40, 10) for direction 1, (90, 40) for 2 and (20, 90) for 3. The inputs are copied
// first because writing *x would spoil the value needed for *y.
void RotateRoutePoint(float* x, float* y, float width, float height, int direction) {
    const float px = *x, py = *y;
    switch (direction) {
    case 1:
        *x = height - py, *y = px;
        break;
    case 2:
        *x = width - px, *y = height - py;
        break;
    case 3:
        *x = py, *y = width - px;
        break;
    default:
        break;
    }
}

// ---- RouteNode --------------------------------------------------------------------------------------

RouteNode::~RouteNode() {
    // A node that dies takes the aircraft holding it along, so deleting a node can also delete an
    // aircraft.
    AirDUnitClass* held = holder;
    if (!held)
        return;
    // Let go first: the dying aircraft must find no node of ours to hand itself back to.
    holder = nullptr;
    if (held->currentNode == this)
        held->currentNode = nullptr;
    if (held->checkIn == this)
        held->checkIn = nullptr;
    delete held;
}

// Being noexcept matters: if the pool returns null, the new expression yields null and skips the
// constructor instead of writing through a null pointer.
void* RouteNode::operator new(std::size_t) noexcept {
    return RouteNodePool.New();
}

void RouteNode::operator delete(void* record) noexcept {
    RouteNodePool.Delete(record);
}

void RouteNode::Set(int x, int y, int z, int nodeType) {
    position[0] = static_cast<float>(x);
    position[1] = static_cast<float>(y);
    position[2] = static_cast<float>(z);
    type = nodeType < 0 ? 0 : nodeType;
}

// Changes nothing, so it can be asked at any time. An occupied node refuses everyone; a null
// aircraft asks only whether the node is vacant.
int RouteNode::CanEnter(const AirDUnitClass* a) const {
    if (holder)
        return 0;
    if (!a)
        return 1;
    const bool flagged = a->routeFlag == AirDUnitClass::kDeparting;
    // The first link of the wanted type decides. A node without such a link counts as free, so a
    // route that lacks one is not blocked.
    auto linkFree = [this](int linkType) {
        for (const RouteNode* l : links)
            if (l && l->type == linkType)
                return l->holder == nullptr;
        return true;
    };
    switch (type) {
    case kNodeLane:
    case kNodeReadyIn:
        // An arriving aircraft may take a lane only while newly created or flying; a departing one
        // may take it in any state.
        return flagged || a->state == kAirCreated || a->state == kAirFlying;
    case kNodeRunwayIn:
        // Landing waits for the way off the runway to be vacant, so an arrival does not come down
        // behind an aircraft still standing there.
        return flagged || linkFree(kNodeRunwayOut);
    case kNodeRunwayOut:
        // The mirror case: a departing aircraft needs the lane beyond to be vacant, while an
        // arriving one just passes through.
        return !flagged || linkFree(kNodeLane);
    case kNodeBerth:
    case kNodePassenger:
    case kNodeFreight:
    case kNodeMaintain:
    case kNodeLoop:
        return !flagged;
    case kNodeCheckIn:
        return !flagged && allowed > 0;
    default:
        return 1;
    }
}

// Takes the aircraft over from (x, y, z) and moves it `step` towards this node at once. Leave
// passes the distance by which the last node was overshot, so no travel is lost between nodes. The
// previous node keeps its holder until Leave clears it.
int RouteNode::Enter(AirDUnitClass* a, float x, float y, float z, float step, int heading) {
    if (!a || !CanEnter(a))
        return 0;
    if (type == kNodeCheckIn) {
        // One place per aircraft: a second check-in before a check-out gives the first one back.
        if (a->checkIn)
            a->checkIn->GiveBackPlace();
        --allowed;
        a->checkIn = this;
    }
    const MotionPoint from{x, y, z};
    const MotionPoint to = PointOf(position);
    a->turn = TurnRecord{};
    // A curve is planned only when the target is off in both axes; a target straight along one
    // axis needs none. A heading outside 0..3 also means no curve.
    if (heading >= 0 && heading < 4 && to.x != x && to.y != y) {
        int code = heading;
        // The low bits carry the heading and the high bits the side of the turn. Heading 1 towards
        // a larger y gives 0x21; heading 0 gives 0x10 towards a larger x and 0x30 towards a
        // smaller one.
        if (heading == 1 || heading == 3)
            code |= to.y > y ? 0x20 : 0;
        else
            code |= to.x > x ? 0x10 : 0x30;
        PlanTurn4(from, to, static_cast<uint8_t>(code), a->speed, &a->turn);
    }
    MotionPoint out = from;
    StepTowards4(from, to, step, &out, &a->turn);
    holder = a;
    a->currentNode = this;
    // The reference is the previous position, from which headings are worked out. Overwriting it
    // without a move would make both points equal and lose the heading.
    if (out.x != a->position[0] || out.y != a->position[1]) {
        std::memcpy(a->reference, a->position, sizeof a->position);
        SetPoint(a->position, out);
    }
    return 1;
}

// Advances the holder by one step. Returns 1 only when the aircraft was handed on to another node;
// flying, waiting and leaving the route all give 0.
int RouteNode::Move(AirDUnitClass* a) {
    if (!a || a->currentNode != this || holder != a)
        return 0;
    float overshoot = 0;
    if (a->turn.kind == kTurnCircle && a->turn.radius > 0) {
        if (!StepCircle(a, this))
            return 0;
    } else {
        MotionPoint to = PointOf(position);
        if (IsBerth() && a->kind) {
            // Aircraft park short of the berth by their kind's length, on the way they came.
            const float dx = a->position[0] - to.x, dy = a->position[1] - to.y;
            const float off = a->kind->berthOffset;
            // The stop is shifted along the axis with the larger distance. With the berth at x
            // 1000, an offset of 50 and the aircraft coming from x 1200, it stops at 1050.
            if (std::fabs(dx) >= std::fabs(dy))
                to.x += dx > 0 ? off : dx < 0 ? -off : 0;
            else
                to.y += dy > 0 ? off : -off;
        }
        MotionPoint out = PointOf(a->position);
        const float left = StepTowards4(PointOf(a->position), to, a->speed, &out, &a->turn);
        if (out.x != a->position[0] || out.y != a->position[1])
            std::memcpy(a->reference, a->position, sizeof a->position);
        SetPoint(a->position, out);
        // A positive rest means the node is not reached yet. Zero or less means arrival, and the
        // amount below zero is the overshoot: -3 gives the next node a first step of 3.
        if (left > 0)
            return 0;
        // A lane without a first link is the end of the route. Nothing here touches the aircraft
        // after LeaveRoute.
        if (type == kNodeLane && !links[0]) {
            a->LeaveRoute();
            return 0;
        }
        overshoot = -left;
    }
    if (Leave(a, overshoot))
        return 1;
    // Leave may have failed with the aircraft no longer on this node, and then its turn and speed
    // are not ours to change.
    if (a->currentNode != this)
        return 0;
    // An aircraft in the air cannot stop, so it flies a circle and tries to leave again when it is
    // back over the lane. Elsewhere it stands still.
    if (type == kNodeLane)
        StartCircle(a, this);
    else
        a->speed = 0;
    return 0;
}

int RouteNode::Leave(AirDUnitClass* a, float overshoot) {
    if (!a)
        return 0;
    // An overshoot of exactly -1 is a signal to return a check-in place without moving the
    // aircraft. Move passes zero or more, so ordinary travel cannot trigger it. The test comes
    // before the currentNode check because the aircraft may already be elsewhere.
    if (type == kNodeCheckIn && overshoot == -1.0f) {
        GiveBackPlace();
        return 1;
    }
    if (a->currentNode != this)
        return 0;
    // The state is changed before the links are tried, since CanEnter reads it. If no link
    // accepts, the old state is put back.
    const uint8_t saved = a->state;
    switch (type) {
    case kNodeRunwayIn:
        // The first attempt to leave only switches to holding and sets the aircraft on the node. A
        // later attempt finds the new state and goes on to the links.
        if (a->state == kAirToRunway) {
            a->state = kAirHolding;
            std::memcpy(a->position, position, sizeof position);
            return 0;
        }
        break;
    case kNodeTrack:
        a->state = kAirTaxiing;
        break;
    case kNodeBerth:
    case kNodePassenger:
    case kNodeFreight:
    case kNodeMaintain:
        // An arriving aircraft parks here and stays until it is flagged as departing or its state
        // becomes waiting; then it is pushed back and the links are tried.
        if (a->routeFlag != AirDUnitClass::kDeparting && a->state != kAirWaiting) {
            a->state = kAirParked;
            return 0;
        }
        a->state = kAirPushBack;
        break;
    default:
        break;
    }
    const int heading = Dir4Of(a->reference[0], a->reference[1], a->position[0], a->position[1]);
    RouteNode* next = nullptr;
    // Link order is priority: the first node that accepts takes the aircraft, even if later ones
    // are vacant too.
    for (RouteNode* l : links)
        if (l && l != this &&
            l->Enter(a, a->position[0], a->position[1], a->position[2], overshoot, heading)) {
            next = l;
            break;
        }
    if (!next) {
        a->state = saved;
        return 0;
    }
    // Only the aircraft that took a place at the paired check-in gives one back there.
    if (type == kNodeCheckOut && partner && partner->type == kNodeCheckIn && a->checkIn == partner) {
        partner->GiveBackPlace();
        a->checkIn = nullptr;
    }
    // Released only after the next node has taken the aircraft, so it is never without a node
    // during the handover.
    if (holder == a)
        holder = nullptr;
    return 1;
}

void RouteNode::GiveBackPlace() {
    // The upper bound keeps a place returned twice from raising the count above what the check-in
    // started with.
    if (type == kNodeCheckIn && allowed < places)
        ++allowed;
}

// ---- RouteList --------------------------------------------------------------------------------------

RouteList::~RouteList() {
    Clear();
}

void RouteList::Clear() {
    // The aircraft go first, while every node they may point at still stands.
    for (int r = 0; r < routeCount; ++r)
        for (int i = 0; i < counts[r]; ++i)
            if (RouteNode* n = routes[r][i]; n && n->holder) {
                AirDUnitClass* a = n->holder;
                delete a;
                // Cleared so that the node's destructor, run below, does not delete the same
                // aircraft again.
                n->holder = nullptr;
            }
    for (int r = 0; r < kRoutes; ++r) {
        if (routes[r]) {
            for (int i = 0; i < counts[r]; ++i)
                delete routes[r][i];
            delete[] routes[r];
        }
        routes[r] = nullptr;
        counts[r] = entries[r] = capacities[r] = 0;
    }
    routeCount = 0;
}

bool RouteList::Load(const char* name, float x, float y, float width, float height, int direction) {
    if (routeCount > 0 || !name)
        return false;
    char path[300];
    // A name "X" is read from Description\X.rut; snprintf cuts an overlong path to fit the buffer
    // instead of writing past it.
    std::snprintf(path, sizeof path, "%s\\%s.rut", "Description", name);
    std::FILE* f = host::OpenFile(path, "rb");
    if (!f)
        return false;
    std::string text;
    char buffer[4096];
    for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, f)) > 0;)
        text.append(buffer, got);
    std::fclose(f);
    if (!Parse(text, x, y, width, height, direction)) {
        DebugLog("RouteList: %s refused\n", path);
        return false;
    }
    return true;
}

// Builds the routes from the text, one section to a route. On refusal the list is left empty, and
// false is also returned when it already holds routes. Points are rotated within the area first
// and then moved by (bx, by), because the rotation works on local coordinates.
bool RouteList::Parse(const std::string& text, float bx, float by, float width, float height, int direction) {
    if (routeCount > 0)
        return false;
    std::vector<RouteListSection> lists;
    RouteListFault fault;
    // The number of free pool nodes is passed along because each record takes one node below.
    if (!ReadRouteListText(text, kRoutes, RouteNodePool.freeCount, &lists, &fault)) {
        DebugLog("RouteList: %s (route %d, node %d)\n", fault.why, fault.list, fault.node);
        return false;
    }
    for (size_t route = 0; route < lists.size(); ++route) {
        const RouteListSection& section = lists[route];
        const int n = static_cast<int>(section.nodes.size());
        // All positions of a section are checked before its nodes are made. The same sums are done
        // again below when the nodes are filled in, so both loops must be changed together.
        for (int i = 0; i < n; ++i) {
            const RouteListRecord& r = section.nodes[static_cast<size_t>(i)];
            float x = ApplyRouteListOffset(r.x, section.offsetX),
                  y = ApplyRouteListOffset(r.y, section.offsetY);
            RotateRoutePoint(&x, &y, width, height, direction);
            x += bx, y += by;
            if (std::fabs(x) > kCoordinateLimit || std::fabs(y) > kCoordinateLimit) {
                DebugLog("RouteList: node position out of range (route %d, node %d)\n",
                         static_cast<int>(route) + 1, i + 1);
                // Earlier sections may already have been built, and they are dropped as well.
                Clear();
                return false;
            }
        }
        routes[route] = new RouteNode*[static_cast<size_t>(n)]();
        counts[route] = n;
        entries[route] = 0;
        routeCount = static_cast<int32_t>(route) + 1;
        // Every node of the route exists before the first is filled in, since links and partners
        // may point to later nodes.
        for (int i = 0; i < n; ++i)
            routes[route][i] = new RouteNode;
        for (int i = 0; i < n; ++i) {
            const RouteListRecord& r = section.nodes[static_cast<size_t>(i)];
            float x = ApplyRouteListOffset(r.x, section.offsetX),
                  y = ApplyRouteListOffset(r.y, section.offsetY);
            RotateRoutePoint(&x, &y, width, height, direction);
            x += bx, y += by;
            RouteNode* node = routes[route][i];
            node->Set(static_cast<int>(x), static_cast<int>(y), static_cast<int>(r.z), r.type);
            if (node->IsBerth())
                ++capacities[route];
            // The file counts nodes from 1 and uses 0 for no link, so link 3 is index 2 of the
            // same route.
            for (int j = 0; j < RouteNode::kLinks; ++j)
                node->links[j] = r.links[j] ? routes[route][r.links[j] - 1] : nullptr;
            // The extra number depends on the type: for a check-in it is the count of places, for
            // a check-out the 1-based number of its paired node, with 0 for none.
            if (r.type == kNodeCheckIn)
                node->allowed = node->places = r.extra;
            else if (r.type == kNodeCheckOut && r.extra != 0)
                node->partner = routes[route][r.extra - 1];
        }
    }
    return true;
}

int RouteList::IsRouteFree(int r) const {
    if (r < 0 || r >= routeCount || counts[r] < 1)
        return 0;
    // Only the first four nodes are looked at, so aircraft further along do not keep a new one
    // from entering.
    for (int i = 0; i < counts[r] && i < 4; ++i)
        if (routes[r][i]->holder)
            return 0;
    return 1;
}

// Returns the entry node of the first route that can take another aircraft, or null; -1 tries all
// routes in order.
RouteNode* RouteList::PickEntry(int r) const {
    for (int i = 0; i < routeCount; ++i) {
        if (r != -1 && i != r)
            continue;
        // Occupied nodes of every type count against the berths, with a fifth allowed on top: with
        // 10 berths, 11 occupied nodes still admit an aircraft and 12 do not. A route without
        // berths is never picked, as 0 is not below 0.
        if (counts[i] > 0 && CountOccupied(i) < 1.2 * capacities[i] && IsRouteFree(i))
            return routes[i][entries[i]];
    }
    return nullptr;
}

// Counts nodes with a holder, over all routes for -1. A route number out of range gives 0.
int RouteList::CountOccupied(int r) const {
    int n = 0;
    for (int i = 0; i < routeCount; ++i)
        if (r == -1 || r == i)
            for (int k = 0; k < counts[i]; ++k)
                n += routes[i][k]->holder != nullptr;
    return n;
}

// Adds up the berths counted by Parse, with the same meaning of `r` as in CountOccupied.
int RouteList::SumCapacity(int r) const {
    int n = 0;
    for (int i = 0; i < routeCount; ++i)
        if (r == -1 || r == i)
            n += capacities[i];
    return n;
}
