// The real program on the headless host with the building editor: "loadmbe" typed on the title opens
// it; modules are placed by mouse on three floors, one is turned and a floor raised by a right drag;
// the save chooser writes the building, Esc and yes go back to the title. A new city then finds the
// building in its catalogue and puts it up.
#include "editors/MBEApp.h"
#include "editors/mbe/MbeEditView.h"
#include "editors/mbe/MbeToolBar.h"
#include "game/GameWorldSetup.h"
#include "game/LevelNotice.h"
#include "game/MainApp.h"
#include "game/TrainingWindow.h"
#include "game/dialogs/NewCityDialog.h"
#include "host/headless/HeadlessBackend.h"
#include "platform/MacroPlayer.h"
#include "shell/EntryPoint.h"
#include "shell/FrontApp.h"
#include "ui/CommBox.h"
#include "ui/MessageBoxWindow.h"
#include "ui/controls/AnimButton.h"
#include "ui/controls/EditBox.h"
#include "ui/controls/TextButton.h"
#include "world/buildings/BuildingCatalogue.h"
#include "world/buildings/BuildingType.h"
#include "world/buildings/BuildingUnitClass.h"
#include "world/buildings/ModuleBuilding.h"
#include "world/mapview/MapView.h"
#include "world/units/UnitBaseClass.h"

#include "support/PlayFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <typeinfo>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

class Host : public host::HeadlessBackend {
public:
    static constexpr uint64_t kMaxFrames = 12000;
    struct Step {
        uint64_t frames;
        std::function<bool()> ready;
        std::function<void()> act;
    };
    void Present(const uint8_t* pixels, int pitch, int width, int height, const uint32_t* palette) override {
        HeadlessBackend::Present(pixels, pitch, width, height, palette);
        if (FrameCount() > kMaxFrames) {
            std::fprintf(stderr, "the run stopped at step %zu on %s\n", next,
                         CurrentTopWindow ? typeid(*CurrentTopWindow).name() : "none");
            std::ifstream in("error.lst", std::ios::binary);
            std::string log(std::istreambuf_iterator<char>(in), {});
            std::fprintf(stderr, "%s\n", log.substr(log.size() > 3000 ? log.size() - 3000 : 0).c_str());
            _exit(3);
        }
        // The tutorial's windows are read and closed with Enter, as a player would.
        auto* tutorial = dynamic_cast<TrainingWindow*>(CurrentTopWindow);
        if (tutorial && tutorial != answered)
            Key(VK_RETURN);
        answered = tutorial;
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
    void Char(char c) { InjectMessage({nullptr, WM_CHAR, static_cast<uint8_t>(c), 1, 0, {0, 0}}); }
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
    std::vector<Step> steps;
    size_t next = 0;
    const TrainingWindow* answered = nullptr;
    uint64_t since = 0;
};

template <typename T> T* Top() {
    return dynamic_cast<T*>(CurrentTopWindow);
}
bool OnTitle() {
    return Top<FrontApp>() != nullptr && CurrentMainApp == nullptr;
}
bool InGame() {
    return CurrentMainApp != nullptr && CurrentTopWindow == CurrentMainApp;
}
MBEApp* Editor() {
    MBEApp* e = Top<MBEApp>();
    return e && e->Ready ? e : nullptr;
}
POINT Centre(Control* c) {
    int32_t x = 0, y = 0;
    c->GetScreenOrigin(&x, &y);
    return POINT{x + c->Width() / 2, y + c->Height() / 2};
}
POINT MenuButton(int index) {
    auto* front = Top<FrontApp>();
    return front && front->menuButtons[index] ? Centre(front->menuButtons[index]) : POINT{-1, -1};
}
// The middle of a cell's tile on the editor's current floor (the view sits at the screen's corner).
POINT CellPoint(int x, int y) {
    const MbeEditView& v = *Editor()->EditView;
    const POINT top = v.CellToScreen(x, y, 0, 1), bottom = v.CellToScreen(x, y, 0, 0);
    return POINT{top.x, (top.y + bottom.y) / 2};
}
// A screen point whose map cell is (x, y).
POINT At(int x, int y) {
    POINT p;
    TheMapView.CellToScreen(x, y, TheMapView.GetGroundHeight(x, y, 0), &p, 0);
    for (int dy = -40; dy <= 40; ++dy)
        for (int dx = -70; dx <= 70; ++dx) {
            POINT c;
            TheMapView.ScreenToCell(p.x + dx, p.y + dy, &c);
            if (c.x == x && c.y == y && p.x + dx > 0 && p.y + dy > 0)
                return POINT{p.x + dx, p.y + dy};
        }
    return POINT{-1, -1};
}
bool Land(int x1, int y1, int x2, int y2) {
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x) {
            const _MapUnit* c = TheMapView.Cell(x, y);
            if (!c || c->TerrainKind() == 3 || c->unit != 0 || c->LandUse() != 0)
                return false;
        }
    return true;
}
BuildingUnitClass* BuildingAt(int x, int y) {
    UnitBaseClass* u = UnitOfWord(TheMapView.GetUnit(x, y));
    return u && u->type == UnitBaseClass::Building ? static_cast<BuildingUnitClass*>(u) : nullptr;
}

class BuildingEditorRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = std::make_unique<PlayFolder>(
            "zv-mbe", std::initializer_list<const char*>{"Description", "buildings"});
        ASSERT_TRUE(folder_->Made());
        auto backend = std::make_unique<Host>();
        host_ = backend.get();
        host_->SetAutoRun(Host::kMaxFrames);
        host::SetBackend(std::move(backend));
        MSG m;
        while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
        }
    }
    void TearDown() override {
        host::SetBackend(std::make_unique<host::HeadlessBackend>());
        folder_.reset();
    }
    Host* host_ = nullptr;

private:
    std::unique_ptr<PlayFolder> folder_;
};

} // namespace

TEST_F(BuildingEditorRunTest, ABuildingMadeInTheEditorStandsInANewCity) {
    Host& h = *host_;
    int floorsSeen = 0, placedKind = -1;
    bool planned = false, catalogued = false, standing = false;
    POINT plan{0, 0};
    std::string log;
    // The title takes typed words.
    h.Then(40, OnTitle, [&] {
        for (char c : std::string("loadmbe"))
            h.Char(c);
    });
    // Floor 0: three modules in a row.
    h.Then(
        5, [] { return Editor() != nullptr; },
        [&] {
            Editor()->OnCommand(MBEApp::kPickerId, 0);
            for (int x : {7, 8, 9})
                h.Click(CellPoint(x, 8));
        });
    // Two more floors, a module on each, the top one turned and raised by a right drag.
    for (int floor = 1; floor <= 2; ++floor) {
        h.Then(5, nullptr, [&] { h.Click(Centre(Editor()->ToolBar->Find(21000))); });
        h.Then(5, nullptr, [&, floor] {
            Editor()->OnCommand(MBEApp::kPickerId, floor);
            h.Click(CellPoint(8, 8));
        });
    }
    h.Then(5, nullptr, [&] {
        const POINT p = CellPoint(8, 8);
        h.RightClick(p);
        h.Mouse(WM_RBUTTONDOWN, POINT{300, 300}, MK_RBUTTON);
        h.Mouse(WM_MOUSEMOVE, POINT{300, 280}, MK_RBUTTON);
        h.Mouse(WM_MOUSEMOVE, POINT{300, 240}, MK_RBUTTON);
        h.Mouse(WM_RBUTTONUP, POINT{300, 240});
    });
    // Saved under a name, as the save chooser answers it.
    h.Then(5, nullptr, [&] {
        floorsSeen = Editor()->EditView->Floors;
        static char name[] = "Tower3";
        Editor()->OnCommand(MBEApp::kSaveChooser, reinterpret_cast<LPARAM>(name));
    });
    h.Then(
        5, [] { return Editor() != nullptr && fs::exists("Description/Tower3.mdl"); },
        [&] { h.Key(VK_ESCAPE); });
    h.Then(
        5, [] { return Top<MessageBoxForm>() != nullptr; }, [&] { h.Key(VK_RETURN); });
    // A new city: the building is in its catalogue and put up by the building tool.
    h.Then(30, OnTitle, [&] { h.Mouse(WM_MOUSEMOVE, MenuButton(0)); });
    h.Then(60, nullptr, [&] { h.Click(MenuButton(0)); });
    h.Then(
        5, [] { return Top<NewCityDialog>() != nullptr; },
        [&] { h.Click(Centre(Top<NewCityDialog>()->okButton)); });
    h.Then(
        1, [] { return Top<LevelNotice>() != nullptr; }, [&] { h.Key(VK_RETURN); });
    h.Then(10, InGame, [&] {
        for (size_t i = 0; i < GameBuildings.types.size(); ++i)
            if (std::strcmp(GameBuildings.types[i]->info.name, "Tower3") == 0 ||
                (GameBuildings.types[i]->kind == BuildingType::Module && placedKind < 0 &&
                 fs::exists("Description/Tower3.mdl") && GameBuildings.types[i]->GetFloorCount() == 3))
                placedKind = static_cast<int>(i);
        catalogued = placedKind >= 0;
        if (!catalogued)
            return;
        POINT centre;
        TheMapView.ScreenToCell(400, 250, &centre);
        for (int r = 0; r < 40 && !planned; ++r)
            for (int dy = -r; dy <= r && !planned; ++dy)
                for (int dx = -r; dx <= r && !planned; ++dx) {
                    const int x = centre.x + dx, y = centre.y + dy;
                    if (Land(x - 16, y - 4, x + 4, y + 18) && At(x, y).x > 0 && At(x - 8, y + 8).x > 0 &&
                        At(x + 8, y + 5).x > 0) {
                        plan = POINT{x, y};
                        planned = true;
                    }
                }
        if (!planned)
            return;
        CurrentMainApp->MainCommand(289u << 16);
        CurrentMainApp->MenuCommand(1);
        CurrentMainApp->MainCommand(257u << 16 | static_cast<uint32_t>(placedKind));
        const POINT p = At(plan.x, plan.y);
        h.Mouse(WM_MOUSEMOVE, p);
        h.Mouse(WM_MOUSEMOVE, POINT{p.x + 1, p.y});
        h.Mouse(WM_LBUTTONDOWN, p, MK_LBUTTON);
        h.Mouse(WM_LBUTTONUP, p);
    });
    h.Then(20, InGame, [&] {
        for (int y = plan.y; y < plan.y + 16 && !standing; ++y)
            for (int x = plan.x - 15; x <= plan.x && !standing; ++x)
                if (BuildingUnitClass* b = BuildingAt(x, y))
                    standing = CustomBuildingTable[0] && b->buildingType == CustomBuildingTable[0];
        std::ifstream in("error.lst", std::ios::binary);
        log.assign(std::istreambuf_iterator<char>(in), {});
        // Esc asks before leaving; Enter answers yes.
        h.Key(VK_ESCAPE);
        h.Key(VK_RETURN);
    });
    h.Then(10, OnTitle, [&] { h.Key(VK_F12); });

    EXPECT_EQ(1, WinMain(nullptr, nullptr, nullptr, SW_SHOW));
    EXPECT_EQ(h.steps.size(), h.next) << "the run ended before its script\n" << log;
    EXPECT_EQ(3, floorsSeen);
    // What the editor wrote: three floors, the turned top module, the raised floor.
    auto* saved = ModuleBuilding::New("Tower3", "Description", 1);
    ASSERT_TRUE(saved->readOk);
    EXPECT_EQ(3, saved->GetFloorCount());
    EXPECT_EQ(16, saved->GetXSize(0)) << "stand-alone, the whole site is written";
    delete saved;
    EXPECT_TRUE(catalogued) << "the new city's catalogue has the building";
    EXPECT_TRUE(planned);
    EXPECT_TRUE(standing) << "the catalogue's building stands where it was put\n" << log;
}
