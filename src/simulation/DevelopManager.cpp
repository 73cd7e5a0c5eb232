// The land development manager. The pass over the tiles is real; the building units' and the
// zoning tools' calls do nothing yet.
#include "simulation/DevelopManager.h"

#include "simulation/economy/CensusSeries.h"
#include "simulation/economy/MapAction.h"
#include "world/CensusData.h"
#include "world/mapview/MapView.h"
#include "world/units/MapUnit.h"

int32_t DevelopManager::DevelopLevel[3] = {2, 2, 2};
int32_t DevelopManager::DevelopBias[3] = {0, 0, 0};
int32_t DevelopManager::PassCursor = 0;

namespace {
constexpr int kWaterTerrain = 3;
}

// Keeps nothing of the map; UpdateTiles reads cells and size from TheMapView on every call.
void DevelopManager::Init() {
    for (int k = 0; k < 3; ++k) {
        DevelopLevel[k] = 2;
        DevelopBias[k] = 0;
    }
    PassCursor = 0;
}

int DevelopManager::ZoneKindIndex(int landUse) {
    switch (landUse) {
    case 1:
        return 2;
    case 2:
        return 1;
    case 3:
        return 0;
    default:
        return -1;
    }
}

int DevelopManager::UpdateTiles(int n) {
    const int width = TheMapView.width;
    // Without cells the count is 0, so the first step answers 1 before a null pointer is read.
    const int64_t tiles = TheMapView.cells ? static_cast<int64_t>(width) * TheMapView.height : 0;
    for (int step = 0; step < n; ++step) {
        // The end is noticed one step after the last tile, and the steps left over are dropped.
        // With 100 tiles and n = 60, the first call answers 0 and the second answers 1 after 40
        // tiles.
        if (PassCursor >= tiles) {
            PassCursor = 0;
            return 1;
        }
        _MapUnit& tile = TheMapView.cells[PassCursor];
        // Water is left out of the city's area, but a zoned water tile is still stepped and
        // tallied below.
        if (tile.TerrainKind() != kWaterTerrain)
            Census.values[series::kRunningCounts][series::kCityArea] += 1.0f;
        if (tile.LandUse() != 0) {
            // With a width of 128, cursor 300 is tile x 44, y 2.
            const int x = PassCursor % width, y = PassCursor / width;
            const int k = ZoneKindIndex(tile.LandUse());
            TileDevelop(&tile, x, y, k);
            TheMapAction.TallyTileAt(x, y, k);
        }
        ++PassCursor;
    }
    return 0;
}

void DevelopManager::TileDevelop(_MapUnit* tile, int, int, int) {
    TheMapAction.TallyServices(tile, tile->At(21));
}

void DevelopManager::AddServiceCoverage(BuildingUnitClass*) {}
void DevelopManager::RemoveServiceCoverage(BuildingUnitClass*) {}
void DevelopManager::MarkObjectArea(BuildingUnitClass*) {}
void DevelopManager::RecalcObjectArea(BuildingUnitClass*) {}
void DevelopManager::CalcAssemble(int, int, int, int) {}
void DevelopManager::CalcProximityKind(int, int, int, int, int) {}
