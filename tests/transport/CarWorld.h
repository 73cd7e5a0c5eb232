// Road fixtures for running cars: ground road maps (a grid of two-lane roads with 2 x 2 junctions, a
// grid of narrow roads with one-cell junctions, a dead end), car kinds without pictures, the frame
// step of the cars, and the car invariants checked after every step.
#pragma once

#include "support/PixelsTestSupport.h"
#include "transport/vehicles/CarBaseClass.h"
#include "transport/vehicles/CarDUnitClass.h"
#include "transport/vehicles/MotionConstants.h"
#include "world/mapview/MapView.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace cartest {

// A ground road code: axis 1 along y, 2 along x; road width and the cell's place across it.
inline uintptr_t Road(int axis, int width, int across, int variant = 0) {
    return 0x4000 | (axis << 12) | (variant << 8) | (width << 6) | (across << 4);
}

inline uintptr_t Junction(int sizeX, int sizeY, int posX, int posY) {
    return 0xC000 | (sizeX << 8) | (sizeY << 6) | (posX << 4) | (posY << 2);
}

// A kind without pictures: the base sizes unless given.
inline CarBaseClass* MakeKind(uint8_t vehicleClass, uint8_t length = 9, float speed = 1.0f) {
    auto* k = new CarBaseClass();
    k->vehicleClass = vehicleClass;
    k->length = length;
    k->width = 4;
    k->speedValue = speed;
    return k;
}

class CarWorld : public testing::Test {
protected:
    void SetUp() override {
        TheMapView.Release();
        ASSERT_EQ(1, TheMapView.CreateBlank(64, 64));
        ASSERT_EQ(CarDUnitPool.capacity, CarDUnitPool.freeCount);
        SetMotionScale(0.8f);
        ResetTrafficSignals();
        TheCarServices = CarServices{};
        TestFlag = 0;
        privateKind = MakeKind(kCarClassPrivate);
        policeKind = MakeKind(kCarClassPolice);
    }
    void TearDown() override {
        ClearCars();
        TheCarServices = CarServices{};
        TheMapView.Release();
        delete privateKind;
        delete policeKind;
    }

    static void ClearCars() {
        for (void* p = CarDUnitPool.First(); p; p = CarDUnitPool.Next())
            delete static_cast<CarDUnitClass*>(p);
    }
    static std::vector<CarDUnitClass*> Cars() {
        std::vector<CarDUnitClass*> out;
        for (void* p = CarDUnitPool.First(); p; p = CarDUnitPool.Next())
            out.push_back(static_cast<CarDUnitClass*>(p));
        return out;
    }
    static int CellOf(float w) { return static_cast<int>(0.05f * w + 1.0f); }

    // Two-lane roads (two cells wide) along both axes at every `spacing` cells from `first` to
    // `last`, with 2 x 2 junctions where they cross.
    static void TwoLaneGrid(int first, int last, int spacing) {
        for (int a = first; a + 1 <= last; a += spacing)
            for (int t = first; t <= last + 1; ++t)
                for (int k = 0; k < 2; ++k) {
                    TheMapView.SetUnit(a + k, t, Road(1, 2, k));
                    TheMapView.SetUnit(t, a + k, Road(2, 2, k));
                }
        for (int a = first; a + 1 <= last; a += spacing)
            for (int b = first; b + 1 <= last; b += spacing)
                for (int i = 0; i < 2; ++i)
                    for (int j = 0; j < 2; ++j)
                        TheMapView.SetUnit(a + i, b + j, Junction(2, 2, i, j));
    }
    // Narrow roads (one cell, both directions in it) with one-cell junctions.
    static void NarrowGrid(int first, int last, int spacing) {
        for (int a = first; a <= last; a += spacing)
            for (int t = first; t <= last; ++t) {
                TheMapView.SetUnit(a, t, Road(1, 1, 0));
                TheMapView.SetUnit(t, a, Road(2, 1, 0));
            }
        for (int a = first; a <= last; a += spacing)
            for (int b = first; b <= last; b += spacing)
                TheMapView.SetUnit(a, b, Junction(1, 1, 0, 0));
    }

    // One frame of the cars; answers how many were removed.
    static int StepCars() {
        int removed = 0;
        for (void* p = CarDUnitPool.First(); p; p = CarDUnitPool.Next()) {
            auto* car = static_cast<CarDUnitClass*>(p);
            if (car->Update() == 3) {
                delete car;
                ++removed;
            }
        }
        return removed;
    }

