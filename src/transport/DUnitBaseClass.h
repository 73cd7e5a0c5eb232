// Moving units as the map's mover lists see them. Least body until the moving units are built: the
// position, the link that chains the units standing on one cell, and the collision question the map
// asks them; the vehicle classes fill in their own answers.
#pragma once

class DUnitBaseClass {
public:
    virtual ~DUnitBaseClass() = default;
    // 1 when this unit blocks `asking` from reaching the point (x, y, z); the base never blocks.
    virtual int HitTest(DUnitBaseClass* asking, float x, float y, float z) {
        (void)asking;
        (void)x;
        (void)y;
        (void)z;
        return 0;
    }

    float position[3] = {0.0f, 0.0f, 0.0f}; // world x, y and height
    DUnitBaseClass* nextOnCell = nullptr;
};
