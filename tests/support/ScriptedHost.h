// The whole program on the headless host, driven by a script: each step waits a number of frames,
// then until its condition holds, and acts. A run that stops getting anywhere ends the process, so the
// test fails instead of hanging. For tests/e2e only: it reaches up to the game and the shell.
#pragma once

#include "game/LevelNotice.h"
#include "game/MainApp.h"
#include "game/TrainingWindow.h"
#include "game/dialogs/LoadCityDialog.h"
#include "game/dialogs/NewCityDialog.h"
#include "game/overview/PanelMap.h"
#include "game/overview/ZoomMap.h"
#include "game/panel/CommandPanel.h"
#include "game/toolbar/MapToolbar.h"
#include "host/headless/HeadlessBackend.h"
#include "platform/MacroPlayer.h"
#include "platform/graphics/Display.h"
#include "platform/graphics/SaveCapture.h"
#include "shell/FrontApp.h"
#include "ui/controls/AnimButton.h"
#include "ui/controls/RadioButton.h"
#include "ui/controls/TextButton.h"
#include "world/mapview/MapView.h"

#include "support/PlayFolder.h"
#include "support/ViewCentre.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <typeinfo>
#include <unistd.h>
#include <utility>
#include <vector>

namespace scripted {

// The frame as it stands, kept in the output folder to be looked at.
inline void Capture(const char* name) {
    std::filesystem::create_directories(ZV_TEST_OUTPUT_DIR);
    const std::string path = std::string(ZV_TEST_OUTPUT_DIR) + "/" + name + ".bmp";
    std::fprintf(stderr, "capture %s: %d\n", name,
                 SaveSurfaceBmp(BackBuffer, path.c_str(), ScreenPalette) ? 1 : 0);
}

class ScriptedHost : public host::HeadlessBackend {
public:
    explicit ScriptedHost(uint64_t maxFrames) : maxFrames_(maxFrames) {}

    void Present(const uint8_t* pixels, int pitch, int width, int height, const uint32_t* palette) override {
        HeadlessBackend::Present(pixels, pitch, width, height, palette);
        if (FrameCount() > maxFrames_) {
            std::fprintf(stderr, "the run stopped at step %zu on %s\n", next,
                         CurrentTopWindow ? typeid(*CurrentTopWindow).name() : "none");
            // The program's own log says what it was doing.
            std::ifstream in("error.lst", std::ios::binary);
            std::string log(std::istreambuf_iterator<char>(in), {});
            std::fprintf(stderr, "%s\n", log.substr(log.size() > 3000 ? log.size() - 3000 : 0).c_str());
            _exit(3);
        }
        // The tutorial's windows are read and closed with Enter, as a player would, whatever the script
        // waits for.
        auto* tutorial = dynamic_cast<TrainingWindow*>(CurrentTopWindow);
        if (tutorial && tutorial != answered_) {
            ++tutorials;
            Key(VK_RETURN);
        }
        answered_ = tutorial;
        if (next < steps_.size() && FrameCount() >= since_ + steps_[next].frames &&
            (!steps_[next].ready || steps_[next].ready())) {
            since_ = FrameCount();
            steps_[next++].act();
        }
    }
    void Then(uint64_t frames, std::function<bool()> ready, std::function<void()> act) {
        steps_.push_back({frames, std::move(ready), std::move(act)});
    }
    uint64_t MaxFrames() const { return maxFrames_; }
    size_t Steps() const { return steps_.size(); }

    void Key(WPARAM key) { InjectMessage({nullptr, WM_KEYDOWN, key, 1, 0, {0, 0}}); }
    void Char(char c) { InjectMessage({nullptr, WM_CHAR, static_cast<uint8_t>(c), 1, 0, {0, 0}}); }
    void Type(const char* text) {
        for (const char* c = text; *c; ++c)
            Char(*c);
    }
    void Mouse(UINT message, POINT p, WPARAM keys = 0) {
        InjectMessage({nullptr, message, keys, MAKELPARAM(p.x, p.y), 0, {p.x, p.y}});
    }
    void Click(POINT p) {
        for (UINT m : {WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP})
            Mouse(m, p);
    }
    void RightClick(POINT p) {
        for (UINT m : {WM_MOUSEMOVE, WM_RBUTTONDOWN, WM_RBUTTONUP})
            Mouse(m, p);
    }

