// A reserved site of the running city opened in the building editor: what the game hands over, and the
// building it puts up from what the editor left in Temp\temp.mdl.
#include "support/ControlsFixture.h"

#include "game/GameWorldSetup.h"
#include "game/MainApp.h"
#include "support/DatagenFolder.h"
#include "world/buildings/BuildingCatalogue.h"
#include "world/buildings/BuildingType.h"
#include "world/buildings/BuildingUnitClass.h"
#include "world/buildings/ModuleBuilding.h"
#include "world/buildings/SiteEditorSeams.h"
#include "world/mapview/MapView.h"
#include "world/units/UnitBaseClass.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <vector>

namespace fs = std::filesystem;

namespace {

// What the editor was given, and what it answers.
struct FakeEditor {
    // The game's call fills calls, width, height and mask; a test sets shift, answer and writes
    // beforehand to choose how the editor behaves.
    int calls = 0, width = 0, height = 0, shift = 0;
    uint32_t answer = 0;
    bool writes = true;
    std::vector<uint8_t> mask;
};
// The seam's lambda captures nothing, so it reaches the running test's fake through this pointer.
FakeEditor* TheFake = nullptr;

class SiteEditorGameTest : public ControlsTest {
protected:
    void SetUp() override {
        ControlsTest::SetUp();
        data = std::make_unique<datatest::LinkedDataFolder>();
        InstallGameWorld();
        LoadGameCatalogues();
        ASSERT_EQ(1, TheMapView.CreateBlank(32, 32)) << data->Log();
        game = std::make_unique<MainApp>();
        TheFake = &fake;
        // Stands in for the editor's whole session: it notes what it was given, leaves a
        // description in Temp if told to, moves the cell and sets the result before returning.
        TheSiteEditorSeams.run = [](uint32_t* result, int32_t* cell, const uint8_t* mask, int w, int h) {
            FakeEditor& f = *TheFake;
            ++f.calls;
            f.width = w;
            f.height = h;
            // The mask is a grid of 100 x 100 bytes, 100 to a row whatever the site's width. It is
            // copied so that the test can read it after the call.
            f.mask.assign(mask, mask + 100 * 100);
            if (f.writes) {
                fs::create_directories("Temp");
                // An earlier call may have left a temp.mdl, and without the overwrite option the
                // copy would throw.
                fs::copy_file("Description/Park.mdl", "Temp/temp.mdl", fs::copy_options::overwrite_existing);
            }
            // Only the x of the cell moves, so a shift of 1 puts the building one column further
            // on.
            cell[0] += f.shift;
            *result = f.answer;
        };
        Reserve();
    }
    // A reserved site of 5 x 4 cells at (10, 12).
    static void Reserve() {
        // The value 9 marks 20 cells, x 10 to 14 and y 12 to 15, well inside the 32 x 32 map.
        for (int y = 12; y < 16; ++y)
            for (int x = 10; x < 15; ++x)
                TheMapView.Cell(x, y)->At(3) = 9;
    }
    // The seam goes before the fake it points to, and the city before the catalogues, since
    // standing units refer to building types.
    void TearDown() override {
        TheSiteEditorSeams.run = nullptr;
        TheFake = nullptr;
        game.reset();
        ReleaseGameCity();
        ReleaseGameCatalogues();
        data.reset();
        ControlsTest::TearDown();
    }
    static UnitBaseClass* UnitAt(int x, int y) { return UnitOfWord(TheMapView.GetUnit(x, y)); }

