// The player's tools on a small city of the generated data: each command's press, drag and release
// carried out by the next frame's processor, with the units, the cells and the cost it books, and
// the refusals that leave everything as it was.
#include "support/ControlsFixture.h"

#include "game/GameSpeed.h"
#include "game/GameWorldSetup.h"
#include "game/MainApp.h"
#include "game/commands/RoadLaying.h"
#include "game/commands/ToolState.h"
#include "game/dialogs/NameInputDialog.h"
#include "game/overview/ZoomMap.h"
#include "host/FileSystem.h"
#include "host/Release.h"
#include "platform/graphics/Draw.h"
#include "simulation/events/EventManager.h"
#include "simulation/mood/CitizenMood.h"
#include "support/DatagenFolder.h"
#include "support/ViewCentre.h"
#include "transport/network/Bridge.h"
#include "transport/network/Railway.h"
#include "transport/transit/AccidentBase.h"
#include "transport/transit/StationCatalogue.h"
#include "transport/transit/TransitStationType.h"
#include "world/CensusData.h"
#include "world/GameFile.h"
#include "world/buildings/BuildingCatalogue.h"
#include "world/buildings/BuildingType.h"
#include "world/buildings/BuildingUnitClass.h"
#include "world/mapview/MapView.h"
#include "world/units/ConnectionUnitClass.h"
#include "world/units/NodeUnitClass.h"
#include "world/units/PortUnitClass.h"
#include "world/units/SectionUnitClass.h"
#include "world/units/StationTypes.h"
#include "world/units/StationUnitClass.h"

#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr uint32_t Main(uint32_t command, uint32_t argument) {
    return command << 16 | argument;
}

class ToolTest : public ControlsTest {
protected:
    void SetUp() override {
        ControlsTest::SetUp();
        data = std::make_unique<datatest::LinkedDataFolder>();
        InstallGameWorld();
        LoadGameCatalogues();
        ASSERT_EQ(1, TheMapView.CreateBlank(64, 64)) << data->Log();
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
                TheMapView.Cell(x, y)->SetTerrain(2, 0);
        game = std::make_unique<MainApp>();
        // The whole small map on the screen.
        MapView::SetZoomLevel(3);
        const POINT centre = ViewCentreFor(32, 32);
        TheMapView.SetViewCenter(centre.x, centre.y);
        for (int s : {31, 40, 41})
            Census.values[s][0] = Census.values[s][1] = 0.0f;
        Census.values[31][0] = 1000000.0f;
    }
    void TearDown() override {
        game.reset();
        ReleaseGameCity();
        ReleaseGameCatalogues();
        data.reset();
        ControlsTest::TearDown();
    }

    // A screen point whose cell is (x, y).
    static POINT At(int x, int y) {
        POINT p;
        if (!CellScreenPoint(x, y, &p))
            ADD_FAILURE() << "no screen point for cell " << x << "," << y;
        return p;
    }
    // A press at one cell, a move to another with the preview of that frame, the release and the
    // next frame's processor.
    void Drag(POINT from, POINT to) {
        const POINT a = At(from.x, from.y), b = At(to.x, to.y);
        game->OnMouseMove(a.x, a.y, 0);
        game->DrawToolPreview();
        game->OnLButtonDown(a.x, a.y, MK_LBUTTON);
        game->OnMouseMove(b.x, b.y, MK_LBUTTON);
        game->DrawToolPreview();
        previewCost = BuildCost.cost;
        game->OnLButtonUp(b.x, b.y, 0);
        game->CommandProcessor();
    }
    // Keys for the name dialog that the processor opens, queued before it runs.
    static void Answer(const char* typed, WPARAM last) {
        for (int i = 0; i < 20; ++i)
            host::Headless()->InjectMessage({MainWindow, WM_KEYDOWN, VK_BACK, 0, 0, {0, 0}});
        for (const char* c = typed; *c; ++c)
            host::Headless()->InjectMessage({MainWindow, WM_CHAR, static_cast<uint8_t>(*c), 0, 0, {0, 0}});
        host::Headless()->InjectMessage({MainWindow, WM_KEYDOWN, last, 0, 0, {0, 0}});
    }
    static int RoadCells(int x1, int y1, int x2, int y2) {
        int n = 0;
        for (int y = y1; y <= y2; ++y)
            for (int x = x1; x <= x2; ++x)
                n += MapView::UnitKindEx(TheMapView.GetUnit(x, y)) == 3 ? 1 : 0;
        return n;
    }
    static float Spent() { return Census.values[41][0]; }
    TransitStationType* FirstStation(int category) {
        for (TransitStationType* t : GameStations.stations)
            if (t->GetCategory() == category)
                return t;
        return nullptr;
    }
    int StationIndex(const TransitStationType* type) {
        for (size_t i = 0; i < GameStations.stations.size(); ++i)
            if (GameStations.stations[i] == type)
                return static_cast<int>(i);
        return -1;
    }

