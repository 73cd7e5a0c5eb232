// A train kind: its engine and carriage pictures in every heading (and slope), its sizes, sounds and
// figures, read from its kind file ("DynamicUnit\\<name>.duf"). Trains hold a pointer to their kind
// and never own it.
#pragma once

#include "host/DDraw.h"
#include "transport/vehicles/KindSound.h"

#include <cstdint>
#include <cstdio>

class FileData;
struct SoundRecord;

// The picture sheet of an engine or a carriage: pictures stacked top to bottom.
struct TrainSheet {
    FileData* sheet = nullptr;
    int16_t* starts = nullptr;   // e + p + 1
    int16_t* xOffsets = nullptr; // e + q
    int16_t* yOffsets = nullptr; // e + r
    RECT* boxes = nullptr;       // what each start entry's picture draws, at each level (MakePictureBoxes)
    int16_t width = 0, length = 0, directions = 0, extra = 0, p = 0, q = 0, r = 0;

    // The start, x and y offset entries of picture i (slope pictures n + k use p + k, q + k, r + k).
    void Entries(int i, int* start, int* xo, int* yo) const;
};

enum TrainType : uint8_t { kTrainCommuter = 0, kTrainRapid = 1, kTrainBullet = 2 };

class TrainBaseClass {
public:
    explicit TrainBaseClass(const char* name = nullptr);
    virtual ~TrainBaseClass();
    TrainBaseClass(const TrainBaseClass&) = delete;
    TrainBaseClass& operator=(const TrainBaseClass&) = delete;

    // Reads "DynamicUnit\\<name>.duf". A file that cannot be opened leaves the defaults; a file of
    // another type, or one whose counts, sizes or arrays do not hold, is refused with a log line and
    // leaves the defaults too. Answers whether the kind was read.
    bool Load(const char* name);
    // The same from an open file positioned at its start; `path` is for the log.
    bool Read(std::FILE* file, const char* path);

    int GetDirectionCount(int carriage) const;
    int GetLength(int carriage) const;
    int GetWidth(int carriage) const;
    void GetHalfSize(int carriage, float* length, float* halfWidth) const;
    int GetIconHeightDiff() const;

    // The picture of a unit moving from the reference point to the position, turned with the view;
    // slope pictures for the axis headings when the heights differ by more than 0.5.
    int PictureIndex(const float* reference, const float* position, int carriage) const;
    void Draw(int sx, int sy, const float* reference, const float* position, int carriage, int low, int high);
    void PlaySound(int sx, int sy, int index);
    // Picture `picture` of the engine (or a carriage) with its top-left at (x, y), at 1/divisor of its
    // size (1, 2 or 4), into `dest`, clipped to `clip` (none: the whole surface); for the kind lists.
    void DrawFrame(int picture, int x, int y, int divisor, int carriage, LPDIRECTDRAWSURFACE dest,
                   const RECT* clip) const;

    const TrainSheet& Sheet(int carriage) const {
        return carriage && carriageSheet.sheet ? carriageSheet : engineSheet;
    }

    char name[30] = {};
    uint8_t trainType = kTrainCommuter;
    TrainSheet engineSheet, carriageSheet;
    int16_t* engineXOffsets2 = nullptr;
    int16_t* engineYOffsets2 = nullptr;
    KindSound sounds[3];
    int16_t firstValue = 14000;
    int16_t secondValue = 100;
    int16_t thirdValue = 10;
    float speedValue = 1.0f;

private:
    void Release();
};

// The kinds the game screen loaded; high-speed kinds (type 2) are also in their own table.
constexpr int kTrainKindCapacity = 100;
extern TrainBaseClass* TrainKinds[kTrainKindCapacity];
extern int TrainKindCount;
extern TrainBaseClass* HighSpeedTrainKinds[kTrainKindCapacity];
extern int HighSpeedTrainKindCount;
// Appends a kind to the tables (the high-speed table too for type 2); 0 when full.
int RegisterTrainKind(TrainBaseClass* kind);
void ClearTrainKinds();