    FakeEditor fake;
    std::unique_ptr<datatest::LinkedDataFolder> data;
    std::unique_ptr<MainApp> game;
};

TEST_F(SiteEditorGameTest, AnEmptySiteGetsTheBuildingTheEditorSaved) {
    fake.answer = 1;
    fake.shift = 1;
    // (12, 13) lies inside the site, not at its corner; the game has to find the full 5 x 4 cells
    // from it.
    game->EditReservedSite(12, 13);
    ASSERT_EQ(1, fake.calls);
    EXPECT_EQ(5, fake.width);
    EXPECT_EQ(4, fake.height);
    EXPECT_EQ(0x11, fake.mask[0]) << "the site's first cell is the mask's first";
    // Row 3, column 4 is the site's last cell, (14, 15) on the map. The next check reads row 4,
    // just below the site, where the 0x10 bit must be clear.
    EXPECT_EQ(0x11, fake.mask[3 * 100 + 4]);
    EXPECT_EQ(0, fake.mask[4 * 100] & 0x10);
    // The building stands where the editor's grid put it: the site's corner plus the editor's shift.
    auto* unit = static_cast<BuildingUnitClass*>(UnitAt(11, 12));
    ASSERT_NE(nullptr, unit) << data->Log();
    EXPECT_EQ(UnitBaseClass::Building, unit->type);
    EXPECT_EQ(uint32_t(BuildingType::Module), unit->buildingType->kind);
    // The first custom building takes slot 0 of the table.
    EXPECT_EQ(unit->buildingType, CustomBuildingTable[0]);
    EXPECT_EQ(nullptr, UnitAt(10, 12));

    // Opened again and left unsaved: nothing changes.
    fake.answer = 3;
    // The fake still writes temp.mdl and shifts the cell here, so it is the answer 3, not a
    // missing file, that leaves the map and slot 1 alone.
    game->EditReservedSite(12, 13);
    EXPECT_EQ(unit, UnitAt(11, 12));
    EXPECT_EQ(nullptr, CustomBuildingTable[1]);
}

// Result 2 replaces the building only once its successor has been read and has a slot; otherwise the
// old one stays standing.
TEST_F(SiteEditorGameTest, TheOldBuildingStaysUntilItsReplacementExists) {
    // The shift stays 0 in this test, so the building stands on the site's corner, (10, 12).
    fake.answer = 1;
    game->EditReservedSite(12, 13);
    UnitBaseClass* old = UnitAt(10, 12);
    ASSERT_NE(nullptr, old) << data->Log();
    BuildingType* oldType = static_cast<BuildingUnitClass*>(old)->buildingType;
    // Marks the cells reserved again, whatever putting up the building did to them.
    Reserve();

    fake.answer = 2;
    // Turning the writing off is not enough: the temp.mdl of the first visit would still be there
    // to read.
    fake.writes = false;
    fs::remove("Temp/temp.mdl");
    game->EditReservedSite(10, 12);
    EXPECT_EQ(old, UnitAt(10, 12)) << "no description: the building is kept";

    fake.writes = true;
    // Only the empty slots are filled, with a second pointer to the type in slot 0. Their numbers
    // are kept so that exactly these are emptied again; left in place, the one type would sit in
    // many slots and the replacement would find none.
    std::vector<int> filled;
    for (int i = 0; i < kCustomBuildingSlots; ++i)
        if (!CustomBuildingTable[i]) {
            CustomBuildingTable[i] = CustomBuildingTable[0];
            filled.push_back(i);
        }
    game->EditReservedSite(10, 12);
    EXPECT_EQ(old, UnitAt(10, 12)) << "a full table: the building is kept";
    for (int i : filled)
        CustomBuildingTable[i] = nullptr;

    // Both buildings come from Park.mdl, and a new object may get a freed one's address, so the
    // changed name is what tells the old type from the new.
    std::snprintf(oldType->info.name, sizeof oldType->info.name, "%s", "Old");
    game->EditReservedSite(10, 12);
    UnitBaseClass* now = UnitAt(10, 12);
    ASSERT_NE(nullptr, now);
    BuildingType* type = static_cast<BuildingUnitClass*>(now)->buildingType;
    EXPECT_STRNE("Old", type->info.name) << "the new building stands in the old one's place";
    // The replacement's type must hold a slot; find gives the table's end when it does not.
    EXPECT_NE(CustomBuildingTable + kCustomBuildingSlots,
              std::find(CustomBuildingTable, CustomBuildingTable + kCustomBuildingSlots, type));
}

TEST_F(SiteEditorGameTest, NoSiteOrABuildingOfTheCatalogueOpensNoEditor) {
    game->EditReservedSite(2, 2); // not reserved
    EXPECT_EQ(0, fake.calls);
    ASSERT_FALSE(GameBuildings.types.empty());
    BuildingType* block = nullptr;
    // Keeps the last type that is not a Module, the kind the editor's own buildings have.
    for (BuildingType* t : GameBuildings.types)
        if (t->kind != BuildingType::Module)
            block = t;
    ASSERT_NE(nullptr, block);
    // The cells are still reserved from SetUp, so it is the catalogue building standing there that
    // keeps the editor shut.
    new BuildingUnitClass(10, 12, 0, 0, block, 1);
    game->EditReservedSite(10, 12);
    EXPECT_EQ(0, fake.calls);
}

} // namespace
