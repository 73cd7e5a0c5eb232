// The real program on the headless host: a railway is laid through the game screen's commands and two
// train stations put on it with the station tool, the line editor is opened with the command the command
// panel gives, and by mouse a rail line is added between the stations and given two trains; once the editor
// is closed the trains run the line and stop at both stations. A bus route is made the same way between two
// stops the game's stop tool put beside a road. The frames along the way are kept as pictures.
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
#include "simulation/events/EventManager.h"
#include "transport/network/RailRoad.h"
#include "transport/network/Track.h"
#include "transport/transit/BusPath.h"
#include "transport/transit/StationCatalogue.h"
#include "transport/transit/TransPath.h"
#include "transport/transit/TransitStationType.h"
#include "transport/vehicles/CarDUnitClass.h"
#include "transport/vehicles/TrainDUnitClass.h"
#include "ui/controls/AnimButton.h"
#include "ui/controls/ImageMapButton.h"
#include "ui/controls/ListBox.h"
#include "ui/controls/RadioButton.h"
#include "ui/controls/TextButton.h"
#include "world/mapview/MapView.h"
#include "world/units/NodeUnitClass.h"
#include "world/units/StationUnitClass.h"

#include "support/Mutator.h"
#include "support/ScriptedHost.h"

#include <gtest/gtest.h>

#include <algorithm>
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

// The screen point of a cell on the editor's overview map, the middle of its block.
POINT CellOnMap(PathEditor* e, int cx, int cy) {
    if (!e || !e->overview)
        return POINT{-1, -1};
    int px = 0, py = 0;
    e->overview->CellToScreen(cx, cy, &px, &py);
    const RECT d = e->overview->Drawing();
    const int half = std::max(1, static_cast<int>(e->overview->GetScale())) / 2;
    return POINT{d.left + px + half, d.top + py + half};
}

// How many cells the cell (x, y) lies outside a unit's area; 0 inside.
int CellsFrom(UnitBaseClass* u, int x, int y) {
    TilePoint16 a{0, 0}, b{0, 0};
    u->GetArea(&a, &b);
    const int dx = x < a.x ? a.x - x : x > b.x ? x - b.x : 0;
    const int dy = y < a.y ? a.y - y : y > b.y ? y - b.y : 0;
    return std::max(dx, dy);
}

// The station whose area holds a cell of column x from row y to 8 rows below it.
StationUnitClass* StationNear(int x, int y) {
    for (int yy = y; yy <= y + 8; ++yy) {
        const uintptr_t word = TheMapView.GetUnit(x, yy);
        if (MapView::IsCellCode(word))
            continue;
        UnitBaseClass* u = UnitOfWord(word);
        if (u && u->type == UnitBaseClass::Node)
            for (NodeUnitClass* n = NodeOfWord(word); n; n = n->next)
                if (!MapView::IsCellCode(n->held) && UnitOfWord(n->held) &&
                    UnitOfWord(n->held)->type == UnitBaseClass::Station)
                    return static_cast<StationUnitClass*>(UnitOfWord(n->held));
        if (u && u->type == UnitBaseClass::Station)
            return static_cast<StationUnitClass*>(u);
    }
    return nullptr;
}

// The saved city kept in the output folder as `name`.zvs, with the screen points that pick its
// stations on the editor's first overview in `name`.txt, one "x y" a line.
void KeepCity(const char* name, std::initializer_list<POINT> points) {
    const fs::path out = fs::path(ZV_TEST_OUTPUT_DIR);
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator("SaveGame", ec))
        if (entry.path().extension() == ".zvs")
            fs::copy_file(entry.path(), out / (std::string(name) + ".zvs"),
                          fs::copy_options::overwrite_existing, ec);
    std::ofstream text(out / (std::string(name) + ".txt"));
    for (const POINT& p : points)
        text << p.x << " " << p.y << "\n";
}

using scripted::Capture;

