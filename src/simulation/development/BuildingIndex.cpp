/*
 * Reads zone, grade and capacity of the building types, sorts the accepted ones and walks the list
 * once to fill the lookup grid. CandidateRange then turns a tile's land use and density into a
 * window of sorted positions. Clear fills the grid with -1, so a lookup before Build returns 0.
 * The free functions at the end work on the one shared index.
 */
#include "simulation/development/BuildingIndex.h"

#include "simulation/development/DevelopManager.h"
#include "world/buildings/BuildingInfo.h"
#include "world/buildings/BuildingType.h"
#include "world/units/MapUnit.h"

#include <algorithm>

BuildingIndex TheBuildingIndex;

void BuildingIndex::Clear() {
    SortedTypes.clear();
    for (auto& row : Index)
        std::fill(std::begin(row), std::end(row), -1);
}

void BuildingIndex::Build(const std::vector<BuildingType*>& types) {
    struct Record {
        BuildingType* type;
        int zone, level, value;
    };
    std::vector<Record> records;
    for (BuildingType* t : types) {
        // A null entry ends the table; types after it are not read.
        if (!t)
            break;
        BuildingInfo info{};
        t->GetInfo(&info, kInfoZone | kInfoGrade | kInfoCapacity);
        if (info.zone >= 1 && info.zone <= 3 && info.grade >= 1 && info.grade <= 3 && info.capacity >= 1 &&
            info.capacity <= 255)
            records.push_back({t, info.zone, info.grade, info.capacity});
    }
    std::stable_sort(records.begin(), records.end(), [](const Record& a, const Record& b) {
        if (a.zone != b.zone)
            return a.zone < b.zone;
        if (a.level != b.level)
            return a.level < b.level;
        return a.value < b.value;
    });
    SortedTypes.clear();
    for (const Record& r : records)
        SortedTypes.push_back(r.type);
    // The cursor p runs on across all nine rows. This works because the records are sorted in the
    // same order and their values fit the columns, so each row uses up its own records.
    size_t p = 0;
    for (int z = 1; z <= 3; ++z)
        for (int l = 1; l <= 3; ++l) {
            int32_t* row = Index[3 * (z - 1) + (l - 1)];
            row[0] = static_cast<int32_t>(p);
            int32_t last = -1;
            for (int d = 1; d < kColumns; ++d) {
                while (p < records.size() && records[p].zone == z && records[p].level == l &&
                       records[p].value == d) {
                    last = static_cast<int32_t>(p);
                    ++p;
                }
                row[d] = last;
            }
        }
}

int BuildingIndex::CandidateRange(const _MapUnit* tile, int* start, int* count) const {
    const int k = DevelopManager::ZoneKindIndex(tile->LandUse());
    const int density = tile->At(14);
    if (k < 0 || density == 0)
        return 0;
    // Growth asks for the first level only.
    const int32_t* row = Index[3 * k];
    const int i = row[std::min(density, kColumns - 1)];
    if (i < 0 || i >= static_cast<int>(SortedTypes.size()))
        return 0;
    // The window ends at i and reaches back half the row. With f = 10, g = 19 and i = 17, start is
    // 13 and count 5; with i = 12, start stops at 10 and count is 3.
    const int f = row[0], g = row[kColumns - 1];
    *start = std::max(f, i - (g - f) / 2);
    *count = i - *start + 1;
    return 1;
}

void BuildBuildingIndex(const std::vector<BuildingType*>& types) {
    TheBuildingIndex.Build(types);
}

int CandidateRange(const _MapUnit* tile, int* start, int* count) {
    return TheBuildingIndex.CandidateRange(tile, start, count);
}
