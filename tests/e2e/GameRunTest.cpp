// The real program on the headless host with the default data, founding, running, saving and loading
// cities from the title, driven frame by frame by input and by a macro file.
#include "game/CityPreview.h"
#include "game/GameWorldSetup.h"
#include "game/LoadCityDialog.h"
#include "game/MainApp.h"
#include "game/NewCityDialog.h"
#include "host/DDraw.h"
#include "host/headless/HeadlessBackend.h"
#include "platform/Display.h"
#include "shell/EntryPoint.h"
#include "shell/FrontApp.h"
#include "ui/AnimButton.h"
#include "ui/ListBox.h"
#include "ui/TextButton.h"
#include "ui/TextLabel.h"
#include "world/CityState.h"
#include "world/MapView.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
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

// Runs a list of steps, one after the other: each waits at least its frames after the one before,
// then until its condition holds, and acts. A run that stops getting anywhere ends the process, so the
// test fails instead of hanging.
class GameHost : public host::HeadlessBackend {
public:
    static constexpr uint64_t kMaxFrames = 8000;
    struct Step {
        uint64_t frames;
        std::function<bool()> ready;
        std::function<void()> act;
    };
    void Present(const uint8_t* pixels, int pitch, int width, int height, const uint32_t* palette) override {
        HeadlessBackend::Present(pixels, pitch, width, height, palette);
        if (FrameCount() > kMaxFrames) {
            std::fprintf(stderr, "the run stopped at step %zu\n", next);
            _exit(3);
        }
        if (next < steps.size() && FrameCount() >= since + steps[next].frames &&
            (!steps[next].ready || steps[next].ready())) {
            since = FrameCount();
            steps[next++].act();
        }
    }
    void Then(uint64_t frames, std::function<bool()> ready, std::function<void()> act) {
        steps.push_back({frames, std::move(ready), std::move(act)});
    }
    void Key(WPARAM key) { InjectMessage({nullptr, WM_KEYDOWN, key, 1, 0, {0, 0}}); }
    void Type(const char* text) {
        for (const char* c = text; *c; ++c)
            InjectMessage({nullptr, WM_CHAR, static_cast<uint8_t>(*c), 1, 0, {0, 0}});
    }
    void Mouse(UINT message, POINT p) {
        InjectMessage({nullptr, message, 0, MAKELPARAM(p.x, p.y), 0, {p.x, p.y}});
    }
    void Click(POINT p) {
        for (UINT m : {WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP})
            Mouse(m, p);
    }
    // How many different palette indexes the last frame shows.
    size_t Colours() const {
        std::set<uint8_t> seen(LastFrame().pixels.begin(), LastFrame().pixels.end());
        return seen.size();
    }
    std::vector<Step> steps;
    size_t next = 0;
    uint64_t since = 0;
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

bool OnTitle() {
    return dynamic_cast<FrontApp*>(CurrentTopWindow) != nullptr && CurrentMainApp == nullptr;
}
bool InGame() {
    return CurrentMainApp != nullptr && CurrentTopWindow == CurrentMainApp;
}
template <typename T> T* Top() {
    return dynamic_cast<T*>(CurrentTopWindow);
}

// The centre of a control on the screen.
POINT Centre(Control* c) {
    int32_t x = 0, y = 0;
    c->GetScreenOrigin(&x, &y);
    return POINT{x + c->Width() / 2, y + c->Height() / 2};
}
POINT MenuButton(int index) {
    auto* front = dynamic_cast<FrontApp*>(CurrentTopWindow);
    return front && front->menuButtons[index] ? Centre(front->menuButtons[index]) : POINT{-1, -1};
}

class GameRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        old_ = fs::current_path();
        char name[] = "/tmp/zv-game-XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(name));
        dir_ = name;
        for (const auto& entry : fs::directory_iterator(ZV_TEST_DATA_DIR)) {
            const std::string n = entry.path().filename().string();
            if (n != "Temp" && n != "Capture" && n != "SaveGame" && n != "Gallery" && n != "Custom" &&
                n != "error.lst")
                fs::create_symlink(entry.path(), dir_ / n);
        }
        for (const char* folder : {"Temp", "Capture", "SaveGame", "Gallery", "Custom"})
            fs::create_directory(dir_ / folder);
        fs::current_path(dir_);
        setenv("ZORVANE_REGISTRY", (dir_ / "registry").c_str(), 1);
        auto backend = std::make_unique<GameHost>();
        host_ = backend.get();
        host_->SetAutoRun(GameHost::kMaxFrames);
        host::SetBackend(std::move(backend));
        MSG m;
        while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
        }
    }
    void TearDown() override {
        host::SetBackend(std::make_unique<host::HeadlessBackend>());
        fs::current_path(old_);
        fs::remove_all(dir_);
    }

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
                previewArea =
                    dialog->summary->penX + dialog->summary->penY; // moved once the area was written
                host_->Click(Centre(dialog->okButton));
            });
    }

    GameHost* host_ = nullptr;
    fs::path dir_;
    int previewWidth = 0;
    int previewArea = 0;

private:
    fs::path old_;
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
            host_->Key(VK_ESCAPE);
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
