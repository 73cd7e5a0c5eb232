// What one city leaves for the next one the program opens: the weather's first chance is counted from
// the start of the new city, and an incident a saved city brings back plays as it did when it broke out.
#include "support/GrownGame.h"

#include "game/MainApp.h"
#include "host/Random.h"
#include "simulation/economy/CensusSeries.h"
#include "simulation/events/EventManager.h"
#include "simulation/incidents/AccidentEffects.h"
#include "support/Mutator.h"
#include "support/PlayFolder.h"
#include "transport/transit/AccidentBase.h"
#include "transport/vehicles/EffectDUnitClass.h"
#include "world/CensusData.h"
#include "world/CityState.h"
#include "world/GameFile.h"
#include "world/buildings/FootprintSprite.h"
#include "world/mapview/MapView.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace {

class SecondCityGameTest : public GrownGameTest {
protected:
    // One second of the game's clock in one frame: the event manager's update runs once.
    void Second() {
        Host().AdvanceClock(1000);
        TheDeviceManager.CheckEvent();
        Deliver();
        game->UpdateFrame();
    }
};

TEST_F(SecondCityGameTest, TheWeatherOfASecondCityWaitsItsOwnTime) {
    PlayFolder play("zv-second-city");
    ASSERT_TRUE(play.Made());
    host::srand(5);
    // A first city played at the slowest speed for longer than the weather's longest wait: its
    // population stays far below what random events need, so nothing comes of the count.
    Start(MainApp::kFromTemplate, 0x101, "Lakeside");
    ASSERT_EQ(1u, game->MapReady) << mutate::ReadFile("error.lst");
    game->SetGameSpeed(1);
    const uint32_t before = TheEventManager.updateCount;
    for (int i = 0; i < 2000 && TheEventManager.updateCount < before + 400; ++i)
        Second();
    ASSERT_GE(TheEventManager.updateCount, before + 400);
    EXPECT_EQ(0, TheEventManager.weatherRunning);
    End();

    // The second city is big enough for random events: its population is held at the least they need.
    // The weather's chance comes at the countdown and is drawn again then (whether it rains also takes
    // the weather switch of the options, which the title sets).
    Start(MainApp::kFromTemplate, 0x101, "Lakeside");
    ASSERT_EQ(1u, game->MapReady) << mutate::ReadFile("error.lst");
    const uint32_t start = TheEventManager.updateCount;
    const uint32_t first = TheEventManager.weatherCountdown;
    EXPECT_GE(first, start + 120) << "the weather's chance is long past as the city begins";
    EXPECT_LT(first, start + 300);
    int drawnAgain = -1;
    for (int i = 0; i < 2000 && drawnAgain < 0 && TheEventManager.updateCount < start + 320; ++i) {
        Census.values[series::kPopulation][0] = std::max(Census.values[series::kPopulation][0], 5000.0f);
        Second();
        if (TheEventManager.weatherCountdown != first)
            drawnAgain = static_cast<int>(TheEventManager.updateCount - start);
    }
    EXPECT_GE(drawnAgain, 120) << "the chance came as the city began";
    EXPECT_GE(drawnAgain, 0) << "no chance in 320 updates";
}

// The fire's effect units and, for each, the last frame it plays and the frames of its sheet.
std::vector<std::pair<int, int>> FireFrames() {
    std::vector<std::pair<int, int>> frames;
    for (const AccidentBase* a : AccidentPool) {
        if (a->type != kFireAccident)
            continue;
        for (const DUnitBaseClass* u = a->chain; u; u = u->nextOnCell)
            if (u->tag != 0) {
                const auto* e = static_cast<const EffectDUnitClass*>(u);
                frames.emplace_back(e->lastFrame, e->sprite ? e->sprite->columns * e->sprite->rows : 0);
            }
    }
    return frames;
}

TEST_F(SecondCityGameTest, AFireOfASavedCityBurnsOnEveryFrameOfItsSheet) {
    PlayFolder play("zv-saved-fire");
    ASSERT_TRUE(play.Made());
    host::srand(9);
    Start(MainApp::kFromTemplate, 0x101, "Lakeside");
    ASSERT_EQ(1u, game->MapReady) << mutate::ReadFile("error.lst");
    // The town grows until something stands that can burn.
    int fx = -1, fy = -1;
    for (int frame = 0; frame < 3000 && fx < 0; ++frame) {
        Frame();
        if (frame % 50 != 0)
            continue;
        for (int y = 1; y < TheMapView.height - 1 && fx < 0; ++y)
            for (int x = 1; x < TheMapView.width - 1 && fx < 0; ++x)
                if (CanFireStart(x, y) != 0)
                    fx = x, fy = y;
    }
    ASSERT_GE(fx, 0) << "nothing that can burn";
    ASSERT_EQ(1, TheEventManager.CreateAccident(fx, fy, kFireAccident));
    const auto burning = FireFrames();
    ASSERT_FALSE(burning.empty());
    for (const auto& [last, sheet] : burning) {
        EXPECT_GT(sheet, 1);
        EXPECT_EQ(sheet, last);
    }
    ASSERT_EQ(1, TheGameFile.SaveGame("Burning", 0)) << mutate::ReadFile("error.lst");
    End();

    Start(MainApp::kSavedCity, 0, "Burning");
    ASSERT_EQ(1u, game->MapReady) << mutate::ReadFile("error.lst");
    const auto restored = FireFrames();
    ASSERT_EQ(burning.size(), restored.size()) << "the fire did not come back";
    for (const auto& [last, sheet] : restored) {
        EXPECT_GT(sheet, 1);
        EXPECT_EQ(sheet, last) << "the restored fire plays " << last << " of " << sheet << " frames";
    }
    // And it runs through them as the city goes on.
    int highest = 0;
    for (int frame = 0; frame < 80; ++frame) {
        Frame();
        for (const AccidentBase* a : AccidentPool)
            if (a->type == kFireAccident)
                for (const DUnitBaseClass* u = a->chain; u; u = u->nextOnCell)
                    if (u->tag != 0)
                        highest = std::max<int>(highest, static_cast<const EffectDUnitClass*>(u)->frame);
    }
    EXPECT_GT(highest, 1) << "the restored fire stays on its first frame";
}

} // namespace
