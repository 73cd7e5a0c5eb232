// What the game screen reads of its catalogues as it starts: no more bridges than its table holds,
// and the landmarks list a developer sees, every kind with its count on the map.
#include "support/GrownGame.h"

#include "game/GameWorldSetup.h"
#include "game/MainApp.h"
#include "game/panel/PanelCatalogue.h"
#include "host/Random.h"
#include "platform/text/KeywordTable.h"
#include "simulation/CityLevel.h"
#include "support/Mutator.h"
#include "support/PlayFolder.h"
#include "transport/network/Bridge.h"
#include "world/buildings/BuildingCatalogue.h"
#include "world/buildings/BuildingType.h"

#include <filesystem>
#include <string>

namespace {

using CatalogueLimitsGameTest = GrownGameTest;

// Starts the game from a template in a prepared folder and reads back what its catalogues made of
// the contents. Here one model file is copied 55 times under new names before the start, since the
// table is expected to be filled by then, and its size must stop exactly at kBridgeTypeLimit. The
// other test runs the town for a while and compares the landmark rows a player gets with those of
// a developer.
TEST_F(CatalogueLimitsGameTest, AFolderOfMoreBridgesThanTheTableHoldsGivesTheFirstFifty) {
    PlayFolder play("zv-bridges", {"SplitBuildings"});
    ASSERT_TRUE(play.Made());
    namespace fs = std::filesystem;
    fs::path model;
    for (const auto& e : fs::directory_iterator("SplitBuildings"))
        if (e.path().extension() == ".bsf")
            model = e.path();
    ASSERT_FALSE(model.empty());
    for (int i = 0; i < 55; ++i)
        fs::copy_file(model, fs::path("SplitBuildings") / ("Span" + std::to_string(i) + ".bsf"));
    host::srand(1);
    Start(MainApp::kFromTemplate, 0x101, "Lakeside");
    ASSERT_EQ(1u, game->MapReady) << mutate::ReadFile("error.lst");
    EXPECT_EQ(kBridgeTypeLimit, BridgeTypes.size());
}

TEST_F(CatalogueLimitsGameTest, ADeveloperSeesEveryKindAmongTheLandmarksWithItsCount) {
    PlayFolder play("zv-developer-list");
    ASSERT_TRUE(play.Made());
    host::srand(2);
    Start(MainApp::kFromTemplate, 0x101, "Lakeside");
    ASSERT_EQ(1u, game->MapReady) << mutate::ReadFile("error.lst");
    // Lets the town run for 400 frames before its buildings are counted.
    for (int frame = 0; frame < 400; ++frame)
        Frame();
    const uint16_t* limits = CityLevel::ToolParams(1);
    size_t offered = 0;
    // Empty entries and types of kind 0 are left out, which gives the number of rows the
    // developer's list must have.
    for (const BuildingType* t : GameBuildings.types)
        offered += t && t->kind != 0 ? 1 : 0;
    // Taken before DeveloperLevel is raised, so that it is the ordinary player's list.
    const size_t player = PanelCatalogue::BuildingRows(4, limits).size();
    // A developer (the front end's keyword) types the building list, which counts the kinds.
    const uint16_t level = DeveloperLevel;
    DeveloperLevel = 2;
    // The word goes in one character at a time, as typed keys would.
    for (const char c : std::string("buildinglist"))
        game->OnChar(static_cast<WPARAM>(c), 0);
    const PanelCatalogue::Rows rows = PanelCatalogue::BuildingRows(4, limits);
    // The level is global; it is put back before the checks, so that a failed one cannot leave it
    // raised.
    DeveloperLevel = level;
    EXPECT_EQ(offered, rows.size());
    EXPECT_LE(player, rows.size());
    int counted = 0;
    for (const std::string& row : rows) {
        const size_t at = row.rfind(" => ");
        ASSERT_NE(std::string::npos, at) << row;
        // The count follows the last arrow, which is four characters long: a row ending in " =>
        // 12" adds 12.
        counted += std::stoi(row.substr(at + 4));
    }
    EXPECT_GT(counted, 0) << "the town's buildings are counted";
}

} // namespace
