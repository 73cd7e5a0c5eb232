// The template town grown for ten years at the fastest speed, then watched for seven more without
// moving the view: the private cars keep coming into the view, as many as while it grew.
#include "support/GrownGame.h"

#include "game/MainApp.h"
#include "host/Random.h"
#include "support/DatagenFolder.h"
#include "transport/vehicles/TrafficGenerator.h"
#include "world/CityState.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace {

using StillViewTrafficGameTest = GrownGameTest;

TEST_F(StillViewTrafficGameTest, TrafficDoesNotDieOutWhileTheViewStandsStill) {
    datatest::LinkedDataFolder data;
    host::srand(7);
    Start(MainApp::kFromTemplate, 0x101, "Lakeside");
    ASSERT_EQ(1u, game->MapReady) << data.Log();
    for (int frame = 0; frame < 12000 && GameDate < 3600; ++frame)
        Frame();
    ASSERT_GE(GameDate, 3600u);
    // The cars on the roads at every second game month of the still years.
    std::string counts;
    int fewest = 1000, samples = 0, total = 0;
    for (int frame = 0; frame < 12000 && GameDate < 3600 + 7 * 360; ++frame) {
        const uint32_t period = GameDate / 60;
        Frame();
        if (GameDate / 60 == period)
            continue;
        const int cars = TrafficGenerator::GetCarCount();
        counts += std::to_string(cars) + " ";
        total += cars;
        ++samples;
        // The first year is the traffic of the growing town running down to the still view's own.
        if (GameDate >= 3600 + 360)
            fewest = std::min(fewest, cars);
    }
    std::printf("cars every second month of the still years: %s\n", counts.c_str());
    ASSERT_GT(samples, 30);
    EXPECT_GE(fewest, 10) << counts;
    EXPECT_GE(total / samples, 20) << counts;
}

} // namespace
