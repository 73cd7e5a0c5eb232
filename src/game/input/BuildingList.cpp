/*
 * Counts the standing buildings by type in one walk over the building pool, stores the counts in
 * catalogue order and writes them as a comma-separated table. The stored counts are renewed even
 * when the file cannot be opened.
 */
#include "game/input/BuildingList.h"

#include "game/GameWorldSetup.h"
#include "host/FileSystem.h"
#include "world/buildings/BuildingCatalogue.h"
#include "world/buildings/BuildingType.h"
#include "world/buildings/BuildingUnitClass.h"

#include <cstdio>
#include <map>

std::vector<int> BuildingKindCount;

int ExportBuildingList() {
    std::map<const BuildingType*, int> counts;
    for (void* p = BuildingUnitPool.First(); p; p = BuildingUnitPool.Next())
        ++counts[static_cast<BuildingUnitClass*>(p)->buildingType];
    // Zeroes first, so kinds without a building read 0 and the list is as long as the catalogue.
    BuildingKindCount.assign(GameBuildings.types.size(), 0);
    for (size_t k = 0; k < GameBuildings.types.size(); ++k)
        if (const auto found = counts.find(GameBuildings.types[k]); found != counts.end())
            BuildingKindCount[k] = found->second;
    std::FILE* file = host::OpenFile("BDNList.csv", "wb");
    if (!file)
        return 0;
    std::fputs("數量,建築名稱,長(x),寬(y),位址,檔名\n", file);
    unsigned number = 0;
    for (BuildingType* type : GameBuildings.types) {
        // Raised before the null test, so an empty slot uses up its number; the eleventh slot
        // prints as [B].
        ++number;
        if (!type)
            continue;
        const auto found = counts.find(type);
        // The fourth column only has to tell the kinds apart: their place in the list.
        std::fprintf(file, "%d,%s,%03d,%03d,[%X],%s\n", found == counts.end() ? 0 : found->second,
                     type->info.name, type->GetXSize(0), type->GetYSize(0), number, type->kindName);
    }
    std::fclose(file);
    return 1;
}