    std::unique_ptr<datatest::LinkedDataFolder> data;
    std::unique_ptr<MainApp> game;
    uint32_t previewCost = 0;
};

} // namespace

TEST_F(ToolTest, CommandsChooseTheToolAndThePressAndReleaseFollowIt) {
    struct Pick {
        bool menu;
        uint32_t value;
        uint16_t state;
    };
    const Pick picks[] = {
        {true, 1, 3},
        {true, 2, 17},
        {true, 3, 18},
        {true, 4, 13},
        {true, 5, 16},
        {true, 6, 19},
        {false, Main(275, 0), 8},
        {false, Main(275, 1), 15},
        {false, Main(275, 2), 6},
        {false, Main(275, 3), 4},
        {false, Main(275, 5), 5},
        {false, Main(276, 0), 12},
        {false, Main(276, 1), 11},
        {false, Main(276, 2), 9},
        {false, Main(276, 3), 8},
        {false, Main(276, 8), 5},
        {false, Main(304, 2), 20},
        {false, Main(256, 0), 1},
    };
    for (const Pick& p : picks) {
        SCOPED_TRACE(p.value);
        if (p.menu)
            game->MenuCommand(p.value);
        else
            game->MainCommand(p.value);
        EXPECT_EQ(p.state, CommandState);
    }
    // A menu id the table does not know and an argument past a table leave the tool.
    game->MenuCommand(0);
    game->MainCommand(Main(276, 9));
    EXPECT_EQ(1, CommandState);

    // What the press makes of each tool, and what the release makes of that. An incident pressed for
    // is still to start when the release comes before the frame's processor.
    struct Press {
        uint16_t state;
        uint16_t pressed, released;
    };
    const Press presses[] = {{3, 4, 24},  {4, 4, 24}, {5, 4, 24},  {6, 2, 22},  {8, 2, 22},
                             {15, 2, 22}, {9, 3, 23}, {11, 3, 23}, {17, 3, 23}, {20, 12, 12}};
    const POINT p = At(30, 30);
    for (const Press& c : presses) {
        SCOPED_TRACE(c.state);
        CommandState = c.state;
        MouseAction = kMouseIdle;
        game->OnLButtonDown(p.x, p.y, MK_LBUTTON);
        EXPECT_EQ(c.pressed, MouseAction);
        EXPECT_EQ(30, DownCell.x);
        game->OnLButtonUp(p.x, p.y, 0);
        EXPECT_EQ(c.released, MouseAction);
        EXPECT_EQ(30, UpCell.y);
    }
    // The continuous tools keep placing; the right button with the left held cancels the press.
    CommandState = 8;
    MouseAction = kMouseContinuous;
    game->OnLButtonDown(p.x, p.y, MK_LBUTTON);
    EXPECT_EQ(kMouseContinuous, MouseAction);
    game->OnRButtonUp(p.x, p.y, MK_LBUTTON);
    EXPECT_EQ(kMouseIdle, MouseAction);
}

