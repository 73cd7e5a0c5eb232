/*
 * Moves each aircraft by one step per Update. While it holds a route node, that node's Move does
 * the moving, and the node it then stands on picks the state; without a node the aircraft flies
 * straight on by itself. Update then turns a change of state into a wait, counts the wait down and
 * draws the speed towards the state's target. LeaveRoute drops the node, the check-in place and
 * the turn together, and the destructor goes through it.
 */
#include "transport/vehicles/AirDUnitClass.h"

#include "host/Random.h"
#include "transport/network/DirStep.h"
#include "transport/transit/AirRoute.h"
#include "transport/vehicles/MotionConstants.h"
#include "transport/vehicles/PlaneBaseClass.h"
#include "world/mapview/MapView.h"

#include <algorithm>
#include <cstring>

Pool AirDUnitPool(kAirDUnitPoolSize, sizeof(AirDUnitClass), alignof(AirDUnitClass));

namespace {

// Indices into MotionConstants. kSpeedStepEntry is the exception among them: it gives the change
// of speed per update, not a speed.
constexpr int kFlightEntry = 5;
constexpr int kTaxiEntry = 6;
constexpr int kSlowTaxiEntry = 7;
constexpr int kLandingEntry = 8;
constexpr int kStillEntry = 9;
constexpr int kSpeedStepEntry = 10;
// Lies outside the AirState values 0 to 9, so the first Update of a new aircraft sees a change of
// state.
constexpr uint8_t kNoState = 100;
constexpr int kParkedWaitBase = 2000;
constexpr int kParkedWaitSpread = 3000;
constexpr uint16_t kHoldWait = 30;
constexpr float kWorldUnitsPerCell = 20.0f;

} // namespace

bool AircraftInWorld(float x, float y) {
    const float w = kWorldUnitsPerCell * static_cast<float>(std::max(TheMapView.width, 0));
    const float h = kWorldUnitsPerCell * static_cast<float>(std::max(TheMapView.height, 0));
    return x >= -kAirMargin && x <= w + kAirMargin && y >= -kAirMargin && y <= h + kAirMargin;
}

AirDUnitClass::AirDUnitClass(int x, int y, int z, RouteNode* entry, PlaneBaseClass* planeKind, int heading) {
    position[0] = static_cast<float>(x);
    position[1] = static_cast<float>(y);
    position[2] = static_cast<float>(z);
    // Without an entry that takes it the aircraft flies straight on towards +x.
    std::memcpy(reference, position, sizeof position);
    state = kAirCreated;
    previousState = kNoState;
    speed = MotionConstants[kFlightEntry];
    speedStep = MotionConstants[kSpeedStepEntry];
    if (entry)
        entry->Enter(this, position[0], position[1], position[2], speed, heading);
    kind = planeKind;
    Update();
}

AirDUnitClass::~AirDUnitClass() {
    LeaveRoute();
}

void* AirDUnitClass::operator new(std::size_t) noexcept {
    return AirDUnitPool.New();
}

void AirDUnitClass::operator delete(void* record) noexcept {
    AirDUnitPool.Delete(record);
}

void AirDUnitClass::LeaveRoute() {
    // The holder is cleared only when it is this aircraft: another one may have taken the node by
    // now, and its claim must stand.
    if (currentNode && currentNode->holder == this)
        currentNode->holder = nullptr;
    currentNode = nullptr;
    if (checkIn)
        checkIn->GiveBackPlace();
    // Cleared once the place is given back, so that a second call does not give it back twice.
    checkIn = nullptr;
    turn = TurnRecord{};
}

float AirDUnitClass::TargetSpeed(int s) {
    switch (s) {
    case kAirParked:
    case kAirWaiting:
    case kAirHolding:
        return MotionConstants[kStillEntry];
    case kAirToBerth:
    case kAirToRunway:
    case kAirPushBack:
        return MotionConstants[kSlowTaxiEntry];
    case kAirLanding:
        return MotionConstants[kLandingEntry];
    case kAirTaxiing:
        return MotionConstants[kTaxiEntry];
    default:
        return MotionConstants[kFlightEntry];
    }
}

void AirDUnitClass::SetState(int next) {
    if (next == state)
        return;
    previousState = state;
    state = static_cast<uint8_t>(next);
}

