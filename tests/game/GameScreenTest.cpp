// The game screen's life cycle on small cities written in the test folder: what each mode starts
// with, what Terminate leaves, the clock and the signals on the driven clock, saving and loading.
#include "support/ControlsFixture.h"

#include "game/GameWorldSetup.h"
#include "game/MainApp.h"
#include "game/dialogs/CityPreview.h"
#include "game/dialogs/LoadCityDialog.h"
#include "platform/DeviceManager.h"
#include "platform/StartupObjects.h"
#include "platform/TimerManager.h"
#include "platform/graphics/ImagePack.h"
#include "simulation/CityLevel.h"
#include "simulation/events/EventManager.h"
#include "simulation/incidents/Accidents.h"
#include "support/DatagenFolder.h"
#include "transport/transit/BusPath.h"
#include "transport/vehicles/CarDUnitClass.h"
#include "transport/vehicles/DUnitSorter.h"
#include "transport/vehicles/TrafficGenerator.h"
#include "transport/vehicles/TrainBaseClass.h"
#include "ui/controls/TextLabel.h"
#include "world/CensusData.h"
#include "world/CityState.h"
#include "world/GameFile.h"
#include "world/mapview/MapView.h"

#include <filesystem>
#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

namespace {

// A size x size city: grass with a band of water, a strip of residential zone and one way cell code.
void WriteCity(const char* name, int templateFlag, int size, uint32_t day, float funds) {
    ASSERT_EQ(1, TheMapView.CreateBlank(size, size));
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            _MapUnit& c = *TheMapView.Cell(x, y);
            if (x < size / 4)
                c.SetTerrain(3, 0);
            else if (y == size / 2)
                c.SetZoning(1, 0);
        }
    TheMapView.SetUnit(size - 1, 0, 0x4000);
    GameDate = day;
    Census.values[31][1] = funds;
    Census.values[49][0] = static_cast<float>(size * size);
    ASSERT_EQ(1, TheGameFile.SaveGame(name, templateFlag));
    GameFile::ReleaseCity();
    GameDate = 0;
}

std::string FileText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string Log() {
    return FileText("error.lst");
}

class GameScreenTest : public ControlsTest {
protected:
    void SetUp() override {
        ControlsTest::SetUp();
        fs::create_directory("maps");
        fs::create_directory("SaveGame");
        StartGameSpeed = 5;
    }
    void TearDown() override {
        if (game) {
            game->Terminate();
            game.reset();
        }
        GameFile::ReleaseCity();
        ControlsTest::TearDown();
    }
    MainApp& Start(uint8_t mode, uint16_t word, const char* name) {
        game = std::make_unique<MainApp>(mode, word, name);
        // A new game opens with the notice of its rank, a city that cannot be made with the notice
        // that says so: Enter closes either.
        if (mode != MainApp::kSavedCity)
            host::Headless()->InjectMessage({MainWindow, WM_KEYDOWN, VK_RETURN, 0, 0, {0, 0}});
        game->Initialize();
        return *game;
    }
    // Moves the driven clock by ms and lets the timers fire, as the loop would.
    static void Pass(uint32_t ms) {
        for (uint32_t i = 0; i < ms; i += 50) {
            Host().AdvanceClock(50);
            TheDeviceManager.CheckEvent();
            Deliver();
        }
    }
    std::unique_ptr<MainApp> game;
};

} // namespace

