// The real program on the headless host: a railway is laid through the game screen's commands and two
// train stations put on it, the line editor is opened with the command the command panel gives, and
// by mouse a rail line is added between the stations and given two trains; once the editor is closed
// the trains run the line and stop at both stations. The frames along the way are kept as pictures.
#include "editors/line/LineOverview.h"
#include "editors/line/PathEditor.h"
#include "game/GameWorldSetup.h"
#include "game/LevelNotice.h"
#include "game/MainApp.h"
#include "game/TrainingWindow.h"
#include "game/commands/LineEditorCommand.h"
#include "game/dialogs/NameInputDialog.h"
#include "game/dialogs/NewCityDialog.h"
#include "host/headless/HeadlessBackend.h"
#include "platform/MacroPlayer.h"
#include "platform/graphics/Display.h"
#include "platform/graphics/SaveCapture.h"
#include "shell/EntryPoint.h"
#include "shell/FrontApp.h"
#include "transport/network/RailRoad.h"
#include "transport/network/Track.h"
#include "transport/transit/StationCatalogue.h"
#include "transport/transit/TransPath.h"
#include "transport/transit/TransitStationType.h"
#include "transport/vehicles/TrainDUnitClass.h"
#include "ui/controls/AnimButton.h"
#include "ui/controls/ImageMapButton.h"
#include "ui/controls/ListBox.h"
#include "ui/controls/TextButton.h"
#include "world/mapview/MapView.h"
#include "world/units/StationUnitClass.h"

#include "support/ScriptedHost.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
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

using namespace scripted;

// The screen point of a station's berth (its second track, the first platform's middle) on the
// editor's overview map.
POINT BerthOnMap(PathEditor* e, StationUnitClass* s) {
    const Track* t = s && s->layout ? s->layout->GetTrack(1) : nullptr;
    if (!t || !e->overview)
        return POINT{-1, -1};
    uint32_t a = 0, b = 0;
    t->GetEndTiles(&a, &b);
    const int cx = static_cast<int>(((a & 0xFFFF) + (b & 0xFFFF)) / 2);
    const int cy = static_cast<int>(((a >> 16) + (b >> 16)) / 2);
    int px = 0, py = 0;
    e->overview->CellToScreen(cx, cy, &px, &py);
    const RECT d = e->overview->Drawing();
    const int half = std::max(1, static_cast<int>(e->overview->GetScale())) / 2;
    return POINT{d.left + px + half, d.top + py + half};
}

// The frame as it stands, kept in the output folder to be looked at.
void Capture(const char* name) {
    const std::string path = std::string(ZV_TEST_OUTPUT_DIR) + "/" + name + ".bmp";
    std::fprintf(stderr, "capture %s: %d\n", name,
                 SaveSurfaceBmp(BackBuffer, path.c_str(), ScreenPalette) ? 1 : 0);
}

class LineEditorRunTest : public ScriptedRun {
protected:
    void SetUp() override {
        Start("zv-lines", 12000);
        fs::create_directories(ZV_TEST_OUTPUT_DIR);
    }
};

} // namespace