int AirDUnitClass::Update() {
    // Move receives the aircraft itself and may change currentNode, so the pointer is tested again
    // before its type is read.
    if (currentNode && state != kAirWaiting && state != kAirHolding && currentNode->Move(this) == 1 &&
        currentNode) {
        switch (currentNode->type) {
        case kNodeRunwayIn:
            SetState(routeFlag == kDeparting ? kAirToRunway : kAirFlying);
            break;
        case kNodeRunwayOut:
            SetState(routeFlag == kDeparting ? kAirFlying : kAirLanding);
            break;
        case kNodeTrack:
        case kNodeReadyIn:
            // Push-back also passes over these nodes, and Draw needs the state to last so that the
            // aircraft keeps facing against its motion.
            if (state != kAirPushBack)
                SetState(kAirTaxiing);
            break;
        case kNodeBerth:
        case kNodePassenger:
        case kNodeFreight:
        case kNodeMaintain:
            SetState(kAirToBerth);
            break;
        default:
            break;
        }
    }
    if (!currentNode) {
        const float old[3] = {position[0], position[1], position[2]};
        // The direction is taken from the position back to the reference point, so each case moves
        // the opposite way: with the reference point at smaller y (case 0), y grows.
        switch (Dir4Of(position[0], position[1], reference[0], reference[1])) {
        case 0:
            position[1] += speed;
            break;
        case 1:
            position[0] -= speed;
            break;
        case 2:
            position[1] -= speed;
            break;
        default:
            position[0] += speed;
            break;
        }
        std::memcpy(reference, old, sizeof old);
    }
    if (state != previousState) {
        if (state == kAirCreated) {
            previousState = kAirCreated;
            state = kAirFlying;
        } else if (state == kAirParked) {
            // previousState records that the arrival at the berth has been dealt with. The timer
            // gets 2000 to 4999, and as the waiting block below runs in the same call, this update
            // already counts as the first.
            previousState = kAirParked;
            state = kAirWaiting;
            waitTimer = static_cast<uint16_t>(host::rand() % kParkedWaitSpread + kParkedWaitBase);
        } else if (state == kAirHolding) {
            previousState = kAirHolding;
            state = kAirWaiting;
            waitTimer = kHoldWait;
        }
    }
    if (state == kAirWaiting) {
        if (waitTimer > 0)
            --waitTimer;
        if (waitTimer == 0) {
            previousState = kAirWaiting;
            state = kAirTaxiing;
            routeFlag = kDeparting;
        }
    }
    const float target = TargetSpeed(state);
    // A speed less than a step above its target drops below it and is raised again by the second
    // test, so it hovers near the target.
    if (speed > target)
        speed -= speedStep;
    if (speed < target)
        speed += speedStep;
    const float w = kWorldUnitsPerCell * static_cast<float>(TheMapView.width);
    const float h = kWorldUnitsPerCell * static_cast<float>(TheMapView.height);
    // Has no margin, unlike AircraftInWorld: an aircraft still approaching from outside the map
    // answers 0.
    return position[0] >= 0 && position[0] < w && position[1] >= 0 && position[1] < h ? 1 : 0;
}

int AirDUnitClass::Draw() {
    if (state == kAirCreated)
        return -1;
    if (kind) {
        POINT p{};
        TheMapView.WorldToScreen(position[0], position[1], static_cast<float>(static_cast<int>(position[2])),
                                 &p);
        // On the ground only what stands in front of it hides it: the airport's open ground keeps
        // nothing on the upper layer and clears what stands behind it there.
        const int ground = position[2] < 0.1f ? 1 : 0;
        // Pushed back, it faces against its motion.
        if (state == kAirPushBack)
            kind->Draw(p.x, p.y, position, reference, ground);
        else
            kind->Draw(p.x, p.y, reference, position, ground);
    }
    SoundUpdate();
    return 0;
}

int AirDUnitClass::SoundUpdate() {
    if (!kind)
        return 0;
    POINT p{};
    TheMapView.WorldToScreen(position[0], position[1], static_cast<float>(static_cast<int>(position[2])), &p);
    kind->PlaySound(p.x, p.y);
    return 0;
}
