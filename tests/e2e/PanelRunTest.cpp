// The real program on the headless host, played by mouse alone on the command panel: a city founded
// from the title, the map toolbar's transport category and the panel's road tool, a road dragged over
// open land, the zoning category and "住宅區" on the zoning sub-panel, a zone dragged beside the road,
// the fastest speed; within two game years houses stand on the zone and the population is above 0.
// The frames along the way are kept as pictures.
#include "game/GameSpeed.h"
#include "game/LevelNotice.h"
#include "game/commands/ToolState.h"
#include "game/overview/PanelMap.h"
#include "game/panel/CommandPanel.h"
#include "game/stats/AdviserOffice.h"
#include "game/stats/FinanceReport.h"
#include "game/stats/StatSlider.h"
#include "game/subpanels/ChoicePanels.h"
#include "game/subpanels/FrameRadioButton.h"
#include "game/subpanels/WayToolPanel.h"
#include "game/toolbar/MapToolbar.h"
#include "platform/graphics/Display.h"
#include "platform/graphics/SaveCapture.h"
#include "shell/EntryPoint.h"
#include "simulation/events/EventManager.h"
#include "simulation/mood/CitizenMood.h"
#include "ui/controls/RadioButton.h"
#include "ui/controls/ScrollBar.h"
#include "ui/controls/TextButton.h"
#include "world/CensusData.h"
#include "world/CityState.h"
#include "world/buildings/BuildingUnitClass.h"

#include "support/ScriptedHost.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <vector>

using namespace scripted;

namespace {

constexpr int kRoadLength = 8;
constexpr int kZoneWidth = 3;

// A map point the player can reach: clear of the status line at the top and of the bottom panels.
bool Reachable(POINT p) {
    int32_t bottom = GameCommandPanel->top;
    if (GamePanelMap)
        bottom = std::min(bottom, GamePanelMap->top);
    return p.x >= 60 && p.x < ScreenWidth - 60 && p.y >= 50 && p.y < bottom - 20;
}

// Built on: a grown single unit or a finished building.
bool Built(int x, int y) {
    const _MapUnit* c = TheMapView.Cell(x, y);
    return c && c->unit != 0 && MapView::IsCellCode(c->unit) && (c->unit & 0xC000) == 0;
}

class PanelRunTest : public ScriptedRun, public PlayedPoints {
protected:
    PanelRunTest() : PlayedPoints("ZV_PANEL_EXPORT") {}
    void SetUp() override { Start("zv-panel", 7000); }

    // The player's clicks and drags, kept so that the window run can make the same ones.
    void Click(POINT p) {
        host_->Click(p);
        Note("click", {p});
    }
};

} // namespace

