// The real program on the headless host: in a city founded on the first template the player's tools
// lay a road and a railway and place a train station; the city is saved and loaded back, and a right
// click on the road, the station, the town's school and (the view scrolled to it by the arrow keys)
// the nearest water opens the map information with that object's sentences, which Enter closes again.
// With ZV_MAPINFO_EXPORT naming a folder, the saved city, the arrow keys and the screen points go
// there for the same keys and clicks in the real window.
#include "game/GameWorldSetup.h"
#include "game/LevelNotice.h"
#include "game/MainApp.h"
#include "game/dialogs/LoadCityDialog.h"
#include "game/dialogs/NewCityDialog.h"
#include "game/mapinfo/MapInfo.h"
#include "game/mapinfo/MapInfoWindow.h"
#include "game/toolbar/MapToolbar.h"
#include "platform/MacroPlayer.h"
#include "shell/EntryPoint.h"
#include "transport/transit/StationCatalogue.h"
#include "transport/transit/TransitStationType.h"
#include "ui/controls/BitmapButton.h"
#include "ui/controls/RadioButton.h"
#include "ui/controls/TextButton.h"
#include "world/buildings/BuildingInfo.h"
#include "world/buildings/BuildingType.h"
#include "world/buildings/BuildingUnitClass.h"
#include "world/mapview/MapView.h"
#include "world/units/StationTypes.h"
#include "world/units/UnitBaseClass.h"

#include "support/Mutator.h"
#include "support/ScriptedHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using namespace scripted;

class MapInfoRunTest : public ScriptedRun {
protected:
    void SetUp() override { Start("zv-mapinfo", 12000); }
};

// A point well inside the map area: away from the scrolling edges and above the bottom panels.
bool Clear(POINT p) {
    return p.x > 40 && p.x < 760 && p.y > 40 && p.y < 400;
}

// The log from the last map information on.
std::string LastMapInfo() {
    const std::string log = mutate::ReadFile("error.lst");
    const size_t at = log.rfind("MapInfo[");
    return at == std::string::npos ? std::string() : log.substr(at);
}

struct Target {
    const char* what;
    int x = -1, y = -1;
    std::vector<std::string> says;
    std::string shown;
    std::vector<const char*> keys; // the arrow keys that brought it onto the screen
    POINT at{-1, -1};              // where it was clicked
    bool pictureOk = false;
};

// The first cell of the rectangle, on the screen well inside the map area, that holds what is looked
// for.
template <class Holds> void Find(Target& t, Holds holds, int x1, int y1, int x2, int y2) {
    for (int y = y1; y <= y2 && t.x < 0; ++y)
        for (int x = x1; x <= x2 && t.x < 0; ++x)
            if (TheMapView.Cell(x, y) && holds(x, y) && Clear(At(x, y)))
                t.x = x, t.y = y;
}

// For the window test: the saved city, and for each target the arrow keys pressed before it (one
// line "keys ..." when there were any) and its screen point and cell, under its short name; first the
// query tool's point.
void Export(const std::vector<Target>& targets, const std::vector<const char*>& names) {
    const auto out = OpenWindowRunExport("ZV_MAPINFO_EXPORT");
    if (!out)
        return;
    std::ofstream& points = *out;
    // The toolbar's query tool, for the selection panel's pages.
    const POINT query = GameMapToolbar ? Centre(GameMapToolbar->categories[4]) : POINT{-1, -1};
    points << "query " << query.x << ' ' << query.y << '\n';
    for (size_t i = 0; i < targets.size() && i < names.size(); ++i) {
        const Target& t = targets[i];
        if (!t.keys.empty()) {
            points << "keys";
            for (const char* k : t.keys)
                points << ' ' << k;
            points << '\n';
        }
        points << names[i] << ' ' << t.at.x << ' ' << t.at.y << ' ' << t.x << ' ' << t.y << '\n';
    }
}

