// A building on a reserved site of the running city, opened in the building editor the way the program
// opens it (the front end's site run behind the game's site tool) and saved unchanged: the city puts it
// up again on the same cells, and a second round writes the same description byte for byte.
#include "support/ControlsFixture.h"

#include "editors/MBEApp.h"
#include "editors/mbe/MBECheckQuit.h"
#include "editors/mbe/MbeEditView.h"
#include "game/GameWorldSetup.h"
#include "game/MainApp.h"
#include "platform/StartupObjects.h"
#include "platform/graphics/ImagePack.h"
#include "shell/FrontApp.h"
#include "support/DatagenFolder.h"
#include "ui/TopWindow.h"
#include "world/GameFile.h"
#include "world/buildings/BuildingType.h"
#include "world/buildings/BuildingUnitClass.h"
#include "world/buildings/ModuleBuilding.h"
#include "world/buildings/ModuleEditTarget.h"
#include "world/mapview/MapView.h"
#include "world/units/UnitBaseClass.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <tuple>

namespace fs = std::filesystem;

namespace {

// What a building hands to the editor: its cells by (floor, x, y), ground at floor -1.
struct CellRecorder : ModuleEditTarget {
    std::map<std::tuple<int, int, int>, uint16_t> cells;
    void SetSize(int, int) override {}
    void SetCell(int x, int y, int floor, uint16_t value) override {
        if (value)
            cells[{floor, x, y}] = value;
    }
    void SetFloorInfo(int, int, int) override {}
    void SetFloorHeight(int, int) override {}
    void SetBaseHeight(int32_t) override {}
};

// The player at the editor: once it is on the screen, perhaps a module placed by a click, Esc to
// leave, and Return to the name question to save.
class SavingPlayer : public host::HeadlessBackend {
public:
    void Present(const uint8_t* pixels, int pitch, int width, int height, const uint32_t* palette) override {
        HeadlessBackend::Present(pixels, pitch, width, height, palette);
        if (auto* question = dynamic_cast<MBECheckQuit*>(CurrentTopWindow); question && question != asked) {
            asked = question;
            InjectMessage({MainWindow, WM_KEYDOWN, VK_RETURN, 1, 0, {0, 0}});
        }
        auto* editor = dynamic_cast<MBEApp*>(CurrentTopWindow);
        if (!editor || !editor->Ready || editor == answered)
            return;
        answered = editor;
        ++opened;
        if (placeX >= 0) {
            // The first module of the strip, then a click in the middle of the cell's tile.
            editor->OnCommand(12000, 0);
            const POINT top = editor->EditView->CellToScreen(placeX, placeY, 0, 1),
                        bottom = editor->EditView->CellToScreen(placeX, placeY, 0, 0);
            const int y = (top.y + bottom.y) / 2;
            editor->OnLButtonDown(top.x, y, 0);
            editor->OnLButtonUp(top.x, y, 0);
        }
        InjectMessage({MainWindow, WM_KEYDOWN, VK_ESCAPE, 1, 0, {0, 0}});
    }
    const MBECheckQuit* asked = nullptr;
    int placeX = -1, placeY = -1; // a site cell that gets a module before leaving, when set
    const MBEApp* answered = nullptr;
    int opened = 0;
};

std::string FileBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class SiteBuildingRoundTripTest : public ControlsTest {
protected:
    void SetUp() override {
        auto backend = std::make_unique<SavingPlayer>();
        player = backend.get();
        host::SetBackend(std::move(backend));
        ControlsTest::SetUp();
        data = std::make_unique<datatest::LinkedDataFolder>();
        // This run writes its own Temp, not the data set's.
        fs::remove(data->Path() / "Temp");
        fs::create_directory(data->Path() / "Temp");
        fs::create_directory(data->Path() / "Own");
        setenv("ZORVANE_REGISTRY", (data->Path() / "registry").c_str(), 1);
        // The front end fills the game's way into the editor; the game is a blank city started as the
        // program starts one.
        front = std::make_unique<FrontApp>();
        MasterIFC = new ImagePack("Master.ICF", "Collection");
        TheMapView.LoadSingleUnits();
        game = std::make_unique<MainApp>(MainApp::kBlank, 0x101, "Site");
        CurrentMainApp = game.get();
        host::Headless()->InjectMessage({MainWindow, WM_KEYDOWN, VK_RETURN, 0, 0, {0, 0}}); // the rank notice
        game->Initialize();
        ASSERT_EQ(1u, game->MapReady) << data->Log();
    }
    void TearDown() override {
        if (game) {
            game->Terminate();
            game.reset();
        }
        CurrentMainApp = nullptr;
        TheMapView.ReleaseSingleUnits();
        delete MasterIFC;
        MasterIFC = nullptr;
        GameFile::ReleaseCity();
        front.reset();
        Deliver();
        data.reset();
        ControlsTest::TearDown();
        host::SetBackend(std::make_unique<host::HeadlessBackend>());
    }
    static BuildingUnitClass* BuildingAt(int x, int y) {
        UnitBaseClass* u = UnitOfWord(TheMapView.GetUnit(x, y));
        return u && u->type == UnitBaseClass::Building ? static_cast<BuildingUnitClass*>(u) : nullptr;
    }

    SavingPlayer* player = nullptr;
    std::unique_ptr<datatest::LinkedDataFolder> data;
    std::unique_ptr<FrontApp> front;
    std::unique_ptr<MainApp> game;
};

// A 6 x 5 site at (10, 10) without its 2 x 2 near corner, the building at (2, 2) inside it: a grid that
// started at the building's own first cell would lay it on the missing corner.
TEST_F(SiteBuildingRoundTripTest, ASiteBuildingSavedUnchangedStandsOnTheSameCells) {
    constexpr int kLeft = 10, kTop = 10;
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 6; ++x)
            if (x >= 2 || y >= 2)
                TheMapView.Cell(kLeft + x, kTop + y)->At(3) = 9;
    // Written from the file layout alone: 3 x 2 cells, one floor of 20, module 1 on three cells (one
    // turned), ground on the fourth.
    std::ofstream("Own/Hand.mdl", std::ios::binary) << "ZORVA DESCRIPTION 101 TYPE: MODULEBUILDING-B\n"
                                                       "0003 0002 0001 0000\n"
                                                       "001\x80 000\x80 001\x81 \n"
                                                       "000\x80 001\x80 000\x80 \n"
                                                       "020 000 000\n"
                                                       "infoblock2\n9\nHand\nPark\nNone\nNone\n0\n0\n0\n"
                                                       "surface\n00000 00000 00000 \n00000 00000 01200 \n";
    auto* type = ModuleBuilding::New("Hand", "Own", 1);
    ASSERT_TRUE(type && type->readOk) << data->Log();
    CustomBuildingTable[0] = type;
    new BuildingUnitClass(kLeft + 2, kTop + 2, 0, 0, type, 0);
    CellRecorder before;
    type->ExportToEditView(&before);
    ASSERT_EQ(4u, before.cells.size());

