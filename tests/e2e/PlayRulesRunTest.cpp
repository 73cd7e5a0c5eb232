// The real program on the headless host, a city founded from the title and played by the player's
// own commands and clicks: what a build command, a data view or an option switch sets off happens in
// the running game, not only when a test calls the rule itself.
#include "game/GameWorldSetup.h"
#include "game/LevelNotice.h"
#include "game/MainApp.h"
#include "game/commands/ToolState.h"
#include "game/dialogs/NameInputDialog.h"
#include "game/overview/PanelMap.h"
#include "game/overview/ZoomMap.h"
#include "game/panel/CommandPanel.h"
#include "game/panel/PanelStatus.h"
#include "game/subpanels/ChoicePanels.h"
#include "game/subpanels/FrameRadioButton.h"
#include "game/subpanels/OptionsPanel.h"
#include "game/subpanels/WayToolPanel.h"
#include "game/toolbar/MapToolbar.h"
#include "platform/graphics/Draw.h"
#include "platform/text/NumberFormat.h"
#include "shell/EntryPoint.h"
#include "shell/Options.h"
#include "simulation/economy/CensusSeries.h"
#include "simulation/events/EventManager.h"
#include "simulation/mood/CitizenMood.h"
#include "transport/transit/StationCatalogue.h"
#include "transport/transit/TransitStationType.h"
#include "transport/vehicles/MotionConstants.h"
#include "ui/controls/CheckBox.h"
#include "ui/controls/RadioButton.h"
#include "world/CensusData.h"
#include "world/mapview/MapView.h"
#include "world/units/PortUnitClass.h"
#include "world/units/SectionUnitClass.h"
#include "world/units/StationUnitClass.h"

#include "support/Mutator.h"
#include "support/ScriptedHost.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <vector>