TEST_F(ToolTest, ARoadDragLaysTheRoadAndBooksThePreviewsCost) {
    game->MainCommand(Main(275, 0));
    game->MainCommand(Main(258, 0));
    Drag({20, 30}, {30, 30});
    EXPECT_EQ(11, RoadCells(20, 30, 30, 30));
    EXPECT_GT(previewCost, 0u);
    EXPECT_FLOAT_EQ(static_cast<float>(previewCost), Spent());
    EXPECT_EQ(kMouseIdle, MouseAction);
    EXPECT_EQ(1, FootprintWidth);
    // A double road is two cells wide whichever way the drag ran.
    game->MainCommand(Main(258, 1));
    Drag({40, 10}, {40, 20});
    EXPECT_EQ(22, RoadCells(40, 9, 41, 20) + RoadCells(39, 9, 39, 20));
}

TEST_F(ToolTest, RefusedDragsLeaveTheMapAndTheFundsAsTheyWere) {
    game->MainCommand(Main(275, 0));
    game->MainCommand(Main(258, 2)); // railway
    // Off the map: the preview refuses it and nothing is laid or booked.
    const POINT a = At(2, 2);
    POINT off{a.x - 300, a.y - 200};
    POINT offCell;
    TheMapView.ScreenToCell(off.x, off.y, &offCell);
    ASSERT_TRUE(offCell.x < 0 || offCell.y < 0);
    game->OnMouseMove(off.x, off.y, 0);
    game->OnLButtonDown(off.x, off.y, MK_LBUTTON);
    game->OnMouseMove(off.x + 40, off.y, MK_LBUTTON);
    game->DrawToolPreview();
    EXPECT_EQ(0u, PlacementOk);
    game->OnLButtonUp(off.x + 40, off.y, 0);
    game->CommandProcessor();
    EXPECT_EQ(0u, SectionUnitPool.capacity - SectionUnitPool.freeCount);
    EXPECT_FLOAT_EQ(0.0f, Spent());

    // With no section left in the pool the railway is refused whole, and nothing is booked.
    std::vector<void*> taken;
    while (void* r = SectionUnitPool.New())
        taken.push_back(r);
    const uint32_t used = SectionUnitPool.capacity - SectionUnitPool.freeCount;
    Drag({10, 40}, {30, 40});
    EXPECT_GT(previewCost, 0u);
    EXPECT_EQ(0u, PlacementOk);
    EXPECT_EQ(used, SectionUnitPool.capacity - SectionUnitPool.freeCount);
    EXPECT_EQ(0u, TheMapView.GetUnit(20, 40));
    EXPECT_FLOAT_EQ(0.0f, Spent());
    for (void* r : taken)
        SectionUnitPool.Delete(r);
    // Room again: the same drag lays one section and books its cost.
    Drag({10, 40}, {30, 40});
    EXPECT_EQ(1u, SectionUnitPool.capacity - SectionUnitPool.freeCount);
    EXPECT_FLOAT_EQ(static_cast<float>(previewCost), Spent());
}

TEST_F(ToolTest, ARailwayAcrossARoadGetsALevelCrossing) {
    game->MainCommand(Main(275, 0));
    game->MainCommand(Main(258, 0));
    Drag({20, 30}, {30, 30});
    game->MainCommand(Main(258, 2));
    Drag({25, 20}, {25, 40});
    int crossings = 0;
    for (void* p = ConnectionUnitPool.First(); p; p = ConnectionUnitPool.Next())
        crossings += static_cast<ConnectionUnitClass*>(p)->KindByte() == ConnectionKindBase::kCrossing;
    EXPECT_EQ(1, crossings);
    EXPECT_NE(nullptr, UnitOfWord(TheMapView.GetUnit(25, 35)));
}

TEST_F(ToolTest, AreaToolsZoneAndShapeTheGroundAndBookTheirCost) {
    struct Case {
        const char* name;
        uint32_t tool, choice;
        bool (*done)(const _MapUnit&);
    };
    const Case cases[] = {
        {"residential", Main(276, 1), Main(261, 1), [](const _MapUnit& c) { return c.LandUse() == 1; }},
        {"industrial", Main(276, 1), Main(261, 3), [](const _MapUnit& c) { return c.LandUse() == 3; }},
        {"water", Main(276, 0), Main(260, 2), [](const _MapUnit& c) { return c.TerrainKind() == 3; }},
    };
    int row = 5;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const float before = Spent();
        game->MainCommand(c.tool);
        game->MainCommand(c.choice);
        Drag({10, row}, {14, row + 2});
        for (int y = row; y <= row + 2; ++y)
            for (int x = 10; x <= 14; ++x)
                EXPECT_TRUE(c.done(*TheMapView.Cell(x, y))) << x << "," << y;
        EXPECT_FALSE(c.done(*TheMapView.Cell(15, row)));
        EXPECT_GT(previewCost, 0u);
        EXPECT_FLOAT_EQ(before + static_cast<float>(previewCost), Spent());
        row += 10;
    }
}

