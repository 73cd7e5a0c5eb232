// The selection panel on the generated interface pictures: the page it shows for each kind of cell
// (land, a building, a station, an airport, a road), the colours that tell what a zone lacks, its
// buttons, and its slide.
#include "support/ControlsFixture.h"

#include "game/overview/PanelEvent.h"
#include "platform/graphics/ImagePack.h"
#include "platform/text/KeywordTable.h"
#include "simulation/CityLevel.h"
#include "simulation/development/DevelopTables.h"
#include "simulation/economy/MapAction.h"
#include "transport/transit/AirRoute.h"
#include "transport/transit/BusPath.h"
#include "ui/controls/CaptionButton.h"
#include "ui/controls/TwoWayButton.h"
#include "world/CensusData.h"
#include "world/GameFile.h"
#include "world/buildings/BuildingInfo.h"
#include "world/buildings/BuildingType.h"
#include "world/buildings/BuildingUnitClass.h"
#include "world/mapview/MapView.h"
#include "world/units/NodeUnitClass.h"
#include "world/units/PortUnitClass.h"
#include "world/units/StationTypes.h"
#include "world/units/StationUnitClass.h"

#include <cstring>
#include <string>

namespace {

// The game screen's side: the keys the turn button presses, with their second parameter.
struct PanelKeyScreen : ControlScreen {
    // Records each key with its second parameter in order of arrival, so a test can compare the
    // whole sequence rather than just the last press. It returns 1 without calling the base class.
    int OnKeyDown(WPARAM key, LPARAM second) override {
        keys.push_back({static_cast<int>(key), static_cast<int>(second)});
        return 1;
    }
    std::vector<std::pair<int, int>> keys;
};

constexpr int kPlain = 255, kShort = 28, kServed = 194; // entries 15, 12 and 10 of the fixture's table

// Fixture for the tests below. SetUp builds a blank 20 x 20 map and one panel, and each test then
// reads the panel's rows by their position on the page. TearDown puts the shared globals back,
// because the map, the tables, the census and the limits outlive a single test.
class PanelEventTest : public ControlsTest {
protected:
    void SetUp() override {
        ControlsTest::SetUp();
        // The base fixture's own screen is dropped, and the key-recording one takes its place as
        // the screen handed to the panel.
        screen.reset();
        keys = std::make_unique<PanelKeyScreen>();
        // Each text by its number, so a wrong choice shows as a wrong number.
        std::string strings = "1002\tOK\n";
        // The format after each number has to suit the argument the page passes: these take a
        // string, the next group an integer and the one after it a floating-point number. A row
        // therefore reads like "1506:800", the text's number followed by the value.
        for (int id : {1501, 1502, 1503, 1504, 1505})
            strings += std::to_string(id) + "\t" + std::to_string(id) + ":%s\n";
        for (int id : {1506, 1507, 1508, 1511, 1523, 2028, 2030, 2031, 2032, 2033, 2034, 2035})
            strings += std::to_string(id) + "\t" + std::to_string(id) + ":%d\n";
        for (int id : {1510, 1513})
            strings += std::to_string(id) + "\t" + std::to_string(id) + ":%.0f\n";
        // The plus flag prints a sign for gains too, so 50 reads "+50" and zero reads "+0".
        strings += "2036\t2036:%+.0f\n2037\t2037:%+.0f\n";
        strings += "1514\t1514:%d/%d\n1522\t1522:%.2f\n";
        // These texts are names without a value. The angle brackets keep them recognisable when
        // they are put inside another text, as in "1502:<3020>".
        for (int id = 3019; id <= 3058; ++id)
            strings += std::to_string(id) + "\t<" + std::to_string(id) + ">\n";
        dir_->Write("Strings.txt", strings);
        const std::string collection = std::string(ZV_TEST_DATA_DIR) + "/Collection";
        InterfaceIFC = new ImagePack("Interface86.ICF", collection.c_str());
        MasterIFC = new ImagePack("Master.ICF", collection.c_str());
        ASSERT_EQ(1, TheMapView.CreateBlank(20, 20));
        // Called after the map has its size, and again in TearDown once the city is released, so
        // that the action grid follows the map in both directions.
        TheMapAction.CopyMapSize();
        TheDevelopTables.Clear();
        panel = std::make_unique<PanelEvent>(nullptr, PanelEvent::kId, keys.get());
        // Messages left over from creating the panel are delivered and then thrown away, so a test
        // that compares notices sees only those it caused itself.
        Deliver();
        keys->notices.clear();
    }
    void TearDown() override {
        // The panel goes first, while the screen it was given and the two picture packs still
        // exist.
        panel.reset();
        // The routes hold plain pointers to stations. They are emptied before the routes and the
        // city are released, so neither release meets a stop that is already gone.
        for (BusPath* p : TheBusPathManager.paths)
            p->stops.clear();
        TheBusPathManager.Clear();
        GameFile::ReleaseCity();
        TheMapAction.CopyMapSize();
        TheDevelopTables.Clear();
        BuildingLimit = 0;
        DeveloperLevel = 0;
        Census = CensusData{};
        delete InterfaceIFC;
        delete MasterIFC;
        InterfaceIFC = MasterIFC = nullptr;
        Deliver();
        keys.reset();
        ControlsTest::TearDown();
    }
    // The row standing at (x, y), or none.
    const PanelEvent::Row* RowAt(int x, int y) const {
        // The match is on the exact position and the first hit wins. The pointer refers into the
        // panel's own list, so it must not be kept across another Show call, which may rebuild
        // that list.
        for (const PanelEvent::Row& r : panel->rows)
            if (r.x == x && r.y == y)
                return &r;
        return nullptr;
    }
    // A missing row gives a text no row is expected to have, so the comparison fails with a
    // readable message instead of dereferencing null.
    std::string TextAt(int x, int y) const {
        const PanelEvent::Row* r = RowAt(x, y);
        return r ? r->text : "(none)";
    }
    // A missing row gives -1, which differs from the three colours the tests expect.
    int ColourAt(int x, int y) const {
        const PanelEvent::Row* r = RowAt(x, y);
        return r ? r->colour : -1;
    }
    // Makes a building type with just the fields the page needs; the rest of the record is zero. A
    // name too long for the record is cut by snprintf. The caller owns the result and must keep it
    // alive while a unit points to it.
    static BuildingType* Type(uint8_t category, uint8_t grade, uint16_t capacity, uint16_t cost,
                              uint16_t upkeep, const char* name) {
        auto* type = new BuildingType(BuildingType::Block);
        BuildingInfo info{};
        std::snprintf(info.name, sizeof info.name, "%s", name);
        info.category = category;
        info.grade = grade;
        info.capacity = capacity;
        info.cost = cost;
        info.upkeep = upkeep;
        type->SetInfo(&info, kInfoAll);
        return type;
    }
    // Gives the middle in screen coordinates, which the mouse helpers expect, whereas a control's
    // left and top may be relative to its parent.
    static POINT Middle(Control* c) {
        int32_t x = 0, y = 0;
        c->GetScreenOrigin(&x, &y);
        return POINT{x + c->Width() / 2, y + c->Height() / 2};
    }
    std::unique_ptr<PanelKeyScreen> keys;
    std::unique_ptr<PanelEvent> panel;
};

} // namespace

