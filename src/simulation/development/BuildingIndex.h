// The grown buildings by zone, level and value: every loaded building type of zone class 1..3, level
// 1..3 and value 1..255 sorted by the three, and per row (zone, level) and density the last sorted
// position whose value is at most that density, so a tile finds its candidates with one lookup.
#pragma once

#include <cstdint>
#include <vector>

class BuildingType;
struct _MapUnit;

class BuildingIndex {
public:
    static constexpr int kRows = 9;
    static constexpr int kColumns = 256;

    BuildingIndex() { Clear(); }
    // From a building type table in table order.
    void Build(const std::vector<BuildingType*>& types);
    void Clear();
    // 1 and the window of sorted positions for the tile's zone and density, or 0.
    int CandidateRange(const _MapUnit* tile, int* start, int* count) const;

    std::vector<BuildingType*> SortedTypes;
    int32_t Index[kRows][kColumns] = {};
};

extern BuildingIndex TheBuildingIndex;

// Builds the index from the game's building catalogue.
void BuildBuildingIndex(const std::vector<BuildingType*>& types);
int CandidateRange(const _MapUnit* tile, int* start, int* count);