TEST_F(GameScreenTest, EachModeStartsWithItsSpeedFundsAndDate) {
    InstallGameWorld(); // the files carry the records the game reads
    WriteCity("Bay", 1, 40, 777, 5.0f);
    WriteCity("Kept", 0, 40, 400, 1234.0f);
    struct Case {
        uint8_t mode;
        uint16_t word;
        const char* name;
        uint32_t speed, date;
        float funds;
    };
    const Case cases[] = {
        {MainApp::kFromTemplate, 0x101, "Bay", 5, 0, 2000000.0f},
        {MainApp::kFromTemplate, 0x102, "Bay", 5, 0, 1000000.0f},
        {MainApp::kFromTemplate, 0x103, "Bay", 5, 0, 100000.0f},
        // A saved city keeps its date and its funds from the file.
        {MainApp::kSavedCity, 0, "Kept", 5, 400, 1234.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        Census.values[31][1] = 777.0f;
        MainApp& g = Start(c.mode, c.word, c.name);
        EXPECT_EQ(1u, g.MapReady);
        EXPECT_EQ(40, TheMapView.width);
        EXPECT_EQ(c.speed, GameSpeed);
        EXPECT_EQ(c.date, GameDate);
        EXPECT_FLOAT_EQ(c.funds, Census.values[31][1]);
        g.Terminate();
        game.reset();
    }
}

TEST_F(GameScreenTest, AMapPictureStartsPausedAndTerminateEmptiesEverything) {
    fs::copy(fs::path(ZV_TEST_DATA_DIR) / "maps", "maps",
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    fs::copy(fs::path(ZV_TEST_DATA_DIR) / "Collection", "Collection", fs::copy_options::recursive);
    fs::copy(fs::path(ZV_TEST_DATA_DIR) / "DynamicUnit", "DynamicUnit", fs::copy_options::recursive);
    std::string picture;
    for (const auto& e : fs::directory_iterator("maps"))
        if (e.path().extension() == ".bmp")
            picture = e.path().stem().string();
    ASSERT_FALSE(picture.empty());
    MasterIFC = new ImagePack("Master.ICF", "Collection");
    for (int round = 0; round < 2; ++round) {
        MainApp& g = Start(MainApp::kFromPicture, 0x201, picture.c_str());
        ASSERT_EQ(1u, g.MapReady);
        EXPECT_EQ(0u, GameSpeed);
        EXPECT_GT(TrainKindCount, 0);
        EXPECT_NE(nullptr, TheMapView.sheets.field);
        EXPECT_NE(TimerManager::kNone, g.ClockTimer);
        EXPECT_FALSE(GameWorldEmpty());
        g.Terminate();
        game.reset();
        EXPECT_TRUE(GameWorldEmpty()) << round;
        EXPECT_EQ(nullptr, MapUpperSurface);
        EXPECT_EQ(nullptr, TraceLabel);
    }
    delete MasterIFC;
    MasterIFC = nullptr;
    EXPECT_NE(std::string::npos, Log().find("terminate MainApp"));
}

TEST_F(GameScreenTest, AMissingOrRefusedCityIsToldToThePlayerAndLeavesTheScreenAtItsFirstFrame) {
    std::ofstream("maps/Broken.map", std::ios::binary)
        << "ZORVA DESCRIPTION 101 TYPE: CITYMAP-02\n40 40\nKIND";
    dir_->Write("Strings.txt", "1002\tOK\n1332\tno city [%s]\n");
    for (const char* name : {"Nowhere", "Broken"}) {
        // The notice waits for the player: Enter closes it (Start presses it).
        MainApp& g = Start(MainApp::kFromTemplate, 0x101, name);
        EXPECT_EQ(0u, g.MapReady) << name;
        g.running = 1;
        g.OnIdle();
        EXPECT_EQ(0u, g.running);
        EXPECT_NE(std::string::npos, Log().find(std::string("MainApp: no city [") + name + "]")) << name;
        g.Terminate();
        game.reset();
        EXPECT_TRUE(GameWorldEmpty());
    }
    EXPECT_NE(std::string::npos, Log().find("LoadFile[Broken] refused"));
}

TEST_F(GameScreenTest, TheDateGrowsBySpeedEachSecondAndStandsStillUnderAModalWindow) {
    WriteCity("Bay", 1, 30, 0, 0.0f);
    MainApp& g = Start(MainApp::kFromTemplate, 0x101, "Bay");
    Pass(500); // halfway between two ticks of the clock
    struct Step {
        int speed;
        uint32_t ms;
        uint32_t added;
    };
    for (const Step& s : {Step{1, 3000, 3}, Step{5, 2000, 10}, Step{30, 1000, 30}, Step{0, 4000, 0}}) {
        if (s.speed)
            g.SetGameSpeed(s.speed);
        else
            g.SetGameSpeed(0);
        const uint32_t before = GameDate;
        Pass(s.ms);
        EXPECT_EQ(before + s.added, GameDate) << s.speed;
    }
    g.SetGameSpeed(-1);
    EXPECT_EQ(30u, GameSpeed);
    {
        TopWindow modal(0, 0, 10, 10, 1, nullptr);
        const uint32_t before = GameDate;
        const int ticks = TrafficSignalTicks();
        Pass(3000);
        EXPECT_EQ(before, GameDate);
        EXPECT_EQ(ticks, TrafficSignalTicks());
    }
    const uint32_t before = GameDate;
    Pass(1000);
    EXPECT_EQ(before + 30, GameDate);
}

TEST_F(GameScreenTest, TheSignalsRunTheirPhasesAndChangeovers) {
    MainApp g(MainApp::kBlank, 0, nullptr);
    std::vector<int32_t> phases{TrafficSignalPhase};
    for (int tick = 0; tick < 400; ++tick) {
        g.TrafficTick();
        if (TrafficSignalPhase != phases.back())
            phases.push_back(TrafficSignalPhase);
    }
    const std::vector<int32_t> expected = {0, 3, 1, 3, 2, 3, 1, 3, 2};
    EXPECT_EQ(expected,
              std::vector<int32_t>(phases.begin(), phases.begin() + std::min<size_t>(9, phases.size())));
}

TEST_F(GameScreenTest, SpeedCommandsPreselectWhilePausedAndIgnoreOtherValues) {
    MainApp g(MainApp::kBlank, 0, nullptr);
    GameSpeed = SelectedGameSpeed = 15;
    g.SetGameSpeed(0);
    g.SetGameSpeed(5);
    EXPECT_EQ(0u, GameSpeed);
    g.SetGameSpeed(-1);
    EXPECT_EQ(5u, GameSpeed);
    for (int ignored : {2, 100, -5}) {
        g.SetGameSpeed(ignored);
        EXPECT_EQ(5u, GameSpeed);
        EXPECT_EQ(5u, SelectedGameSpeed);
    }
}

TEST_F(GameScreenTest, TheMoversStepAtMostEvery40Ms) {
    float last = static_cast<float>(GetTickCount());
    EXPECT_EQ(0, FrameGate(&last));
    Host().AdvanceClock(39);
    EXPECT_EQ(0, FrameGate(&last));
    Host().AdvanceClock(1);
    EXPECT_EQ(1, FrameGate(&last));
    EXPECT_EQ(0, FrameGate(&last));
}

TEST_F(GameScreenTest, F2SavesTheCityThatLoadsBackToTheSameMap) {
    WriteCity("Bay", 1, 36, 0, 0.0f);
    MainApp& g = Start(MainApp::kFromTemplate, 0x102, "Bay");
    TheMapView.Cell(20, 20)->SetZoning(2, 3);
    GameDate = 95;
    g.OnKeyDown(VK_F2, 0);
    ASSERT_TRUE(fs::exists("SaveGame/Bay.zvs"));
    g.Terminate();
    game.reset();

    MainApp& loaded = Start(MainApp::kSavedCity, 0, "Bay");
    ASSERT_EQ(1u, loaded.MapReady);
    EXPECT_EQ(95u, GameDate);
    EXPECT_FLOAT_EQ(1000000.0f, Census.values[31][1]);
    EXPECT_EQ(2, TheMapView.Cell(20, 20)->LandUse());
    EXPECT_EQ(3, TheMapView.Cell(0, 0)->TerrainKind());
    // A name that would leave "SaveGame" is refused.
    std::snprintf(loaded.CityName, sizeof loaded.CityName, "..\\..\\outside");
    EXPECT_EQ(0, loaded.SaveCity());
    EXPECT_NE(std::string::npos, Log().find("SaveGame refused name"));
}

TEST_F(GameScreenTest, ThePreviewDrawsTheCityAndKeepsItsFiguresAndRefusesADamagedFile) {
    WriteCity("Kept", 0, 48, 400, 321.0f);
    CityPreview preview(0, 0, 0, screen.get());
    ASSERT_EQ(1, preview.Show("Kept", CityPreview::kSavedCity));
    EXPECT_EQ(nullptr, TheMapView.cells); // read, drawn and released
    EXPECT_EQ(400u, preview.day);
    EXPECT_EQ(1901, GameYear(preview.day));
    EXPECT_EQ(2, GameMonth(preview.day));
    // 48 cells over 240 pixels: five pixels a cell.
    auto at = [&](int x, int y) { return preview.image->Bits()[y * preview.image->Pitch() + x]; };
    EXPECT_EQ(240, at(2, 100));          // water
    EXPECT_EQ(179, at(200, 100));        // grass
    EXPECT_EQ(194, at(200, 24 * 5 + 2)); // the residential strip
    EXPECT_EQ(255, at(239, 2));          // the way cell

    // A file it refuses leaves no picture and no figures of the city shown before, and says why.
    const std::string whole = FileText("SaveGame/Kept.zvs");
    for (size_t cut : {whole.size() / 2, whole.size() * 3 / 4, size_t{20}}) {
        ASSERT_EQ(1, preview.Show("Kept", CityPreview::kSavedCity));
        std::ofstream("SaveGame/Cut.zvs", std::ios::binary) << whole.substr(0, cut);
        EXPECT_EQ(0, preview.Show("Cut", CityPreview::kSavedCity)) << cut;
        EXPECT_EQ(CityPreview::kDamaged, preview.refusal);
        EXPECT_EQ(nullptr, TheMapView.cells);
        EXPECT_EQ(0u, preview.day);
        EXPECT_EQ(0.0f, preview.funds);
        for (int y = 0; y < 240; y += 5)
            for (int x = 0; x < 240; x += 5)
                ASSERT_EQ(CityPreview::kBackground, at(x, y)) << cut << ": " << x << " " << y;
    }
    EXPECT_EQ(0, preview.Show("Absent", CityPreview::kSavedCity));
    EXPECT_EQ(CityPreview::kCannotOpen, preview.refusal);
    EXPECT_EQ(1, preview.Show("Kept", CityPreview::kSavedCity));
    EXPECT_EQ(CityPreview::kShown, preview.refusal);
    EXPECT_NE(std::string::npos, Log().find("CityPreview: Cut refused"));
}

TEST(CityPreviewColours, TheFirstRuleThatAppliesGivesTheColour) {
    struct Case {
        int unit, use, terrain;
        uint8_t colour;
    };
    const Case cases[] = {{3, 1, 3, 255}, {1, 0, 2, 19},  {1, 2, 2, 235}, {0, 1, 2, 194},  {0, 3, 2, 137},
                          {0, 5, 2, 18},  {0, 7, 2, 196}, {0, 8, 2, 177}, {0, 12, 2, 225}, {0, 13, 2, 17},
                          {0, 0, 1, 63},  {0, 0, 2, 179}, {0, 0, 3, 240}, {0, 0, 0, 237},  {2, 0, 5, 237}};
    for (const Case& c : cases)
        EXPECT_EQ(c.colour, CityPreview::CellColour(c.unit, c.use, c.terrain))
            << c.unit << " " << c.use << " " << c.terrain;
}

TEST_F(GameScreenTest, TypedWordsResetTheDateAndHoldTheMovers) {
    WriteCity("Bay", 1, 30, 0, 0.0f);
    MainApp& g = Start(MainApp::kFromTemplate, 0x101, "Bay");
    auto type = [&](const char* word) {
        for (const char* c = word; *c; ++c)
            g.OnChar(static_cast<uint8_t>(*c), 0);
    };
    GameDate = 900;
    type("initdat");
    EXPECT_EQ(900u, GameDate);
    type("e");
    EXPECT_EQ(0u, GameDate);
    type("dunitpause");
    EXPECT_EQ(1u, MoversPaused);
    type("dunitpause");
    EXPECT_EQ(0u, MoversPaused);
    // During a fireworks show the characters are lost.
    g.FireworksShow = 1;
    GameDate = 50;
    type("initdate");
    EXPECT_EQ(50u, GameDate);
}

// The founded town's streets carry private cars once the view is shown, and every one that stands on
// the screen is drawn: cars hand themselves to no sorter, the frame must add them.
TEST_F(GameScreenTest, PrivateCarsDriveInAFoundedTownAndAreDrawn) {
    datatest::LinkedDataFolder data;
    MainApp& g = Start(MainApp::kFromTemplate, 0x101, "Lakeside");
    ASSERT_EQ(1u, g.MapReady) << data.Log();
    for (int frame = 0; frame < 200; ++frame) {
        Host().AdvanceClock(50);
        TheDeviceManager.CheckEvent();
        Deliver();
        g.UpdateFrame();
    }
    int cars = 0, onScreen = 0;
    for (void* p = CarDUnitPool.First(); p; p = CarDUnitPool.Next()) {
        auto* car = static_cast<CarDUnitClass*>(p);
        ++cars;
        POINT pt{};
        TheMapView.WorldToScreen(car->position[0], car->position[1], car->position[2], &pt);
        onScreen += pt.x >= 0 && pt.x < ScreenWidth && pt.y >= 0 && pt.y < ScreenHeight;
    }
    EXPECT_GT(onScreen, 0) << cars << " cars";
    EXPECT_LE(cars, static_cast<int>(TheTrafficGenerator.carLimit));
    EXPECT_GE(TheDUnitSorter.Draw(0, -1, 0), onScreen) << "a car on the screen is not drawn";
}

// The lines move only once a signal phase is a second old, and cars set off on every second tick
// of the signals, whatever the traffic timer counted before.
TEST_F(GameScreenTest, BusesAndCarStartsFollowTheSignalTicks) {
    MainApp g(MainApp::kBlank, 0, nullptr);
    ASSERT_EQ(1, TheMapView.CreateBlank(40, 40));
    BusPath* route = TheBusPathManager.NewPath();
    ASSERT_NE(nullptr, route);
    // One bus out and a long wait for the next: every step of the route counts one.
    route->length = 1 << 24;
    route->busCount = 2;
    route->running = 1;
    int busSteps = 0, carTurns = 0;
    for (int tick = 0; tick < 400; ++tick) {
        const int32_t counted = route->launchCounter;
        TheTrafficGenerator.pendingTrips.assign(1, TrafficCell{5, 5});
        g.TrafficTick();
        const bool stepped = route->launchCounter != counted;
        const bool spawned = TheTrafficGenerator.pendingTrips.empty();
        ASSERT_EQ(TrafficSignalTicks() > 10, stepped)
            << "tick " << tick << ", signal ticks " << TrafficSignalTicks();
        ASSERT_EQ(TrafficSignalTicks() % 2 == 0, spawned)
            << "tick " << tick << ", signal ticks " << TrafficSignalTicks();
        busSteps += stepped;
        carTurns += spawned;
    }
    EXPECT_GT(busSteps, 300);
    EXPECT_GT(carTurns, 150);
    route->running = 0;
    TheBusPathManager.Clear();
    TheTrafficGenerator.Reset();
}

// A city left and another loaded at the same view: the private traffic takes up the new city at
// once, without waiting for the view to move.
TEST_F(GameScreenTest, CarsDriveInACityLoadedAtTheViewOfTheCityBefore) {
    datatest::LinkedDataFolder data;
    // Frames until the first private car is out (at most 100 s of play).
    auto firstCar = [&](MainApp& g) {
        int frame = 0;
        for (; frame < 2000 && TrafficGenerator::GetCarCount() == 0; ++frame) {
            Host().AdvanceClock(50);
            TheDeviceManager.CheckEvent();
            Deliver();
            g.UpdateFrame();
        }
        return frame;
    };
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        MainApp& g = Start(MainApp::kFromTemplate, 0x101, "Lakeside");
        ASSERT_EQ(1u, g.MapReady) << data.Log();
        EXPECT_LT(firstCar(g), 2000) << "no car moves until the view is scrolled";
        EXPECT_FALSE(TheTrafficGenerator.area.Empty());
        EXPECT_EQ(kPrivateCarLimit, TheTrafficGenerator.carLimit);
        g.Terminate();
        game.reset();
    }
}

// The mode of the new-city dialog reaches the game: free development stands at the last rank, a
// normal game at the first; a saved city keeps its rank and the load dialog's preview reads it.
TEST_F(GameScreenTest, FreeDevelopmentStartsAtTheLastRankAndASavedCityKeepsItsRank) {
    InstallGameWorld();
    WriteCity("Bay", 1, 30, 0, 0.0f);
    struct Case {
        uint16_t word;
        int32_t level, mode;
        float funds;
    };
    for (const Case& c :
         {Case{0x102, 0, CityLevel::kNormal, 1000000.0f}, Case{0x203, 5, CityLevel::kFree, 100000.0f}}) {
        SCOPED_TRACE(c.word);
        MainApp& g = Start(MainApp::kFromTemplate, c.word, "Bay");
        ASSERT_EQ(1u, g.MapReady);
        EXPECT_EQ(c.level, TheCityLevel.level);
        EXPECT_EQ(c.mode, TheCityLevel.mode);
        EXPECT_FLOAT_EQ(c.funds, Census.values[31][1]);
        ASSERT_EQ(1, g.SaveCity());
        g.Terminate();
        game.reset();
        EXPECT_EQ(CityLevel::kNoGame, TheCityLevel.mode);
        CityPreview preview(0, 0, 0, screen.get());
        ASSERT_EQ(1, preview.Show("Bay", CityPreview::kSavedCity));
        EXPECT_EQ(c.level, preview.rank);
        MainApp& loaded = Start(MainApp::kSavedCity, 0, "Bay");
        ASSERT_EQ(1u, loaded.MapReady);
        EXPECT_EQ(c.level, TheCityLevel.level);
        EXPECT_EQ(c.mode, TheCityLevel.mode);
        EXPECT_FLOAT_EQ(c.level == 5 ? 20000000.0f : 2000000.0f, TheCityLevel.maximumFunds);
        loaded.Terminate();
        game.reset();
    }
}

// What the city was doing travels with it: the rank, an incident still running and one already
// judged, the timer that ends the running one and the bankruptcy countdown.
TEST_F(GameScreenTest, ACitySavedWithARankARunningIncidentAndQueuedEventsLoadsBackWithAllThree) {
    InstallGameWorld();
    WriteCity("Harbour", 1, 30, 0, 0.0f);
    MainApp& g = Start(MainApp::kFromTemplate, 0x101, "Harbour");
    ASSERT_EQ(1u, g.MapReady);
    ASSERT_EQ(1, TheCityLevel.SetLevel(2));
    // The notices the mood and the debt raise are answered at once.
    TheEventSeams.showBox = [](uint16_t, uint16_t, const char*) { return uint16_t{1}; };
    auto* crash = new CarAccident(12, 14);
    crash->arrivedPolice = 1;
    auto* crime = new CrimeAccident(20, 9);
    crime->Finish(); // nobody came: handled badly
    ASSERT_EQ(1, crime->sizeOrResult);
    TheEventManager.PostDelayed(30, &TheEventManager, EventManager::kIncidentTime,
                                reinterpret_cast<LPARAM>(crash));
    TheEventManager.PostDelayed(45, &TheEventManager, EventManager::kIncidentTime,
                                reinterpret_cast<LPARAM>(crime));
    TheEventManager.CheckBankrupt(-10000000.0f);
    ASSERT_EQ(3, TheEventManager.QueuedCount());
    ASSERT_EQ(1, g.SaveCity());
    g.Terminate();
    game.reset();
    EXPECT_TRUE(AccidentPool.empty());
    EXPECT_EQ(0, TheEventManager.QueuedCount());

    MainApp& loaded = Start(MainApp::kSavedCity, 0, "Harbour");
    ASSERT_EQ(1u, loaded.MapReady) << Log();
    EXPECT_EQ(2, TheCityLevel.level);
    ASSERT_EQ(2u, AccidentPool.size());
    const AccidentBase* running = AccidentPool[0];
    const AccidentBase* judged = AccidentPool[1];
    EXPECT_EQ(kCarAccident, running->type);
    EXPECT_EQ(12, running->x);
    EXPECT_EQ(14, running->y);
    EXPECT_EQ(0, running->finished);
    EXPECT_EQ(1, running->arrivedPolice);
    EXPECT_EQ(1, running->neededMedical) << "the ambulance still to come is asked for again";
    EXPECT_NE(nullptr, running->chain) << "its wreck stands on the map again";
    EXPECT_EQ(kCrimeAccident, judged->type);
    EXPECT_EQ(1, judged->finished);
    EXPECT_EQ(1, judged->sizeOrResult);
    ASSERT_EQ(3, TheEventManager.QueuedCount());
    const EventEntry* first = TheEventManager.Entry(TheEventManager.QueuedAt(0));
    EXPECT_EQ(EventManager::kIncidentTime, first->messageId);
    EXPECT_EQ(reinterpret_cast<LPARAM>(running), first->value);
    EXPECT_EQ(30, TheEventManager.DaysUntil(TheEventManager.QueuedAt(0)));
    EXPECT_EQ(reinterpret_cast<LPARAM>(judged), TheEventManager.Entry(TheEventManager.QueuedAt(1))->value);
    EXPECT_EQ(45, TheEventManager.DaysUntil(TheEventManager.QueuedAt(1)));
    ASSERT_NE(EventManager::kNone, TheEventManager.bankruptHandle);
    EXPECT_EQ(3600, TheEventManager.DaysUntil(TheEventManager.bankruptHandle));
}
