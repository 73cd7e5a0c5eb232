// The real program on the headless host with the default data, founding, running, saving and loading
// cities from the title, driven frame by frame by input and by a macro file.
#include "game/GameWorldSetup.h"
#include "game/LevelNotice.h"
#include "game/MainApp.h"
#include "game/TrainingWindow.h"
#include "game/dialogs/CityPreview.h"
#include "game/dialogs/LoadCityDialog.h"
#include "game/dialogs/NewCityDialog.h"
#include "host/DDraw.h"
#include "host/Random.h"
#include "host/headless/HeadlessBackend.h"
#include "platform/MacroPlayer.h"
#include "platform/graphics/Display.h"
#include "shell/EntryPoint.h"
#include "shell/FrontApp.h"
#include "simulation/CityLevel.h"
#include "simulation/events/EventManager.h"
#include "ui/MessageBoxWindow.h"
#include "ui/controls/AnimButton.h"
#include "ui/controls/ListBox.h"
#include "ui/controls/TextButton.h"
#include "ui/controls/TextLabel.h"
#include "world/CensusData.h"
#include "world/CityState.h"
#include "world/mapview/MapView.h"

#include "support/PlayFolder.h"
#include "support/ScriptedHost.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string Bytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

size_t Count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

using namespace scripted;

class GameHost : public ScriptedHost {
public:
    static constexpr uint64_t kMaxFrames = 8000;
    GameHost() : ScriptedHost(kMaxFrames) {}
    // How many different palette indexes the last frame shows.
    size_t Colours() const {
        std::set<uint8_t> seen(LastFrame().pixels.begin(), LastFrame().pixels.end());
        return seen.size();
    }
};

// The last frame as an 8-bit BMP in the test output folder, to be looked at.
void SaveFrame(const char* name) {
    const host::HeadlessBackend::Frame& f = host::Headless()->LastFrame();
    PALETTEENTRY colours[256];
    for (int i = 0; i < 256; ++i)
        colours[i] = PALETTEENTRY{static_cast<BYTE>(f.palette[i] >> 16), static_cast<BYTE>(f.palette[i] >> 8),
                                  static_cast<BYTE>(f.palette[i]), 0};
    fs::create_directories(ZV_TEST_OUTPUT_DIR);
    WriteBmp8File((fs::path(ZV_TEST_OUTPUT_DIR) / name).c_str(), f.width, f.height, f.width, f.pixels.data(),
                  colours);
}

class GameRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = std::make_unique<PlayFolder>("zv-game");
        ASSERT_TRUE(folder_->Made());
        dir_ = folder_->path();
        auto backend = std::make_unique<GameHost>();
        host_ = backend.get();
        host_->SetAutoRun(GameHost::kMaxFrames);
        host::SetBackend(std::move(backend));
        MSG m;
        while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
        }
    }
    void TearDown() override {
        TheEventSeams.showBox = savedBox_;
        host::SetBackend(std::make_unique<host::HeadlessBackend>());
        folder_.reset();
    }
    uint16_t (*savedBox_)(uint16_t, uint16_t, const char*) = TheEventSeams.showBox;

    // Clicks the first menu button on the title, then the dialog's OK: the first template is founded.
    void Found(std::vector<std::string>* listed) {
        // The menu button takes a click once its hover animation has played.
        host_->Then(30, OnTitle, [this] { host_->Mouse(WM_MOUSEMOVE, MenuButton(0)); });
        host_->Then(60, nullptr, [this] { host_->Click(MenuButton(0)); });
        host_->Then(
            5, [] { return Top<NewCityDialog>() != nullptr; },
            [this, listed] {
                NewCityDialog* dialog = Top<NewCityDialog>();
                for (int i = 0; i < dialog->list->GetCount(); ++i)
                    listed->push_back(dialog->list->GetString(i));
                previewWidth = dialog->preview->mapWidth;
                SaveFrame("new-city-dialog.bmp");
                previewArea =
                    dialog->summary->penX + dialog->summary->penY; // moved once the area was written
                host_->Click(Centre(dialog->okButton));
            });
        // A new game starts with the notice of its rank; Enter closes it.
        host_->Then(
            1, [] { return Top<LevelNotice>() != nullptr; }, [this] { host_->Key(VK_RETURN); });
    }

    GameHost* host_ = nullptr;
    fs::path dir_;
    int previewWidth = 0;
    int previewArea = 0;

private:
    std::unique_ptr<PlayFolder> folder_;
};

} // namespace

