// Everything that moves on the map, or stands on it only for a while: the shared record of cars,
// aircraft, trains and their carriages and the incident pictures, their eleven operations with the
// base answers, and the per-frame switch that holds the vehicles still.
#pragma once

#include "platform/memory/Pool.h"
#include "transport/vehicles/DirTanTable.h"
#include "transport/vehicles/TurnRecord.h"

#include <cstddef>
#include <cstdint>

class DUnitBaseClass {
public:
    DUnitBaseClass() = default;
    // A unit that goes leaves the depth sorter's list of the frame.
    virtual ~DUnitBaseClass();
    DUnitBaseClass(const DUnitBaseClass&) = delete;
    DUnitBaseClass& operator=(const DUnitBaseClass&) = delete;

    virtual int Draw() { return 0; }
    virtual int SoundUpdate() { return 0; }
    // 3: the unit is to be removed; anything else: it stays.
    virtual int Update() { return 0; }
    // 1 when this unit blocks `asking` from reaching the point (x, y, z); the base never blocks.
    virtual int HitTest(DUnitBaseClass* asking, float x, float y, float z) {
        (void)asking;
        (void)x;
        (void)y;
        (void)z;
        return 0;
    }
    virtual int Location() { return 0; }
    // 0 .. count - 1 from the reference point to the position; -1 when the two are equal. The base
    // answers are in the header, so that a caller whose unit turns out to be a plain one inlines them.
    virtual int GetDirection() {
        return TheDirTanTable.QuantizeDirection(reference[0], reference[1], reference[2], position[0],
                                                position[1], position[2], GetDirectionCount());
    }
    virtual int GetDirectionCount() { return 8; }
    virtual int GetLength() { return 9; }
    virtual int GetWidth() { return 4; }
    virtual void GetHalfSize(float* halfLength, float* halfWidth) {
        if (halfLength)
            *halfLength = static_cast<float>(GetLength() / 2);
        if (halfWidth)
            *halfWidth = static_cast<float>(GetWidth() / 2);
    }

    TurnRecord turn;
    float speed = 0;
    float speedLimit = 0; // trains: the target speed
    uint8_t state = 0;
    uint8_t previousState = 0;
    uint8_t tag = 0;
    float position[3] = {0.0f, 0.0f, 0.0f};  // world x, y and height
    float reference[3] = {0.0f, 0.0f, 0.0f}; // the position before the last step
    // The next unit: cars the next mover on the same cell, trains the carriage behind, effects the
    // next of their incident's chain.
    DUnitBaseClass* nextOnCell = nullptr;
    DUnitBaseClass* engine = nullptr; // a carriage's unit in front; none for every other unit
};

// While set, cars and trains do not move; everything is still drawn.
extern int TestFlag;

constexpr int kTrainDUnitPoolSize = 200;
constexpr int kCarriageDUnitPoolSize = 2000;
