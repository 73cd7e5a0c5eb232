// The real program on the headless host, the player's tools driven by an input macro file: with the
// tool chosen through the game screen's commands, a road is laid, zoned beside, a railway built with
// a station, a block bulldozed and the station named; the city is saved, loaded from the title and
// everything is found again.
#include "game/GameWorldSetup.h"
#include "game/LevelNotice.h"
#include "game/MainApp.h"
#include "game/TrainingWindow.h"
#include "game/dialogs/LoadCityDialog.h"
#include "game/dialogs/NewCityDialog.h"
#include "host/headless/HeadlessBackend.h"
#include "platform/MacroPlayer.h"
#include "shell/EntryPoint.h"
#include "shell/FrontApp.h"
#include "transport/network/Railway.h"
#include "transport/transit/StationCatalogue.h"
#include "transport/transit/TransitStationType.h"
#include "ui/controls/AnimButton.h"
#include "ui/controls/ListBox.h"
#include "ui/controls/TextButton.h"
#include "world/mapview/MapView.h"
#include "world/units/SectionUnitClass.h"
#include "world/units/StationUnitClass.h"

#include "support/Mutator.h"
#include "support/ScriptedHost.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

using namespace scripted;

// What the tools left, read off the running city.
struct Found {
    int roadCells = 0;   // on the road's row
    int residential = 0; // zoned cells of the block beside it
    int railCells = 0;   // on the railway's column
    int bulldozed = 0;   // road cells left inside the bulldozed block
    std::string stationName;
    bool operator==(const Found&) const = default;
};

struct Plan {
    int x = 0, y = 0; // the origin of the works, a free stretch of land near the view centre
};

Found Read(const Plan& p) {
    Found f;
    for (int x = p.x; x <= p.x + 14; ++x)
        f.roadCells += MapView::UnitKindEx(TheMapView.GetUnit(x, p.y)) == 3;
    for (int y = p.y + 1; y <= p.y + 3; ++y)
        for (int x = p.x; x <= p.x + 5; ++x)
            f.residential += TheMapView.Cell(x, y)->LandUse() == 1;
    for (int y = p.y - 5; y <= p.y + 10; ++y)
        if (UnitBaseClass* u = UnitOfWord(TheMapView.GetUnit(p.x + 17, y));
            u && u->type == UnitBaseClass::Section)
            f.railCells += static_cast<SectionUnitClass*>(u)->way == &RailwayInstance;
    for (int x = p.x + 10; x <= p.x + 12; ++x)
        f.bulldozed += MapView::UnitKindEx(TheMapView.GetUnit(x, p.y)) == 3;
    if (UnitBaseClass* u = UnitOfWord(TheMapView.GetUnit(p.x + 8, p.y + 8));
        u && u->type == UnitBaseClass::Station)
        f.stationName = static_cast<StationUnitClass*>(u)->name;
    return f;
}

class ToolMacroTest : public ScriptedRun {
protected:
    void SetUp() override {
        Start("zv-tools", 9000);
        dir_ = Folder();
    }
    fs::path dir_;
};

} // namespace

TEST_F(ToolMacroTest, ToolsPlayedFromAMacroBuildACityThatIsSavedAndLoadedBack) {
    Plan plan;
    Found before, after;
    bool planned = false;
    std::string log;
    FoundFirstCity(true);
    host_->Then(10, InGame, [&] {
        // The view zoomed out until the works fit on the screen; free land around its middle for a
        // road of 15 cells and the works beside it.
        TheMapView.Zoom(1);
        TheMapView.Zoom(1);
        int fx = 0, fy = 0;
        planned = NearestFit(
            400, 250,
            [](int x, int y) {
                return Land(x - 1, y - 6, x + 18, y + 18) && At(x, y).x > 0 && At(x + 17, y + 10).x > 0 &&
                       At(x + 17, y - 5).x > 0 && At(x + 8, y + 8).x > 0;
            },
            &fx, &fy);
        if (planned)
            plan = Plan{fx, fy};
        if (!planned)
            return;
        int train = -1;
        for (size_t i = 0; i < GameStations.stations.size() && train < 0; ++i)
            if (GameStations.stations[i]->GetCategory() == StationTypeBase::kTrain)
                train = static_cast<int>(i);
        const int x = plan.x, y = plan.y;
        Macro m;
        m.Command(289, 0); // pause, so that nothing grows meanwhile
        m.Command(275, 0); // the road tool: a single road
        m.Command(258, 0);
        m.Drag(At(x, y), At(x + 14, y));
        m.Command(276, 1); // zoning: residential beside the road
        m.Command(261, 1);
        m.Drag(At(x, y + 1), At(x + 5, y + 3));
        m.Command(275, 0); // a railway along y, away from the road
        m.Command(258, 2);
        m.Drag(At(x + 17, y + 10), At(x + 17, y - 5));
        m.Command(275, 3); // a train station on free land beside it
        m.Command(263, static_cast<uint32_t>(train));
        m.Drag(At(x + 8, y + 8), At(x + 8, y + 8));
        m.Event(WM_KEYDOWN, VK_RETURN, 1, 400); // its name as the dialog offers it
        m.Menu(4);                              // bulldoze three road cells
        m.Command(272, 5);
        m.Drag(At(x + 10, y), At(x + 12, y));
        m.Menu(6); // and name the station
        m.Drag(At(x + 8, y + 8), At(x + 8, y + 8));
        m.Type("North");
        m.Event(WM_MOUSEMOVE, 0, MAKELPARAM(700, 500), 300);
        m.Play("tools.mac");
    });
    host_->Then(
        30, [] { return TheMacroPlayer.GetMode() == MacroPlayer::Idle && InGame(); },
        [&] {
            before = Read(plan);
            host_->Key(VK_F2);
        });
    LeaveAndLoadSaved();
    host_->Then(5, InGame, [&] {
        after = Read(plan);
        host_->Key(VK_ESCAPE);
        host_->Key(VK_RETURN);
    });
    host_->Then(5, OnTitle, [&] {
        log = mutate::ReadFile("error.lst");
        host_->Key(VK_F12);
    });

    EXPECT_EQ(1, WinMain(nullptr, nullptr, nullptr, SW_SHOW));
    ASSERT_TRUE(planned);
    EXPECT_EQ(host_->Steps(), host_->next) << "the run ended before its script\n" << log;
    EXPECT_EQ(12, before.roadCells);
    EXPECT_EQ(0, before.bulldozed);
    EXPECT_EQ(18, before.residential);
    EXPECT_EQ(16, before.railCells);
    EXPECT_EQ("North", before.stationName);
    EXPECT_TRUE(before == after) << "loaded: road " << after.roadCells << ", zoned " << after.residential
                                 << ", rail " << after.railCells << ", station " << after.stationName;
}