TEST_F(ToolTest, DemolitionClearsTheRoadAndCostsNothing) {
    game->MainCommand(Main(275, 0));
    game->MainCommand(Main(258, 0));
    Drag({20, 30}, {30, 30});
    const float spent = Spent();
    const float transit = Census.values[40][0];
    game->MenuCommand(4);
    game->MainCommand(Main(272, 1)); // one-lane roads
    Drag({22, 29}, {26, 31});
    EXPECT_EQ(0, RoadCells(22, 30, 26, 30));
    EXPECT_EQ(6, RoadCells(20, 30, 30, 30));
    EXPECT_FLOAT_EQ(spent, Spent());
    EXPECT_FLOAT_EQ(transit, Census.values[40][0]);
}

TEST_F(ToolTest, AStationIsPlacedAndNamedAndEscKeepsItsName) {
    TransitStationType* train = FirstStation(StationTypeBase::kTrain);
    ASSERT_NE(nullptr, train);
    game->MainCommand(Main(275, 3));
    game->MainCommand(Main(263, static_cast<uint32_t>(StationIndex(train))));
    EXPECT_EQ(train->GetXSize(0), FootprintWidth);
    Answer("East", VK_RETURN);
    Drag({30, 30}, {30, 30});
    ASSERT_EQ(1u, StationUnitPool.capacity - StationUnitPool.freeCount);
    auto* station = static_cast<StationUnitClass*>(StationUnitPool.First());
    // The released cell is the footprint's corner on its far side in x.
    EXPECT_EQ(30 + 1 - train->GetXSize(0), station->x);
    EXPECT_EQ(30, station->y);
    EXPECT_STREQ("East", station->name);

    // The naming tool on it: Esc keeps the name, Enter takes the typed one, cut to fit its field.
    game->MenuCommand(6);
    Answer("West", VK_ESCAPE);
    Drag({station->x, station->y}, {station->x, station->y});
    EXPECT_STREQ("East", station->name);
    Answer("A very long station name", VK_RETURN);
    Drag({station->x, station->y}, {station->x, station->y});
    EXPECT_STREQ("A very long st", station->name);
    EXPECT_EQ(kMouseIdle, MouseAction);
}

TEST_F(ToolTest, TheHighSpeedLinesRunBesideTheReleasedCellNotTheMouse) {
    TransitStationType* train = FirstStation(StationTypeBase::kTrain);
    ASSERT_NE(nullptr, train);
    ASSERT_NE(nullptr, train->GetBuildingType());
    std::strcpy(train->GetBuildingType()->info.name, "高速鐵路車站");
    game->MainCommand(Main(275, 3));
    game->MainCommand(Main(263, static_cast<uint32_t>(StationIndex(train))));
    PlaceDirection = 1; // lines along x
    game->ChangeSelect();
    const POINT up = At(30, 30);
    const POINT away = At(20, 12);
    game->OnMouseMove(up.x, up.y, 0);
    game->DrawToolPreview();
    ASSERT_EQ(1u, PlacementOk);
    game->OnLButtonDown(up.x, up.y, MK_LBUTTON);
    game->OnLButtonUp(up.x, up.y, 0);
    // The mouse moves on before the next frame carries the release out.
    game->OnMouseMove(away.x, away.y, 0);
    Answer("", VK_RETURN);
    game->CommandProcessor();
    int lines = 0;
    for (void* p = SectionUnitPool.First(); p; p = SectionUnitPool.Next()) {
        auto* s = static_cast<SectionUnitClass*>(p);
        if (s->way == &HighSpeedRailwayInstance) {
            ++lines;
            EXPECT_TRUE(s->y == 32 || s->y == 33) << s->y;
            EXPECT_EQ(s->y, s->y2);
        }
    }
    EXPECT_GE(lines, 2);
    EXPECT_EQ(1, HasBulletStation());
    // A second high-speed station is refused.
    EXPECT_EQ(0, CheckBulletStation(game->cycle, POINT{10, 10}, 1));
}

