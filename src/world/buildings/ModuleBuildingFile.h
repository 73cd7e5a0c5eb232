// The building description (".mdl") as its readers and its writer see it: the game's module building
// type and the building editor read and write it through this one record, so that every file the editor
// saves is one the game loads.
#pragma once

#include "world/buildings/BuildingInfo.h"

#include <cstdint>
#include <cstdio>
#include <vector>

struct ModuleBuildingFile {
    // The header of the current writer; its fifth word marks the floor lines with offsets.
    static constexpr const char* kHeader = "ZORVA DESCRIPTION 101 TYPE: MODULEBUILDING-B";
    static constexpr const char* kVersion2Word = "MODULEBUILDING-B";
    // The widest and deepest grid a description may hold: the editor's grid, and so every reserved
    // site, every description it saves and every one the game loads.
    static constexpr int kMaxSide = 100;

    // What a reader accepts beyond the format itself.
    struct Rules {
        const char* who = "ModuleBuilding";   // the start of every log line
        int maxX = kMaxSide, maxY = kMaxSide; // X lies in 1 .. maxX, Y in 1 .. maxY
        int maxFloors = 64;                   // F lies in 1 .. maxFloors
        // The header's fifth word decides whether the floor lines carry the two offsets; without this
        // every floor line is read with them.
        bool honourVersion = false;
        // A description that ends early keeps what was read (empty beyond it, logged) instead of being
        // refused.
        bool keepWhenCut = false;
        // Read the information block (otherwise the file ends after the floors for this reader).
        bool readInfo = true;
        // The zone of a zone word not in the list.
        uint8_t unknownZone = 0;
    };

    int32_t version = 2;
    int32_t X = 0, Y = 0, F = 0;
    int32_t baseHeight = 0;
    // Floor-major, rows of X: cells[(f * Y + y) * X + x], bits 5-15 module number, 2-4 Z-swap mark,
    // 0-1 direction.
    std::vector<uint16_t> cells;
    // Per floor: own height (the step from the floor below), X offset, Y offset.
    std::vector<uint16_t> height, offsetX, offsetY;
    bool hasInfo = false;
    BuildingInfo info{};
    bool hasSurface = false;
    std::vector<uint16_t> ground; // rows of X

    // Sizes every array for X, Y and F, all zero.
    void Resize(int32_t x, int32_t y, int32_t f);
    uint16_t& Cell(int f, int x, int y) { return cells[(static_cast<size_t>(f) * Y + y) * X + x]; }
    uint16_t Cell(int f, int x, int y) const { return cells[(static_cast<size_t>(f) * Y + y) * X + x]; }
    uint16_t& Ground(int x, int y) { return ground[static_cast<size_t>(y) * X + x]; }

    // True when read (a cut-short file kept under keepWhenCut counts as read); false, with a log line
    // naming `path`, when refused.
    bool Read(std::FILE* file, const char* path, const Rules& rules);
    // The current writer's form: version 2 tokens and floor lines, "infoblock2" when hasInfo (an empty
    // name is written as "(null)"), then "surface" (empty ground when there is none). True when every
    // byte was written.
    bool Write(std::FILE* file) const;
};

// A module cell as its four characters (the fourth the byte of direction and mark) and a blank.
void EncodeModuleToken(uint16_t cell, char out[6]);
// A ground cell as its five digits and a blank.
void EncodeSurfaceToken(uint16_t ground, char out[7]);
