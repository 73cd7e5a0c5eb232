// The game screen's keys and typed words with their developer levels, leaving with its question, the
// edge scrolling with its arrow cursors, and the bottom panels' auto-hide.
#include "support/ControlsFixture.h"

#include "game/MainApp.h"
#include "game/commands/ToolState.h"
#include "game/input/GameCursor.h"
#include "game/input/PanelAutoHide.h"
#include "game/panel/CommandPanel.h"
#include "game/subpanels/OptionsPanel.h"
#include "game/toolbar/MapToolbar.h"
#include "platform/StartupObjects.h"
#include "platform/graphics/Cursor.h"
#include "platform/graphics/Display.h"
#include "platform/graphics/Projection.h"
#include "platform/sound/SoundManager.h"
#include "platform/text/KeywordTable.h"
#include "simulation/CityLevel.h"
#include "simulation/development/DevelopManager.h"
#include "simulation/economy/MapAction.h"
#include "simulation/events/EventManager.h"
#include "simulation/incidents/Earthquake.h"
#include "simulation/weather/ParticlePool.h"
#include "transport/transit/AccidentBase.h"
#include "transport/vehicles/EffectDUnitClass.h"
#include "ui/controls/CheckBox.h"
#include "ui/controls/TextLabel.h"
#include "world/CensusData.h"
#include "world/CityState.h"
#include "world/GameFile.h"
#include "world/buildings/BuildingUnitClass.h"
#include "world/mapview/MapView.h"
#include "world/units/SectionUnitClass.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// Runs the game screen on a small city of its own: a blank 40 by 40 map is saved as the template
// "Bay", released, and opened again through MainApp. The tests then call OnKeyDown, OnChar and
// CommandProcessor directly instead of running the loop, so each step has finished when the call
// returns and the globals can be read at once.
class GameKeysTest : public ControlsTest {
protected:
    void SetUp() override {
        ControlsTest::SetUp();
        fs::create_directory("maps");
        fs::create_directory("SaveGame");
        fs::create_directory("Capture");
        StartGameSpeed = 5;
        ASSERT_EQ(1, TheMapView.CreateBlank(40, 40));
        ASSERT_EQ(1, TheGameFile.SaveGame("Bay", 1));
        GameFile::ReleaseCity();
        game = std::make_unique<MainApp>(MainApp::kFromTemplate, 0x101, "Bay");
        // Queued before Initialize because the notice opens inside that call and waits there for
        // input.
        host::Headless()->InjectMessage({MainWindow, WM_KEYDOWN, VK_RETURN, 0, 0, {0, 0}}); // the rank notice
        game->Initialize();
        ASSERT_EQ(1u, game->MapReady);
        // Cleared only after Initialize, so the start runs with the seam as it was, while a level
        // raised later by a typed word runs with none.
        TheLevelSeams.showNotice = nullptr;
        // F3's earthquake shakes the screen on the driven clock.
        TheShakeSeams.waitStep = [] { host::Headless()->AdvanceClock(1); };
        // Set by hand since no loop runs here; the Esc test reads it back as 0 once the game has
        // been left.
        game->running = 1;
    }
    // The globals go back first. TheGameOptions.accident may still point at a local variable of
    // the test that has just ended, so it must be null before Terminate and whatever runs after
    // it. The city is released only once the game that uses it is gone.
    void TearDown() override {
        DeveloperLevel = 0;
        TheGameOptions.accident = nullptr;
        ResetShakeSeams();
        game->Terminate();
        game.reset();
        GameFile::ReleaseCity();
        ControlsTest::TearDown();
    }
    // The game gathers the letters across calls, so a word acts at its last letter. The cast keeps
    // a character above 127 from arriving as a negative number.
    void Type(const char* word) {
        for (const char* c = word; *c; ++c)
            game->OnChar(static_cast<uint8_t>(*c), 0);
    }
    std::unique_ptr<MainApp> game;
};

// Next takes no position, so the pool itself remembers where the walk stands: do not call this in
// the middle of another walk of the same pool.
int Count(Pool& pool) {
    int n = 0;
    for (void* p = pool.First(); p; p = pool.Next())
        ++n;
    return n;
}

// Counts the direct entries, subfolders included. The folder must exist, or the iterator throws.
size_t FilesIn(const char* folder) {
    size_t n = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(folder))
        ++n;
    return n;
}

} // namespace