TEST_F(PanelEventTest, StandsInTheBottomRightCornerAndStartsWithTheMark) {
    ASSERT_GT(panel->Width(), 0);
    EXPECT_EQ(800, panel->right);
    EXPECT_EQ(600, panel->bottom);
    EXPECT_EQ(PanelEvent::kLogoPage, panel->page);
    EXPECT_TRUE(panel->rows.empty());
    // At 800 x 600 the turn button stands at (20, 200) and the close button covers (23, 10, 55, 43).
    EXPECT_EQ(20, panel->turnButton->left);
    EXPECT_EQ(200, panel->turnButton->top);
    EXPECT_EQ(35, panel->turnButton->Width());
    const Control& close = *panel->closeButton;
    EXPECT_EQ((std::vector<int>{23, 10, 55, 43}),
              (std::vector<int>{close.left, close.top, close.right, close.bottom}));
    const RECT& r = panel->pictureRect;
    EXPECT_EQ((std::vector<int>{30, 53, 203, 233}), (std::vector<int>{r.left, r.top, r.right, r.bottom}));
}

TEST_F(PanelEventTest, TheLandPageShowsTheCellAndWhatAZoneLacks) {
    // Residential density 10 needs land value 100, assembly 5, the library (bit 4) and police (16).
    for (auto& zone : TheDevelopTables.density)
        zone[10] = DensityRule{0, 0, 100, 5, 4u | 16u};
    // Below the 100 that density 10 needs, so an industrial cell is short even with a land value
    // of 255, while a residential cell with 100 is not.
    BuildingLimit = 50;
    struct Case {
        const char* what;
        int landUse, landValue, assembly, services;
        int valueColour, assemblyColour, libraryColour, policeColour, schoolColour;
    };
    const Case cases[] = {
        {"a zone with all it needs", 1, 100, 5, 4 | 16, kPlain, kPlain, kServed, kServed, kPlain},
        {"a zone short of everything", 1, 99, 4, 0, kShort, kShort, kShort, kShort, kPlain},
        // A served service shows as served even where it is not needed.
        {"a zone with a school nobody asked for", 1, 100, 5, 2 | 4 | 16, kPlain, kPlain, kServed, kServed,
         kServed},
        // Industry is held by the building limit, not by the cell's own land value.
        {"industry under the building limit", 3, 255, 5, 4 | 16, kShort, kPlain, kServed, kServed, kPlain},
        // Public land and the reserved sites are never short of anything.
        {"a public plot", 4, 0, 0, 0, kPlain, kPlain, kPlain, kPlain, kPlain},
        {"a university site", 7, 0, 0, 0, kPlain, kPlain, kPlain, kPlain, kPlain},
    };
    // The cases reuse one cell, so each pass must write every byte its checks depend on; otherwise
    // a value from the case before would leak in.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        _MapUnit& cell = *TheMapView.Cell(4, 5);
        cell.SetZoning(c.landUse, 0);
        // Two values share this byte: 9 in the upper six bits and 2 in the lower two, stored as
        // 38. The rows 2032 and 2033 must take them apart again.
        cell.At(12) = static_cast<uint8_t>(9 << 2 | 2);
        // This byte decides the colour of the land value row, while the number printed there comes
        // from byte 16. Giving them different values shows which one is used where.
        cell.At(13) = static_cast<uint8_t>(c.landValue);
        cell.At(14) = 10;
        // Stored as 249 in an unsigned byte; the row must read it back as signed to show -7.
        TheMapView.Vitality(&cell) = static_cast<uint8_t>(-7);
        cell.At(16) = 77;
        // The 3 in the upper half must not reach the assembly row: with assembly 5 the byte is 53,
        // yet the row shows 5.
        cell.At(17) = static_cast<uint8_t>(c.assembly | 3 << 4);
        cell.At(21) = static_cast<uint8_t>(c.services);
        panel->ShowLandPage(4, 5);
        EXPECT_EQ(PanelEvent::kLandPage, panel->page);
        EXPECT_EQ("<" + std::to_string(3044 + c.landUse) + ">", TextAt(40, 64));
        EXPECT_EQ("2028:10", TextAt(40, 78));
        EXPECT_EQ("2031:77", TextAt(40, 92)); // the land value shown is byte 16
        EXPECT_EQ("2030:" + std::to_string(c.assembly), TextAt(40, 106));
        EXPECT_EQ("2032:9", TextAt(40, 120));
        EXPECT_EQ("2033:2", TextAt(40, 134));
        EXPECT_EQ("2034:96", TextAt(40, 148));
        EXPECT_EQ("2035:-7", TextAt(40, 162));
        // Reaching the needed value is enough: 100 against 100 stays plain, and 99 is short.
        EXPECT_EQ(c.valueColour, ColourAt(40, 92));
        EXPECT_EQ(c.assemblyColour, ColourAt(40, 106));
        EXPECT_EQ("<3020>", TextAt(140, 78));
        EXPECT_EQ("<3026>", TextAt(140, 162));
        EXPECT_EQ(c.schoolColour, ColourAt(140, 78));
        EXPECT_EQ(c.libraryColour, ColourAt(140, 92));
        EXPECT_EQ(c.policeColour, ColourAt(140, 120));
        EXPECT_EQ(kPlain, ColourAt(140, 134)); // fire, neither needed nor served
    }
}