TEST_F(GameRunTest, ThreeCitiesFoundedByMouseRunAtEachSpeedAndEscReturnsToTheTitle) {
    struct Round {
        std::vector<std::string> listed;
        bool running = false, drawn = false, back = false, empty = false;
        size_t gameColours = 0;
        int mapWidth = 0;
        std::vector<uint32_t> dates; // at the start, after 3 s at 5, after 2 s at 30, after 2 s paused
    };
    Round rounds[3];
    for (Round& r : rounds) {
        Found(&r.listed);
        host_->Then(5, InGame, [&r] {
            // The city's warnings at the fastest speed are answered unseen: the keys below are for
            // leaving.
            TheEventSeams.showBox = [](uint16_t, uint16_t, const char*) -> uint16_t { return 1; };
            r.running = true;
            r.mapWidth = TheMapView.width;
            r.dates.push_back(GameDate);
        });
        host_->Then(180, nullptr, [&r] {
            r.dates.push_back(GameDate);
            CurrentMainApp->SetGameSpeed(30);
        });
        host_->Then(120, nullptr, [&r] {
            r.dates.push_back(GameDate);
            CurrentMainApp->SetGameSpeed(0);
        });
        host_->Then(120, nullptr, [this, &r] {
            r.dates.push_back(GameDate);
            r.gameColours = host_->Colours();
            SaveFrame("running-city.bmp");
            r.drawn = TheMapView.cells != nullptr;
            // Esc asks before leaving; Enter answers yes.
            host_->Key(VK_ESCAPE);
            host_->Key(VK_RETURN);
        });
        host_->Then(1, OnTitle, [&r] {
            r.back = true;
            r.empty = GameWorldEmpty();
        });
    }
    std::string log;
    host_->Then(10, nullptr, [this, &log] {
        log = Bytes("error.lst"); // a normal end removes it
        host_->Key(VK_F12);
    });

    EXPECT_EQ(1, WinMain(nullptr, nullptr, nullptr, SW_SHOW));
    for (const Round& r : rounds) {
        const std::vector<std::string> templates = {"Lakeside", "Rivermouth"};
        EXPECT_EQ(templates, r.listed);
        EXPECT_TRUE(r.running);
        EXPECT_TRUE(r.drawn);
        EXPECT_GT(r.mapWidth, 0);
        // The map's ground, water and ways, not one flat colour.
        EXPECT_GT(r.gameColours, 8u);
        ASSERT_EQ(4u, r.dates.size());
        EXPECT_NEAR(r.dates[1] - r.dates[0], 15, 5);  // 3 s at 5 days a second
        EXPECT_NEAR(r.dates[2] - r.dates[1], 60, 30); // 2 s at 30
        EXPECT_EQ(r.dates[2], r.dates[3]);            // paused
        EXPECT_TRUE(r.back);
        EXPECT_TRUE(r.empty);
    }
    EXPECT_EQ(rounds[0].mapWidth, previewWidth);
    EXPECT_GT(previewArea, 0);
    EXPECT_EQ(3u, Count(log, "MainApp Initialize Step1."));
    EXPECT_EQ(3u, Count(log, "terminate MainApp"));
}

namespace {

// The terrain and land use of every cell, and the ways, as one text.
std::string MapText() {
    std::string out;
    for (int y = 0; y < TheMapView.height; ++y)
        for (int x = 0; x < TheMapView.width; ++x) {
            const _MapUnit& c = *TheMapView.Cell(x, y);
            out.push_back(static_cast<char>(c.TerrainKind() | c.LandUse() << 3));
            out.push_back(static_cast<char>(MapView::UnitKindEx(c.unit)));
        }
    return out;
}

} // namespace

