// Road vehicles: private cars, buses and the service vehicles sent to incidents. A car drives from
// way point to way point over ground roads and junctions in one of four lanes, keeps its distance to
// the cars ahead, stops at red signals and before a level crossing a train holds, and is removed
// when it arrives, loses its road or waits too long. Its routing is in CarRouting.cpp.
#pragma once

#include "platform/memory/Pool.h"
#include "transport/vehicles/CarBaseClass.h"
#include "transport/vehicles/DUnitBaseClass.h"

#include <cstddef>
#include <cstdint>

class CarDUnitClass;
class ConnectionUnitClass;
struct _MapUnit;

constexpr int kCarDUnitPoolSize = 2000;
extern Pool CarDUnitPool;

// 0 nobody is stopped; 1 cars moving along y; 2 cars moving along x; 3 everybody.
extern int TrafficSignalPhase;
// The 100 ms signal tick of the game screen: 71 ticks of one axis, 6 of all red, then the other axis.
void TickTrafficSignals();
void ResetTrafficSignals();
// Ticks since the signals last changed phase.
int TrafficSignalTicks();

// What the cars ask of the bus routes and the dispatch of service vehicles. The defaults stand for a
// city without bus routes and a dispatch that knows no vehicle.
struct CarServices {
    // The number of bus routes; a car whose tag is below it is a bus.
    int (*busRouteCount)() = nullptr;
    // A bus enters tile (x, y): its stop handling (the stop index, the destination, the end of a run).
    void (*nextStop)(CarDUnitClass* bus, int x, int y) = nullptr;
    // A bus of route `tag` is gone: the route's running count falls.
    void (*busGone)(int tag) = nullptr;
    // A service vehicle reached its destination; 0 when the dispatch does not know it.
    int (*vehicleArrived)(CarDUnitClass* vehicle) = nullptr;
    // A service vehicle is gone.
    void (*vehicleGone)(CarDUnitClass* vehicle) = nullptr;
};
extern CarServices TheCarServices;

// Flag word fields.
constexpr int kTileWay = 0;      // a way cell (ground road)
constexpr int kTileCrossing = 1; // a crossing cell (junction)
constexpr int kTileUnit = 2;     // a way unit (section or connection)

constexpr uint8_t kCarNew = 0;
constexpr uint8_t kCarLeavingStop = 1;
constexpr uint8_t kCarDriving = 2;
constexpr uint8_t kCarFinished = 5;
constexpr uint8_t kNoBusRoute = 255;

// The bound on the junctions a service vehicle passes on its way; one that has not arrived by then
// gives up, since its search sees only five junctions ahead and may circle round a target it cannot
// reach.
constexpr int kServiceJunctionLimit = 200;

class CarDUnitClass final : public DUnitBaseClass {
public:
    // Placed at once (state 2), or finished (state 5) when the start cell has no road.
    CarDUnitClass(int x, int y, int destX, int destY, uint8_t tag, CarBaseClass* kind);
    ~CarDUnitClass() override;

    static void* operator new(std::size_t size) noexcept;
    static void operator delete(void* record) noexcept;

    int Draw() override;
    int SoundUpdate() override;
    int Update() override;
    int HitTest(DUnitBaseClass* asking, float x, float y, float z) override;
    // Never -1: a car that stands where its last step started shows the heading of its flag word.
    int GetDirection() override;
    int GetDirectionCount() override;
    int GetLength() override;
    int GetWidth() override;
    void GetHalfSize(float* halfLength, float* halfWidth) override;

    bool IsService() const { return kind && kind->IsService(); }
    bool IsBus() const;
    float KindSpeed() const;