TEST_F(PanelRunTest, ARoadAndAZoneLaidByMouseOnThePanelGrowHousesWithinTwoYears) {
    int rx = 0, ry = 0; // the road runs down column rx from row ry; the zone lies east of it
    bool planned = false;
    uint16_t roadTool = 0;
    uint32_t roadState = 0, zoneState = 0, zoneChoice = 0, speed = 0, start = 0;
    int roadCells = 0, zonedCells = 0, use = 0, built = 0, buildings = 0;
    float population = 0.0f;
    FoundFirstCity();
    host_->Then(10, InGame, [&] {
        // The mood and debt boxes would wait for a key no one presses.
        TheEventSeams.showBox = [](uint16_t, uint16_t, const char*) -> uint16_t { return 1; };
        Capture("panel-opened");
        // The view opens on the built-up town: the overview takes it to the open land nearest to it.
        POINT centre;
        TheMapView.ScreenToCell(ScreenWidth / 2, ScreenHeight / 3, &centre);
        int best = -1;
        POINT land{0, 0};
        for (int y = 2; y + kRoadLength + 2 < TheMapView.height; ++y)
            for (int x = 2; x + kZoneWidth + 2 < TheMapView.width; ++x) {
                const int d = std::abs(x - centre.x) + std::abs(y - centre.y);
                if ((best < 0 || d < best) && Land(x - 1, y - 1, x + kZoneWidth + 1, y + kRoadLength + 1))
                    best = d, land = POINT{x + kZoneWidth / 2, y + kRoadLength / 2};
            }
        if (best < 0)
            return;
        Click(OverviewPoint(land));
    });
    host_->Then(10, nullptr, [&] {
        Capture("panel-land");
        POINT centre;
        TheMapView.ScreenToCell(ScreenWidth / 2, ScreenHeight / 3, &centre);
        for (int r = 0; r < 40 && !planned; ++r)
            for (int dy = -r; dy <= r && !planned; ++dy)
                for (int dx = -r; dx <= r && !planned; ++dx) {
                    const int x = centre.x + dx, y = centre.y + dy;
                    if (Land(x - 1, y - 1, x + kZoneWidth + 1, y + kRoadLength + 1) && Reachable(At(x, y)) &&
                        Reachable(At(x, y + kRoadLength)) && Reachable(At(x + kZoneWidth, y)) &&
                        Reachable(At(x + kZoneWidth, y + kRoadLength)) && Reachable(At(x + 1, y))) {
                        rx = x, ry = y;
                        planned = true;
                    }
                }
        if (planned)
            Click(Category(2)); // 交通設施
    });
    host_->Then(
        3, [&] { return planned && Sub<WayToolPanel>() != nullptr; },
        [&] {
            Capture("panel-transport");
            Click(PageButton(17)); // 鐵公路, already the page's first choice
        });
    host_->Then(3, nullptr, [&] {
        WayToolPanel* way = Sub<WayToolPanel>();
        if (way && way->ways[0])
            Click(Centre(way->ways[0])); // 雙線道路
    });
    host_->Then(3, nullptr, [&] {
        roadTool = static_cast<uint16_t>(SelectedRoadKind);
        roadState = CommandState;
        const POINT a = At(rx, ry), b = At(rx, ry + kRoadLength);
        host_->Mouse(WM_MOUSEMOVE, a);
        host_->Mouse(WM_LBUTTONDOWN, a, MK_LBUTTON);
        host_->Mouse(WM_MOUSEMOVE, POINT{(a.x + b.x) / 2, (a.y + b.y) / 2}, MK_LBUTTON);
        host_->Mouse(WM_MOUSEMOVE, b, MK_LBUTTON);
        Note("drag", {a, b});
    });
    host_->Then(3, nullptr, [&] { host_->Mouse(WM_LBUTTONUP, At(rx, ry + kRoadLength)); });
    host_->Then(10, nullptr, [&] {
        for (int y = ry; y <= ry + kRoadLength; ++y)
            roadCells += TheMapView.Cell(rx, y)->unit != 0 ? 1 : 0;
        Capture("panel-road");
        Click(Category(3)); // 區域規劃
    });
    host_->Then(
        3, [] { return Sub<ZoningPanel>() != nullptr; },
        [&] { Click(Centre(Sub<ZoningPanel>()->buttons[1])); }); // 住宅區
    host_->Then(3, nullptr, [&] {
        zoneChoice = SelectedZone;
        zoneState = CommandState;
        Capture("panel-zoning");
        const POINT a = At(rx + 1, ry), b = At(rx + kZoneWidth, ry + kRoadLength);
        host_->Mouse(WM_MOUSEMOVE, a);
        host_->Mouse(WM_LBUTTONDOWN, a, MK_LBUTTON);
        host_->Mouse(WM_MOUSEMOVE, POINT{(a.x + b.x) / 2, (a.y + b.y) / 2}, MK_LBUTTON);
        host_->Mouse(WM_MOUSEMOVE, b, MK_LBUTTON);
        Note("drag", {a, b});
    });
    host_->Then(3, nullptr, [&] { host_->Mouse(WM_LBUTTONUP, At(rx + kZoneWidth, ry + kRoadLength)); });
    host_->Then(10, nullptr, [&] {
        use = TheMapView.Cell(rx + 1, ry)->LandUse();
        for (int y = ry; y <= ry + kRoadLength; ++y)
            for (int x = rx + 1; x <= rx + kZoneWidth; ++x)
                zonedCells += use != 0 && TheMapView.Cell(x, y)->LandUse() == use ? 1 : 0;
        Capture("panel-zoned");
        Click(Centre(GameCommandPanel->resumeButton));
        Click(Centre(GameCommandPanel->speedButtons[3])); // 歲月如梭 (最快)
    });
    host_->Then(5, nullptr, [&] {
        speed = GameSpeed;
        start = GameDate;
        host_->Mouse(WM_MOUSEMOVE, POINT{ScreenWidth / 2, 60});
    });
    // Two game years, answering a promotion's notice and ending its fireworks as a player would.
    host_->Then(
        30,
        [&] {
            if (Top<LevelNotice>()) {
                host_->Key(VK_RETURN);
                return false;
            }
            if (InGame() && CurrentMainApp->FireworksShow) {
                host_->Key(VK_ESCAPE);
                return false;
            }
            return InGame() && GameDate >= start + 720;
        },
        [&] {
            Capture("panel-grown");
            population = Census.values[1][0];
            // Where the window run looks: the zone's four corners, the strip's population figure.
            Note("zone", {At(rx + 1, ry), At(rx + kZoneWidth, ry), At(rx + 1, ry + kRoadLength),
                          At(rx + kZoneWidth, ry + kRoadLength)});
            Note("population", {POINT{GameCommandPanel->left + 60, GameCommandPanel->top + 8},
                                POINT{GameCommandPanel->left + 110, GameCommandPanel->top + 20}});
            for (int y = ry; y <= ry + kRoadLength; ++y)
                for (int x = rx + 1; x <= rx + kZoneWidth; ++x)
                    built += Built(x, y) ? 1 : 0;
            for (void* p = BuildingUnitPool.First(); p; p = BuildingUnitPool.Next()) {
                auto* b = static_cast<BuildingUnitClass*>(p);
                if (b->GetState() == 1 && b->x > rx && b->x <= rx + kZoneWidth && b->y >= ry &&
                    b->y <= ry + kRoadLength)
                    ++buildings;
            }
            // Esc asks before leaving; Enter answers yes.
            host_->Key(VK_ESCAPE);
            host_->Key(VK_RETURN);
        });
    host_->Then(5, OnTitle, [this] { host_->Key(VK_F12); });

    EXPECT_EQ(1, WinMain(nullptr, nullptr, nullptr, SW_SHOW));
    Export();
    ASSERT_TRUE(planned) << "no open land in reach";
    EXPECT_EQ(host_->Steps(), host_->next) << "the run ended before its script";
    EXPECT_EQ(0, roadTool);
    EXPECT_EQ(8u, roadState) << "the panel's road tool builds ways";
    EXPECT_EQ(kRoadLength + 1, roadCells) << "the dragged road covers its column";
    EXPECT_EQ(1u, zoneChoice);
    EXPECT_EQ(11u, zoneState);
    EXPECT_EQ(kZoneWidth * (kRoadLength + 1), zonedCells) << "the dragged zone covers its rectangle";
    EXPECT_EQ(30u, speed);
    EXPECT_GT(built + buildings, 0) << "no house stands on the zone after two years";
    EXPECT_GT(population, 0.0f);
}

