// The map information sentences by what a cell is: its land use, and the cell code or object on it.
#include "support/ControlsFixture.h"

#include "game/mapinfo/MapInfo.h"
#include "game/mapinfo/MapInfoWindow.h"
#include "simulation/CityLevel.h"
#include "simulation/development/DevelopManager.h"
#include "simulation/development/DevelopTables.h"
#include "simulation/development/DirectReach.h"
#include "transport/network/Bridge.h"
#include "transport/transit/AirRoute.h"
#include "transport/transit/BusPath.h"
#include "transport/transit/TransitNet.h"
#include "world/CensusData.h"
#include "world/CityState.h"
#include "world/GameFile.h"
#include "world/buildings/BuildingType.h"
#include "world/buildings/BuildingUnitClass.h"
#include "world/mapview/MapView.h"
#include "world/units/PortUnitClass.h"
#include "world/units/SectionUnitClass.h"
#include "world/units/StationTypes.h"
#include "world/units/StationUnitClass.h"

#include <cstring>
#include <string>

namespace {

class MapInfoTest : public ControlsTest {
protected:
    void SetUp() override {
        ControlsTest::SetUp();
        // Each sentence by its number, so a wrong choice shows as a wrong number.
        std::string strings = "1002\tOK\n";
        for (int id : {2601, 2602, 2603, 2611, 2612, 2613, 2615, 2616, 2617, 2618, 2619, 2620, 2621,
                       2622, 2623, 2631, 2632, 2633, 2634, 2635, 3021, 3023, 3045, 3047, 3051, 3052})
            strings += std::to_string(id) + "\t<" + std::to_string(id) + ">\n";
        strings += "2614\t[%s]\n";
        // The object pages' sentences show their arguments.
        for (int id : {3028, 2667, 2668, 2670, 2671, 2672, 2678, 2679, 2682, 2685, 3020, 3022,
                       3024, 3025, 3030, 3040, 3041, 3042, 3043, 2661, 2662, 2663, 2664})
            strings += std::to_string(id) + "\t<" + std::to_string(id) + ">\n";
        strings += "2641\t[%s]%s/%s;\n2642\tr%d;\n2643\tr%d c%d;\n"
                   "2644\tS%.0f/%.0f=%.2f;\n2645\tA%.2f;\n2646\tH%.0f/%.0f=%.2f;\n2647\tA%.2f;\n"
                   "2648\tD%d,%d;\n2649\tF%.2f;\n2650\tA%.2f;\n2651\tD%d,%d;\n2652\tP%.2f;\n"
                   "2653\tA%.2f;\n2654\tD%d,%d;\n"
                   "2665\t%s-train;\n2666\t%s-metro;\n2669\t[%s]r%d %s/%s;\n2673\t<2673:%d>\n"
                   "2674\t...\n2675\t.\n2676\t,\n2677\t<%.2f>\n"
                   "2680\t<2680:%d>\n2681\t<2681:%d>\n2683\t<2683:%d>\n"
                   "2684\t<2684:%d,%d,%d,%s,%s>\n2686\t<2686:%d>\n"
                   "2693\t<2693:%s,%s,%d,%d>\n2694\t<2694:%s,%s>\n";
        dir_->Write("Strings.txt", strings);
        ASSERT_EQ(1, TheMapView.CreateBlank(20, 20));
        TheDevelopTables.Clear();
    }
    void TearDown() override {
        GameFile::ReleaseCity();
        TheDevelopTables.Clear();
        BuildingLimit = 0;
        ControlsTest::TearDown();
    }
};

} // namespace

