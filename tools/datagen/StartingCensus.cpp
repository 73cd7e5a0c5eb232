#include "StartingCensus.h"

#include "simulation/development/DevelopManager.h"
#include "simulation/economy/MapAction.h"
#include "world/buildings/BuildingInfo.h"
#include "world/buildings/BuildingUnitClass.h"
#include "world/mapview/MapView.h"
#include "world/units/MapUnit.h"
#include "world/units/UnitBaseClass.h"

#include <algorithm>

namespace datagen {
namespace {

// A laid building is the player's until it is marked grown: only grown ones count as homes, shops
// and works, and only they may give way to a bigger one later.
void SettleZonedBuildings() {
    for (int y = 0; y < TheMapView.height; ++y)
        for (int x = 0; x < TheMapView.width; ++x) {
            _MapUnit* tile = TheMapView.Cell(x, y);
            const int use = tile->LandUse();
            if (use < 1 || use > 3)
                continue;
            UnitBaseClass* unit = UnitOfWord(tile->unit);
            if (!unit || unit->type != UnitBaseClass::Building)
                continue;
            auto* building = static_cast<BuildingUnitClass*>(unit);
            BuildingInfo info{};
            building->GetInfo(&info, kInfoAll);
            if (info.zone == 0)
                continue;
            building->state = 1;
            const int density = std::clamp<int>(info.capacity, 1, 255);
            tile->At(14) = static_cast<uint8_t>(std::max<int>(tile->At(14), density));
        }
}

// The pass's own step less the growth: the zone's services counted and its land value stored.
void CountOnly(_MapUnit* tile, int x, int y, int kindIndex) {
    TheMapAction.TallyServices(tile, tile->At(21));
    DevelopManager::StoreLandValue(tile, x, y, kindIndex);
}

} // namespace

void TakeStartingCensus() {
    SettleZonedBuildings();
    const auto step = DevelopManager::TileStep;
    DevelopManager::TileStep = CountOnly;
    DevelopManager::PassCursor = 0;
    TheMapAction.Aggregate(4);
    const int tiles = TheMapView.width * TheMapView.height;
    while (DevelopManager::UpdateTilesPlain(tiles + 1) == 0) {
    }
    // What the game's close of a pass publishes: the counts, the figures and the demand.
    TheMapAction.Aggregate(1);
    TheMapAction.Aggregate(3);
    TheMapAction.Aggregate(5);
    DevelopManager::TileStep = step;
    DevelopManager::PassCursor = 0;
    DevelopManager::PassCount = 0;
}

} // namespace datagen
