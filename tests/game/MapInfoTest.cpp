// The map information sentences by what a cell is: its land use, and the cell code or object on it.
#include "support/ControlsFixture.h"

#include "game/mapinfo/MapInfo.h"
#include "game/mapinfo/MapInfoWindow.h"
#include "simulation/CityLevel.h"
#include "simulation/development/DevelopTables.h"
#include "world/GameFile.h"
#include "world/mapview/MapView.h"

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
