// The game screen running the 128 x 128 template town (a street grid with all three zones) at the
// fastest speed for ten game years: the land develops and buildings grow in every zone, the population
// rises, and the same seed gives the same city.
#include "support/GrownGame.h"

#include "game/MainApp.h"
#include "host/Random.h"
#include "host/Release.h"
#include "platform/DeviceManager.h"
#include "platform/StartupObjects.h"
#include "platform/graphics/Display.h"
#include "platform/memory/PointBag.h"
#include "simulation/CityLevel.h"
#include "simulation/economy/CensusSeries.h"
#include "simulation/events/EventManager.h"
#include "support/DatagenFolder.h"
#include "world/CensusData.h"
#include "world/CityState.h"
#include "world/GameFile.h"
#include "world/buildings/BuildingUnitClass.h"
#include "world/mapview/MapView.h"

#include <memory>
#include <string>
#include <vector>

namespace {

struct Grown {
    int byZone[4] = {};
    int total = 0;
    std::vector<float> population; // at the end of every year
    std::string city;              // every cell's bytes and what stands on it
};

class CityGrowthGameTest : public GrownGameTest {
protected:
    Grown RunTenYears(unsigned seed) {
        host::srand(seed);
        Start(MainApp::kFromTemplate, 0x101, "Lakeside");
        EXPECT_EQ(1u, game->MapReady);
        EXPECT_EQ(128, TheMapView.width);
        Grown g;
        for (int frame = 0; frame < 12000 && GameDate < 3600; ++frame) {
            const uint32_t year = GameDate / 360;
            Frame();
            if (GameDate / 360 != year)
                g.population.push_back(Census.values[series::kPopulation][0]);
        }
        EXPECT_GE(GameDate, 3600u);
        for (int i = 0; i < TheMapView.width * TheMapView.height; ++i) {
            const _MapUnit& c = TheMapView.cells[i];
            const int use = c.LandUse();
            if (use >= 1 && use <= 3 && c.unit != 0 && MapView::IsCellCode(c.unit) &&
                (c.unit & 0xC000) == 0) {
                ++g.byZone[use];
                ++g.total;
            }
            g.city.append(reinterpret_cast<const char*>(c.bytes), sizeof c.bytes);
            g.city.push_back(static_cast<char>(TheMapView.vitality[i]));
            const uintptr_t word = MapView::IsCellCode(c.unit) ? c.unit : 1;
            g.city.append(reinterpret_cast<const char*>(&word), sizeof word);
        }
        for (void* p = BuildingUnitPool.First(); p; p = BuildingUnitPool.Next()) {
            auto* b = static_cast<BuildingUnitClass*>(p);
            const char record[6] = {static_cast<char>(b->x),         static_cast<char>(b->y),
                                    static_cast<char>(b->direction), static_cast<char>(b->stage),
                                    static_cast<char>(b->state),     0};
            g.city.append(record, sizeof record);
            if (b->GetState() != 1)
                continue;
            const _MapUnit* anchor = TheMapView.Cell(b->x, b->y);
            const int use = anchor ? anchor->LandUse() : 0;
            if (use >= 1 && use <= 3) {
                ++g.byZone[use];
                ++g.total;
            }
        }
        End();
        return g;
    }
};

TEST_F(CityGrowthGameTest, TheTownGrowsInEveryZoneOverTenYearsTheSameForTheSameSeed) {
    datatest::LinkedDataFolder data;
    // The town's people draw random incidents on the event manager's running count of updates,
    // which the second city continues from the first: the two are grown without them.
    static constexpr int32_t kNoIncidents = 0;
    struct Restore {
        const int32_t* incidents = TheEventManager.accidentSwitch;
        ~Restore() { TheEventManager.accidentSwitch = incidents; }
    } restore;
    TheEventManager.accidentSwitch = &kNoIncidents;
    const Grown first = RunTenYears(7);
    EXPECT_GT(first.total, 100) << data.Log();
    for (int use = 1; use <= 3; ++use)
        EXPECT_GT(first.byZone[use], 0) << "land use " << use;
    ASSERT_GE(first.population.size(), 9u);
    EXPECT_GT(first.population.back(), first.population[1]);
    EXPECT_GT(first.population[1], 0.0f);
    const Grown again = RunTenYears(7);
    EXPECT_EQ(first.total, again.total);
    EXPECT_TRUE(first.city == again.city) << "the same seed grew another city";
}

} // namespace
