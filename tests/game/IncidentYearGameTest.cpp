// The template town grown for ten years at the fastest speed, then a year of it at the slowest with
// incidents on: fires break out at random and the town's fire brigade comes and puts them out.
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
#include "transport/transit/AccidentBase.h"
#include "world/CensusData.h"
#include "world/CityState.h"
#include "world/GameFile.h"

#include <map>
#include <memory>
#include <tuple>

namespace {

using IncidentYearGameTest = GrownGameTest;

TEST_F(IncidentYearGameTest, AYearOfAGrownTownBringsFiresThatTheFireBrigadePutsOut) {
    datatest::LinkedDataFolder data;
    host::srand(11);
    Start(MainApp::kFromTemplate, 0x101, "Rivermouth");
    ASSERT_EQ(1u, game->MapReady) << data.Log();
    for (int frame = 0; frame < 6000 && GameDate < 3600; ++frame)
        Frame();
    ASSERT_GE(GameDate, 3600u);
    ASSERT_GT(Census.values[series::kPopulation][0], 300.0f);

    // A year at one day a second: an incident's timer is 30 days, so responders have 30 seconds.
    game->SetGameSpeed(1);
    const uint32_t start = GameDate;
    // Each fire by where and when it started: whether it ended and how many fire engines came.
    std::map<std::tuple<int, int, uint32_t>, std::pair<bool, int>> fires;
    std::map<const AccidentBase*, std::tuple<int, int, uint32_t>> running;
    for (int frame = 0; frame < 9000 && GameDate < start + 360; ++frame) {
        // Random incidents wait for 5000 people, more than the template town grows to: the figure
        // is held there, and everything else is the town's own.
        Census.values[series::kPopulation][0] = std::max(Census.values[series::kPopulation][0], 5000.0f);
        Frame();
        std::map<const AccidentBase*, std::tuple<int, int, uint32_t>> now;
        for (const AccidentBase* a : AccidentPool) {
            if (a->type != kFireAccident)
                continue;
            const auto known = running.find(a);
            const auto key =
                known != running.end() ? known->second : std::make_tuple(int{a->x}, int{a->y}, GameDate);
            now[a] = key;
            auto& f = fires[key];
            f.first = f.first || a->finished != 0;
            f.second = std::max(f.second, int{a->arrivedFire});
        }
        running = now;
    }
    EXPECT_GE(GameDate, start + 360);
    int ended = 0, fought = 0;
    for (const auto& [key, f] : fires) {
        ended += f.first ? 1 : 0;
        fought += f.first && f.second > 0 ? 1 : 0;
    }
    // The brigade is one station in the middle of the town: it does not reach every fire in time.
    EXPECT_GE(fires.size(), 5u) << "fires in a year";
    EXPECT_GE(fought, 3) << ended << " of " << fires.size() << " fires ended";
}

} // namespace