TEST_F(LineEditorRunTest, ARailLineAddedByMouseRunsTwoTrainsThatStopAtBothStations) {
    int rx = 0, ry = 0; // the railway runs down column rx from row ry
    bool planned = false;
    StationUnitClass *north = nullptr, *south = nullptr;
    TransPath* line = nullptr;
    std::set<const UnitBaseClass*> served;
    std::map<const TrainDUnitClass*, const StopDataClass*> heading;
    int stops = 0;
    uint32_t lineTrains = 0;
    char usable = 0; // what the line was like while its trains ran: the game deletes it on the way out
    size_t trains = 0;
    std::string log;
    FoundFirstCity();
    host_->Then(10, InGame, [&] {
        TheMapView.Zoom(1);
        TheMapView.Zoom(1);
        POINT centre;
        TheMapView.ScreenToCell(400, 250, &centre);
        for (int r = 0; r < 40 && !planned; ++r)
            for (int dy = -r; dy <= r && !planned; ++dy)
                for (int dx = -r; dx <= r && !planned; ++dx) {
                    const int x = centre.x + dx, y = centre.y + dy;
                    if (Land(x - 3, y - 1, x + 3, y + 34) && At(x, y).x > 0 && At(x, y + 33).x > 0 &&
                        At(x, y + 8).x > 0 && At(x, y + 25).x > 0) {
                        rx = x, ry = y;
                        planned = true;
                    }
                }
        if (!planned)
            return;
        int train = -1;
        for (size_t i = 0; i < GameStations.stations.size() && train < 0; ++i)
            if (GameStations.stations[i]->GetCategory() == StationTypeBase::kTrain)
                train = static_cast<int>(i);
        Macro m;
        m.Command(289, 0); // paused while building
        m.Command(275, 0);
        m.Command(258, 2);
        m.Drag(At(rx, ry), At(rx, ry + 33));
        m.Command(256, 0);
        m.Command(290, 0); // time runs again
        m.Write("build.mac");
        TheMacroPlayer.StartPlay("build.mac", nullptr, 0);
    });
    // The two stations stand on the railway, facing along it; then the command panel's line editing.
    host_->Then(
        10, [] { return TheMacroPlayer.GetMode() == MacroPlayer::Idle && InGame(); },
        [&] {
            StationTypeBase* kind = nullptr;
            for (StationTypeBase* t : GameStations.stations)
                if (!kind && t->GetCategory() == StationTypeBase::kTrain)
                    kind = t;
            for (int y : {ry + 4, ry + 20}) {
                auto* s = new StationUnitClass(rx - 1, y, 0, 0, kind);
                (north ? south : north) = s;
            }
            host_->InjectMessage({nullptr,
                                  WM_USER,
                                  MainApp::kMainCommandId,
                                  static_cast<LPARAM>(kLineEditorCommand << 16),
                                  0,
                                  {0, 0}});
        });
    host_->Then(
        10, [] { return Top<PathEditor>() != nullptr; },
        [&] {
            Capture("line-editor-open");
            host_->Click(Centre(Top<PathEditor>()->buttons[0])); // 新增
        });
    host_->Then(
        5, [] { return Top<NameInputDialog>() != nullptr; }, [this] { host_->Key(VK_RETURN); });
    host_->Then(
        5, [] { return Top<PathEditor>() != nullptr; },
        [this] { host_->Click(Centre(Top<PathEditor>()->buttons[4])); }); // 編輯
    for (StationUnitClass** s : {&north, &south}) {
        host_->Then(5, nullptr, [this, s] { host_->Mouse(WM_MOUSEMOVE, BerthOnMap(Top<PathEditor>(), *s)); });
        host_->Then(5, nullptr, [this, s, &south] {
            if (*s == south)
                Capture("line-editor-hover");
            host_->Click(BerthOnMap(Top<PathEditor>(), *s));
        });
    }
    for (int i = 0; i < 2; ++i)
        host_->Then(5, nullptr, [this] {
            ImageMapButton* count = Top<PathEditor>()->countButton;
            int32_t x = 0, y = 0;
            count->GetScreenOrigin(&x, &y);
            host_->Click(POINT{x + 40, y + 8}); // the increase area
        });
    host_->Then(5, nullptr, [&] {
        PathEditor* e = Top<PathEditor>();
        line = e->rail;
        Capture("line-editor-line");
        host_->Click(Centre(e->buttons[3])); // 返回: the list of lines
    });
    host_->Then(5, nullptr, [&] {
        Capture("line-editor-list");
        host_->Click(Centre(Top<PathEditor>()->buttons[3])); // 返回: out of the editor
    });
    host_->Then(5, InGame, [&] { Capture("line-editor-closed"); });
    // The trains run: every stop a train of the line heads for is remembered.
    host_->Then(
        3000,
        [&] {
            if (!InGame() || !line)
                return false;
            trains = 0;
            for (void* p = TrainDUnitPool.First(); p; p = TrainDUnitPool.Next()) {
                auto* t = static_cast<TrainDUnitClass*>(p);
                if (t->line != line)
                    continue;
                ++trains;
                // A train that arrives heads for the next stop at once: the stop it headed for was reached.
                const StopDataClass*& was = heading[t];
                if (was && t->currentStop != was)
                    served.insert(static_cast<const UnitBaseClass*>(was->object));
                was = t->currentStop;
            }
            return served.size() >= 2;
        },
        [&] {
            Capture("line-running");
            stops = line->StopCount();
            lineTrains = line->trainCount;
            usable = line->CalcLength();
            std::ifstream in("error.lst", std::ios::binary);
            log.assign(std::istreambuf_iterator<char>(in), {});
            // Esc asks before leaving; Enter answers yes.
            host_->Key(VK_ESCAPE);
            host_->Key(VK_RETURN);
        });
    host_->Then(5, OnTitle, [&] { host_->Key(VK_F12); });

    EXPECT_EQ(1, WinMain(nullptr, nullptr, nullptr, SW_SHOW));
    ASSERT_TRUE(planned);
    EXPECT_EQ(host_->Steps(), host_->next) << "the run ended before its script\n" << log;
    ASSERT_NE(nullptr, north);
    ASSERT_NE(nullptr, south);
    ASSERT_NE(nullptr, line);
    EXPECT_EQ(2, stops);
    EXPECT_EQ(2u, lineTrains);
    EXPECT_EQ('O', usable);
    EXPECT_EQ(2u, trains);
    EXPECT_EQ((std::set<const UnitBaseClass*>{north, south}), served) << "the trains stop at both stations";
}