// The statistics screen opened from the panel, a tax moved on its finance report by its slider's
// arrows, the screen closed: the mood moves by five hundredths per point, against the tax. The game is
// paused, so the mood's own drift stands still.
TEST_F(PanelRunTest, ATaxMovedOnTheFinanceReportMovesTheMoodWhenTheScreenCloses) {
    struct Move {
        int slider;      // 0 income tax, 1 business tax
        bool up;         // the slider's right arrow
        float direction; // the sign of the mood's change
    };
    const Move moves[] = {{1, true, -1.0f}, {0, false, 1.0f}};
    float rateBefore[2] = {}, rateAfter[2] = {}, moodBefore[2] = {}, moodAfter[2] = {};
    FoundFirstCity();
    host_->Then(10, InGame, [&] {
        TheEventSeams.showBox = [](uint16_t, uint16_t, const char*) -> uint16_t { return 1; };
        host_->Click(Centre(GameCommandPanel->pauseButton));
        host_->Click(Category(5)); // 統計資訊
    });
    for (int i = 0; i < 2; ++i) {
        const Move& m = moves[i];
        host_->Then(
            20, [] { return InGame() && GameCommandPanel->slide == CommandPanel::kShown; },
            [this] {
                // The details button stays checked after its screen: another choice first frees it.
                host_->Click(PageButton(68));
                host_->Click(PageButton(69));
            });
        host_->Then(
            10, [] { return Top<AdviserOffice>() != nullptr; },
            [this] { host_->Click(Centre(Top<AdviserOffice>()->buttons[0])); });
        host_->Then(
            10,
            [] {
                AdviserOffice* o = Top<AdviserOffice>();
                return o && dynamic_cast<FinanceReport*>(o->screen) != nullptr;
            },
            [&, i, m] {
                rateBefore[i] = Census.values[42 + m.slider][0];
                moodBefore[i] = CitizenMood();
                StatSlider* slider =
                    static_cast<FinanceReport*>(Top<AdviserOffice>()->screen)->sliders[m.slider];
                for (int k = 0; k < 10; ++k)
                    host_->Click(Centre(m.up ? slider->secondButton : slider->firstButton));
            });
        host_->Then(10, nullptr, [&, i, m] {
            rateAfter[i] = Census.values[42 + m.slider][0];
            host_->Click(Centre(Top<AdviserOffice>()->buttons[AdviserOffice::kButtons - 1]));
        });
        host_->Then(5, InGame, [&, i] { moodAfter[i] = CitizenMood(); });
    }
    host_->Then(5, InGame, [this] {
        host_->Key(VK_ESCAPE);
        host_->Key(VK_RETURN);
    });
    host_->Then(5, OnTitle, [this] { host_->Key(VK_F12); });

    EXPECT_EQ(1, WinMain(nullptr, nullptr, nullptr, SW_SHOW));
    EXPECT_EQ(host_->Steps(), host_->next) << "the run ended before its script";
    for (int i = 0; i < 2; ++i) {
        const float points = (rateAfter[i] - rateBefore[i]) * 100.0f;
        ASSERT_GT(std::abs(points), 0.5f) << "slider " << moves[i].slider << " did not move its rate";
        EXPECT_EQ(moves[i].up, points > 0.0f);
        EXPECT_GT((moodAfter[i] - moodBefore[i]) * moves[i].direction, 0.0f) << i;
        EXPECT_NEAR(-points * 0.05f, moodAfter[i] - moodBefore[i], 1e-4f)
            << "rate " << rateBefore[i] << " -> " << rateAfter[i] << ", mood " << moodBefore[i] << " -> "
            << moodAfter[i];
    }
}
