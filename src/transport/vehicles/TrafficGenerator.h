// Private traffic round the part of the map the player sees: spawn points on the roads of the active
// area, cars started where roads and expressways come into view (an expressway as often as the
// terminal connection it leads to is loaded) and from the spawn points, at most the car limit of road
// vehicles in use, each car sent toward a map edge beyond the view or to another spawn point. While the
// view stands still the cars keep coming in where the area's roads cross its edge, as from the town
// beyond it: the marked road ends are few, and without them a still view would empty.
#pragma once

#include <cstdint>
#include <vector>

class CarBaseClass;
class CarDUnitClass;

constexpr uint32_t kPrivateCarLimit = 60;
constexpr int kPendingTripLimit = 200;

struct TrafficCell {
    int x = 0, y = 0;
};

// Map cells, left and top inside, right and bottom outside.
struct TrafficArea {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool Contains(int x, int y) const { return x >= left && y >= top && x < right && y < bottom; }
    bool Empty() const { return right <= left || bottom <= top; }
};

class TrafficGenerator {
public:
    TrafficGenerator() = default;
    virtual ~TrafficGenerator() = default;
    TrafficGenerator(const TrafficGenerator&) = delete;
    TrafficGenerator& operator=(const TrafficGenerator&) = delete;

    // Also forgets the view it followed, so the next city is taken up even at the same view.
    void Reset();
    // After the view moved, zoomed or turned.
    void Rebuild();
    // Rebuild when the view's centre, zoom or rotation differ from the last call's.
    void FollowView();
    // Every second traffic tick.
    void Update();
    // 1 to keep a private car that reported an event, 0 when it was deleted here.
    int OnCarEvent(CarDUnitClass* car, int event);
    void StartTrip(int x, int y, int flag);
    CarDUnitClass* SpawnCar(int x, int y, int flag);
    int PickDestination(TrafficCell reference, int x, int y, TrafficCell* out, int flag) const;
    bool ShouldStartCar(int x, int y) const;
    // The draw of a road cell by the density beside it; false for any other cell.
    static bool RoadStartChance(int x, int y);
    CarBaseClass* PickCarKind(int filter) const;
    static int GetCarCount();
    // The view point cars head past: the view-relative (-4Z, 20Z).
    static TrafficCell ReferencePoint();
    // A trip from an expressway or road-bridge section that carries a terminal label, or from a
    // road terminal piece.
    void StartOnWayUnit(int x, int y, int flag);

    TrafficArea area;
    uint32_t carLimit = 0;
    std::vector<TrafficCell> spawnPoints;
    // The road cells on the area's edge, taken again at every rebuild.
    std::vector<TrafficCell> edgePoints;
    std::vector<TrafficCell> pendingTrips;
    // Centre x, centre y, zoom divisor and rotation at the last FollowView; -1 for none.
    int followedView[4] = {-1, -1, -1, -1};
};

extern TrafficGenerator TheTrafficGenerator;
