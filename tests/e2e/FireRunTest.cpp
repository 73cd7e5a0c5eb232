// The real program on the headless host: in a city founded from the title a fire is started by mouse
// alone, with the map toolbar's last category, its disasters page, the fire button and a press on a
// building. The fire burns there, with its mark on the overview and its icon in the strip. The
// clicks and the places a window run looks at are left for that run to repeat.
#include "game/GameSpeed.h"
#include "game/overview/PanelMap.h"
#include "game/overview/ZoomMap.h"
#include "game/panel/CommandPanel.h"
#include "game/subpanels/ChoicePanels.h"
#include "game/toolbar/MapToolbar.h"
#include "platform/graphics/Display.h"
#include "platform/graphics/SaveCapture.h"
#include "shell/EntryPoint.h"
#include "simulation/events/EventManager.h"
#include "simulation/incidents/AccidentEffects.h"
#include "transport/transit/AccidentBase.h"
#include "ui/MessageStrip.h"
#include "ui/controls/RadioButton.h"
#include "world/mapview/MapView.h"

#include "support/ScriptedHost.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace scripted;

namespace {

class FireRunTest : public ScriptedRun {
protected:
    void SetUp() override { Start("zv-fire", 4000); }

    void Click(const char* what, POINT p) {
        host_->Click(p);
        Note(what, p);
    }
    void Note(const char* what, POINT p) {
        played_.push_back(std::string(what) + " " + std::to_string(p.x) + " " + std::to_string(p.y));
    }
    // Into ZV_FIRE_EXPORT/points.txt when that is set.
    void Export() const {
        const auto out = OpenWindowRunExport("ZV_FIRE_EXPORT");
        if (!out)
            return;
        for (const std::string& line : played_)
            *out << line << "\n";
    }

    std::vector<std::string> played_;
};

const AccidentBase* RunningFire() {
    for (const AccidentBase* a : AccidentPool)
        if (a->type == kFireAccident && !a->finished)
            return a;
    return nullptr;
}

} // namespace

TEST_F(FireRunTest, AFireStartedByMouseOnABuildingBurnsThereWithItsSigns) {
    POINT house{-1, -1}, press{-1, -1};
    uint16_t toolState = 0;
    size_t before = 0, made = 0;
    int fx = -1, fy = -1, burning = 0, marked = 0, icons = 0;
    bool onBuilding = false, still = false;
    uint32_t speed = 0, paused = 1;
    FoundFirstCity();
    host_->Then(10, InGame, [&] {
        TheEventSeams.showBox = [](uint16_t, uint16_t, const char*) -> uint16_t { return 1; };
        // An ordinary building near the middle of the view, clear of the panels.
        int cx = 0, cy = 0;
        if (NearestFit(
                ScreenWidth / 2, ScreenHeight / 3,
                [](int x, int y) { return CanFireStart(x, y) == 1 && OnMap(At(x, y)); }, &cx, &cy)) {
            house = POINT{cx, cy};
            press = At(cx, cy);
        }
        // The slowest speed: the fire burns the longest before the responders put it out.
        Click("click", Centre(GameCommandPanel->speedButtons[0]));
        for (BitmapRadioButton* b : GameMapToolbar->categories)
            if (b && b->GetId() == 6)
                Click("click", Centre(b));
    });
    host_->Then(5, nullptr, [&] {
        for (BitmapRadioButton* b : GameCommandPanel->pageButtons)
            if (b && b->GetId() == 52)
                Click("click", Centre(b));
    });
    host_->Then(
        5, [] { return GameCommandPanel && dynamic_cast<DisasterPanel*>(GameCommandPanel->host.current); },
        [&] {
            auto* panel = dynamic_cast<DisasterPanel*>(GameCommandPanel->host.current);
            Capture("fire-tools");
            Click("click", Centre(panel->buttons[0]));
        });
    host_->Then(5, nullptr, [&] {
        toolState = CommandState;
        before = AccidentPool.size();
        if (press.x >= 0)
            Click("fire", press);
    });
    host_->Then(10, nullptr, [&] {
        speed = GameSpeed;
        host_->Mouse(WM_MOUSEMOVE, POINT{ScreenWidth / 2, 60});
        const AccidentBase* fire = RunningFire();
        if (!fire)
            return;
        // Paused, the fire waits for its picture; the window run may need to resume.
        Click("pause", Centre(GameCommandPanel->pauseButton));
        Note("resume", Centre(GameCommandPanel->resumeButton));
        fx = fire->x, fy = fire->y;
        made = AccidentPool.size() - before;
        const _MapUnit* pressed = TheMapView.Cell(house.x, house.y);
        const _MapUnit* burnt = TheMapView.Cell(fx, fy);
        onBuilding = pressed && burnt && pressed->unit == burnt->unit;
        for (int y = fy - 3; y <= fy + 3; ++y)
            for (int x = fx - 3; x <= fx + 3; ++x)
                marked += HasEffectMark(x, y) ? 1 : 0;
        for (const MessageEntry& e : GameMessageStrip->entries)
            icons += e.parameter == reinterpret_cast<LPARAM>(fire) ? 1 : 0;
        burning = 1;
        // Where the window run looks: the fire's cell on the map, its sign on the overview, the
        // strip's newest icon.
        Note("cell", At(fx, fy));
        const ZoomMap& m = *GamePanelMap->map;
        int px = 0, py = 0;
        m.CellToScreen(fx, fy, &px, &py);
        int32_t ox = 0, oy = 0;
        GamePanelMap->GetScreenOrigin(&ox, &oy);
        Note("sign", POINT{ox + GamePanelMap->mapRect.left + px, oy + GamePanelMap->mapRect.top + py});
        int32_t sx = 0, sy = 0;
        GameMessageStrip->GetScreenOrigin(&sx, &sy);
        Note("strip",
             POINT{sx + MessageStrip::kFirstX + MessageStrip::kIconW / 2, sy + MessageStrip::kIconH / 2});
    });
    host_->Then(40, nullptr, [&] {
        paused = GameSpeed;
        still = RunningFire() != nullptr;
        Capture("fire-burning");
        host_->Key(VK_ESCAPE);
        host_->Key(VK_RETURN);
    });
    host_->Then(5, OnTitle, [this] { host_->Key(VK_F12); });

    EXPECT_EQ(1, WinMain(nullptr, nullptr, nullptr, SW_SHOW));
    Export();
    ASSERT_GE(press.x, 0) << "no building in reach";
    EXPECT_EQ(20, toolState) << "the fire button takes the incident tool";
    ASSERT_EQ(1, burning) << "no fire after the press on the building";
    EXPECT_EQ(1u, made) << "one press starts one incident";
    EXPECT_TRUE(onBuilding) << "the fire burns at the pressed building, at (" << fx << ", " << fy << ")";
    EXPECT_GT(marked, 0) << "the fire's cells carry its mark";
    EXPECT_EQ(1, icons) << "the strip shows the fire's icon";
    EXPECT_EQ(1u, speed) << "the slowest speed";
    EXPECT_EQ(0u, paused);
    EXPECT_TRUE(still) << "the paused fire still burns";
}