// Each key is pressed at levels 0, 1 and 2, and a number read before and after tells whether it
// acted. The state is not put back between runs, so a case compares only with the moment before
// its own press.
TEST_F(GameKeysTest, EachKeyActsAtItsDeveloperLevelOnly) {
    struct Case {
        const char* name;
        WPARAM key;
        LPARAM second;
        int level; // the lowest level at which the key acts
        // Any number that differs once the key has acted; its meaning does not matter, only the
        // change.
        std::function<int()> read;
        // Prepares something for the key to act on. F6 needs it: without a fresh effect unit the
        // pool could be empty, and clearing it would change nothing.
        std::function<void()> before = [] {};
    };
    const auto sections = [] { return Count(SectionUnitPool); };
    // A missing panel reads -1 both before and after, so the Enter case fails with a message
    // instead of following a null pointer.
    const auto pinned = [] {
        return GameCommandPanel && GameCommandPanel->powerBox ? GameCommandPanel->powerBox->GetChecked() : -1;
    };
    // The middle of the 40 by 40 map, which leaves room on every side for the tracks F5 and F10
    // lay through this cell.
    MouseCell = POINT{20, 20};
    // The arrow keys fold both scroll coordinates into one number, so a change in either one
    // shows. F4 is judged by the number of files in the folder, which needs no knowledge of the
    // picture's name.
    const Case cases[] = {
        {"PgUp", VK_PRIOR, 0, 0, [] { return static_cast<int>(ViewRotation); }},
        {"Home", VK_HOME, 0, 0, [] { return static_cast<int>(ViewRotation); }},
        {"End", VK_END, 0, 0, [] { return static_cast<int>(ZoomLevel); }},
        {"PgDn", VK_NEXT, 0, 0, [] { return static_cast<int>(ZoomLevel); }},
        {"Space", VK_SPACE, 0, 0, [] { return static_cast<int>(PlaceDirection); }},
        {"Space 1", VK_SPACE, 1, 0, [] { return static_cast<int>(PlaceDirection); }},
        {"Delete", VK_DELETE, 0, 2, [] { return static_cast<int>(ShowUpperMapLayer); }},
        {"F1", VK_F1, 0, 2, [] { return TraceLabel->IsVisible(); }},
        {"F4", VK_F4, 0, 2, [] { return static_cast<int>(FilesIn("Capture")); }},
        {"F7", VK_F7, 0, 1, [] { return static_cast<int>(MoversPaused); }},
        {"F2", VK_F2, 0, 0, [] { return fs::exists("SaveGame/Bay.zvs") ? 1 : 0; }},
        {"Up", VK_UP, 0, 0, [] { return PendingScroll.x * 10000 + PendingScroll.y; }},
        {"Right", VK_RIGHT, 0, 0, [] { return PendingScroll.x * 10000 + PendingScroll.y; }},
        {"Down", VK_DOWN, 0, 0, [] { return PendingScroll.x * 10000 + PendingScroll.y; }},
        {"Left", VK_LEFT, 0, 0, [] { return PendingScroll.x * 10000 + PendingScroll.y; }},
        {"Insert", VK_INSERT, 0, 0, [] { return GameMapToolbar ? GameMapToolbar->GridBox() : -1; }},
        {"Enter", VK_RETURN, 0, 0, pinned},
        {"F3", VK_F3, 0, 0, [] { return static_cast<int>(AccidentPool.size()); }},
        // The high-speed tracks through the cell under the mouse: F5 at level 2, F10 at any level.
        {"F5", VK_F5, 0, 2, sections},
        {"F10", VK_F10, 0, 0, sections},
        {"F6", VK_F6, 0, 1, [] { return Count(NullEffectDUnitPool); },
         [] { new NullEffectDUnitClass(5, 5, 1, 1, nullptr); }},
    };
    for (const Case& c : cases)
        for (int level = 0; level <= 2; ++level) {
            SCOPED_TRACE(std::string(c.name) + " at level " + std::to_string(level));
            DeveloperLevel = static_cast<uint16_t>(level);
            // F2 is judged by this file appearing. Left from the previous level it would read 1
            // before and after, and the key would seem dead.
            fs::remove("SaveGame/Bay.zvs");
            MapView::SetZoomLevel(2); // the middle zoom, from which both zoom keys move
            // Starts each press with no scroll waiting; one left from the level before could hide
            // the same request made again.
            PendingScroll = POINT{kNoScroll, kNoScroll};
            c.before();
            const int before = c.read();
            // The answer is 1 even when the level is too low: a gated key is taken without acting.
            EXPECT_EQ(1, game->OnKeyDown(c.key, c.second));
            // Compares two truths, so it fails both when a key does nothing at its level and when
            // it acts below it. F7 has level 1: MoversPaused must stay as it is at level 0 and
            // change at levels 1 and 2.
            EXPECT_EQ(level >= c.level, c.read() != before) << before << " -> " << c.read();
        }
    // Space turns back by one, forward by one with the second parameter 1; PgUp and Home turn the view
    // opposite ways, End and PgDn zoom opposite ways.
    PlaceDirection = 0;
    game->OnKeyDown(VK_SPACE, 0);
    EXPECT_EQ(3, PlaceDirection);
    // There are four directions and they wrap: back from 0 gave 3, and two steps forward go 3, 0,
    // 1.
    game->OnKeyDown(VK_SPACE, 1);
    game->OnKeyDown(VK_SPACE, 1);
    EXPECT_EQ(1, PlaceDirection);
    const int rotation = ViewRotation;
    game->OnKeyDown(VK_PRIOR, 0);
    EXPECT_EQ((rotation + 1) % 4, ViewRotation);
    game->OnKeyDown(VK_HOME, 0);
    EXPECT_EQ(rotation, ViewRotation);
    MapView::SetZoomLevel(2);
    game->OnKeyDown(VK_END, 0);
    // Only the difference is compared. Two presses of PgDn must lower the zoom by two, one level
    // each, so End must have left room for both.
    const int zoomed = ZoomLevel;
    game->OnKeyDown(VK_NEXT, 0);
    game->OnKeyDown(VK_NEXT, 0);
    EXPECT_EQ(zoomed - 2, ZoomLevel);
    // During a fireworks show no key acts.
    game->FireworksShow = 1;
    ShowUpperMapLayer = 0;
    // Delete changed the layer at level 2 in the table above, so with the level high enough only
    // the show can keep it at 0.
    DeveloperLevel = 2;
    game->OnKeyDown(VK_DELETE, 0);
    EXPECT_EQ(0u, ShowUpperMapLayer);
    game->FireworksShow = 0;
}