TEST_F(PanelEventTest, TheLandPageDividesBySurplusOrCapacityAndShowsDebugRowsOnlyToDevelopers) {
    MapActionCell* cell = TheMapAction.CellAtTile(3, 3);
    ASSERT_NE(nullptr, cell);
    // A surplus is divided by the outstanding amount: 25 of 50 gives +50. Dividing by the capacity
    // of 1000 would give 2.5, so a wrong divisor is visible.
    cell->Average[0] = 25, cell->PrevOutstanding[0] = 50, cell->PrevCapacity[0] = 1000;
    // A deficit is divided by the capacity instead: -30 of 60 gives -50, where the outstanding
    // 1000 would give -3.
    cell->Average[1] = -30, cell->PrevOutstanding[1] = 1000, cell->PrevCapacity[1] = 60;
    panel->ShowLandPage(3, 3);
    EXPECT_EQ("2036:+50", TextAt(70, 194));
    EXPECT_EQ("2037:-50", TextAt(70, 208));
    EXPECT_EQ(nullptr, RowAt(70, 222));
    DeveloperLevel = 1;
    // The developer level is read while the page is built, so the page has to be shown again
    // before the extra rows appear.
    panel->ShowLandPage(3, 3);
    EXPECT_EQ("25 50 1000", TextAt(70, 222));
    EXPECT_EQ("-30 1000 60", TextAt(70, 236));
    // Nothing to divide by shows no share rather than a division by zero.
    *cell = MapActionCell{};
    panel->ShowLandPage(3, 3);
    EXPECT_EQ("2036:+0", TextAt(70, 194));
}