    size_t next = 0;   // the step the script waits on
    int tutorials = 0; // tutorial windows answered

private:
    struct Step {
        uint64_t frames;
        std::function<bool()> ready;
        std::function<void()> act;
    };
    std::vector<Step> steps_;
    uint64_t maxFrames_;
    uint64_t since_ = 0;
    const TrainingWindow* answered_ = nullptr;
};

template <typename T> T* Top() {
    return dynamic_cast<T*>(CurrentTopWindow);
}
inline bool OnTitle() {
    return Top<FrontApp>() != nullptr && CurrentMainApp == nullptr;
}
inline bool InGame() {
    return CurrentMainApp != nullptr && CurrentTopWindow == CurrentMainApp;
}
inline POINT Centre(Control* c) {
    int32_t x = 0, y = 0;
    c->GetScreenOrigin(&x, &y);
    return POINT{x + c->Width() / 2, y + c->Height() / 2};
}
// The screen point of the overview that shows map cell `cell` (its pixel's middle).
inline POINT OverviewPoint(POINT cell) {
    const ZoomMap& m = *GamePanelMap->map;
    return POINT{GamePanelMap->left + GamePanelMap->mapRect.left +
                     static_cast<int>((cell.x - m.viewLeft + 0.5f) * m.GetScale()),
                 GamePanelMap->top + GamePanelMap->mapRect.top +
                     static_cast<int>((cell.y - m.viewTop + 0.5f) * m.GetScale())};
}
// The screen point of the map toolbar's category button `id`, of the command panel's page button `id`;
// (-1, -1) where there is none.
inline POINT Category(uint16_t id) {
    for (BitmapRadioButton* b : GameMapToolbar->categories)
        if (b && b->GetId() == id)
            return Centre(b);
    return POINT{-1, -1};
}
inline POINT PageButton(uint16_t id) {
    for (BitmapRadioButton* b : GameCommandPanel->pageButtons)
        if (b && b->GetId() == id)
            return Centre(b);
    return POINT{-1, -1};
}
// The command panel's open sub-panel, when it is a T.
template <class T> T* Sub() {
    return GameCommandPanel ? dynamic_cast<T*>(GameCommandPanel->host.current) : nullptr;
}
inline POINT MenuButton(int index) {
    auto* front = Top<FrontApp>();
    return front && front->menuButtons[index] ? Centre(front->menuButtons[index]) : POINT{-1, -1};
}

// A point on the screen whose cell is (x, y), or (-1, -1) when none near the cell's centre is.
inline POINT At(int x, int y) {
    POINT p;
    const auto onScreen = [](int sx, int sy) {
        return sx > 0 && sy > 0 && sx < ScreenWidth && sy < ScreenHeight;
    };
    return CellScreenPoint(x, y, &p, onScreen) ? p : POINT{-1, -1};
}

// On the screen and clear of every window the game screen shows over its map (the panels, the
// toolbars, the strip): a click there reaches the map.
inline bool OnMap(POINT p) {
    if (p.x <= 0 || p.y <= 0 || p.x >= ScreenWidth || p.y >= ScreenHeight || !CurrentMainApp)
        return false;
    const ChildList& children = CurrentMainApp->childList;
    for (int32_t i = 0; i < children.Count(); ++i)
        if (children.At(i)->IsVisible() && children.At(i)->HitTest(p.x, p.y))
            return false;
    return true;
}

// Dry, empty and unzoned: land a script may build on.
inline bool Land(int x1, int y1, int x2, int y2) {
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x) {
            const _MapUnit* c = TheMapView.Cell(x, y);
            if (!c || c->TerrainKind() == 3 || c->unit != 0 || c->LandUse() != 0)
                return false;
        }
    return true;
}

// The cell nearest the view's screen point (sx, sy) for which fits holds, searched in growing squares
// up to 40 cells out: where a script's works go.
inline bool NearestFit(int sx, int sy, const std::function<bool(int, int)>& fits, int* fx, int* fy) {
    POINT centre;
    TheMapView.ScreenToCell(sx, sy, &centre);
    for (int r = 0; r < 40; ++r)
        for (int dy = -r; dy <= r; ++dy)
            for (int dx = -r; dx <= r; ++dx)
                if (fits(centre.x + dx, centre.y + dy)) {
                    *fx = centre.x + dx;
                    *fy = centre.y + dy;
                    return true;
                }
    return false;
}

// For the window run that replays a headless run: when the variable names a folder, the cities saved
// in SaveGame are copied there and its points.txt is opened for the run's screen points; else none.
inline std::unique_ptr<std::ofstream> OpenWindowRunExport(const char* variable) {
    const char* to = std::getenv(variable);
    if (!to)
        return nullptr;
    namespace fs = std::filesystem;
    fs::create_directories(to);
    if (fs::is_directory("SaveGame"))
        for (const auto& e : fs::directory_iterator("SaveGame"))
            if (e.path().extension() == ".zvs")
                fs::copy_file(e.path(), fs::path(to) / e.path().filename(),
                              fs::copy_options::overwrite_existing);
    return std::make_unique<std::ofstream>(fs::path(to) / "points.txt");
}

// The screen points a headless run played, one line a step ("click X Y"), written for the window run
// that makes the same steps when `variable` names its folder.
class PlayedPoints {
public:
    explicit PlayedPoints(const char* variable) : variable_(variable) {}
    void Note(const char* what, std::initializer_list<POINT> points) {
        std::string line = what;
        for (const POINT& p : points)
            line += " " + std::to_string(p.x) + " " + std::to_string(p.y);
        played_.push_back(line);
    }
    void Export() const {
        const auto out = OpenWindowRunExport(variable_);
        if (!out)
            return;
        for (const std::string& line : played_)
            *out << line << "\n";
    }

private:
    const char* variable_;
    std::vector<std::string> played_;
};