namespace {

using namespace scripted;

// Every pixel of a surface.
std::vector<uint8_t> Pixels(LPDIRECTDRAWSURFACE s) {
    std::vector<uint8_t> out;
    int w = 0, h = 0;
    GetSurfaceSize(s, &w, &h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            out.push_back(static_cast<uint8_t>(GetSurfacePixel(s, x, y)));
    return out;
}

std::vector<uint8_t> Overview() {
    return GamePanelMap && GamePanelMap->map ? Pixels(GamePanelMap->map->Target()) : std::vector<uint8_t>{};
}

int Occurrences(const std::string& text, const std::string& part) {
    int n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

std::string FundsText() {
    std::string texts[4];
    PanelStatus::StatusTexts(texts);
    return texts[1];
}

int Count(Pool& pool, int category, bool ports) {
    int n = 0;
    for (void* p = pool.First(); p; p = pool.Next()) {
        const StationTypeBase* kind =
            ports ? static_cast<PortUnitClass*>(p)->kind : static_cast<StationUnitClass*>(p)->kind;
        n += kind && kind->GetCategory() == category;
    }
    return n;
}

// The cells on the screen whose object a data view takes off; by index.
std::vector<int> ViewedCells() {
    std::vector<int> out;
    for (int y = 1; y < TheMapView.height - 1; ++y)
        for (int x = 1; x < TheMapView.width - 1; ++x) {
            const _MapUnit& c = *TheMapView.Cell(x, y);
            if (MapView::NeedsObjectPass(c.unit, c.LandUse(), c.TerrainKind()) && At(x, y).x >= 0)
                out.push_back(y * TheMapView.width + x);
        }
    return out;
}

// Whether a data view draws anything there: a pillar of a non-zero value, or an object it takes away.
bool ShowsSomething(const std::vector<int>& cells, int mode) {
    for (int i : cells) {
        const _MapUnit& c = TheMapView.cells[i];
        if (c.unit != 0 || MapView::InfoValue(c, TheMapView.vitality[i], mode, false) > 0)
            return true;
    }
    return false;
}

// On the map and above the bottom panels, which the tools bring in and out as they are chosen.
bool Reach(POINT p) {
    return OnMap(p) && p.y < ScreenHeight - 220;
}

// A free rectangle of land w x h near the middle of the view, clear by a cell of every rectangle
// taken before it, whose cells a press can reach on the map.
struct Site {
    int x = 0, y = 0, w = 0, h = 0;
};
bool Take(int w, int h, std::vector<Site>& taken, Site* out) {
    auto clear = [&](int x, int y) {
        for (const Site& s : taken)
            if (x <= s.x + s.w && s.x <= x + w && y <= s.y + s.h && s.y <= y + h)
                return false;
        return Land(x - 1, y - 1, x + w, y + h) && Reach(At(x, y)) && Reach(At(x + w - 1, y)) &&
               Reach(At(x, y + h - 1)) && Reach(At(x + w - 1, y + h - 1)) && Reach(At(x + w / 2, y + h / 2));
    };
    int fx = 0, fy = 0;
    if (!NearestFit(400, 280, clear, &fx, &fy))
        return false;
    *out = Site{fx, fy, w, h};
    taken.push_back(*out);
    return true;
}

class PlayRulesRunTest : public ScriptedRun {
protected:
    void SetUp() override { Start("zv-rules", 12000); }

    // The macro of the steps so far has been played.
    static bool Played() { return TheMacroPlayer.GetMode() == MacroPlayer::Idle && InGame(); }
};

} // namespace

// A road, stations and airports laid by the player's tools: the overview and the status strip's funds
// change in the frame the road is built, even paused; a station beyond what the zoned area allows and
// a third airport are refused with their notices; the airports cheer the citizens up; the
// custom-building tool outside a reserved site says so.
TEST_F(PlayRulesRunTest, BuildCommandsAskTheLimitsMoveTheMoodAndRepaintTheOverviewAndTheFunds) {
    struct Seen {
        bool planned = false;
        bool overviewChanged = false;
        std::string fundsBefore, fundsAfter, fundsExpected;
        int category = 0, room = 0, trainLimit = 0, trains = 0, airports = 0;
        float moodBefore = 0, moodAfter = 0;
    } seen;
    std::vector<Site> taken;
    Site road, station[3], airport[3], custom;
    std::vector<uint8_t> overview;
    std::string log;
    FoundFirstCity();
    host_->Then(10, InGame, [&] {
        TheMapView.Zoom(1);
        TheMapView.Zoom(1);
        Macro m;
        m.Command(289, 0); // paused: nothing grows or closes a month meanwhile
        m.Play("pause.mac");
    });
    host_->Then(5, Played, [&] {
        overview = Overview();
        seen.fundsBefore = FundsText();
        // A kind of station the city has room for one or two more of: all of them and one beyond.
        const TransitStationType* train = nullptr;
        int trainIndex = -1;
        for (int category : {StationTypeBase::kRapidTransit, StationTypeBase::kTrain}) {
            const int room = EventManager::StationLimit(category) - Count(StationUnitPool, category, false);
            for (size_t i = 0; i < GameStations.stations.size() && !train && room >= 1 && room <= 2; ++i)
                if (GameStations.stations[i]->GetCategory() == category) {
                    train = GameStations.stations[i];
                    trainIndex = static_cast<int>(i);
                    seen.category = category;
                    seen.room = room;
                    seen.trainLimit = EventManager::StationLimit(category);
                }
        }
        const StationType* port = GameStations.airports.empty() ? nullptr : GameStations.airports[0];
        if (!train || !port)
            return;
        const int tw = train->GetXSize(PlaceDirection), th = train->GetYSize(PlaceDirection);
        const int aw = port->GetXSize(PlaceDirection), ah = port->GetYSize(PlaceDirection);
        bool ok = Take(12, 1, taken, &road) && Take(1, 1, taken, &custom);
        for (int i = 0; i <= seen.room && ok; ++i)
            ok = Take(tw, th, taken, &station[i]);
        for (int i = 0; i < 3 && ok; ++i)
            ok = Take(aw, ah, taken, &airport[i]);
        if (!ok)
            return;
        seen.planned = true;
        Macro m;
        m.Command(275, 0); // a single road
        m.Command(258, 0);
        m.Drag(At(road.x, road.y), At(road.x + road.w - 1, road.y));
        m.Play("road.mac");
        // The next macro, for once the road stands.
        Macro rest;
        rest.Command(275, seen.category == StationTypeBase::kTrain ? 3 : 4);
        rest.Command(263, static_cast<uint32_t>(trainIndex));
        for (int i = 0; i <= seen.room; ++i) {
            const POINT p = At(station[i].x + station[i].w - 1, station[i].y);
            rest.Drag(p, p);
            rest.Event(WM_KEYDOWN, VK_RETURN, 1, 400); // the name dialog, or the last one's notice
        }
        rest.Command(275, 5);
        rest.Command(264, 0);
        for (const Site& a : airport) {
            const POINT p = At(a.x + a.w - 1, a.y);
            rest.Drag(p, p);
            rest.Event(WM_KEYDOWN, VK_RETURN, 1, 400);
        }
        rest.Write("rest.mac");
    });
    host_->Then(1, Played, [&] {
        if (!seen.planned)
            return;
        seen.overviewChanged = Overview() != overview;
        seen.fundsAfter = FundsText();
        int32_t step = 3;
        seen.fundsExpected = NumberFormat::FormatMoney(Census.values[series::kFunds][1] * 10000.0f, &step, 2);
        seen.moodBefore = CitizenMood();
        TheMacroPlayer.StartPlay("rest.mac", nullptr, 0);
    });
    host_->Then(5, Played, [&] {
        Macro m;
        m.Menu(1); // a custom building on land no site was reserved for
        m.Command(294, 0);
        m.Drag(At(custom.x, custom.y), At(custom.x, custom.y));
        m.Event(WM_KEYDOWN, VK_RETURN, 1, 400);
        m.Event(WM_MOUSEMOVE, 0, MAKELPARAM(700, 500), 300);
        m.Play("custom.mac");
    });
    host_->Then(30, Played, [&] {
        seen.moodAfter = CitizenMood();
        seen.trains = Count(StationUnitPool, seen.category, false);
        seen.airports = Count(PortUnitPool, GameStations.airports[0]->GetCategory(), true);
        log = mutate::ReadFile("error.lst");
        host_->Key(VK_ESCAPE);
        host_->Key(VK_RETURN);
    });
    host_->Then(5, OnTitle, [&] { host_->Key(VK_F12); });

    EXPECT_EQ(1, WinMain(nullptr, nullptr, nullptr, SW_SHOW));
    ASSERT_TRUE(seen.planned) << "no room for the works, or the catalogue lacks a kind";
    EXPECT_EQ(host_->Steps(), host_->next) << "the run ended before its script\n" << log;
    EXPECT_TRUE(seen.overviewChanged) << "the new road is not on the overview";
    EXPECT_NE(seen.fundsBefore, seen.fundsAfter) << "the road's cost is not in the funds shown";
    EXPECT_EQ(seen.fundsExpected, seen.fundsAfter);
    EXPECT_EQ(seen.trainLimit, seen.trains);
    EXPECT_EQ(1,
              Occurrences(log, seen.category == StationTypeBase::kTrain ? "EventNotice: 無法建設火車站\n"
                                                                        : "EventNotice: 無法建設捷運站\n"));
    EXPECT_EQ(2, seen.airports);
    EXPECT_NE(std::string::npos, log.find("EventNotice: 無法興建機場，城市中最多只能同時擁有2個機場。"))
        << log;
    // Two airports; the refused one adds nothing.
    EXPECT_NEAR(0.2, seen.moodAfter - seen.moodBefore, 1e-4);
    EXPECT_NE(std::string::npos, log.find("GameNotice 17: 請先規劃一塊可以自行設計建築的區域,")) << log;
}

// The vehicles run at the game's own scale; each of the fifteen data views chosen on its sub-panel
// changes the map, and "正常" brings the map back; unchecking "氣候" on the options sub-panel stops the
// rain that falls.
TEST_F(PlayRulesRunTest, DataViewsChangeTheMapAndTheWeatherSwitchStopsTheRain) {
    float motion = 0;
    std::vector<uint8_t> normal;
    std::vector<int> viewed;
    struct View {
        int value, mode;
        bool changed, shows;
    };
    std::vector<View> views; // by button
    bool back = false;
    size_t buttons = 0;
    uint32_t rainBefore = 0, rainAfter = 1;
    int32_t flagAfter = 1;
    std::string log;
    FoundFirstCity();
    host_->Then(10, InGame, [&] {
        motion = MotionConstants[1];
        Macro m;
        m.Command(289, 0);
        m.Play("pause.mac");
    });
    host_->Then(5, Played, [&] {
        normal = Pixels(LowerMapSurface);
        viewed = ViewedCells();
        GameCommandPanel->ShowIndexMap();
    });
    // Each button in turn, then the first ("正常") again; after each, the map against the normal one.
    for (size_t i = 0; i <= 15; ++i)
        host_->Then(
            3, [] { return dynamic_cast<DataViewPanel*>(GameCommandPanel->host.current) && InGame(); },
            [&, i] {
                auto* panel = static_cast<DataViewPanel*>(GameCommandPanel->host.current);
                buttons = panel->buttons.size();
                if (i > 0 && i <= buttons) {
                    const size_t b = i % buttons;
                    const int value = static_cast<int>(panel->ValueOf(b));
                    views.push_back({value, TheMapView.InfoViewMode, Pixels(LowerMapSurface) != normal,
                                     value > 0 && ShowsSomething(viewed, value)});
                }
                if (i < buttons)
                    host_->Click(Centre(panel->buttons[(i + 1) % buttons]));
            });
    host_->Then(3, InGame, [&] {
        back = Pixels(LowerMapSurface) == normal;
        host_->Type("rainingday");
    });
    host_->Then(3, InGame, [&] {
        rainBefore = TheEventManager.weatherRunning;
        GameCommandPanel->ShowSettings();
    });
    host_->Then(
        2, [] { return dynamic_cast<OptionsPanel*>(GameCommandPanel->host.current) != nullptr; },
        [&] {
            host_->Click(Centre(static_cast<OptionsPanel*>(GameCommandPanel->host.current)->switches[1]));
        });
    host_->Then(3, InGame, [&] {
        rainAfter = TheEventManager.weatherRunning;
        flagAfter = WeatherFlag;
        log = mutate::ReadFile("error.lst");
        host_->Key(VK_ESCAPE);
        host_->Key(VK_RETURN);
    });
    host_->Then(5, OnTitle, [&] { host_->Key(VK_F12); });

    EXPECT_EQ(1, WinMain(nullptr, nullptr, nullptr, SW_SHOW));
    EXPECT_EQ(host_->Steps(), host_->next) << "the run ended before its script\n" << log;
    EXPECT_FLOAT_EQ(1.2f * 0.8f, motion);
    ASSERT_EQ(15u, buttons);
    ASSERT_EQ(15u, views.size());
    int shown = 0;
    for (const View& v : views) {
        EXPECT_EQ(v.value, v.mode);
        // A view whose value is 0 on every cell in sight, with no object for it to hide, looks normal.
        EXPECT_EQ(v.shows, v.changed) << "view " << v.value;
        shown += v.shows;
    }
    EXPECT_GE(shown, 5);
    EXPECT_TRUE(back);
    EXPECT_EQ(1u, rainBefore);
    EXPECT_EQ(0u, rainAfter) << "the rain goes on";
    EXPECT_EQ(0, flagAfter);
}

namespace {

RECT ScreenRect(Control* c) {
    int32_t x = 0, y = 0;
    c->GetScreenOrigin(&x, &y);
    return RECT{x, y, x + c->Width(), y + c->Height()};
}

// The player's clicks, drags and answers, kept for the window run that makes the same ones.
class PlayedRun : public PlayRulesRunTest, public PlayedPoints {
protected:
    PlayedRun() : PlayedPoints("ZV_RULES_EXPORT") {}
    void Click(POINT p) {
        host_->Click(p);
        Note("click", {p});
    }
    // The press and the moves; the release comes a few frames later, after the preview has judged.
    void Press(POINT a, POINT b) {
        host_->Mouse(WM_MOUSEMOVE, a);
        host_->Mouse(WM_LBUTTONDOWN, a, MK_LBUTTON);
        host_->Mouse(WM_MOUSEMOVE, POINT{(a.x + b.x) / 2, (a.y + b.y) / 2}, MK_LBUTTON);
        host_->Mouse(WM_MOUSEMOVE, b, MK_LBUTTON);
        Note("road", {a, b});
    }
};

} // namespace

// By mouse alone, in a city of free development: a road dragged and a train station placed with the command
// panel's tools show on the overview in the frames that build them; a data view chosen on its sub-panel
// changes the map. The clicks go to the window run, which makes them again in a real window.
TEST_F(PlayedRun, ARoadAStationAndADataViewPlayedByMouseShowAtOnce) {
    bool planned = false;
    int rx = 0, ry = 0, viewButton = -1;
    Site station;
    std::vector<uint8_t> before;
    bool roadShown = false, stationShown = false, viewShown = false;
    int stations = 0, stationsBefore = 0;
    int32_t mode = 0;
    std::vector<int> viewed;
    // The first template in free development, where every tool is offered and the station limits
    // leave room.
    host_->Then(30, OnTitle, [this] { host_->Mouse(WM_MOUSEMOVE, MenuButton(0)); });
    host_->Then(60, nullptr, [this] { host_->Click(MenuButton(0)); });
    host_->Then(
        5, [] { return Top<NewCityDialog>() != nullptr; },
        [this] {
            host_->Click(Centre(Top<NewCityDialog>()->modeButtons[1]));
            Note("mode", {Centre(Top<NewCityDialog>()->modeButtons[1])});
        });
    host_->Then(3, nullptr, [this] { host_->Click(Centre(Top<NewCityDialog>()->okButton)); });
    host_->Then(
        1, [] { return Top<LevelNotice>() != nullptr; }, [this] { host_->Key(VK_RETURN); });
    host_->Then(10, InGame, [&] {
        Click(Centre(GameCommandPanel->pauseButton));
        Note("overview", {POINT{ScreenRect(GamePanelMap).left + GamePanelMap->mapRect.left,
                                ScreenRect(GamePanelMap).top + GamePanelMap->mapRect.top},
                          POINT{ScreenRect(GamePanelMap).left + GamePanelMap->mapRect.right,
                                ScreenRect(GamePanelMap).top + GamePanelMap->mapRect.bottom}});
    });
    host_->Then(3, InGame, [&] {
        // The view opens on the built-up town: the overview takes it to the open land nearest to it.
        POINT centre;
        TheMapView.ScreenToCell(ScreenWidth / 2, ScreenHeight / 3, &centre);
        int best = -1;
        POINT land{0, 0};
        for (int y = 2; y + 12 < TheMapView.height; ++y)
            for (int x = 2; x + 12 < TheMapView.width; ++x) {
                const int d = std::abs(x - centre.x) + std::abs(y - centre.y);
                if ((best < 0 || d < best) && Land(x - 1, y - 1, x + 11, y + 11))
                    best = d, land = POINT{x + 5, y + 5};
            }
        if (best < 0)
            return;
        Click(OverviewPoint(land));
    });
    host_->Then(10, InGame, [&] {
        // A road of eight cells and a train station of the first kind, on land in reach.
        const TransitStationType* kind = nullptr;
        for (const TransitStationType* t : GameStations.stations)
            if (!kind && t->GetCategory() == StationTypeBase::kTrain)
                kind = t;
        if (!kind)
            return;
        std::vector<Site> taken;
        Site road;
        if (!Take(2, 8, taken, &road) ||
            !Take(kind->GetXSize(PlaceDirection), kind->GetYSize(PlaceDirection), taken, &station))
            return;
        rx = road.x, ry = road.y;
        planned = true;
        Click(Category(2)); // 交通設施
    });
    host_->Then(
        3, [&] { return planned && Sub<WayToolPanel>() != nullptr; },
        [&] {
            Click(PageButton(17)); // 鐵公路
        });
    host_->Then(3, nullptr, [&] {
        if (WayToolPanel* way = Sub<WayToolPanel>(); way && way->ways[0])
            Click(Centre(way->ways[0]));
    });
    host_->Then(3, nullptr, [&] {
        before = Overview();
        stationsBefore = static_cast<int>(StationUnitPool.capacity - StationUnitPool.freeCount);
        Press(At(rx, ry), At(rx, ry + 7));
    });
    host_->Then(3, nullptr, [&] { host_->Mouse(WM_LBUTTONUP, At(rx, ry + 7)); });
    host_->Then(2, nullptr, [&] {
        roadShown = Overview() != before;
        Click(PageButton(20)); // 火車站
    });
    host_->Then(3, nullptr, [&] { host_->Mouse(WM_MOUSEMOVE, At(station.x + station.w - 1, station.y)); });
    host_->Then(3, nullptr, [&] {
        before = Overview();
        host_->Click(At(station.x + station.w - 1, station.y));
        Note("station", {At(station.x + station.w - 1, station.y)});
    });
    host_->Then(
        1, [] { return Top<NameInputDialog>() != nullptr; },
        [&] {
            stationShown = Overview() != before;
            host_->Key(VK_RETURN);
            Note("name", {});
        });
    host_->Then(3, InGame, [&] {
        stations = static_cast<int>(StationUnitPool.capacity - StationUnitPool.freeCount) - stationsBefore;
        Click(Category(5)); // 統計資訊
    });
    host_->Then(3, nullptr, [&] { Click(PageButton(66)); }); // 顯示指數
    host_->Then(
        3, [] { return Sub<DataViewPanel>() != nullptr; },
        [&] {
            // The first view with something to show in sight.
            viewed = ViewedCells();
            DataViewPanel* panel = Sub<DataViewPanel>();
            for (size_t i = 1; i < panel->buttons.size() && viewButton < 0; ++i)
                if (ShowsSomething(viewed, static_cast<int>(panel->ValueOf(i))))
                    viewButton = static_cast<int>(i);
            if (viewButton < 0)
                return;
            before = Pixels(LowerMapSurface);
            Note("map", {POINT{0, 40}, POINT{ScreenWidth, GameCommandPanel->top - 10}});
            host_->Click(Centre(panel->buttons[static_cast<size_t>(viewButton)]));
            Note("view", {Centre(panel->buttons[static_cast<size_t>(viewButton)])});
        });
    host_->Then(3, nullptr, [&] {
        mode = TheMapView.InfoViewMode;
        viewShown = Pixels(LowerMapSurface) != before;
        host_->Key(VK_ESCAPE);
        host_->Key(VK_RETURN);
    });
    host_->Then(5, OnTitle, [&] { host_->Key(VK_F12); });

    EXPECT_EQ(1, WinMain(nullptr, nullptr, nullptr, SW_SHOW));
    Export();
    ASSERT_TRUE(planned) << "no room for the works";
    EXPECT_EQ(host_->Steps(), host_->next) << "the run ended before its script";
    EXPECT_TRUE(roadShown) << "the road is not on the overview";
    EXPECT_EQ(1, stations);
    EXPECT_TRUE(stationShown) << "the station is not on the overview";
    ASSERT_GT(viewButton, 0) << "no view has anything to show";
    EXPECT_NE(0, mode);
    EXPECT_TRUE(viewShown) << "the data view did not change the map";
}