TEST_F(PanelEventTest, AQueryOutsideTheMapLeavesThePageAsItWas) {
    panel->ShowLandPage(2, 2);
    // A copy, not a reference, since the calls below could change the panel's list.
    const std::vector<PanelEvent::Row> before = panel->rows;
    ASSERT_FALSE(before.empty());
    // The map's cells run from 0 to 19, so these are one step outside on the left, the right and
    // the bottom. Both kinds of query must return without touching the page.
    for (POINT p : {POINT{-1, 2}, POINT{20, 2}, POINT{2, 20}}) {
        panel->ShowLandPage(p.x, p.y);
        panel->ShowObjectPage(p.x, p.y);
        EXPECT_EQ(PanelEvent::kLandPage, panel->page);
        ASSERT_EQ(before.size(), panel->rows.size());
    }
}

TEST_F(PanelEventTest, ABuildingShowsItsRecordAndTheUseOfItsService) {
    std::unique_ptr<BuildingType> school(Type(kCategorySchool, 2, 800, 30, 5, "North School"));
    std::unique_ptr<BuildingType> hall(Type(kCategoryOther, 1, 0, 12, 1, "Hall"));
    // 300 pupils in 400 places make the 75 expected in row 1513. The 500 of 2000 set next makes
    // the 25 in row 1510.
    Census.values[13][0] = 300, Census.values[17][0] = 400; // pupils of places
    Census.values[49][10] = 2000, Census.values[49][11] = 500;
    auto* unit = new BuildingUnitClass(6, 6, 0);
    unit->buildingType = school.get();
    // A node whose first entry is a way code: the building is the first object of its chain.
    TheMapView.SetUnit(6, 6, 0x4040);
    // The new node enters itself in the cell, replacing the bare way code, and the assertion below
    // checks that. The building is reached only through the node's chain.
    auto* node = new NodeUnitClass(6, 6, 0x4040, reinterpret_cast<uintptr_t>(unit));
    ASSERT_EQ(UnitBaseClass::Node, UnitOfWord(TheMapView.GetUnit(6, 6))->type);
    (void)node;
    panel->ShowObjectPage(6, 6);
    EXPECT_EQ(PanelEvent::kBuildingPage, panel->page);
    EXPECT_EQ("1501:North School", TextAt(40, 64));
    EXPECT_EQ("1502:<3020>", TextAt(40, 78));
    EXPECT_EQ("1503:<3042>", TextAt(40, 92));
    // Finding the prefix at position 0 means "starts with"; the number after it is left open.
    EXPECT_EQ(0u, TextAt(40, 106).rfind("1508:", 0));
    EXPECT_EQ("1506:800", TextAt(40, 148));
    EXPECT_EQ("1513:75", TextAt(40, 162));
    EXPECT_EQ("1510:25", TextAt(40, 176));
    // A building of no service has no capacity or use rows.
    unit->buildingType = hall.get();
    panel->ShowObjectPage(6, 6);
    EXPECT_EQ("1502:<3019>", TextAt(40, 78));
    // The same positions held rows for the school, so this also shows that the page is rebuilt
    // rather than added to.
    EXPECT_EQ(nullptr, RowAt(40, 148));
    EXPECT_EQ(nullptr, RowAt(40, 162));
    // The unit stays on the map after this body ends, but the building types are local, so the
    // pointer is cleared before they are destroyed.
    unit->buildingType = nullptr;
}