    // The movement step over the distance `speed`.
    void Move();
    // The lane mask of a cell for this car: bit i lane i taken or missing, bit 4 not drivable, bit 7
    // a two-lane piece.
    int GetLaneMask(int x, int y) const;
    int ChooseLane(int x, int y) const;
    // The entry point of tile (x, y) for a car heading in `direction` in `lane`; `lanes` is the lane
    // count of a diagonal way unit.
    static void GetWayPoint(int x, int y, int direction, int lane, float* out, int lanes = 1);
    // Whether a service vehicle on (x, y) has reached its destination: the cell itself or the other
    // half of the same road.
    bool AtDestination(int x, int y) const;
    // MapView::CheckCollision(x, y, this, a, b, c) without the seams: the links and positions that
    // the moving units' seams hand the map are read straight from the units.
    int Blocked(int x, int y, float a, float b, float c);
    // The cells that a step's collision test most likely reads, taken before the step: the one at
    // (x, y) and its neighbour at QuarterHeading `heading`.
    struct CellHint {
        const _MapUnit* cell = nullptr;
        const _MapUnit* next = nullptr;
        int x = -1, y = -1, heading = -1;
    };
    // The car's own cell and the one ahead along its way.
    CellHint HintCells() const;
    // Blocked, reading the hint's cells wherever they are the ones asked for.
    int Blocked(int x, int y, float a, float b, float c, const CellHint& hint);
    // Whether the junction ahead of the car's cell has more than two arms.
    bool IsSignalled() const;
    // The cell of the way point; its height goes to z.
    void GetScreenPosition(int* x, int* y);

    // Routing (CarRouting.cpp).
    int Start();
    int StartOnUnit(int x, int y);
    // From the start point just placed on tile (x, y): the way point there, the cell chain, the next
    // tile, and the first move; 0 when the car cannot go on.
    int SetOff(int x, int y);
    void FindNextWay(int x, int y);
    void NextTile(int* x, int* y);
    int ExitCost(int x, int y, int direction, int turn, int* exit, int* reachedX, int* reachedY) const;
    void ChooseExit(int* x, int* y);
    void SearchExit(int* x, int* y);
    void LeaveJunction(int* x, int* y, int exit, int direction);
    // The next tile from a way unit: past a terminal, a section or a ramp, or through a junction.
    void UnitStep(int* x, int* y);
    // How near the destination a terminal or ramp and the pieces its road links lead to lie.
    int DistanceFromUnit(ConnectionUnitClass* piece) const;
    // The best way off a ramp's middle for this car: along the upper way by its road links, or onto
    // the way it crosses by that way's exit cost.
    int RampExit(ConnectionUnitClass* ramp) const;
    // The next tile from a ramp piece: down to its middle, off it there, or past it.
    void RampStep(ConnectionUnitClass* ramp, int* x, int* y);

    int Dir() const { return flags & 0x0F; }
    int Exit() const { return (flags >> 4) & 0x0F; }
    int NextType() const { return (flags >> 8) & 3; }
    int PrevType() const { return (flags >> 10) & 3; }
    int Lane() const { return (flags >> 12) & 0x0F; }
    void SetDir(int d) { flags = static_cast<uint16_t>((flags & ~0x000F) | (d & 0x0F)); }
    void SetExit(int d) { flags = static_cast<uint16_t>((flags & ~0x00F0) | ((d & 0x0F) << 4)); }
    void SetNextType(int t) {
        flags = static_cast<uint16_t>((flags & ~0x0F00) | ((t & 3) << 8) | (NextType() << 10));
    }
    void SetLane(int l) { flags = static_cast<uint16_t>((flags & ~0xF000) | ((l & 0x0F) << 12)); }

    int16_t destination[2] = {0, 0};
    float wayPoint[3] = {0, 0, 0};
    uint16_t flags = 0;
    CarBaseClass* kind = nullptr;
    uint8_t rampLevel = 0;
    uint8_t stopIndex = 0;
    uint16_t waitCount = 0;
    uint16_t junctions = 0; // junctions a service vehicle has passed

    // The cell whose mover list holds the car; -1 while it is in none.
    int16_t listedX = -1, listedY = -1;

private:
    void Unlink();
    // Onto the mover list of cell (x, y), off the one it was on.
    void Relist(int x, int y) {
        if (listedX != x || listedY != y)
            MoveListing(x, y);
    }
    void MoveListing(int x, int y);
};

// A speed one step down when it is above the target, then one up when it is below.
float SpeedTowards(float speed, float target, float step);

// Turns: +1 right, -1 left, 2 round; TurnDir wraps into 0..3.
int TurnDir(int direction, int turn);
int TurnOf(int a, int b);
