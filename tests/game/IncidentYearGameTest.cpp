// The template town grown at the fastest speed, then a year of it at the slowest with incidents on:
// fires break out at random and the town's fire brigade comes and puts them out.
#include "support/ControlsFixture.h"

#include "game/MainApp.h"
#include "game/overview/PanelMap.h"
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
#include "world/mapview/MapView.h"

#include <filesystem>
#include <map>
#include <memory>
#include <tuple>

namespace {

class IncidentYearGameTest : public ControlsTest {
protected:
    void SetUp() override {
        ControlsTest::SetUp();
        StartGameSpeed = 30;
        LowerMapSurface = CreateOffscreenSurface(ScreenWidth, ScreenHeight, 0, DDSCAPS_SYSTEMMEMORY);
    }
    void TearDown() override {
        if (game) {
            game->Terminate();
            game.reset();
        }
        GameFile::ReleaseCity();
        TileRequestBag.Clear();
        SafeRelease(LowerMapSurface);
        if (savedBox_)
            TheEventSeams.showBox = savedBox_;
        ControlsTest::TearDown();
    }
    void Frame() {
        Host().AdvanceClock(50);
        TheDeviceManager.CheckEvent();
        Deliver();
        game->UpdateFrame();
    }

    // The frame with the fire in the middle, for a person to look at.
    bool TakePicture(int x, int y) {
        const POINT c = PanelMap::ViewCentreFor(x, y);
        TheMapView.SetViewCenter(c.x, c.y);
        TheMapView.Redraw(0, 0, nullptr, 1);
        for (int i = 0; i < 3; ++i)
            Frame();
        std::filesystem::create_directories(ZV_TEST_OUTPUT_DIR);
        const std::string path = std::string(ZV_TEST_OUTPUT_DIR) + "/fire_fought.bmp";
        return SaveSurfaceBmp(BackBuffer, path.c_str(), ScreenPalette) != 0;
    }

    uint16_t (*savedBox_)(uint16_t, uint16_t, const char*) = nullptr;
    std::unique_ptr<MainApp> game;
};

TEST_F(IncidentYearGameTest, AYearOfAGrownTownBringsFiresThatTheFireBrigadePutsOut) {
    datatest::LinkedDataFolder data;
    host::srand(11);
    game = std::make_unique<MainApp>(MainApp::kFromTemplate, 0x101, "Lakeside");
    Host().InjectMessage({MainWindow, WM_KEYDOWN, VK_RETURN, 0, 0, {0, 0}}); // the rank notice
    game->Initialize();
    ASSERT_EQ(1u, game->MapReady) << data.Log();
    TheLevelSeams.showNotice = nullptr;
    savedBox_ = TheEventSeams.showBox;
    TheEventSeams.showBox = [](uint16_t, uint16_t, const char*) -> uint16_t { return 1; };
    // Random incidents need a town of 5000 people.
    for (int frame = 0; frame < 20000 && Census.values[series::kPopulation][0] < 5000.0f; ++frame)
        Frame();
    ASSERT_GE(Census.values[series::kPopulation][0], 5000.0f) << "day " << GameDate;

    // A year at one day a second: an incident's timer is 30 days, so responders have 30 seconds.
    game->SetGameSpeed(1);
    const uint32_t start = GameDate;
    // Each fire by where and when it started: whether it ended and how many fire engines came.
    std::map<std::tuple<int, int, uint32_t>, std::pair<bool, int>> fires;
    std::map<const AccidentBase*, std::tuple<int, int, uint32_t>> running;
    bool shot = false;
    POINT shotAt{-1, -1};
    for (int frame = 0; frame < 9000 && GameDate < start + 360; ++frame) {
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
            if (!shot && a->arrivedFire > 0 && !a->finished)
                shotAt = POINT{a->x, a->y};
        }
        running = now;
        if (!shot && shotAt.x >= 0)
            shot = TakePicture(shotAt.x, shotAt.y);
    }
    EXPECT_GE(GameDate, start + 360);
    int ended = 0, fought = 0;
    for (const auto& [key, f] : fires) {
        ended += f.first ? 1 : 0;
        fought += f.first && f.second > 0 ? 1 : 0;
    }
    EXPECT_GE(fires.size(), 2u) << "fires in a year";
    EXPECT_GE(fought, 1) << ended << " of " << fires.size() << " fires ended";
    EXPECT_GE(fought * 2, ended) << "most fires that ended were fought";
}

} // namespace