// The cell nearest the view's centre that holds what is looked for.
template <class Holds> void FindNearest(Target& t, Holds holds) {
    POINT m;
    TheMapView.ScreenToCell(400, 220, &m);
    const int n = std::max(TheMapView.width, TheMapView.height);
    for (int r = 0; r < n && t.x < 0; ++r)
        for (int dy = -r; dy <= r && t.x < 0; ++dy)
            for (int dx = -r; dx <= r && t.x < 0; ++dx)
                if ((std::abs(dx) == r || std::abs(dy) == r) && TheMapView.Cell(m.x + dx, m.y + dy) &&
                    holds(m.x + dx, m.y + dy))
                    t.x = m.x + dx, t.y = m.y + dy;
}

// One arrow key towards the target while it is not well inside the map area, as a player scrolls;
// true once it is. Gives up (the target is lost) after 300 keys.
bool ScrollTowards(ScriptedHost& host, Target& t) {
    if (t.x < 0)
        return true;
    POINT p;
    TheMapView.CellToScreen(t.x, t.y, TheMapView.GetGroundHeight(t.x, t.y, 0), &p, 0);
    struct Way {
        bool needed;
        WPARAM key;
        const char* name;
    };
    const Way ways[] = {{p.y < 120, VK_UP, "Up"},
                        {p.y > 330, VK_DOWN, "Down"},
                        {p.x < 120, VK_LEFT, "Left"},
                        {p.x > 680, VK_RIGHT, "Right"}};
    for (const Way& w : ways)
        if (w.needed) {
            if (t.keys.size() >= 300) {
                t.x = -1;
                return true;
            }
            // One key in every fourth frame, so that each scroll is drawn before the next.
            if (host.FrameCount() % 4 == 0) {
                host.Key(w.key);
                t.keys.push_back(w.name);
            }
            return false;
        }
    return true;
}

} // namespace