TEST_F(GameKeysTest, EscAsksAndNoStaysAtItsSpeedWhileYesLeaves) {
    // Differs from the starting speed of 5, so the check after No proves that the speed in use
    // came back and not the one the game began with.
    game->SetGameSpeed(15);
    // The answer is queued first because the question reads its input inside OnKeyDown, which
    // returns only once it is answered. The Esc passed to OnKeyDown opens the box; this one
    // answers it.
    host::Headless()->InjectMessage({MainWindow, WM_KEYDOWN, VK_ESCAPE, 0, 0, {0, 0}}); // No
    game->OnKeyDown(VK_ESCAPE, 0);
    EXPECT_EQ(1u, game->running);
    EXPECT_EQ(15u, GameSpeed);
    host::Headless()->InjectMessage({MainWindow, WM_KEYDOWN, VK_RETURN, 0, 0, {0, 0}}); // Yes
    game->OnKeyDown(VK_ESCAPE, 0);
    EXPECT_EQ(0u, game->running);
    // Leaving without the question.
    game->running = 1;
    // No answer is queued this time, as the argument 0 leaves without opening a box.
    game->ExitGame(0);
    EXPECT_EQ(0u, game->running);
}

TEST_F(GameKeysTest, TypedWordsActAtTheirLevelAndAreLostDuringAShow) {
    // The option is reached through a pointer to this local, so it is valid only while the test
    // body runs; TearDown sets the pointer to null.
    int32_t accident = 1;
    TheGameOptions.accident = &accident;
    fs::create_directory("Temp");
    // The music the word turns on and off.
    fs::create_directory("Sound");
    fs::copy_file(fs::path(ZV_TEST_DATA_DIR) / "Sound" / "music5.wav", "Sound/music5.wav");
    // The mask is set before InitSound and the wave loaded after it.
    TheSoundManager.enableMask = 3;
    InitSound();
    MusicRecord = TheSoundManager.LoadWave("Sound", "music5.wav", nullptr, SOUND_KIND_BY_LENGTH);
    ASSERT_NE(nullptr, MusicRecord);
    // A road whose neighbours' road proximity has been lost.
    TheMapView.SetUnit(10, 10, 0x4040);
    TheMapView.Cell(10, 10)->SetZoning(4, 0);
    // Clears the low two bits of byte 12 in the three cells beside the road, in row 11. The word
    // must bring them back in cell (10, 11): they stay 0 at levels 0 and 1 and are set again at
    // level 2.
    const auto lostProximity = [] {
        for (int x = 9; x <= 11; ++x)
            TheMapView.Cell(x, 11)->At(12) &= static_cast<uint8_t>(~3u);
    };
    // Words are ignored while a show runs, so this goes before each case.
    const auto stopShow = [this] {
        if (game->FireworksShow)
            game->StopFireworks();
    };
    struct Case {
        const char* word;
        int level; // the lowest level at which the word acts
        // Puts the city in a state where `done` is false, so that only the word can make it true.
        // The money starts at 5 and not 0, which tells adding from setting: 5 + 1000000 is
        // 1000005, a number a float holds exactly.
        std::function<void()> before;
        std::function<bool()> done;
    };
    // The order matters. The second "changesound" needs the music the first one started, and each
    // "sunnyday" ends the weather begun just before it. The pool is cleared before the rain and
    // before the show because the fading particles would still hold it. "firework" comes last,
    // since its show is left running for the Esc below.
    const Case cases[] = {
        {"initdate", 0, [] { GameDate = 900; }, [] { return GameDate == 0; }},
        {"dunitpause", 0, [] { MoversPaused = 0; }, [] { return MoversPaused == 1; }},
        {"dunitclear", 0, [] { new NullEffectDUnitClass(5, 5, 1, 1, nullptr); },
         [] { return Count(NullEffectDUnitPool) == 0; }},
        {"moneyplease", 0, [] { Census.values[31][0] = 5.0f; },
         [] { return Census.values[31][0] == 1000005.0f; }},
        {"vitalityadd", 0, [] { DevelopManager::SetDevelopBias(7, -1); },
         [] { return DevelopManager::DevelopBias[0] == -20 && DevelopManager::DevelopBias[2] == -20; }},
        {"vitalitysub", 0, [] { DevelopManager::SetDevelopBias(7, -1); },
         [] { return DevelopManager::DevelopBias[1] == 20; }},
        {"vitalityreset", 0, [] { DevelopManager::SetDevelopBias(7, -1); },
         [] { return DevelopManager::DevelopBias[1] == 0; }},
        {"accident", 0, [&accident] { accident = 1; }, [&accident] { return accident == 0; }},
        {"levelupgrade", 0, [] { TheCityLevel.SetLevel(1); }, [] { return TheCityLevel.level == 2; }},
        {"savetemplate", 0, [] { fs::remove("maps/Bay.map"); }, [] { return fs::exists("maps/Bay.map"); }},
        {"buildinglist", 0, [] { fs::remove("BDNList.csv"); }, [] { return fs::exists("BDNList.csv"); }},
        {"resetmapinfo", 2, lostProximity, [] { return (TheMapView.Cell(10, 11)->At(12) & 3) != 0; }},
        // On, then off again.
        {"changesound", 0, [] { TheSoundManager.StopRecord(MusicRecord); },
         [] { return MusicRecord->IsPlaying() == 1; }},
        {"changesound", 0, [] {}, [] { return MusicRecord->IsPlaying() == 0; }},
        {"multiphoto", 0, [] { fs::remove("Temp/MultiPhoto-00.bmp"); },
         [] { return fs::exists("Temp/MultiPhoto-00.bmp") && fs::exists("Temp/MultiPhoto-14.bmp"); }},
        // At the farthest zoom, the fewest tiles.
        {"fullphoto", 0, [] { MapView::SetZoomLevel(3), fs::remove("Temp/FullPhoto-Y00X00.bmp"); },
         [] { return fs::exists("Temp/FullPhoto-Y00X00.bmp"); }},
        {"christmas", 0, [] {}, [] { return TheParticlePool.mode == ParticlePool::kSnow; }},
        // The weather fades out; the next starts once it has gone.
        {"sunnyday", 0, [] {},
         [] { return TheEventManager.weatherRunning == 0 && TheParticlePool.fade < 0; }},
        {"rainingday", 0, [] { TheParticlePool.Clear(); },
         [] { return TheParticlePool.mode == ParticlePool::kRain; }},
        {"sunnyday", 0, [] {}, [] { return TheEventManager.weatherRunning == 0; }},
        // A show without an end timer; Esc ends it.
        {"firework", 0, [] { TheParticlePool.Clear(); }, [this] { return game->FireworksShow == 1; }},
    };
    // A word open at level 0 is open at every level; a gated one is tried below and at its level.
    for (const Case& c : cases)
        for (int level = 0; level <= (c.level > 0 ? 2 : 0); ++level) {
            SCOPED_TRACE(std::string(c.word) + " at level " + std::to_string(level));
            DeveloperLevel = static_cast<uint16_t>(level);
            stopShow(); // a word typed during a show is lost
            c.before();
            Type(c.word);
            // For "resetmapinfo" this expects false, false, true over the three levels. The open
            // words run once, at level 0, and must succeed there.
            EXPECT_EQ(level >= c.level, c.done());
        }
    // No answer is queued here either: during a show Esc ends the show instead of asking about
    // leaving.
    game->OnKeyDown(VK_ESCAPE, 0);
    EXPECT_EQ(0u, game->FireworksShow);
    // Stopped, then freed, then the global cleared, all before the sound shuts down, so that
    // nothing can still play or reach the freed record.
    TheSoundManager.StopRecord(MusicRecord);
    TheSoundManager.FreeRecord(MusicRecord, 1);
    MusicRecord = nullptr;
    ShutdownSound();
    // A word typed during a show is not recognised, and its characters are lost afterwards too.
    game->FireworksShow = 1;
    GameDate = 50;
    // Had these six letters been kept, the "te" typed after the show would complete "initdate" and
    // set the date to 0, as in the table above. The date of 50 shows that they were dropped.
    Type("initda");
    game->FireworksShow = 0;
    Type("te");
    EXPECT_EQ(50u, GameDate);
}

