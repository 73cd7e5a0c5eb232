// Objects of static storage at the end of a process: a tool or a test that stops with the station
// catalogue still loaded destroys its entries after everything made since start-up, the registry that
// lists them included. Under the sanitizers the child must end clean.
#include "transport/transit/StationCatalogue.h"
#include "transport/transit/TransitStationType.h"
#include "world/buildings/BuildingInfo.h"
#include "world/buildings/BuildingType.h"
#include "world/units/StationTypes.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace {

// One building type of each station category; made at start-up, so they outlive the catalogue.
struct StationBuildings {
    StationBuildings() {
        const uint8_t categories[] = {kCategoryBusStop, kCategoryTrainStation, kCategoryRapidStation,
                                      kCategoryAirport};
        for (BuildingType& t : types) {
            t.XSize = t.YSize = 2;
            t.info.category = categories[&t - types];
            std::snprintf(t.kindName, sizeof t.kindName, "station%d", t.info.category);
        }
    }
    std::vector<BuildingType*> List() {
        std::vector<BuildingType*> list;
        for (BuildingType& t : types)
            list.push_back(&t);
        return list;
    }
    BuildingType types[4] = {BuildingType(BuildingType::Module), BuildingType(BuildingType::Module),
                             BuildingType(BuildingType::Module), BuildingType(BuildingType::Module)};
};

// Made before any station type exists, as the game screen's own catalogue is.
StationBuildings EarlyBuildings;
StationCatalogue EarlyCatalogue;

} // namespace

TEST(StaticExitTest, AProcessEndingWithTheStationCatalogueLoadedEndsClean) {
    EXPECT_EXIT(
        {
            EarlyCatalogue.Load(EarlyBuildings.List());
            const bool loaded = EarlyCatalogue.stops.size() == 1 && EarlyCatalogue.stations.size() == 2 &&
                                EarlyCatalogue.airports.size() == 1 && AllStationTypes().size() >= 4;
            std::exit(loaded ? 0 : 2);
        },
        ::testing::ExitedWithCode(0), "");
}