TEST_F(MapInfoRunTest, ARightClickExplainsTheRoadTheStationTheSchoolAndTheWater) {
    int x0 = 0, y0 = 0;
    bool planned = false;
    std::vector<Target> targets = {
        {"the road", -1, -1, {"一條雙線道路"}, {}, {}, {-1, -1}},
        {"the station", -1, -1, {"火車站", "站名["}, {}, {}, {-1, -1}},
        {"the school", -1, -1, {"國民小學", "學校", "建造花費"}, {}, {}, {-1, -1}},
        {"the lake", -1, -1, {"這裡是水域"}, {}, {}, {-1, -1}},
    };
    FoundFirstCity(true);
    // The tutorial's first window comes soon after the notice; the works start once it was answered,
    // so that it cannot take the macro's input.
    host_->Then(
        10, [this] { return InGame() && host_->tutorials >= 1; },
        [&] {
            TheMapView.Zoom(1);
            TheMapView.Zoom(1);
            int fx = 0, fy = 0;
            planned = NearestFit(
                400, 220,
                [](int x, int y) {
                    return Land(x - 1, y - 6, x + 18, y + 18) && Clear(At(x, y)) && Clear(At(x + 14, y)) &&
                           Clear(At(x + 17, y + 10)) && Clear(At(x + 17, y - 5)) && Clear(At(x + 8, y + 8));
                },
                &fx, &fy);
            if (planned)
                x0 = fx, y0 = fy;
            if (!planned)
                return;
            int train = -1;
            for (size_t i = 0; i < GameStations.stations.size() && train < 0; ++i)
                if (GameStations.stations[i]->GetCategory() == StationTypeBase::kTrain)
                    train = static_cast<int>(i);
            ASSERT_GE(train, 0);
            Macro m;
            m.Command(289, 0); // pause, so that nothing grows meanwhile
            m.Command(275, 0); // a single road
            m.Command(258, 0);
            m.Drag(At(x0, y0), At(x0 + 14, y0));
            m.Command(275, 0); // a railway along y
            m.Command(258, 2);
            m.Drag(At(x0 + 17, y0 + 10), At(x0 + 17, y0 - 5));
            m.Command(275, 3); // a train station, named as the dialog offers
            m.Command(263, static_cast<uint32_t>(train));
            m.Drag(At(x0 + 8, y0 + 8), At(x0 + 8, y0 + 8));
            m.Event(WM_KEYDOWN, VK_RETURN, 1, 400);
            m.Event(WM_MOUSEMOVE, 0, MAKELPARAM(400, 300), 300);
            m.Play("works.mac");
        });
    // Saved and loaded back from the title, so that the clicks see the view a loaded city opens with.
    host_->Then(
        30, [] { return TheMacroPlayer.GetMode() == MacroPlayer::Idle && InGame(); },
        [this] { host_->Key(VK_F2); });
    LeaveAndLoadSaved();
    host_->Then(10, InGame, [&] {
        Find(
            targets[0], [](int x, int y) { return MapView::UnitKindEx(TheMapView.GetUnit(x, y)) == 3; },
            x0 + 2, y0, x0 + 12, y0);
        Find(
            targets[1],
            [](int x, int y) {
                const UnitBaseClass* u = UnitOfWord(TheMapView.GetUnit(x, y));
                return u && u->type == UnitBaseClass::Station;
            },
            x0 + 6, y0 + 6, x0 + 12, y0 + 12);
    });
    for (Target& t : targets) {
        host_->Then(5, nullptr, [&] {
            if (&t == &targets[2])
                FindNearest(t, [](int x, int y) {
                    const UnitBaseClass* u = UnitOfWord(TheMapView.GetUnit(x, y));
                    return u && u->type == UnitBaseClass::Building &&
                           static_cast<const BuildingUnitClass*>(u)->buildingType &&
                           static_cast<const BuildingUnitClass*>(u)->buildingType->info.category ==
                               kCategorySchool;
                });
            if (&t == &targets[3])
                FindNearest(t, [](int x, int y) {
                    const _MapUnit* c = TheMapView.Cell(x, y);
                    return c->TerrainKind() == 3 && c->LandUse() == 0 && c->unit == 0;
                });
        });
        host_->Then(
            1, [&] { return ScrollTowards(*host_, t); },
            [&] {
                if (t.x < 0)
                    return;
                t.at = At(t.x, t.y);
                if (Clear(t.at))
                    host_->RightClick(t.at);
                else
                    t.x = -1;
            });
        // What was not found on the screen was not clicked: nothing to wait for.
        host_->Then(
            2, [&] { return t.x < 0 || TheMapInfo.window != nullptr; },
            [&] {
                if (!TheMapInfo.window)
                    return;
                t.shown = LastMapInfo();
                // OK is the notices' picture button.
                t.pictureOk = dynamic_cast<BitmapButton*>(TheMapInfo.window->okButton) != nullptr;
                host_->Key(VK_RETURN);
            });
        host_->Then(
            2, [] { return TheMapInfo.window == nullptr && InGame(); }, [] {});
    }
    host_->Then(1, nullptr, [&] { Export(targets, {"road", "station", "school", "water"}); });
    host_->Then(5, nullptr, [this] {
        host_->Key(VK_ESCAPE);
        host_->Key(VK_RETURN);
    });
    host_->Then(5, OnTitle, [this] { host_->Key(VK_F12); });

    EXPECT_EQ(1, WinMain(nullptr, nullptr, nullptr, SW_SHOW));
    ASSERT_TRUE(planned);
    EXPECT_EQ(host_->Steps(), host_->next) << "the run ended before its script";
    for (const Target& t : targets) {
        SCOPED_TRACE(t.what);
        ASSERT_GE(t.x, 0) << "not found on the screen";
        const std::string cell = "MapInfo[" + std::to_string(t.x) + "," + std::to_string(t.y) + "]";
        EXPECT_EQ(0u, t.shown.rfind(cell, 0)) << t.shown;
        for (const std::string& s : t.says)
            EXPECT_NE(std::string::npos, t.shown.find(s)) << s << " not in " << t.shown;
        EXPECT_TRUE(t.pictureOk);
    }
}