TEST_F(MapInfoTest, EachKindOfCellGetsItsSentence) {
    struct Case {
        const char* what;
        int terrain, landUse;
        uintptr_t unit;
        const char* text;
        const char* title;
    };
    const Case cases[] = {
        {"open land", 2, 0, 0, "<2602>", ""},
        // Unzoned land that is not water is open land even with a way code on it.
        {"open land with a code", 2, 0, 0x4040, "<2602>", ""},
        {"water", 3, 0, 0, "<2601>", ""},
        {"a two-lane road over water", 3, 0, 0x4040, "<2631>", ""},
        {"reserved public land", 2, 4, 0, "<2603>", ""},
        {"a two-lane road", 2, 4, 0x4040, "<2631>", ""},
        {"a six-lane avenue", 2, 4, 0x4080, "<2632>", ""},
        {"a tree-lined avenue", 2, 4, 0x4180, "<2633>", ""},
        {"ruins", 2, 4, 0x8001, "<2634>", ""},
        {"a junction", 2, 4, 0xC000, "<2635>", ""},
        {"an impassable code", 2, 4, 0x0001, "ERROR: Impassable. MapInfo 399", ""},
        {"a university site", 2, 7, 0, "<2623>", "<3051>"},
        {"a medical centre site", 2, 8, 0, "<2623>", "<3052>"},
        {"a university site with a code", 2, 7, 0xC000, "<2635>", ""},
        // Land uses without a page open an empty window.
        {"an airport zone", 2, 5, 0, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        _MapUnit& cell = *TheMapView.Cell(5, 6);
        cell.SetTerrain(c.terrain, 0);
        cell.SetZoning(c.landUse, 0);
        TheMapView.SetUnit(5, 6, c.unit);
        EXPECT_EQ(c.text, TheMapInfo.Describe(5, 6));
        EXPECT_EQ(c.title, TheMapInfo.Title(5, 6));
    }
    EXPECT_EQ("", TheMapInfo.Describe(-1, 3));
    EXPECT_EQ("", TheMapInfo.Describe(20, 3));
}

TEST_F(MapInfoTest, TheWindowShowsTheSentenceAndEnterOrEscCloseIt) {
    TheMapView.Cell(2, 2)->SetTerrain(3, 0);
    for (WPARAM key : {VK_RETURN, VK_ESCAPE}) {
        host::Headless()->InjectMessage({MainWindow, WM_KEYDOWN, key, 0, 0, {0, 0}});
        TheMapInfo.Show(2, 2);
        EXPECT_EQ(nullptr, TheMapInfo.window) << key;
    }
    // Outside the map nothing opens (no key is waiting, so a window would never close).
    TheMapInfo.Show(-5, 2);
    EXPECT_EQ(nullptr, TheMapInfo.window);
}

// A zoned tile tells what holds it back, each missing service by name, and its pollution in bit order.
TEST_F(MapInfoTest, AZonedTileTellsWhatHoldsItBack) {
    // Density 10 of residential land (zone kind 2) needs land value 100, assembly 5, the library
    // (service bit 2) and the police (bit 4).
    TheDevelopTables.density[2][10] = DensityRule{0, 0, 100, 5, (1u << 2) | (1u << 4)};
    TheDevelopTables.density[0][10] = DensityRule{0, 0, 100, 0, 0};
    struct Case {
        const char* what;
        int landUse, landValue, assembly, services, penalty;
        const char* text;
    };
    const Case cases[] = {
        {"all it needs", 1, 100, 5, (1 << 2) | (1 << 4), 0, "<2615>"},
        {"too scattered", 1, 100, 4, (1 << 2) | (1 << 4), 0, "<2611>"},
        {"land too cheap", 1, 99, 5, (1 << 2) | (1 << 4), 0, "<2613>"},
        {"two services missing", 1, 100, 5, 0, 0, "[<3021>][<3023>]"},
        {"industry and rail pollution", 1, 100, 5, (1 << 2) | (1 << 4), 2 | 4,
         "<2615><2620><2617><2621><2618><2622>"},
        // Industrial land is held by the city level's building limit, not by its land value.
        {"industry at the building limit", 3, 255, 0, 0, 0, "<2612>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        _MapUnit& cell = *TheMapView.Cell(4, 4);
        cell.SetZoning(c.landUse, 0);
        cell.At(14) = 10;
        cell.At(16) = static_cast<uint8_t>(c.landValue);
        cell.At(17) = static_cast<uint8_t>(c.assembly | (c.penalty << 4));
        cell.At(21) = static_cast<uint8_t>(c.services);
        BuildingLimit = 50;
        EXPECT_EQ(c.text, TheMapInfo.Describe(4, 4));
    }
    EXPECT_EQ("<3047>", TheMapInfo.Title(4, 4));
}

namespace {

// Objects standing on public land, one at a time at (3, 3): their pages by kind.
class MapInfoObjectTest : public MapInfoTest {
protected:
    void SetUp() override {
        MapInfoTest::SetUp();
        Census.Reset();
        TheTransitNet.Clear();
        TheBusPathManager.Clear();
        TheMapView.Cell(3, 3)->SetZoning(4, 0);
    }
    void TearDown() override {
        TheMapView.SetUnit(3, 3, 0);
        TheBusPathManager.Clear();
        TheTransitNet.Clear();
        for (StationUnitClass* s : stations_) {
            s->kind = nullptr;
            delete s;
        }
        Census.Reset();
        GameDate = 0;
        MapInfoTest::TearDown();
    }
    // The info record of a type with name, category, grade, capacity, cost and upkeep.
    static void Describe(BuildingType& type, const char* name, int category, int grade, int capacity,
                         int cost, int upkeep) {
        BuildingInfo info{};
        std::snprintf(info.name, sizeof info.name, "%s", name);
        info.category = static_cast<uint8_t>(category);
        info.grade = static_cast<uint8_t>(grade);
        info.capacity = static_cast<uint16_t>(capacity);
        info.cost = static_cast<uint16_t>(cost);
        info.upkeep = static_cast<uint16_t>(upkeep);
        type.SetInfo(&info, kInfoAll);
    }
    std::string Page(UnitBaseClass* unit) {
        TheMapView.SetUnit(3, 3, WordOfUnit(unit));
        return TheMapInfo.Describe(3, 3);
    }
    StationUnitClass* Station(const char* name, StationTypeBase* kind, int x = 3, int y = 3) {
        auto* s = new StationUnitClass(x, y, 0);
        s->kind = kind;
        std::snprintf(s->name, sizeof s->name, "%s", name);
        stations_.push_back(s);
        return s;
    }
    BusPath* Route(const char* name, std::vector<UnitBaseClass*> stops) {
        BusPath* p = TheBusPathManager.NewPath();
        std::snprintf(p->name, sizeof p->name, "%s", name);
        p->stops = std::move(stops);
        return p;
    }
    std::vector<StationUnitClass*> stations_;
};

} // namespace

// A public building says what it is and costs, whom it serves, and for the four city-wide services
// how the whole city stands; a city without capacity or zoned land yet reads 0 %, never inf or nan.
TEST_F(MapInfoObjectTest, ABuildingTellsItsCostItsReachAndTheCitysFigures) {
    TheDevelopTables.service[1].radius = 10;
    TheDevelopTables.service[2].radius = 10;
    TheDevelopTables.service[5].radius = 10;
    const int radius = GetBuildingServiceRadius(1, 1) * 20;
    ASSERT_GT(radius, 0);
    const std::string r = std::to_string(radius);
    struct Case {
        const char* what;
        int category, grade;
        bool emptyCity;
        std::string text;
    };
    const Case cases[] = {
        {"school", 1, 1, false, "<3041><3020>\n[Hall]5萬/2萬;r" + r + " c300;S400/300=75.00;A50.00;"},
        {"school of a new city", 1, 1, true, "<3041><3020>\n[Hall]5萬/2萬;r" + r + " c300;S0/0=0.00;A0.00;"},
        {"hospital", 3, 1, false, "<3041><3022>\n[Hall]5萬/2萬;r0 c300;H200/100=50.00;A25.00;D50,98;"},
        {"police", 4, 1, false, "<3041><3023>\n[Hall]5萬/2萬;r0 c300;P25.00;A10.00;D2,100;"},
        {"fire brigade of a new city", 5, 1, true,
         "<3041><3024>\n[Hall]5萬/2萬;r" + r + " c300;F0.00;A0.00;D0,100;"},
        {"library", 2, 1, false, "<3041><3021>\n[Hall]5萬/2萬;r" + r + ";"},
        {"leisure", 6, 1, false, "<3041><3025>\n[Hall]5萬/2萬;r0;"},
        {"a category beyond the services", 9, 3, false, "<3043><3028>\n[Hall]5萬/2萬;"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Census.Reset();
        GameDate = 0;
        if (!c.emptyCity) {
            GameDate = 3000;
            Census.values[1][0] = 1000;        // population
            Census.values[13][0] = 300;        // pupils
            Census.values[17][0] = 400;        // school places
            Census.values[14][0] = 100;        // patients
            Census.values[18][0] = 200;        // hospital places
            Census.values[24][0] = 4000;       // police capacity
            Census.values[49][10] = 200;       // zoned area
            Census.values[49][11] = 100;       // with schooling
            Census.values[49][12] = 50;        // with hospitals
            Census.values[49][14] = 20;        // with police
            Census.values[49][28] = 1500;      // medical drill 1500 days ago
            Census.values[49][27] = 3000 - 60; // police drill two months ago
        }
        BuildingType type(1);
        Describe(type, "Hall", c.category, c.grade, 300, 5, 2);
        BuildingUnitClass building(3, 3);
        building.buildingType = &type;
        EXPECT_EQ(c.text, Page(&building));
        building.buildingType = nullptr;
    }
}

// A bus terminal names the lines through it, at most nine, and the share of the city they reach, then
// the stations and airports passengers may change to over the open pairs of the station graph.
TEST_F(MapInfoObjectTest, AStationListsItsLinesAndItsTransfers) {
    BuildingType type(1);
    Describe(type, "Stop", 0, 2, 0, 3, 1);
    StopType terminal(&type, StationTypeBase::kBusStopGrade3);
    StationUnitClass* here = Station("Here", &terminal);
    StationUnitClass* far = Station("Far", &terminal, 15, 15);
    StationUnitClass* near = Station("Near", &terminal, 5, 5);
    Census.values[49][0] = 400; // the city area the reach is a share of
    const std::string head = "[Here]r" + std::to_string(here->GetServiceRadius(0) * 20) + " 3萬/1萬;";
    // The share shown is the query's own, times 100.
    auto reach = [&] {
        char share[32];
        std::snprintf(share, sizeof share, "<%.2f>", TheDirectReach.Query({here}, nullptr, 0) * 100.0);
        return std::string(share);
    };
    EXPECT_EQ("<2668>" + head + "<2670>", Page(here));
    Route("R1", {here, far});
    EXPECT_EQ("<2668>" + head + "<2671>R1<2672>", Page(here));
    Route("R2", {near, here});
    Route("Elsewhere", {near, far}); // not through this stop
    EXPECT_EQ("<2668>" + head + "<2673:2>R1,R2." + reach(), Page(here));
    for (int i = 3; i <= 12; ++i)
        Route(("R" + std::to_string(i)).c_str(), {here});
    EXPECT_EQ("<2668>" + head + "<2673:12>R1,R2,R3,R4,R5,R6,R7,R8,R9..." + reach(), Page(here));

    TheBusPathManager.Clear();
    auto pair = [](const void* a, uintptr_t b, uint32_t capacity) {
        TransitConnection c;
        c.a = reinterpret_cast<uintptr_t>(a);
        c.b = b;
        c.capacity = capacity;
        TheTransitNet.connections.push_back(c);
    };
    pair(here, reinterpret_cast<uintptr_t>(near), kUnlimited);
    pair(far, reinterpret_cast<uintptr_t>(near), kUnlimited); // not this station's
    pair(here, reinterpret_cast<uintptr_t>(far), 40);         // a line, no transfer
    pair(here, kTransitAir, kUnlimited);
    EXPECT_EQ("<2668>" + head + "<2670><2678>Near<3030><2679>", Page(here));
}

// Other kinds of station name their size and kind; a stop of no line costs what its type costs.
TEST_F(MapInfoObjectTest, EachStationKindHasItsTitle) {
    BuildingType type(1);
    Describe(type, "Stop", 0, 3, 0, 3, 1);
    StationType train("Train", &type);
    StopType stop(&type, StationTypeBase::kBusStop);
    StationUnitClass* a = Station("A", &train);
    EXPECT_EQ(0u, Page(a).rfind("<2664>-train;[A]", 0)) << Page(a);
    a->kind = &stop;
    EXPECT_EQ(0u, Page(a).rfind("<2667>[A]", 0)) << Page(a);
}

// Ways above the ground tell their height; bridges their size and price; roads their traffic.
TEST_F(MapInfoObjectTest, SectionsTellHeightSizePriceAndTraffic) {
    WayTypeBase expressway(WayTypeBase::kExpressway);
    WayTypeBase railway(WayTypeBase::kRailway);
    Bridge roadBridge("Arch", WayTypeBase::kRoadBridge);
    Bridge railBridge("Truss", WayTypeBase::kRailBridge);
    for (Bridge* b : {&roadBridge, &railBridge}) {
        b->width = 2;
        b->deckHeight = 1;
        b->prices[0] = 3;
        b->prices[1] = 1;
    }
    TransitConnection loaded;
    loaded.load = 37;
    TheTransitNet.terminalConnections.assign(2, TransitConnection{});
    TheTransitNet.terminalConnections[1] = loaded;
    struct Case {
        const char* what;
        WayTypeBase* way;
        int level, lanes, connectFlag;
        const char* text;
    };
    // Each section runs 4 cells along x (direction type 2) or along y (rail, no track).
    const Case cases[] = {
        {"a two-lane expressway, never traced", &expressway, 1, 2, 0, "<2680:20><2685>"},
        {"a six-lane expressway with traffic", &expressway, 2, 3, 2, "<2681:30><2686:37>"},
        {"a label left from a larger graph", &expressway, 0, 2, 9, "<2680:10><2685>"},
        {"a railway on the ground", &railway, 0, 0, 0, "<2682>"},
        {"a raised railway", &railway, 3, 0, 0, "<2683:40>"},
        // 2 wide x 4 long cells at 3 (and 1) ten thousands a cell.
        {"a road bridge", &roadBridge, 1, 2, 2, "Arch\n<2684:20,40,80,24萬,8萬><2686:37>"},
        {"a rail bridge tells no traffic", &railBridge, 1, 0, 2, "Truss\n<2684:20,40,80,24萬,8萬>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SectionUnitClass section(3, 3, c.level);
        section.way = c.way;
        section.x2 = c.way->IsRailKind() ? 3 : 6;
        section.y2 = c.way->IsRailKind() ? 6 : 3;
        section.flags = static_cast<uint16_t>(2 | (c.lanes << 4));
        section.connectFlag = static_cast<uint16_t>(c.connectFlag);
        EXPECT_EQ(c.text, Page(&section));
        section.way = nullptr;
    }
}

// An airport counts the planes its routes can park and those parked now.
TEST_F(MapInfoObjectTest, AnAirportCountsItsPlanes) {
    BuildingType type(1);
    Describe(type, "Port", 0, 2, 0, 40, 6);
    StopType kind(&type);
    PortUnitClass port(3, 3);
    std::snprintf(port.name, sizeof port.name, "%s", "Sky");
    port.kind = &kind;
    EXPECT_EQ("<2693:<2663>,Sky,0,0><2694:40萬,6萬>", Page(&port));
    RouteList routes;
    routes.routeCount = 2;
    routes.capacities[0] = 2;
    routes.capacities[1] = 3;
    routes.counts[1] = 2;
    routes.routes[1] = new RouteNode* [2] { new RouteNode, new RouteNode };
    routes.routes[1][1]->holder = reinterpret_cast<AirDUnitClass*>(&port); // a parked plane
    port.routes = &routes;
    EXPECT_EQ("<2693:<2663>,Sky,5,1><2694:40萬,6萬>", Page(&port));
    routes.routes[1][1]->holder = nullptr;
    port.routes = nullptr;
    port.kind = nullptr;
}
