#include "TrainScene.h"

#include "BenchRails.h"
#include "transport/network/Track.h"
#include "transport/transit/TransPath.h"
#include "transport/vehicles/CarDUnitClass.h"
#include "transport/vehicles/DUnitSorter.h"
#include "transport/vehicles/TrafficGenerator.h"
#include "transport/vehicles/TrainDUnitClass.h"
#include "world/mapview/MapView.h"

namespace {

constexpr int kW = TrainScene::kWidth, kH = TrainScene::kHeight;

int InUse(const Pool& pool) {
    return static_cast<int>(pool.capacity - pool.freeCount);
}

// The middle of the view moved onto the town: the middle of its roads.
void CentreOnTown() {
    long sx = 0, sy = 0, n = 0;
    for (int y = 0; y < TheMapView.height; ++y)
        for (int x = 0; x < TheMapView.width; ++x)
            if (TheMapView.GetCode(x, y, nullptr) == 3)
                sx += x, sy += y, ++n;
    if (n == 0)
        return;
    POINT middle{};
    TheMapView.ScreenToCell(kW / 2, kH / 2, &middle);
    TheMapView.MoveViewCenter(static_cast<int>(sx / n) - middle.x, static_cast<int>(sy / n) - middle.y);
    PendingScroll = POINT{0, 0};
}

bool OnScreen(const DUnitBaseClass* unit) {
    POINT pt{};
    TheMapView.WorldToScreen(unit->position[0], unit->position[1], unit->position[2], &pt);
    return pt.x >= 0 && pt.x < kW && pt.y >= 0 && pt.y < kH;
}

} // namespace

TrainScene::TrainScene(int side) : game_(kWidth, kHeight, side) {
    if (!game_.Ok())
        return;
    CentreOnTown();
    POINT middle{};
    TheMapView.ScreenToCell(kW / 2, kH / 2, &middle);
    float wx = 0, wy = 0;
    int32_t wh = 0;
    TheMapView.CellToWorld(middle.x, middle.y, &wx, &wy, &wh);
    // Rings 1000 units long and 150 deep, 50 apart, across the view: the screen shows about 450 by 680
    // world units turned by an eighth, so each ring runs through it on both of its long sides.
    for (int loop = 0; loop < kLines; ++loop) {
        const float x0 = wx - 500.0f, y0 = wy - 475.0f + loop * 50.0f;
        TransPath* line = AddLoopLine(&kind_, x0, y0, 150, &tracks_);
        line->carriages = kCarriages;
        line->trainCount = kTrainsPerLine;
    }
    // The lines send their trains out and the town fills with cars before the clock starts; once the
    // trains run, the traffic is given ten seconds more, and up to a minute to reach its limit.
    int after = 0;
    for (int frame = 0; frame < 20000 && after < 3600; ++frame) {
        game_.Frame();
        if (Trains() >= kLines * kTrainsPerLine && ++after >= 600 &&
            static_cast<uint32_t>(Cars()) >= TheTrafficGenerator.carLimit)
            break;
    }
}

TrainScene::~TrainScene() {
    if (!game_.Ok())
        return;
    std::vector<DUnitBaseClass*> units;
    for (void* p = CarDUnitPool.First(); p; p = CarDUnitPool.Next())
        units.push_back(static_cast<CarDUnitClass*>(p));
    for (void* p = TrainDUnitPool.First(); p; p = TrainDUnitPool.Next())
        units.push_back(static_cast<TrainDUnitClass*>(p));
    for (DUnitBaseClass* unit : units)
        delete unit;
    TheDUnitSorter.Clear();
    TheTransPathManager.Clear();
    ReleaseLoopLines(&tracks_);
}

int TrainScene::Trains() {
    return InUse(TrainDUnitPool);
}

int TrainScene::Carriages() {
    return InUse(CarriageDUnitPool);
}

int TrainScene::Cars() {
    return TrafficGenerator::GetCarCount();
}

int TrainScene::Shown() {
    int n = 0;
    for (void* p = CarDUnitPool.First(); p; p = CarDUnitPool.Next())
        n += OnScreen(static_cast<CarDUnitClass*>(p));
    for (void* p = TrainDUnitPool.First(); p; p = TrainDUnitPool.Next())
        n += OnScreen(static_cast<TrainDUnitClass*>(p));
    for (void* p = CarriageDUnitPool.First(); p; p = CarriageDUnitPool.Next())
        n += OnScreen(static_cast<CarriageDUnitClass*>(p));
    return n;
}