class LineEditorRunTest : public ScriptedRun {
protected:
    void SetUp() override {
        Start("zv-lines", 12000);
        fs::create_directories(ZV_TEST_OUTPUT_DIR);
        savedBox_ = TheEventSeams.showBox;
    }
    void TearDown() override {
        TheEventSeams.showBox = savedBox_;
        ScriptedRun::TearDown();
    }
    // The editor's vehicle count raised by a click each on its increase area, under the "+".
    void RaiseCount(int clicks) {
        for (int i = 0; i < clicks; ++i)
            host_->Then(5, nullptr, [this] {
                int32_t x = 0, y = 0;
                Top<PathEditor>()->countButton->GetScreenOrigin(&x, &y);
                host_->Click(POINT{x + 25, y + 9});
            });
    }
    // While the vehicles run, the city's event and mood boxes are answered yes unseen; the game
    // screen has put its own answer in by then.
    static void AnswerBoxes() {
        TheEventSeams.showBox = [](uint16_t, uint16_t, const char*) -> uint16_t { return 1; };
    }

private:
    uint16_t (*savedBox_)(uint16_t, uint16_t, const char*) = nullptr;
};

} // namespace

TEST_F(LineEditorRunTest, ARailLineAddedByMouseRunsTwoTrainsThatStopAtBothStations) {
    int rx = 0, ry = 0;            // the railway runs down column rx from row ry
    int north_y = 4, south_y = 20; // the stations' rows below ry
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
    FoundFirstCity(true);
    host_->Then(10, InGame, [&] {
        TheMapView.Zoom(1);
        TheMapView.Zoom(1);
        int fx = 0, fy = 0;
        planned = NearestFit(
            400, 250,
            [](int x, int y) {
                return Land(x - 3, y - 1, x + 3, y + 34) && At(x, y).x > 0 && At(x, y + 33).x > 0 &&
                       At(x, y + 8).x > 0 && At(x, y + 25).x > 0;
            },
            &fx, &fy);
        if (planned)
            rx = fx, ry = fy;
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
        m.Play("build.mac");
    });
    // The two stations are put on the railway with the station tool, facing along it; each asks for
    // its name and takes the one offered.
    for (int* at : {&north_y, &south_y}) {
        host_->Then(
            10, [] { return TheMacroPlayer.GetMode() == MacroPlayer::Idle && InGame(); },
            [&, at] {
                int train = -1;
                for (size_t i = 0; i < GameStations.stations.size() && train < 0; ++i)
                    if (GameStations.stations[i]->GetCategory() == StationTypeBase::kTrain)
                        train = static_cast<int>(i);
                if (train < 0)
                    return;
                // The tool puts the station's corner one column west of the railway, its footprint
                // reaching back from the cell let go on.
                const int width = GameStations.stations[static_cast<size_t>(train)]->GetXSize(0);
                *at += ry;
                Macro m;
                m.Command(275, 3);
                m.Command(263, static_cast<uint32_t>(train));
                m.Drag(At(rx - 2 + width, *at), At(rx - 2 + width, *at));
                m.Play("station.mac");
            });
        host_->Then(
            10,
            [] {
                return TheMacroPlayer.GetMode() == MacroPlayer::Idle &&
                       (InGame() || Top<NameInputDialog>() != nullptr);
            },
            [this] {
                if (Top<NameInputDialog>())
                    host_->Key(VK_RETURN);
            });
    }
    host_->Then(10, InGame, [&] {
        north = StationNear(rx, north_y);
        south = StationNear(rx, south_y);
        Macro::TimeRunsAgain();
    });
    // Then the command panel's line editing.
    host_->Then(
        10, [] { return TheMacroPlayer.GetMode() == MacroPlayer::Idle && InGame(); },
        [&] {
            // The city with its two stations is saved and kept with the pictures, for a run in a
            // window to open again.
            host_->Key(VK_F2);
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
            KeepCity("line-stations",
                     {BerthOnMap(Top<PathEditor>(), north), BerthOnMap(Top<PathEditor>(), south)});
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
    RaiseCount(2);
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
    host_->Then(5, InGame, [&] {
        AnswerBoxes();
        Capture("line-editor-closed");
    });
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
            log = mutate::ReadFile("error.lst");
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

// The bus line the same way: a road is laid and two stops are put beside it with the game's stop tool
// by mouse; in the editor the bus list is chosen, a route added, its two stops picked on the map and
// two buses given to it. Once the editor is closed the buses run and stop at both stops. The city saved
// before the editor opened and the points clicked in it are kept for a run in a window.
TEST_F(LineEditorRunTest, ABusRouteAddedByMouseRunsTwoBusesThatStopAtBothStops) {
    int rx = 0, ry = 0; // the road runs along row ry from column rx
    bool planned = false;
    std::vector<StationUnitClass*> stops;
    BusPath* route = nullptr;
    int routeIndex = -1;
    std::set<const UnitBaseClass*> served;
    struct Seen {
        int stopIndex, x, y;
    };
    std::map<const CarDUnitClass*, Seen> buses;
    int routeStops = 0, busCount = 0;
    char usable = 0;
    size_t running = 0;
    std::string log;
    POINT listButton{-1, -1};
    std::vector<POINT> picked; // where the stops were clicked on the editor's overview
    // The stops the map holds now, in the order they were made.
    auto stopsOnMap = [&] {
        std::vector<StationUnitClass*> found;
        for (int x = rx; x <= rx + 18; ++x)
            for (int y : {ry - 1, ry + 1}) {
                UnitBaseClass* u = UnitOfWord(TheMapView.GetUnit(x, y));
                if (u && u->type == UnitBaseClass::Station &&
                    std::find(found.begin(), found.end(), u) == found.end())
                    found.push_back(static_cast<StationUnitClass*>(u));
            }
        return found;
    };
    FoundFirstCity();
    host_->Then(10, InGame, [&] {
        TheMapView.Zoom(1);
        TheMapView.Zoom(1);
        int fx = 0, fy = 0;
        planned = NearestFit(
            400, 250,
            [](int x, int y) {
                return Land(x - 2, y - 4, x + 20, y + 4) && At(x, y).x > 0 && At(x + 18, y).x > 0 &&
                       At(x + 2, y + 1).x > 0 && At(x + 16, y + 1).x > 0;
            },
            &fx, &fy);
        if (planned)
            rx = fx, ry = fy;
        if (!planned)
            return;
        Macro m;
        m.Command(289, 0); // paused while building
        m.Command(275, 0); // the road tool: a single road
        m.Command(258, 0);
        m.Drag(At(rx, ry), At(rx + 18, ry));
        m.Command(275, 2); // the stop tool, as the panel's bus stop button picks it
        m.Command(265, 0);
        // The first stop beside the road's west end.
        m.Drag(At(rx + 2, ry + 1), At(rx + 2, ry + 1));
        m.Play("road.mac");
    });
    // A stop of the kind that carries a name asks for it; the name the dialog offers is taken.
    auto named = [this] {
        return TheMacroPlayer.GetMode() == MacroPlayer::Idle && (InGame() || Top<NameInputDialog>());
    };
    auto answerName = [this] {
        if (Top<NameInputDialog>())
            host_->Key(VK_RETURN);
    };
    host_->Then(10, named, answerName);
    host_->Then(10, InGame, [&] {
        Macro m;
        m.Command(275, 2); // the second stop beside the east end
        m.Command(265, 0);
        m.Drag(At(rx + 16, ry + 1), At(rx + 16, ry + 1));
        m.Play("stop.mac");
    });
    host_->Then(10, named, answerName);
    host_->Then(10, InGame, [&] {
        stops = stopsOnMap();
        Macro::TimeRunsAgain();
    });
    host_->Then(
        10, [] { return TheMacroPlayer.GetMode() == MacroPlayer::Idle && InGame(); },
        [&] {
            // The city with its two stops is saved, for a run in a window to open again.
            host_->Key(VK_F2);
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
            listButton = Centre(Top<PathEditor>()->listButtons[2]);
            host_->Click(listButton); // 公車
        });
    host_->Then(5, nullptr, [this] { host_->Click(Centre(Top<PathEditor>()->buttons[0])); }); // 新增
    host_->Then(
        5, [] { return Top<NameInputDialog>() != nullptr; }, [this] { host_->Key(VK_RETURN); });
    host_->Then(
        5, [] { return Top<PathEditor>() != nullptr; },
        [this] { host_->Click(Centre(Top<PathEditor>()->buttons[4])); }); // 編輯
    for (int i = 0; i < 2; ++i) {
        auto point = [&stops, i] {
            if (static_cast<int>(stops.size()) <= i)
                return POINT{-1, -1};
            TilePoint16 a{0, 0}, b{0, 0};
            stops[static_cast<size_t>(i)]->GetArea(&a, &b);
            return CellOnMap(Top<PathEditor>(), (a.x + b.x) / 2, (a.y + b.y) / 2);
        };
        host_->Then(5, nullptr, [this, point] { host_->Mouse(WM_MOUSEMOVE, point()); });
        host_->Then(5, nullptr, [this, point, i, &picked] {
            if (i == 1)
                Capture("bus-editor-hover");
            picked.push_back(point());
            host_->Click(picked.back());
        });
    }
    RaiseCount(2);
    host_->Then(5, nullptr, [&] {
        PathEditor* e = Top<PathEditor>();
        route = e->bus;
        for (int i = 0; i < TheBusPathManager.GetCount(); ++i)
            if (TheBusPathManager.GetPath(i) == route)
                routeIndex = i;
        Capture("bus-editor-route");
        // The window run clicks the bus list's button first, then the stops.
        if (picked.size() == 2)
            KeepCity("bus-stops", {listButton, picked[0], picked[1]});
        host_->Click(Centre(e->buttons[3])); // 返回: the list of routes
    });
    host_->Then(5, nullptr, [&] {
        Capture("bus-editor-list");
        host_->Click(Centre(Top<PathEditor>()->buttons[3])); // 返回: out of the editor
    });
    host_->Then(5, InGame, [] { AnswerBoxes(); });
    // The buses run. A bus sets off from the stop before the one it heads for; it has stopped at the
    // stop it headed for when it heads for the next one or ends its run there.
    host_->Then(
        3000,
        [&] {
            if (!InGame() || !route || routeIndex < 0 || route->StopCount() < 2)
                return false;
            const int n = route->StopCount();
            auto near = [&](int index, const Seen& at) {
                UnitBaseClass* stop = route->GetStop(index);
                if (stop && CellsFrom(stop, at.x, at.y) <= 3)
                    served.insert(stop);
            };
            std::map<const CarDUnitClass*, Seen> now;
            for (void* p = CarDUnitPool.First(); p; p = CarDUnitPool.Next()) {
                auto* bus = static_cast<CarDUnitClass*>(p);
                if (bus->tag != routeIndex || !bus->IsBus())
                    continue;
                int x = 0, y = 0;
                bus->GetScreenPosition(&x, &y);
                const Seen at{bus->stopIndex, x, y};
                now[bus] = at;
                auto was = buses.find(bus);
                if (was == buses.end())
                    near((at.stopIndex + n - 1) % n, at);
                else if (was->second.stopIndex != at.stopIndex)
                    near(was->second.stopIndex, was->second);
                if (bus->state == kCarFinished)
                    near(at.stopIndex, at);
            }
            running = now.size();
            for (const auto& [bus, was] : buses)
                if (!now.count(bus))
                    near(was.stopIndex, was);
            buses = std::move(now);
            return served.size() >= 2;
        },
        [&] {
            Capture("bus-running");
            routeStops = route->StopCount();
            busCount = static_cast<int>(route->busCount);
            usable = route->CalcLength();
            log = mutate::ReadFile("error.lst");
            host_->Key(VK_ESCAPE);
            host_->Key(VK_RETURN);
        });
    host_->Then(5, OnTitle, [this] { host_->Key(VK_F12); });

    EXPECT_EQ(1, WinMain(nullptr, nullptr, nullptr, SW_SHOW));
    ASSERT_TRUE(planned);
    EXPECT_EQ(host_->Steps(), host_->next) << "the run ended before its script\n" << log;
    ASSERT_EQ(2u, stops.size()) << "the stop tool put two stops beside the road";
    ASSERT_NE(nullptr, route);
    EXPECT_EQ(2, routeStops);
    EXPECT_EQ(2, busCount);
    EXPECT_EQ('O', usable);
    EXPECT_GE(running, 1u);
    EXPECT_EQ((std::set<const UnitBaseClass*>{stops[0], stops[1]}), served) << "the buses stop at both stops";
    for (const char* line : {": first bus at stop 1 of 2 (2 buses)", ": first bus at stop 2 of 2 (2 buses)"})
        EXPECT_NE(std::string::npos, log.find(line)) << "the log tells" << line << "\n" << log;
}
