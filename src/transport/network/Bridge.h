// Bridges: way types read from bridge files ("SplitBuildings\\<name>.bsf"). A bridge model is a road
// bridge (kind 6) or a rail bridge (kind 7) of a width in tiles, drawn from vertical strips in three
// parts: the middle span, the approaches at both ends of it and the end pieces. A bridge section is
// a section whose way is a Bridge; a rail bridge's section owns a track like a railway's.
#pragma once

#include "host/DDraw.h"
#include "transport/network/WayType.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

class FileData;
class SectionUnitClass;

class Bridge final : public WayType {
public:
    // What a bridge file may hold; anything larger is refused before it sizes an allocation.
    static constexpr int kMaxWidth = 8;
    static constexpr int kMaxRows = 8;
    static constexpr int kMaxColumns = 32;
    static constexpr int kMaxEndCount = 8;
    static constexpr int kMaxDeckHeight = 16;
    static constexpr int kMaxStripOffset = 512;

    enum Part : int { kSpan = 0, kApproach = 1, kEnd = 2 };

    struct Strip {
        int32_t present = 0;
        int32_t offset = 0; // pixels above the cell's screen point at full size; low byte = dither phase
        FileData* image = nullptr;
    };

    // Loads the bridge file of that name; `kind` stands until the file gives its own.
    Bridge(const char* name, uint8_t kind);
    ~Bridge() override;

    // Reads a bridge file from its current position. A refused file (logged with `path`) leaves the
    // bridge without parts, and the catalogue does not offer it.
    bool Read(std::FILE* file, const char* path);
    bool Offered() const { return loaded; }
    const char* Name() const { return name.c_str(); }

    int32_t Draw(int x, int y, int height, uint32_t first, uint32_t last, int level, int dirType,
                 uintptr_t flagOrTrack) override;
    void PlaceOnMap(uint32_t first, uint32_t last, SectionUnitClass* section, SectionUnitClass* mark,
                    uintptr_t flagOrTrack) override;
    int PlaceCell(int x, int y, SectionUnitClass* section, SectionUnitClass* mark) override;
    void RemoveFromMap(uint32_t first, uint32_t last, UnitBaseClass* unit, int flag) override;
    void RemoveCell(int x, int y, UnitBaseClass* unit) override;
    int IsPlaceable(int a, int b, int c) override;
    SectionUnitClass* FindMergeable(uint32_t first, uint32_t last, int level,
                                    SectionUnitClass* section) override;
    // The third argument is the planned span in tiles.
    int CheckBuild(int x, int y, int span, int lanes, int dirType, int laneIndex, int endFlag) override;
    int LaneIndexAt(int x1, int y1, int x2, int y2, int x, int y, int laneShift, int dirType) override;
    int LaneCount(int x1, int y1, int x2, int y2, int dirType) override;
    int IsRoad() override;
    int IsRail() override;
    int IsHighSpeed() override;
    // The lane side (0 or 1) of a tile across the section, or -1.
    int EndIndexOf(int x, int y, int dirType, const SectionUnitClass* section) override;
    bool CanMakeTrack() override;
    // No shadow sprite: the index past the sheets.
    int GetShadowSprite() const { return 77; }

    // The part a position along the bridge belongs to and the strip row it draws from; `start` moves
    // to the start of the stretch the part's segments are counted from.
    int LocatePart(int* row, int* start, int end, int position, int axis) const;
    // The fewest tiles a span of this bridge can have.
    int MinimumSpan() const;
    // The whole bridge drawn once on a new off-screen surface (the caller releases it).
    LPDIRECTDRAWSURFACE ComposePicture(int viewDirection) const;
    // The catalogue preview: the picture over water, scaled into the rectangle (or the whole surface).
    void DrawMemoryStats(LPDIRECTDRAWSURFACE target, const RECT* rect, int viewDirection, DWORD extraFlags);

    int32_t width = 0;
    int32_t deckHeight = 0;
    int32_t spanLimit = 0;
    int32_t endCount = 2;
    int32_t columns[3] = {0, 0, 0};
    int32_t rows[3] = {1, 1, 1};
    std::vector<Strip> strips[3];
    std::vector<Strip> masks[3];
    int16_t prices[2] = {0, 0};
    uint8_t laneOne = 0;
    uint8_t extraByte = 0;
    char fileName[64] = {};

private:
    void Release();
    bool ReadPart(std::FILE* file, int part, const char* path);
    // The strip entry a cell draws, or none.
    const Strip* StripAt(int part, int row, int index, bool mask) const;
    int Period() const; // (m[0] x c[0]) / 2
    std::string name;
    bool loaded = false;
};

// The bridge models the catalogue found in "SplitBuildings", in file order, the first
// kBridgeTypeLimit of them.
constexpr size_t kBridgeTypeLimit = 50;
extern std::vector<Bridge*> BridgeTypes;
// Reads every "SplitBuildings\\*.bsf"; files that are refused are logged and not offered. Answers
// how many bridges there are.
int LoadBridgeTypes();
void ReleaseBridgeTypes();
