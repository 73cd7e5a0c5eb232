// The game screen's fireworks show: what may start one, the paused city and the dimmed palette while
// it runs, and its end by its timer, also when a modal window was open as the timer fired.
#include "support/ControlsFixture.h"

#include "game/GameSpeed.h"
#include "game/MainApp.h"
#include "platform/DeviceManager.h"
#include "platform/StartupObjects.h"
#include "platform/TimerManager.h"
#include "simulation/events/EventManager.h"
#include "simulation/weather/ParticlePool.h"
#include "support/DatagenFolder.h"
#include "ui/TopWindow.h"
#include "world/CityState.h"

#include <filesystem>
#include <memory>

namespace fs = std::filesystem;

namespace {

class FireworksShowTest : public ControlsTest {
protected:
    void SetUp() override {
        ControlsTest::SetUp();
        fs::create_directory("maps");
        fs::create_directory("SaveGame");
        StartGameSpeed = 5;
        data = std::make_unique<datatest::LinkedDataFolder>();
        game = std::make_unique<MainApp>(MainApp::kFromTemplate, 0x101, "Lakeside");
        // The new city's rank notice: Enter closes it.
        host::Headless()->InjectMessage({MainWindow, WM_KEYDOWN, VK_RETURN, 0, 0, {0, 0}});
        game->Initialize();
        ASSERT_EQ(1u, game->MapReady) << data->Log();
        savedOption = *CityOptionFlags[0];
        *CityOptionFlags[0] = 1;
        ASSERT_EQ(5u, GameSpeed);
    }
    void TearDown() override {
        *CityOptionFlags[0] = savedOption;
        if (game)
            game->Terminate();
        game.reset();
        data.reset();
        ControlsTest::TearDown();
    }
    // The driven clock moved on and the timers delivered, as the loop would.
    static void Pass(uint32_t ms) {
        for (uint32_t i = 0; i < ms; i += 50) {
            Host().AdvanceClock(50);
            TheDeviceManager.CheckEvent();
            Deliver();
        }
    }
    std::unique_ptr<datatest::LinkedDataFolder> data;
    std::unique_ptr<MainApp> game;
    int32_t savedOption = 0;
};

TEST_F(FireworksShowTest, ATimedShowPausesTheCityAndEndsByItsTimer) {
    MainApp& g = *game;
    g.StartFireworks(0.2f);
    EXPECT_EQ(1u, g.FireworksShow);
    EXPECT_EQ(0u, GameSpeed);
    EXPECT_EQ(ParticlePool::kFireworks, TheParticlePool.mode);
    ASSERT_NE(TimerManager::kNone, g.FireworksTimer);
    // A second start changes nothing, the timer included.
    const uint16_t timer = g.FireworksTimer;
    g.StartFireworks(0.2f);
    EXPECT_EQ(timer, g.FireworksTimer);
    Pass(11900);
    EXPECT_EQ(1u, g.FireworksShow);
    Pass(200);
    EXPECT_EQ(0u, g.FireworksShow);
    EXPECT_EQ(TimerManager::kNone, g.FireworksTimer);
    EXPECT_EQ(5u, GameSpeed) << "the speed the show's pause saved";
    EXPECT_LT(TheParticlePool.fade, 0) << "fading out";
}

TEST_F(FireworksShowTest, AShowEndsEvenWhenAModalWindowWasOpenAsItsTimerFired) {
    MainApp& g = *game;
    g.StartFireworks(0.2f);
    // A box opens over the game: it pauses, and the game screen is no longer on top.
    g.PauseForBox();
    ASSERT_EQ(&g, CurrentTopWindow);
    {
        AppWindow box;
        ASSERT_EQ(&box, CurrentTopWindow);
        Pass(12500);
        EXPECT_EQ(TimerManager::kNone, g.FireworksTimer) << "the fired timer is not kept";
        EXPECT_EQ(1u, g.FireworksShow) << "nothing of the game runs under the box";
        EXPECT_EQ(0u, GameSpeed);
    }
    // The box closes and gives its pause back; the show ends at the game screen's next timer.
    ASSERT_EQ(&g, CurrentTopWindow);
    g.ResumeAfterBox();
    Pass(200);
    EXPECT_EQ(0u, g.FireworksShow);
    EXPECT_EQ(5u, GameSpeed);
    EXPECT_LT(TheParticlePool.fade, 0);
}

TEST_F(FireworksShowTest, WhatMayStartAShow) {
    MainApp& g = *game;
    // With the option off a timed show does not start; an open-ended one does, without a timer.
    *CityOptionFlags[0] = 0;
    g.StartFireworks(0.2f);
    EXPECT_EQ(0u, g.FireworksShow);
    EXPECT_EQ(5u, GameSpeed);
    g.StartFireworks(0.0f);
    EXPECT_EQ(1u, g.FireworksShow);
    EXPECT_EQ(TimerManager::kNone, g.FireworksTimer);
    Pass(60000);
    EXPECT_EQ(1u, g.FireworksShow) << "only a stop ends it";
    g.StopFireworks();
    EXPECT_EQ(0u, g.FireworksShow);
    EXPECT_EQ(5u, GameSpeed);
    TheParticlePool.Clear();
    // While it rains there is no show.
    *CityOptionFlags[0] = 1;
    TheEventManager.StartWeather(1, 0.0f);
    g.StartFireworks(0.2f);
    EXPECT_EQ(0u, g.FireworksShow);
    EXPECT_EQ(ParticlePool::kRain, TheParticlePool.mode);
    TheEventManager.StopWeather();
    // A stop without a show leaves the speed alone.
    g.SetGameSpeed(15);
    g.StopFireworks();
    EXPECT_EQ(15u, GameSpeed);
}

} // namespace
