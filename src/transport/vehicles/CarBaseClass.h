// A road vehicle kind: its pictures in every heading (and slope), its sizes, class, sounds and
// figures, read from its kind file ("DynamicUnit\\<name>.duf"). Cars hold a pointer to their kind
// and never own it.
#pragma once

#include "host/DDraw.h"

#include "transport/vehicles/TrainBaseClass.h"

#include <cstdint>
#include <cstdio>

class FileData;

// Vehicle classes: 1 and 2 private cars and buses, 3 and above the service vehicles.
constexpr uint8_t kCarClassPrivate = 1;
constexpr uint8_t kCarClassPolice = 3;
constexpr uint8_t kCarClassFire = 4;
constexpr uint8_t kCarClassAmbulance = 5;

class CarBaseClass {
public:
    explicit CarBaseClass(const char* name = nullptr);
    virtual ~CarBaseClass();
    CarBaseClass(const CarBaseClass&) = delete;
    CarBaseClass& operator=(const CarBaseClass&) = delete;

    // Reads "DynamicUnit\\<name>.duf". A file that cannot be opened leaves the defaults; one of
    // another keyword, or whose counts, sizes or arrays do not hold, is refused with a log line and
    // leaves the defaults too. Answers whether the kind was read.
    bool Load(const char* name);
    // The same from an open file positioned at its start; `path` is for the log.
    bool Read(std::FILE* file, const char* path);

    bool IsService() const { return vehicleClass >= kCarClassPolice; }

    // The picture of a car moving from the reference point to the position, turned with the view;
    // slope pictures for the axis headings when the heights differ by more than 0.2. A car that did
    // not move shows `keep` (a heading index 0..n-1).
    int PictureIndex(const float* reference, const float* position, int keep) const;
    void Draw(int sx, int sy, const float* reference, const float* position, int keep, int low, int high);
    void PlaySound(int sx, int sy, int index);
    // Picture `picture` with its top-left at (x, y), at 1/divisor of its size (1, 2 or 4), into
    // `dest` (clipped to it); for the kind lists.
    void DrawFrame(int picture, int x, int y, int divisor, LPDIRECTDRAWSURFACE dest) const;

    char name[30] = {};
    FileData* sheet = nullptr;
    int16_t* starts = nullptr;   // directions + extra + 1
    int16_t* xOffsets = nullptr; // directions + extra
    int16_t* yOffsets = nullptr; // directions + extra
    RECT* boxes = nullptr;       // what each picture draws, at each level (MakePictureBoxes)
    int16_t pictureWidth = 0;
    int16_t directions = 0;
    int16_t extra = 0;
    uint8_t length = 0;
    uint8_t width = 0;
    uint8_t vehicleClass = 0;
    float halfLength = 0.0f, halfWidth = 0.0f;
    KindSound sounds[3];
    int16_t firstValue = 4000;
    int16_t secondValue = 50;
    int16_t thirdValue = 3;
    float speedValue = 1.0f;

private:
    void Release();
};

constexpr int kCarKindCapacity = 100;
extern CarBaseClass* CarKinds[kCarKindCapacity];
extern int CarKindCount;
// Appends a kind to the table; 0 when full.
int RegisterCarKind(CarBaseClass* kind);
void ClearCarKinds();