TEST_F(PanelEventTest, AStationListsNineOfItsLinesThenDots) {
    std::unique_ptr<BuildingType> shelter(Type(kCategoryBusStop, 1, 0, 2, 1, "Shelter"));
    StopType kind(shelter.get(), StationTypeBase::kBusStopGrade3);
    auto* station = new StationUnitClass(8, 8, 0);
    ASSERT_NE(nullptr, station);
    station->kind = &kind;
    std::strcpy(station->name, "Harbour");
    TheMapView.SetUnit(8, 8, reinterpret_cast<uintptr_t>(station));
    // Twelve routes exceed the nine the list shows, so both the cut and the full count in row 1523
    // are tested.
    for (int i = 0; i < 12; ++i) {
        BusPath* route = TheBusPathManager.NewPath();
        ASSERT_NE(nullptr, route);
        std::snprintf(route->name, sizeof route->name, "Route %d", i + 1);
        route->stops.push_back(station);
    }
    panel->ShowObjectPage(8, 8);
    EXPECT_EQ(PanelEvent::kStationPage, panel->page);
    EXPECT_EQ("1501:Harbour", TextAt(40, 64));
    EXPECT_EQ("1523:12", TextAt(140, 64));
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ("Route " + std::to_string(i + 1), TextAt(160, 78 + 14 * i));
    // Rows are 14 pixels apart: the ninth route stands at 190, the dots at 204, and nothing may
    // follow at 218.
    EXPECT_EQ("...", TextAt(160, 78 + 14 * 9));
    EXPECT_EQ(nullptr, RowAt(160, 78 + 14 * 10));
    // The stop type lives on this function's stack and the station outlives it.
    station->kind = nullptr;
}

TEST_F(PanelEventTest, AnAirportShowsItsPlacesAndTheAircraftItHolds) {
    std::unique_ptr<BuildingType> field(Type(kCategoryAirport, 3, 0, 900, 40, "Field"));
    StopType kind(field.get(), StationTypeBase::kBusStopGrade3);
    auto* port = new PortUnitClass(10, 10, 0);
    port->kind = &kind;
    std::strcpy(port->name, "East Field");
    RouteList routes;
    // Two routes with capacities 3 and 2 add up to the 5 places expected in row 1511.
    routes.routeCount = 2;
    routes.capacities[0] = 3;
    routes.capacities[1] = 2;
    port->routes = &routes;
    TheMapView.SetUnit(10, 10, reinterpret_cast<uintptr_t>(port));
    panel->ShowObjectPage(10, 10);
    EXPECT_EQ(PanelEvent::kAirportPage, panel->page);
    EXPECT_EQ("1501:East Field", TextAt(40, 64));
    EXPECT_EQ("1502:<3030>", TextAt(40, 78));
    EXPECT_EQ("1511:5", TextAt(40, 106));
    EXPECT_EQ("1514:0/6", TextAt(40, 120));
    EXPECT_EQ(0u, TextAt(40, 134).rfind("1504:", 0));
    // Both the route list and the stop type are locals, so the port must let go of them before the
    // function returns.
    port->routes = nullptr;
    port->kind = nullptr;
}