// The city's name becomes part of the template's file name, so a name with a folder or ".." in it
// must be refused before anything is written.
TEST_F(GameKeysTest, ATypedTemplateNameNeverLeavesTheMapsFolder) {
    for (const char* name : {"..\\outside", "../outside", "sub\\Bay", ".."}) {
        SCOPED_TRACE(name);
        std::snprintf(game->CityName, sizeof game->CityName, "%s", name);
        Type("savetemplate");
        // "maps/../outside.map" would land here, in the working folder.
        EXPECT_FALSE(fs::exists("outside.map"));
        EXPECT_FALSE(fs::exists("maps/sub"));
        // The typed word gives no result to look at, so the same save is also called directly: it
        // must answer 0 for a refused name.
        EXPECT_EQ(0, game->SaveCity(1));
    }
}

TEST_F(GameKeysTest, TheStageListingNeedsLevelTwoAndStartsThePeaksAgain) {
    // A planted peak shows whether the listing ran, since listing sets the peaks back to 0. The
    // first '1' comes below level 2 and must leave 7.5 in place.
    game->cycle.StageTimes[3].maximum = 7.5f;
    game->OnChar('1', 0);
    EXPECT_FLOAT_EQ(7.5f, game->cycle.StageTimes[3].maximum);
    DeveloperLevel = 2;
    game->OnChar('1', 0);
    EXPECT_FLOAT_EQ(0.0f, game->cycle.StageTimes[3].maximum);
}

