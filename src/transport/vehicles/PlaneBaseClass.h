// An aircraft kind: its pictures in every heading, the distance it stops short of a berth, one
// optional sound and the shadow animation it shares with other kinds, read from its kind file
// ("DynamicUnit\\<name>.duf"). Aircraft hold a pointer to their kind and never own it.
#pragma once

#include "transport/vehicles/TrainBaseClass.h"

#include <cstdint>
#include <cstdio>

class DUnitAnimation;
class FileData;

class PlaneBaseClass {
public:
    explicit PlaneBaseClass(const char* name = nullptr);
    virtual ~PlaneBaseClass();
    PlaneBaseClass(const PlaneBaseClass&) = delete;
    PlaneBaseClass& operator=(const PlaneBaseClass&) = delete;

    // Reads "DynamicUnit\\<name>.duf". A missing file leaves the defaults; a file of another type, or
    // one whose counts, rows or sizes do not hold, is refused with a log line and leaves them too.
    bool Load(const char* name);
    bool Read(std::FILE* file, const char* path);

    // The picture of a unit moving from the reference point to the position, turned with the view.
    int PictureIndex(const float* reference, const float* position) const;
    // The shadow at the ground under the point (the position's height below it), then the aircraft;
    // masked by what stands on the map only when `ground` is 1.
    void Draw(int sx, int sy, const float* reference, const float* position, int ground);
    // Only while the point is on the screen; the volume is left as it is.
    void PlaySound(int sx, int sy);
    int GetDirectionCount() const { return sheet ? directions : 0; }

    char name[30] = {};
    FileData* sheet = nullptr;
    int16_t* starts = nullptr;   // n + 1
    int16_t* xOffsets = nullptr; // n
    int16_t* yOffsets = nullptr; // n
    int16_t width = 0;
    int16_t directions = 0;
    float berthOffset = 0;
    KindSound sound;
    DUnitAnimation* animation = nullptr;

private:
    void Release();
};

constexpr int kPlaneKindCapacity = 100;
extern PlaneBaseClass* PlaneKinds[kPlaneKindCapacity];
extern int PlaneKindCount;