    // Every car in exactly one mover list, that of the cell of its position; lanes 0..3; no two cars
    // in one lane and direction on a straight road closer than the length ahead plus 5.
    std::string CheckInvariants() {
        std::map<const DUnitBaseClass*, int> seen;
        for (int y = 0; y < TheMapView.height; ++y)
            for (int x = 0; x < TheMapView.width; ++x) {
                int guard = 0;
                for (DUnitBaseClass* m = TheMapView.GetMovers(x, y); m; m = m->nextOnCell) {
                    if (++guard > kCarDUnitPoolSize)
                        return "a mover list loops at " + std::to_string(x) + "," + std::to_string(y);
                    auto* car = static_cast<const CarDUnitClass*>(m);
                    if (CellOf(car->position[0]) != x || CellOf(car->position[1]) != y)
                        return "a car is listed on " + std::to_string(x) + "," + std::to_string(y) +
                               " but stands elsewhere";
                    ++seen[m];
                }
            }
        const std::vector<CarDUnitClass*> cars = Cars();
        for (const CarDUnitClass* car : cars) {
            const int listed = seen.count(car) ? seen[car] : 0;
            const int expected =
                car->state == kCarNew || (car->state == kCarFinished && car->listedX < 0) ? 0 : 1;
            if (listed != expected)
                return "a car is in " + std::to_string(listed) + " mover lists";
            if (car->Lane() > 3)
                return "a car is in lane " + std::to_string(car->Lane());
        }
        // A car that follows another in its lane on a straight road keeps its clearance: a pair that was
        // apart by the length ahead plus 5 stays so. (Cars that merge at a junction's exit may come out
        // closer; they are counted from the frame in which both run straight in one line.)
        std::map<std::pair<const void*, const void*>, bool> now;
        for (const CarDUnitClass* a : cars)
            for (const CarDUnitClass* b : cars) {
                if (a == b || a->Lane() != b->Lane() || a->Dir() != b->Dir() || a->Dir() != a->Exit() ||
                    b->Dir() != b->Exit() || a->turn.radius != 0 || b->turn.radius != 0 || a->Dir() > 3)
                    continue;
                if (a->NextType() != kTileWay || b->NextType() != kTileWay)
                    continue;
                const bool alongX = a->Dir() == 1 || a->Dir() == 3;
                const float across =
                    alongX ? a->position[1] - b->position[1] : a->position[0] - b->position[0];
                if (std::fabs(across) > 0.5f)
                    continue;
                const float gap =
                    std::hypot(a->position[0] - b->position[0], a->position[1] - b->position[1]);
                // The clearance is the length of the car ahead plus 5, as that car's collision test keeps it.
                const int d = a->Dir();
                const float along = d == 0   ? b->position[1] - a->position[1]
                                    : d == 1 ? a->position[0] - b->position[0]
                                    : d == 2 ? a->position[1] - b->position[1]
                                             : b->position[0] - a->position[0];
                const CarDUnitClass* ahead = along > 0 ? a : b;
                const float limit = static_cast<float>(const_cast<CarDUnitClass*>(ahead)->GetLength() + 5);
                const auto key = std::make_pair(static_cast<const void*>(a), static_cast<const void*>(b));
                const bool clear = gap >= limit - 0.01f;
                auto was = following.find(key);
                if (was != following.end() && was->second && !clear)
                    return "two cars in one lane are " + std::to_string(gap) + " apart: " + Describe(a) +
                           " / " + Describe(b);
                now[key] = clear;
            }
        following = now;
        return "";
    }

    static std::string Describe(const CarDUnitClass* c) {
        char text[160];
        std::snprintf(text, sizeof text,
                      "(%.1f,%.1f) ref (%.1f,%.1f) dir %d exit %d lane %d type %d/%d speed %.2f",
                      c->position[0], c->position[1], c->reference[0], c->reference[1], c->Dir(), c->Exit(),
                      c->Lane(), c->NextType(), c->PrevType(), c->speed);
        return text;
    }

    pixtest::TempFolder folder_; // the log goes here
    std::map<std::pair<const void*, const void*>, bool> following;
    CarBaseClass* privateKind = nullptr;
    CarBaseClass* policeKind = nullptr;
};

} // namespace cartest