// A macro file's events: delay before the next one, message, wParam, lParam.
class Macro {
public:
    // The file starts with the wait before its first event.
    Macro() : bytes_(MacroPlayer::kHeader) { bytes_.append("\x64\0\0\0", 4); }
    void Event(uint32_t message, uint32_t wParam, uint32_t lParam, uint32_t delay = 120) {
        for (uint32_t v : {message, wParam, lParam, delay})
            for (int i = 0; i < 4; ++i)
                bytes_.push_back(static_cast<char>(v >> (8 * i)));
    }
    void Command(uint32_t command, uint32_t argument) {
        Event(WM_USER, MainApp::kMainCommandId, command << 16 | argument);
    }
    void Menu(uint32_t menu) { Event(WM_USER, MainApp::kMenuCommandId, menu); }
    void Drag(POINT a, POINT b) {
        Event(WM_MOUSEMOVE, 0, MAKELPARAM(a.x, a.y));
        Event(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(a.x, a.y));
        Event(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM((a.x + b.x) / 2, (a.y + b.y) / 2));
        Event(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(b.x, b.y), 300);
        Event(WM_LBUTTONUP, 0, MAKELPARAM(b.x, b.y), 300);
    }
    // Clears the field first: the dialog opens on the current name.
    void Type(const char* text) {
        for (int i = 0; i < 20; ++i)
            Event(WM_KEYDOWN, VK_BACK, 1, 30);
        for (const char* c = text; *c; ++c)
            Event(WM_CHAR, static_cast<uint8_t>(*c), 0, 60);
        Event(WM_KEYDOWN, VK_RETURN, 1, 300);
    }
    void Write(const char* name) const { std::ofstream(name, std::ios::binary) << bytes_; }
    // Writes the macro into the working folder and has the player run it from its first event.
    void Play(const char* name) const {
        Write(name);
        TheMacroPlayer.StartPlay(name, nullptr, 0);
    }
    // The normal speed, then the pause toggled off: the clock runs again after scripted building.
    static void TimeRunsAgain() {
        Macro m;
        m.Command(256, 0);
        m.Command(290, 0);
        m.Play("run.mac");
    }

private:
    std::string bytes_;
};

// A fixture that runs the program in a play folder of its own with a scripted host; the derived test
// calls Start from its SetUp.
class ScriptedRun : public ::testing::Test {
protected:
    void Start(const char* prefix, uint64_t maxFrames, std::initializer_list<const char*> copied = {}) {
        folder_ = std::make_unique<PlayFolder>(prefix, copied);
        ASSERT_TRUE(folder_->Made());
        auto backend = std::make_unique<ScriptedHost>(maxFrames);
        host_ = backend.get();
        host_->SetAutoRun(maxFrames);
        host::SetBackend(std::move(backend));
        MSG m;
        while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
        }
    }
    void TearDown() override {
        host::SetBackend(std::make_unique<host::HeadlessBackend>());
        folder_.reset();
    }
    const std::filesystem::path& Folder() const { return folder_->path(); }

    // Script steps that found the first template from the title by mouse and answer its rank notice.
    // In free development every tool is offered and the zoned area allows three more stations of each
    // kind: the template town already has the one train station its area allows at the first rank.
    void FoundFirstCity(bool freeDevelopment = false) {
        // The menu button takes a click once its hover animation has played.
        host_->Then(30, OnTitle, [this] { host_->Mouse(WM_MOUSEMOVE, MenuButton(0)); });
        host_->Then(60, nullptr, [this] { host_->Click(MenuButton(0)); });
        if (freeDevelopment)
            host_->Then(
                5, [] { return Top<NewCityDialog>() != nullptr; },
                [this] { host_->Click(Centre(Top<NewCityDialog>()->modeButtons[1])); });
        host_->Then(
            5, [] { return Top<NewCityDialog>() != nullptr; },
            [this] { host_->Click(Centre(Top<NewCityDialog>()->okButton)); });
        host_->Then(
            1, [] { return Top<LevelNotice>() != nullptr; }, [this] { host_->Key(VK_RETURN); });
    }

    // Script steps that leave the running city for the title (Esc asks, Enter answers yes) and load the
    // city the load dialog offers first, as a player does after saving.
    void LeaveAndLoadSaved() {
        host_->Then(5, nullptr, [this] {
            host_->Key(VK_ESCAPE);
            host_->Key(VK_RETURN);
        });
        host_->Then(30, OnTitle, [this] { host_->Mouse(WM_MOUSEMOVE, MenuButton(1)); });
        host_->Then(60, nullptr, [this] { host_->Click(MenuButton(1)); });
        host_->Then(
            5, [] { return Top<LoadCityDialog>() != nullptr; },
            [this] { host_->Click(Centre(Top<LoadCityDialog>()->okButton)); });
    }

    ScriptedHost* host_ = nullptr;

private:
    std::unique_ptr<PlayFolder> folder_;
};

} // namespace scripted