TEST_F(PanelEventTest, ARoadOrAnEmptyCellShowsTheMark) {
    // The land page comes first so that the mark is a real change of page and its empty list is
    // not merely the starting state.
    panel->ShowLandPage(1, 1);
    TheMapView.SetUnit(1, 1, 0x4040);
    panel->ShowObjectPage(1, 1);
    EXPECT_EQ(PanelEvent::kLogoPage, panel->page);
    EXPECT_TRUE(panel->rows.empty());
    panel->ShowLandPage(1, 1);
    panel->ShowObjectPage(2, 2);
    EXPECT_EQ(PanelEvent::kLogoPage, panel->page);
}

TEST_F(PanelEventTest, TheTextIsDrawnOnThePageInItsColour) {
    for (auto& zone : TheDevelopTables.density)
        zone[0] = DensityRule{0, 0, 200, 0, 0};
    TheMapView.Cell(4, 4)->SetZoning(1, 0);
    panel->ShowLandPage(4, 4);
    ASSERT_EQ(kShort, ColourAt(40, 92));
    LPDIRECTDRAWSURFACE s = panel->GetSurface();
    ASSERT_NE(nullptr, s);
    // Counts palette indices straight from the surface, with the right and bottom edges excluded.
    // Rows are addressed through the pitch, which can be larger than the width.
    auto count = [s](int x0, int y0, int x1, int y1, int colour) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                n += s->Bits()[y * s->Pitch() + x] == colour;
        return n;
    };
    EXPECT_GT(count(40, 92, 130, 106, kShort), 0); // the land value, short
    EXPECT_EQ(0, count(40, 78, 130, 92, kShort));  // the density, plain
    EXPECT_GT(count(40, 78, 130, 92, kPlain), 0);
}

TEST_F(PanelEventTest, TheButtonsTurnTheObjectBothWaysAndAskToClose) {
    const POINT turn = Middle(panel->turnButton);
    Click(turn.x, turn.y);
    Deliver();
    // The right button turns the other way: the left click sends the space key with 1, this one
    // sends it with 0.
    Mouse(WM_RBUTTONDOWN, turn.x, turn.y);
    Mouse(WM_RBUTTONUP, turn.x, turn.y);
    Deliver();
    EXPECT_EQ((std::vector<std::pair<int, int>>{{VK_SPACE, 1}, {VK_SPACE, 0}}), keys->keys);
    const POINT close = Middle(panel->closeButton);
    Click(close.x, close.y);
    // The function delivers the waiting messages and then empties the list into its result. The
    // list was last cleared in SetUp, so an exact match also shows that the turn button sent no
    // notice.
    EXPECT_EQ((std::vector<Notice>{{MsgPool::kCommand, PanelEvent::kId, 1}}), [this] {
        Deliver();
        std::vector<Notice> out;
        out.swap(keys->notices);
        return out;
    }());
}

TEST_F(PanelEventTest, HidingSlidesItOutToTheRightInFiveSteps) {
    // The step is rounded down, so five steps can fall a few pixels short of the full width.
    const int left = panel->left, step = panel->Width() / 5;
    panel->Hide();
    for (int i = 1; i <= 5; ++i) {
        panel->Refresh();
        EXPECT_EQ(left + i * step, panel->left);
    }
    // The fifth step only moves the panel; it takes one more refresh to become hidden and stop
    // being visible.
    panel->Refresh();
    EXPECT_EQ(PanelEvent::kHidden, panel->slide);
    EXPECT_EQ(0, panel->IsVisible());
    panel->Show();
    for (int i = 0; i < 6; ++i)
        panel->Refresh();
    EXPECT_EQ(PanelEvent::kShown, panel->slide);
    // Sliding back takes the same five steps and a settling refresh, and must end exactly where it
    // began, without drift from the rounded step.
    EXPECT_EQ(left, panel->left);
}
