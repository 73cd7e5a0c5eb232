// A city founded on a generated template opens with the statistics of what stands on it: the
// homes, shops and works of its town count as population, commerce, industry, jobs and zoned land
// from the first frame, so the tutorial and the panels speak of the town the player sees.
#include "support/GrownGame.h"

#include "game/MainApp.h"
#include "simulation/economy/CensusSeries.h"
#include "support/Mutator.h"
#include "support/PlayFolder.h"
#include "world/CensusData.h"
#include "world/buildings/BuildingInfo.h"
#include "world/buildings/BuildingUnitClass.h"
#include "world/mapview/MapView.h"
#include "world/units/MapUnit.h"

#include <algorithm>

namespace {

class TownCensusGameTest : public GrownGameTest {};

// What the zoned buildings standing on the map stand for, tile by tile.
struct TownCensusStanding {
    double population = 0, commerce = 0, industry = 0;
    int tiles[4] = {};
};

TownCensusStanding TownCensusOfBuildings() {
    TownCensusStanding s;
    for (void* p = BuildingUnitPool.First(); p; p = BuildingUnitPool.Next()) {
        auto* b = static_cast<BuildingUnitClass*>(p);
        BuildingInfo info{};
        b->GetInfo(&info, kInfoAll);
        if (info.zone == 0)
            continue;
        TilePoint16 first{}, last{};
        b->GetArea(&first, &last);
        const double density = std::clamp<int>(info.capacity, 1, 255);
        for (int y = first.y; y <= last.y; ++y)
            for (int x = first.x; x <= last.x; ++x) {
                const int use = TheMapView.Cell(x, y)->LandUse();
                if (use < 1 || use > 3)
                    continue;
                ++s.tiles[use];
                (use == 1   ? s.population
                 : use == 2 ? s.commerce
                            : s.industry) += use == 1 ? 0.5 * density : density;
            }
    }
    return s;
}

TEST_F(TownCensusGameTest, AFoundedTownOpensWithTheFiguresOfItsBuildings) {
    PlayFolder play("zv-town-census");
    ASSERT_TRUE(play.Made());
    for (const char* name : {"Lakeside", "Rivermouth"}) {
        SCOPED_TRACE(name);
        Start(MainApp::kFromTemplate, 0x101, name);
        ASSERT_EQ(1u, game->MapReady) << mutate::ReadFile("error.lst");
        const float(&v)[CensusData::kSeries][CensusData::kColumns] = Census.values;
        const TownCensusStanding s = TownCensusOfBuildings();
        ASSERT_GT(s.tiles[1], 0);
        ASSERT_GT(s.tiles[2], 0);
        ASSERT_GT(s.tiles[3], 0);
        // Every residential, commercial and industrial tile is counted; those under a building are
        // a part of them (the rest is zoned land left for the city to grow into).
        int zoned[4] = {};
        for (int y = 0; y < TheMapView.height; ++y)
            for (int x = 0; x < TheMapView.width; ++x)
                if (const int use = TheMapView.Cell(x, y)->LandUse(); use >= 1 && use <= 3)
                    ++zoned[use];
        for (int use = 1; use <= 3; ++use) {
            EXPECT_EQ(static_cast<float>(zoned[use]), v[series::kCounts][use]) << use;
            EXPECT_LE(s.tiles[use], zoned[use]) << use;
        }
        EXPECT_GE(v[series::kCounts][series::kZoned], static_cast<float>(zoned[1] + zoned[2] + zoned[3]));
        EXPECT_NEAR(s.population, v[series::kPopulation][0], 1e-3 * s.population);
        EXPECT_NEAR(s.commerce, v[series::kCommerce][0], 1e-3 * s.commerce);
        EXPECT_NEAR(s.industry, v[series::kIndustry][0], 1e-3 * s.industry);
        // The town's people want work and shops, and its shops and works offer them.
        EXPECT_GT(v[series::kWorkersToPlace][0], 0.0f);
        EXPECT_GT(v[series::kJobsOffered][0], 0.0f);
        EXPECT_GT(v[series::kShopCapacity][0], 0.0f);
        EXPECT_GT(v[series::kSchoolPlacesNeeded][0], 0.0f);
        End();
    }
}

} // namespace