// '2' to '5' list into the trace label (and the log): the cycle's slice times need level 2, the
// demand rates, the record sizes and the colour table none.
TEST_F(GameKeysTest, TheListingCharactersPrintWhatTheyNameAtTheirLevel) {
    // Reads the log afresh at each call, in binary so that the line ends compare as written. With
    // no log file it returns an empty text, which is what a gated character should leave behind.
    auto logged = [] {
        std::ifstream in("error.lst", std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    };
    // The planted values all differ, so a rate printed under another's name is caught. They also
    // show the formats: 2.5 appears with four decimals as 2.5000, the rates with two.
    game->cycle.CycleTimes2[17] = 2.5f;
    TheMapAction.ImmigrationRate = 1.8f;
    TheMapAction.InvestmentRate = 0.05f;
    TheMapAction.CommerceBalance = -0.25f;
    TheMapAction.JobBalance = 0.75f;
    TheMapAction.TaxEffect = 0.15f;
    char colour[48];
    // Built from the live table, as the colour depends on the palette in use; the cast gives %X
    // the unsigned type it needs.
    std::snprintf(colour, sizeof colour, "COLORTable[15:%03d]%08X\n", UiColorTable[15],
                  static_cast<unsigned>(PaletteIndexToRGB(UiColorTable[15])));
    char building[48];
    // The size comes from the compiled class, so a new member does not break this test; the pool
    // size is fixed text and must be changed along with the pool.
    std::snprintf(building, sizeof building, "BuildingUnitClass[%d] PoolSize:25000\n",
                  static_cast<int>(sizeof(BuildingUnitClass)));
    struct Case {
        char c;
        int level;
        std::string line;
    };
    // The five rates of '3' are searched for as one text, so their order counts and nothing may
    // stand between them.
    const Case cases[] = {
        {'2', 2, "CycleTime2[17:2.5000]\n"},
        {'3', 0,
         "ResidentQuality[1.80]\nProfitQualityRate[0.05]\nCRemainRate[-0.25]\nIRemainRate[0.75]\n"
         "TaxRateEffect[0.15]\n"},
        {'4', 0, building},
        {'5', 0, colour},
    };
    for (const Case& c : cases)
        for (int level = 0; level <= 2; ++level) {
            SCOPED_TRACE(std::string(1, c.c) + " at level " + std::to_string(level));
            DeveloperLevel = static_cast<uint16_t>(level);
            // Removed before each character, so a line found afterwards can only come from that
            // one.
            fs::remove("error.lst");
            EXPECT_EQ(1, game->OnChar(static_cast<uint8_t>(c.c), 0));
            EXPECT_EQ(level >= c.level, logged().find(c.line) != std::string::npos) << logged();
        }
    // The slice times of stages 3 to 8 go by the pass's result: stage 4 taking 8 ms and answering 2
    // is entry 4, then 4 ms answering 3 (on to stage 5) entry 5.
    game->cycle.Reset();
    game->cycle.CycleState = 4;
    // The pass is a global seam: it is kept here and put back at the end, or later tests would run
    // the replacement.
    const auto slice = TheCyclePasses.updateSlice;
    // Moving the driven clock inside the pass makes the measured time exact, whatever the speed of
    // the machine.
    TheCyclePasses.updateSlice = [](int, int) {
        host::Headless()->AdvanceClock(8);
        return 2;
    };
    game->cycle.Update(false);
    TheCyclePasses.updateSlice = [](int, int) {
        host::Headless()->AdvanceClock(4);
        return 3;
    };
    // Still stage 4, since the answer 2 did not move the cycle on. The time goes to entry 5
    // because the answer is 3, and only after that does the state become 5.
    game->cycle.Update(false);
    EXPECT_EQ(5u, game->cycle.CycleState);
    // Each entry started at 0 and holds half of its one slice: 8 ms gives 4.0 and 4 ms gives 2.0.
    // The others must be 0, entry 17 too, whose planted 2.5 went with the Reset.
    for (int i = 0; i < SimulationCycle::kSliceTimes; ++i)
        EXPECT_FLOAT_EQ(i == 4 ? 4.0f : i == 5 ? 2.0f : 0.0f, game->cycle.CycleTimes2[i]) << i;
    TheCyclePasses.updateSlice = slice;
}

// The answer is the number of directions written to `out`. They are numbered counterclockwise from
// the left edge: 1 left, 2 bottom left, 3 bottom, 4 bottom right, 5 right, 6 top right, 7 top, 8
// top left. Only the outermost pixels count, so (1, 1) and (798, 598) on an 800 by 600 screen
// scroll nowhere.
TEST(EdgeScrollDirections, CornersScrollDiagonallyAndEdgesEachTheirWay) {
    struct Case {
        int x, y, n, first, second;
    };
    const Case cases[] = {
        {0, 0, 1, 8, 0},   {0, 599, 1, 2, 0},   {799, 0, 1, 6, 0},   {799, 599, 1, 4, 0},
        {0, 300, 1, 1, 0}, {400, 0, 1, 7, 0},   {799, 300, 1, 5, 0}, {400, 599, 1, 3, 0},
        {1, 1, 0, 0, 0},   {400, 300, 0, 0, 0}, {798, 598, 0, 0, 0},
    };
    for (const Case& c : cases) {
        int out[2] = {0, 0};
        ASSERT_EQ(c.n, EdgeDirections(c.x, c.y, 800, 600, out)) << c.x << "," << c.y;
        if (c.n > 0) {
            EXPECT_EQ(c.first, out[0]) << c.x << "," << c.y;
        }
    }
    // A one-pixel-high screen touches both horizontal edges but no corner rule applies to x inside.
    int out[2];
    // Row 0 is both the first and the last row here, so the top (7) is written first and the
    // bottom (3) second; the caller's array needs room for two.
    ASSERT_EQ(2, EdgeDirections(5, 0, 10, 1, out));
    EXPECT_EQ(7, out[0]);
    EXPECT_EQ(3, out[1]);
}

TEST(ToolCursors, EachToolShowsItsFrameAndOthersTheArrow) {
    struct Case {
        int state, category;
        // Matters for state 20 in this table, where 5 gives frame 3 and 6 gives frame 2; the other
        // rows pass 0.
        uint32_t incident;
        int frame;
    };
    // A frame of -1 means the plain arrow. States 3 and 4 choose by category, so categories they
    // have no frame for, such as 6 under state 3, fall back to it. The remaining states with a
    // frame are tried with the category -2.
    const Case cases[] = {{3, -1, 0, 0},  {3, 1, 0, 4},   {3, 2, 0, 4},   {3, 3, 0, 6},    {3, 5, 0, 5},
                          {3, 7, 0, 7},   {3, 6, 0, -1},  {3, -2, 0, -1}, {13, -2, 0, 1},  {20, -2, 5, 3},
                          {20, -2, 6, 2}, {16, -2, 0, 8}, {4, 1, 0, 12},  {4, 4, 0, 13},   {4, -2, 0, -1},
                          {6, -2, 0, 14}, {5, -2, 0, 15}, {8, -2, 0, 16}, {15, -2, 0, 17}, {19, -2, 0, 18},
                          {1, -2, 0, -1}, {17, -2, 0, -1}};
    for (const Case& c : cases)
        EXPECT_EQ(c.frame, ToolCursorFrame(c.state, c.category, c.incident)) << c.state << " " << c.category;
}

TEST_F(GameKeysTest, TheMouseAtACornerScrollsWithItsArrowForThatFrameOnly) {
    // The corner's arrow, should the interface pictures not be loaded here.
    LPDIRECTDRAWSURFACE arrow = nullptr;
    // Without a picture the surface comparison below would hold for two null pointers and prove
    // nothing. `arrow` stays null when the picture was already there, so the end of the test
    // removes only what it made.
    if (!InterfacePictures[CursorRDPicture])
        InterfacePictures[CursorRDPicture] = arrow = CreateOffscreenSurface(32, 32, 0, DDSCAPS_SYSTEMMEMORY);
    game->SetCursor(kNormalCursorKind, 0);
    // A copy of the tool's cursor taken before the corner is touched, to compare with what
    // RestoreCursor puts back.
    const CursorState tool = [] {
        CursorState s;
        TheCursor.SaveState(&s);
        return s;
    }();
    MousePoint = POINT{ScreenWidth - 1, ScreenHeight - 1};
    PendingScroll = POINT{kNoScroll, kNoScroll};
    game->CommandProcessor();
    // The same 4 that EdgeDirections gives for the bottom right corner: the direction serves as
    // the cursor kind.
    EXPECT_EQ(4, game->CursorKind);
    EXPECT_EQ(InterfacePictures[CursorRDPicture], TheCursor.surface);
    EXPECT_EQ(16, TheCursor.hotX);
    EXPECT_EQ(18, TheCursor.hotY);
    EXPECT_TRUE(PendingScroll.x != kNoScroll || PendingScroll.y != kNoScroll);
    // The arrow lasts until this call; the next CommandProcessor decides anew from where the mouse
    // is then.
    game->RestoreCursor();
    EXPECT_EQ(kNormalCursorKind, game->CursorKind);
    EXPECT_EQ(tool.surface, TheCursor.surface);
    EXPECT_EQ(tool.hotX, TheCursor.hotX);
    // Inside the screen nothing scrolls and the tool's cursor stays.
    MousePoint = POINT{400, 300};
    PendingScroll = POINT{kNoScroll, kNoScroll};
    game->CommandProcessor();
    EXPECT_EQ(kNoScroll, PendingScroll.x);
    EXPECT_EQ(kNormalCursorKind, game->CursorKind);
    if (arrow) {
        // The table entry is cleared before the release so that it never names a freed surface;
        // the cursor itself went back to the tool's surface above.
        InterfacePictures[CursorRDPicture] = nullptr;
        arrow->Release();
    }
}

namespace {

// The state is static because the seams' functions capture nothing. Install replaces the functions
// but does not reset these values, so a test must put back what it changes and zero the counters
// before counting.
struct FakePanels {
    static inline int pinned = 0, collapsed = 1, eventShown = 0, toolbarShown = 0, autoHide = 0;
    static inline int collapses = 0, toolbarShows = 0, hides = 0;
    static void Install() {
        TheBottomPanelSeams = {};
        TheBottomPanelSeams.pinned = [] { return pinned; };
        TheBottomPanelSeams.collapsed = [] { return collapsed; };
        TheBottomPanelSeams.eventVisible = [] { return eventShown; };
        TheBottomPanelSeams.toolbarVisible = [] { return toolbarShown; };
        TheBottomPanelSeams.toolbarAutoHide = [] { return autoHide; };
        TheBottomPanelSeams.hidePanels = [] { ++hides; };
        // A running balance: on adds 1 and off takes 1 away. It does not change `collapsed`, so
        // the panel seems collapsed to the code under test whatever it asks for.
        TheBottomPanelSeams.collapse = [](int on) { collapses += on ? 1 : -1; };
        TheBottomPanelSeams.showToolbar = [](int on) { toolbarShows += on ? 1 : -1; };
    }
};

} // namespace

TEST(PanelAutoHide, PanelsComeBackOnlyAfterMoreThan60msInTheirArea) {
    FakePanels::Install();
    PanelAutoHide a;
    const POINT inside{512, 760}, outside{512, 300};
    EXPECT_EQ(PanelAutoHide::kWait, a.Step(inside, 1000, 1024, 768));
    // Exactly 60 ms after the first step still waits; 61 ms is the first that brings the panel
    // back.
    EXPECT_EQ(PanelAutoHide::kWait, a.Step(inside, 1060, 1024, 768));
    EXPECT_EQ(PanelAutoHide::kBringBack, a.Step(inside, 1061, 1024, 768));
    // Leaving starts the wait again.
    EXPECT_EQ(PanelAutoHide::kCollapse, a.Step(outside, 1070, 1024, 768));
    // 0 means that no wait is running. The next one starts at 1080, so at 1100 only 20 ms have
    // passed, though it is 100 ms since the mouse first came in.
    EXPECT_EQ(0u, a.HoverStart);
    EXPECT_EQ(PanelAutoHide::kWait, a.Step(inside, 1080, 1024, 768));
    EXPECT_EQ(PanelAutoHide::kWait, a.Step(inside, 1100, 1024, 768));
    // A panel that shows hides when the mouse leaves; the toolbar's auto-hide box keeps it collapsed.
    FakePanels::collapsed = 0;
    EXPECT_EQ(PanelAutoHide::kHide, a.Step(outside, 1200, 1024, 768));
    FakePanels::collapsed = 1;
    FakePanels::autoHide = 1;
    // The same point with the same collapsed panel gave kCollapse at 1070; the auto-hide box alone
    // turns it into kNothing.
    EXPECT_EQ(PanelAutoHide::kNothing, a.Step(outside, 1300, 1024, 768));
    FakePanels::autoHide = 0;
    // With the pin box on nothing moves, wherever the mouse is.
    FakePanels::pinned = 1;
    EXPECT_EQ(PanelAutoHide::kNothing, a.Step(outside, 1400, 1024, 768));
    FakePanels::pinned = 0;
    // The event panel's corner counts only while it shows.
    const POINT corner{1020, 700};
    EXPECT_EQ(PanelAutoHide::kCollapse, a.Step(corner, 1500, 1024, 768));
    // The corner was outside a moment ago and gave kCollapse; once the event panel shows, the same
    // point at the same time starts a wait.
    FakePanels::eventShown = 1;
    EXPECT_EQ(PanelAutoHide::kWait, a.Step(corner, 1500, 1024, 768));
    FakePanels::eventShown = 0;
    // Run carries the decisions out: back after the wait, away again when the mouse leaves.
    FakePanels::collapses = FakePanels::toolbarShows = 0;
    // A fresh object, because `a` still carries the wait begun at 1500.
    PanelAutoHide b;
    b.Run(inside, 2000, 1024, 768);
    EXPECT_EQ(0, FakePanels::toolbarShows);
    b.Run(inside, 2061, 1024, 768);
    // After 61 ms Run asks for collapse off, which counts -1, and toolbar on, which counts 1.
    // Leaving asks for the opposite of both, so the two balances return to 0.
    EXPECT_EQ(-1, FakePanels::collapses);
    EXPECT_EQ(1, FakePanels::toolbarShows);
    b.Run(outside, 2100, 1024, 768);
    EXPECT_EQ(0, FakePanels::collapses);
    EXPECT_EQ(0, FakePanels::toolbarShows);
    // The seams are global, so they are emptied for the tests that follow.
    TheBottomPanelSeams = {};
}

TEST(PanelAutoHide, TheAreasFollowTheResolutionAndTheCollapsedPanel) {
    // The last argument tells whether the panel is collapsed. Open at 1024 by 768, its area starts
    // at x 272 and y 513, and the toolbar's area 35 pixels higher, at 478.
    const PanelAutoHide::Areas big = PanelAutoHide::AreasFor(1024, 768, false);
    EXPECT_EQ(512 - 235 - 5, big.panel.left);
    EXPECT_EQ(768 - 255, big.panel.top);
    EXPECT_EQ(768 - 3, big.panel.bottom);
    EXPECT_EQ(1024 - 286 - 5, big.event.left);
    EXPECT_EQ(768 - 255 - 35, big.toolbar.top);
    // The narrower screen takes 181 in place of 235 to the left of the middle, so the area starts
    // at x 214. Collapsed, it keeps only a strip at the bottom, from y 565, while the event
    // panel's area still starts at 344.
    const PanelAutoHide::Areas small = PanelAutoHide::AreasFor(800, 600, true);
    EXPECT_EQ(400 - 181 - 5, small.panel.left);
    EXPECT_EQ(600 - 30 - 5, small.panel.top);
    EXPECT_EQ(400 - 88 + 181 - 5, small.toolbar.left);
    EXPECT_EQ(600 - 251 - 5, small.event.top);
}