TEST_F(GameRunTest, ACitySavedWithF2IsPreviewedAndLoadedBackAndADamagedSaveIsRefused) {
    std::ofstream("SaveGame/Bad.zvs", std::ios::binary) << "ZORVA DESCRIPTION 101 TYPE: CITYMAP-02\n128 12";
    std::vector<std::string> templates, saved;
    std::string savedMap, loadedMap, log;
    uint32_t savedDay = 0, loadedDay = 0, previewDay = 0;
    int badWidth = -1, previewWidth = 0, loadedWidth = 0;
    bool badKept = false;
    Found(&templates);
    host_->Then(5, InGame, [] { CurrentMainApp->SetGameSpeed(30); });
    // Paused, so that nothing grows between the picture of the map taken here and the save.
    host_->Then(200, nullptr, [] { CurrentMainApp->MainCommand(289u << 16); });
    host_->Then(2, nullptr, [&] {
        savedMap = MapText();
        savedDay = GameDate;
        host_->Key(VK_F2);
    });
    host_->Then(5, nullptr, [this] {
        host_->Key(VK_ESCAPE);
        host_->Key(VK_RETURN);
    });
    host_->Then(30, OnTitle, [this] { host_->Mouse(WM_MOUSEMOVE, MenuButton(1)); });
    host_->Then(60, nullptr, [this] { host_->Click(MenuButton(1)); });
    host_->Then(
        5, [] { return Top<LoadCityDialog>() != nullptr; },
        [&] {
            LoadCityDialog* d = Top<LoadCityDialog>();
            for (int i = 0; i < d->list->GetCount(); ++i)
                saved.push_back(d->list->GetString(i));
            badWidth = d->preview->mapWidth; // the first row, the damaged file, was refused
            int32_t x = 0, y = 0;
            d->list->GetScreenOrigin(&x, &y);
            host_->Click(POINT{x + 50, y + d->list->rowHeight + d->list->rowHeight / 2});
        });
    host_->Then(10, nullptr, [&] {
        LoadCityDialog* d = Top<LoadCityDialog>();
        if (!d)
            return;
        badKept = TheMapView.cells == nullptr;
        previewWidth = d->preview->mapWidth;
        previewDay = d->preview->day;
        SaveFrame("load-city-dialog.bmp");
        host_->Click(Centre(d->okButton));
    });
    // At the first frame of the loaded city, before it grows.
    host_->Then(
        1, [] { return InGame() && CurrentMainApp->MapReady == 1; },
        [&] {
            loadedMap = MapText();
            loadedDay = GameDate;
            loadedWidth = TheMapView.width;
            host_->Key(VK_ESCAPE);
            host_->Key(VK_RETURN);
        });
    host_->Then(5, OnTitle, [&] {
        log = Bytes("error.lst");
        host_->Key(VK_F12);
    });

    EXPECT_EQ(1, WinMain(nullptr, nullptr, nullptr, SW_SHOW));
    EXPECT_EQ(host_->Steps(), host_->next) << "the run ended before its script";
    EXPECT_TRUE(fs::exists("SaveGame/Lakeside.zvs"));
    const std::vector<std::string> expected = {"Bad", "Lakeside"};
    EXPECT_EQ(expected, saved);
    EXPECT_EQ(0, badWidth);
    EXPECT_NE(std::string::npos, log.find("CityPreview: Bad refused"));
    EXPECT_TRUE(badKept);
    EXPECT_EQ(128, previewWidth);
    EXPECT_EQ(savedDay, previewDay);
    EXPECT_GT(savedDay, 0u);
    EXPECT_EQ(128, loadedWidth);
    EXPECT_EQ(savedDay, loadedDay);
    EXPECT_TRUE(savedMap == loadedMap) << "the loaded city differs from the saved one";
}

TEST_F(GameRunTest, AMacroFileFoundsAndLeavesACityThreeTimesInOneRun) {
    // Recorded input as the player would give it, one event every few hundred ms: hover and click
    // "新城市", OK, let the city run, Esc. At its end the title plays it again.
    auto u32 = [](uint32_t v) {
        std::string s(4, 0);
        for (int i = 0; i < 4; ++i)
            s[i] = static_cast<char>(v >> (8 * i));
        return s;
    };
    auto event = [&](uint32_t delay, uint32_t message, uint32_t wParam, uint32_t lParam) {
        return u32(delay) + u32(message) + u32(wParam) + u32(lParam);
    };
    const uint32_t menu = MAKELPARAM(117 + 20, 36 + 20);
    const uint32_t ok = MAKELPARAM((800 - 600) / 2 + 370, (600 - 500) / 2 + 455);
    std::ofstream("Macro.txt", std::ios::binary)
        << std::string(MacroPlayer::kHeader) + event(200, WM_MOUSEMOVE, 0, menu) +
               event(1500, WM_LBUTTONDOWN, 1, menu) + event(100, WM_LBUTTONUP, 0, menu) +
               event(800, WM_MOUSEMOVE, 0, ok) + event(300, WM_LBUTTONDOWN, 1, ok) +
               event(100, WM_LBUTTONUP, 0, ok) + event(1500, WM_KEYDOWN, VK_RETURN, 1) +
               event(1000, WM_KEYDOWN, VK_ESCAPE, 1) + event(300, WM_KEYDOWN, VK_RETURN, 1) +
               event(500, WM_MOUSEMOVE, 0, MAKELPARAM(600, 400));
    int games = 0;
    std::string log;
    host_->Then(30, OnTitle, [this] {
        host_->Type("bluefoxjumpsby");
        host_->Key(VK_F9);
    });
    for (int round = 0; round < 3; ++round) {
        host_->Then(1, InGame, [&games] { ++games; });
        host_->Then(1, OnTitle, [] {});
    }
    host_->Then(1, nullptr, [&] {
        log = Bytes("error.lst");
        TheMacroPlayer.Stop(1); // live keys are swallowed while a macro plays
        host_->Key(VK_F12);
    });
    EXPECT_EQ(1, WinMain(nullptr, nullptr, nullptr, SW_SHOW));
    EXPECT_EQ(3, games);
    EXPECT_GE(Count(log, "terminate MainApp"), 3u);
    EXPECT_EQ(Count(log, "MainApp Initialize Step1."), Count(log, "terminate MainApp"));
}