    game->EditReservedSite(kLeft + 3, kTop + 3);
    ASSERT_EQ(1, player->opened);
    BuildingUnitClass* rebuilt = BuildingAt(kLeft + 2, kTop + 2);
    ASSERT_NE(nullptr, rebuilt) << data->Log();
    EXPECT_NE(type, rebuilt->buildingType) << "the city put up the editor's building";
    EXPECT_EQ(kLeft + 2, rebuilt->x);
    EXPECT_EQ(kTop + 2, rebuilt->y);
    CellRecorder after;
    static_cast<ModuleBuilding*>(rebuilt->buildingType)->ExportToEditView(&after);
    EXPECT_EQ(before.cells, after.cells) << "every cell kept, none moved";
    const std::string first = FileBytes("Temp/temp.mdl");
    ASSERT_FALSE(first.empty()) << data->Log();

    player->answered = nullptr;
    player->asked = nullptr;
    game->EditReservedSite(kLeft + 2, kTop + 2);
    ASSERT_EQ(2, player->opened);
    BuildingUnitClass* again = BuildingAt(kLeft + 2, kTop + 2);
    ASSERT_NE(nullptr, again) << data->Log();
    EXPECT_EQ(kLeft + 2, again->x);
    EXPECT_EQ(kTop + 2, again->y);
    EXPECT_EQ(first, FileBytes("Temp/temp.mdl")) << "the same description";
    EXPECT_EQ(nullptr, BuildingAt(kLeft + 4, kTop + 4));

    // One module more, on the site's cell (4, 4): the building grows onto it and the rest stays put.
    player->answered = nullptr;
    player->asked = nullptr;
    player->placeX = player->placeY = 4;
    game->EditReservedSite(kLeft + 2, kTop + 2);
    ASSERT_EQ(3, player->opened);
    BuildingUnitClass* changed = BuildingAt(kLeft + 4, kTop + 4);
    ASSERT_NE(nullptr, changed) << data->Log();
    EXPECT_EQ(changed, BuildingAt(kLeft + 2, kTop + 2));
    EXPECT_EQ(kLeft + 2, changed->x);
    EXPECT_EQ(kTop + 2, changed->y);
    CellRecorder grown;
    static_cast<ModuleBuilding*>(changed->buildingType)->ExportToEditView(&grown);
    EXPECT_EQ(before.cells.size() + 1, grown.cells.size());
    EXPECT_NE(0u, grown.cells.count({0, 2, 2})) << "the new module";
    for (const auto& [where, value] : before.cells)
        EXPECT_EQ(value, grown.cells[where]);
}

} // namespace