TEST_F(ToolTest, ASavedNameMustNameAFileInsideSaveGame) {
    // A folder of this test's own, not the generated data's.
    fs::remove("SaveGame");
    fs::create_directories("SaveGame/sub");
    struct Case {
        const char* name;
        bool saved;
    };
    const Case cases[] = {{"Harbour", true},   {"許", true},      {"..", false}, {"sub\\Town", false},
                          {"sub/Town", false}, {"C:Town", false}, {"", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::strcpy(game->CityName, "Before");
        EXPECT_EQ(c.saved ? 1 : 0, game->SaveCityAs(c.name));
        EXPECT_STREQ(c.saved ? c.name : "Before", game->CityName);
        // F2 with the same name as the city's own.
        std::snprintf(game->CityName, sizeof game->CityName, "%s", c.name);
        EXPECT_EQ(c.saved ? 1 : 0, game->SaveCity());
    }
    EXPECT_FALSE(fs::exists("SaveGame/sub/Town.zvs"));
    EXPECT_TRUE(fs::exists("SaveGame/Harbour.zvs"));
}

TEST_F(ToolTest, StopsAirportsAndBuildingsArePlacedAndAFullTableRefusesABuilding) {
    // A bus stop beside a road: the tool stays on for the next one.
    game->MainCommand(Main(275, 0));
    game->MainCommand(Main(258, 0));
    Drag({20, 30}, {30, 30});
    ASSERT_FALSE(GameStations.stops.empty());
    game->MainCommand(Main(275, 2));
    game->MainCommand(Main(265, 0));
    EXPECT_EQ(kMouseContinuous, MouseAction);
    Answer("", VK_RETURN);
    Drag({24, 31}, {24, 31});
    EXPECT_EQ(1u, PlacementOk);
    EXPECT_EQ(kMouseContinuous, MouseAction);
    ASSERT_EQ(1u, StationUnitPool.capacity - StationUnitPool.freeCount);
    auto* stop = static_cast<StationUnitClass*>(StationUnitPool.First());
    EXPECT_EQ(GameStations.stops[SelectedStop], stop->kind);
    Deliver();

    // An airport on open land, named by the player; the transit graph is asked to follow.
    ASSERT_FALSE(GameStations.airports.empty());
    game->MainCommand(Main(275, 5));
    game->MainCommand(Main(264, 0));
    game->cycle.NetworkChanged = game->cycle.TerminalsChanged = 0;
    game->cycle.CycleState = 5;
    Answer("Sky", VK_RETURN);
    Drag({50, 50}, {50, 50});
    ASSERT_EQ(1u, PortUnitPool.capacity - PortUnitPool.freeCount);
    EXPECT_STREQ("Sky", static_cast<PortUnitClass*>(PortUnitPool.First())->name);
    EXPECT_EQ(1u, game->cycle.NetworkChanged);
    EXPECT_EQ(1u, game->cycle.TerminalsChanged);

    // A building of the catalogue stands as a new custom type over it; with the table full, none.
    ASSERT_FALSE(GameBuildings.types.empty());
    game->MenuCommand(1);
    game->MainCommand(Main(257, 0));
    const uint32_t buildings = BuildingUnitPool.capacity - BuildingUnitPool.freeCount;
    Drag({12, 12}, {12, 12});
    ASSERT_EQ(1u, PlacementOk);
    EXPECT_EQ(buildings + 1, BuildingUnitPool.capacity - BuildingUnitPool.freeCount);
    EXPECT_NE(nullptr, CustomBuildingTable[0]);
    std::vector<int> filled;
    for (int i = 0; i < kCustomBuildingSlots; ++i)
        if (!CustomBuildingTable[i]) {
            CustomBuildingTable[i] = GameBuildings.types[0];
            filled.push_back(i);
        }
    Drag({12, 50}, {12, 50});
    EXPECT_EQ(buildings + 1, BuildingUnitPool.capacity - BuildingUnitPool.freeCount);
    for (int i : filled)
        CustomBuildingTable[i] = nullptr;
    EXPECT_EQ(kMouseIdle, MouseAction);
}

TEST_F(ToolTest, EachBridgeSpansARiverBankToBankOverItsLanes) {
    // A river of six columns from the top of the map to the bottom.
    TheMapView.SetTerrainRect(3, 28, 0, 33, 63, 1);
    ASSERT_FALSE(BridgeTypes.empty());
    // A mood well inside its band: the bridges' cheer announces nothing.
    Census.values[25][0] = 0.6f;
    TheEventManager.moodBand = 3;
    for (size_t b = 0; b < BridgeTypes.size(); ++b) {
        SCOPED_TRACE(b);
        const int row = 10 + 12 * static_cast<int>(b);
        game->MainCommand(Main(275, 1));
        game->MainCommand(Main(266, static_cast<uint32_t>(b)));
        Bridge* bridge = BridgeTypes[b];
        const float before = Spent();
        const float mood = CitizenMood();
        const POINT p = At(30, row);
        game->OnMouseMove(p.x, p.y, 0);
        game->DrawToolPreview();
        ASSERT_EQ(1u, PlacementOk);
        game->OnLButtonDown(p.x, p.y, MK_LBUTTON);
        game->OnLButtonUp(p.x, p.y, 0);
        game->CommandProcessor();
        auto* section = dynamic_cast<SectionUnitClass*>(UnitOfWord(TheMapView.GetUnit(30, row)));
        ASSERT_NE(nullptr, section);
        EXPECT_EQ(bridge, section->way);
        // Bank to bank along the river's width, the bridge's own lanes across it.
        TilePoint16 first{0, 0}, last{0, 0};
        section->GetArea(&first, &last);
        EXPECT_EQ(27, first.x);
        EXPECT_EQ(34, last.x);
        EXPECT_EQ(bridge->width, last.y - first.y + 1);
        EXPECT_LT(before, Spent());
        // A bridge pleases the citizens.
        EXPECT_NEAR(mood + 0.05f, CitizenMood(), 1e-5);
    }
}

TEST_F(ToolTest, ABridgeTornDownGivesBackItsRunningCostAndChargesAShareOfItsPrice) {
    TheMapView.SetTerrainRect(3, 28, 0, 33, 63, 1);
    ASSERT_FALSE(BridgeTypes.empty());
    // A mood well inside its band: the bridges' cheer announces nothing.
    Census.values[25][0] = 0.6f;
    TheEventManager.moodBand = 3;
    int build = 0, running = 0, width = 0;
    ASSERT_NE(nullptr, TheRemovalSeams.bridgePrices);
    ASSERT_TRUE(TheRemovalSeams.bridgePrices(BridgeTypes[0], &build, &running, &width));
    game->MainCommand(Main(275, 1));
    game->MainCommand(Main(266, 0));
    const POINT p = At(30, 20);
    game->OnMouseMove(p.x, p.y, 0);
    game->DrawToolPreview();
    game->OnLButtonDown(p.x, p.y, MK_LBUTTON);
    game->OnLButtonUp(p.x, p.y, 0);
    game->CommandProcessor();
    auto* section = dynamic_cast<SectionUnitClass*>(UnitOfWord(TheMapView.GetUnit(30, 20)));
    ASSERT_NE(nullptr, section);
    const int length = section->GetLength();
    const float transit = Census.values[40][0], spent = Spent();

    game->MenuCommand(4);
    game->MainCommand(Main(272, 3)); // bridges
    Drag({29, 19}, {31, 21});
    EXPECT_EQ(nullptr, UnitOfWord(TheMapView.GetUnit(30, 20)));
    EXPECT_FLOAT_EQ(transit - static_cast<float>(length * running * width), Census.values[40][0]);
    EXPECT_FLOAT_EQ(spent + std::trunc(0.1f * static_cast<float>(length * build * width)), Spent());
}

// The disaster and drill tools act on the press: the next frame's processor starts the incident at
// the pressed cell and gives the tool back; a refused cell keeps the tool for another try. A quick
// click, released before that frame, still starts its incident.
TEST_F(ToolTest, TheIncidentToolStartsItsIncidentAtThePressedCellBeforeTheRelease) {
    const uint32_t speed = GameSpeed;
    GameSpeed = 1;
    const POINT p = At(30, 30);
    struct Case {
        uint32_t incident;
        size_t started;
        uint16_t stateAfter;
        bool quick; // released before the frame's processor ran
    };
    // Grass cannot burn; a fire drill needs no building.
    const Case cases[] = {{1, 0, 20, false}, {6, 1, 1, false}, {6, 1, 1, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.incident << (c.quick ? " quick" : ""));
        TheEventManager.Reset();
        game->MainCommand(Main(304, c.incident));
        game->OnLButtonDown(p.x, p.y, MK_LBUTTON);
        if (c.quick)
            game->OnLButtonUp(p.x, p.y, 0);
        game->CommandProcessor();
        EXPECT_EQ(kMouseIdle, MouseAction);
        ASSERT_EQ(c.started, AccidentPool.size());
        if (c.started) {
            EXPECT_EQ(static_cast<int>(c.incident), AccidentPool[0]->type);
            EXPECT_EQ(30, AccidentPool[0]->x);
            EXPECT_EQ(30, AccidentPool[0]->y);
        }
        EXPECT_EQ(c.stateAfter, CommandState);
        game->OnLButtonUp(p.x, p.y, 0);
        game->CommandProcessor();
        EXPECT_EQ(c.started, AccidentPool.size()) << "the release starts nothing more";
    }
    TheEventManager.Reset();
    GameSpeed = speed;
}

TEST_F(ToolTest, TheShrunkOverviewShowsWhatClassesTakenAfreshShowAfterEachTool) {
    // 64 cells in 23 pixels: most cells share their pixel and are read only through the class of their
    // unit word that the map keeps; each tool must keep it as the cells are.
    std::unique_ptr<IDirectDrawSurface, void (*)(IDirectDrawSurface*)> target(
        CreateOffscreenSurface(23, 23, 0, DDSCAPS_SYSTEMMEMORY),
        [](IDirectDrawSurface* s) { SafeRelease(s); });
    const RECT place{0, 0, 23, 23};
    ZoomMap overview(target.get(), &place, 21015, nullptr, nullptr);
    overview.ZoomToFit();
    ASSERT_EQ(0, overview.level);
    auto picture = [&] {
        overview.Render(1);
        std::vector<int> out;
        for (int y = 0; y < 23; ++y)
            for (int x = 0; x < 23; ++x)
                out.push_back(GetSurfacePixel(target.get(), x, y));
        return out;
    };
    struct Step {
        const char* name;
        uint32_t menu, tool, choice;
        POINT from, to;
        bool shows; // a building stands on its land's colour
    };
    const Step steps[] = {
        {"road", 0, Main(275, 0), Main(258, 0), {5, 13}, {60, 13}, true},
        {"double road", 0, Main(275, 0), Main(258, 1), {21, 2}, {21, 60}, true},
        {"railway", 0, Main(275, 0), Main(258, 2), {3, 46}, {58, 46}, true},
        {"zone", 0, Main(276, 1), Main(261, 1), {30, 20}, {40, 30}, true},
        {"water", 0, Main(276, 0), Main(260, 2), {45, 50}, {55, 58}, true},
        {"building", 1, 0, Main(257, 0), {50, 6}, {50, 6}, false},
        {"demolition", 4, 0, Main(272, 1), {9, 12}, {15, 14}, true},
    };
    std::vector<int> before = picture();
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        if (step.menu)
            game->MenuCommand(step.menu);
        if (step.tool)
            game->MainCommand(step.tool);
        game->MainCommand(step.choice);
        Drag(step.from, step.to);
        ASSERT_TRUE(TheMapView.UnitClassesHold());
        const std::vector<int> kept = picture();
        EXPECT_EQ(step.shows, before != kept);
        TheMapView.NoteAllUnits();
        EXPECT_EQ(picture(), kept);
        before = kept;
    }
}