namespace {

float& Series(int s, int column = 0) {
    return Census.values[s][column];
}

// A grown town of 20,000 people on 150 hectares whose services all reach their rank's targets, held
// while the game stands so that no development pass writes the counts again.
void GrowTown() {
    CurrentMainApp->SetGameSpeed(0);
    Series(1) = 20000;
    Series(49, 10) = 150 / 0.04f;
    for (int column = 11; column <= 14; ++column)
        Series(49, column) = Series(49, 10);
    Series(13) = Series(17) = Series(14) = Series(18) = 100;
    Series(23) = Series(24) = 20000;
    for (int s = 44; s <= 47; ++s)
        Series(s) = 1.0f;
}

} // namespace

TEST_F(GameRunTest, AGrownTownIsPromotedWithItsNoticeAndACityDeepInDebtReachesGameOver) {
    host::srand(7);
    std::vector<std::string> templates;
    int startRank = -1, noticeRank = -1, rankAfter = -1;
    float moodBefore = 0, moodAfter = 0;
    bool backInGame = false, warned = false, over = false, left = false;
    std::string log;
    Found(&templates);
    host_->Then(5, InGame, [&] {
        startRank = TheCityLevel.level;
        GrowTown();
        moodBefore = Census.values[25][0];
    });
    host_->Then(
        1, [] { return Top<LevelNotice>() != nullptr; },
        [&] {
            noticeRank = TheCityLevel.level;
            SaveFrame("promotion-notice.bmp");
            host_->Key(VK_RETURN);
        });
    host_->Then(1, InGame, [&] {
        backInGame = true;
        // The promotion's fireworks hold the calendar; Esc ends them as a player would.
        if (CurrentMainApp->FireworksShow)
            host_->Key(VK_ESCAPE);
        rankAfter = TheCityLevel.level;
        moodAfter = Census.values[25][0];
        Series(31) = -20000000.0f; // the cash far below the floor
    });
    host_->Then(
        1, [] { return Top<MessageBoxWindow>() != nullptr; },
        [&] {
            warned = std::string(Top<MessageBoxWindow>()->text).find("破產警告") != std::string::npos;
            host_->Key(VK_RETURN);
        });
    host_->Then(1, InGame, [] { CurrentMainApp->SetGameSpeed(-1); });
    // Once the days run for the event manager, ten years pass at once: the next tick delivers the
    // game over.
    host_->Then(
        1, [] { return TheEventManager.lastDay != 0; }, [] { GameDate += 3600; });
    host_->Then(
        1, [] { return Top<MessageBoxWindow>() != nullptr; },
        [&] {
            over = std::string(Top<MessageBoxWindow>()->text) == "遊戲結束!!";
            SaveFrame("game-over.bmp");
            host_->Key(VK_RETURN);
        });
    host_->Then(1, OnTitle, [&] {
        left = true;
        log = Bytes("error.lst");
        host_->Key(VK_F12);
    });

    EXPECT_EQ(1, WinMain(nullptr, nullptr, nullptr, SW_SHOW));
    EXPECT_EQ(host_->Steps(), host_->next) << "the run ended before its script";
    EXPECT_EQ(0, startRank);
    EXPECT_EQ(1, noticeRank);
    EXPECT_TRUE(backInGame);
    EXPECT_EQ(1, rankAfter);
    EXPECT_NEAR(moodBefore + 0.3f, moodAfter, 0.02f);
    EXPECT_TRUE(warned);
    EXPECT_TRUE(over);
    EXPECT_TRUE(left);
    EXPECT_EQ(2u, Count(log, "LevelNotice: rank")) << "the start notice and the promotion's";
}
