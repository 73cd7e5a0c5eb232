// The game screen running a founded town headless at the fastest speed for two game years: every
// month closes once, the funds move by the booked balance, and the grid's series fill.
#include "support/ControlsFixture.h"

#include "game/MainApp.h"
#include "host/headless/HeadlessBackend.h"
#include "platform/DeviceManager.h"
#include "platform/StartupObjects.h"
#include "simulation/CityLevel.h"
#include "simulation/economy/MapAction.h"
#include "support/DatagenFolder.h"
#include "world/CensusData.h"
#include "world/CityState.h"
#include "world/GameFile.h"
#include "world/mapview/MapView.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <vector>

namespace {

class CityEconomyGameTest : public ControlsTest {
protected:
    void SetUp() override {
        ControlsTest::SetUp();
        StartGameSpeed = 30;
    }
    void TearDown() override {
        if (game) {
            game->Terminate();
            game.reset();
        }
        GameFile::ReleaseCity();
        ControlsTest::TearDown();
    }
    std::unique_ptr<MainApp> game;
};

TEST_F(CityEconomyGameTest, AFoundedTownRunsTwoYearsAtTheFastestSpeed) {
    datatest::LinkedDataFolder data;
    game = std::make_unique<MainApp>(MainApp::kFromTemplate, 0x101, "Lakeside");
    host::Headless()->InjectMessage({MainWindow, WM_KEYDOWN, VK_RETURN, 0, 0, {0, 0}}); // the rank notice
    game->Initialize();
    ASSERT_EQ(1u, game->MapReady) << data.Log();
    ASSERT_EQ(30u, GameSpeed);
    // The town's blocks as its development leaves them (that pass is not built yet): settled plots
    // along the roads with a land value, every other one with people or business on it.
    int zoned = 0;
    for (int i = 0; i < TheMapView.width * TheMapView.height; ++i) {
        _MapUnit& t = TheMapView.cells[i];
        if (t.LandUse() < 1 || t.LandUse() > 3)
            continue;
        t.At(12) = 1;
        t.At(13) = t.At(16) = 48;
        t.At(14) = ++zoned % 2 ? 40 : 0;
    }
    ASSERT_GT(zoned, 100);
    const float(&v)[CensusData::kSeries][CensusData::kColumns] = Census.values;
    std::vector<uint32_t> closes;
    uint32_t month = GameDate / 30;
    float cash = v[31][0], building = v[41][0];
    for (int frame = 0; frame < 4000 && closes.size() < 24; ++frame) {
        Host().AdvanceClock(50);
        TheDeviceManager.CheckEvent();
        Deliver();
        game->UpdateFrame();
        if (TheMapAction.monthMarker != month) {
            month = TheMapAction.monthMarker;
            closes.push_back(month);
            // The rank's ceiling takes what lies above it.
            EXPECT_FLOAT_EQ(std::min(cash + v[32][0] - building, TheCityLevel.maximumFunds), v[31][0])
                << "month " << month;
            EXPECT_EQ(0.0f, v[41][0]);
        }
        cash = v[31][0];
        building = v[41][0];
    }
    // One close a month, none skipped or doubled.
    ASSERT_EQ(24u, closes.size());
    EXPECT_EQ(24u, GameDate / 30);
    for (size_t i = 0; i < closes.size(); ++i)
        EXPECT_EQ(i + 1, closes[i]);
    EXPECT_GT(game->cycle.CycleCount, 10u);
    // The series the economy fills.
    for (int s : {1, 2, 3, 10, 11, 12, 13, 14, 15, 16, 25, 33, 42, 43, 44})
        EXPECT_NE(0.0f, v[s][0]) << "series " << s;
    EXPECT_GT(v[19][0] + v[21][0], 0.0f); // cells short of jobs or of workers
    // The first year's averages; the second year's totals were just cleared by the year's close.
    EXPECT_NE(0.0f, v[32][15]);
    EXPECT_GT(v[33][15], 0.0f);
    EXPECT_EQ(0.0f, v[33][1]);
    for (int column : {0, 1, 2, 3, 10})
        EXPECT_GT(v[49][column], 0.0f) << "count " << column;
    EXPECT_GT(v[1][2] + v[1][13], 0.0f); // the month ring
    EXPECT_GT(v[1][15], 0.0f);           // the first year's average
    // Immigrants settled plots at the emission months.
    int grown = 0;
    for (int i = 0; i < TheMapView.width * TheMapView.height; ++i)
        grown += TheMapView.cells[i].At(18) == 2;
    EXPECT_GT(grown, 0);
}

} // namespace
