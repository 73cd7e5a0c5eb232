// The game screen's overview panel, map toolbar and message strip: made with the city, the grid
// switch as the city file kept it, and gone when the screen ends.
#include "support/ControlsFixture.h"

#include "game/MainApp.h"
#include "game/commands/ToolState.h"
#include "game/overview/PanelEvent.h"
#include "game/overview/PanelMap.h"
#include "game/overview/ZoomMap.h"
#include "game/panel/CommandPanel.h"
#include "game/toolbar/MapToolbar.h"
#include "platform/graphics/ImagePack.h"
#include "ui/MessageStrip.h"
#include "ui/controls/CheckBox.h"
#include "world/CityState.h"
#include "world/GameFile.h"
#include "world/mapview/MapView.h"

#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

class MapPanelsGameTest : public ControlsTest {
protected:
    void SetUp() override {
        ControlsTest::SetUp();
        fs::create_directory("SaveGame");
        InterfaceIFC =
            new ImagePack("Interface86.ICF", (std::string(ZV_TEST_DATA_DIR) + "/Collection").c_str());
    }
    void TearDown() override {
        delete InterfaceIFC;
        InterfaceIFC = nullptr;
        GameFile::ReleaseCity();
        ControlsTest::TearDown();
    }
    // A 60 x 60 city saved with the grid switch in the given state.
    static void SaveCity(const char* name, uint32_t gridSwitch) {
        ASSERT_EQ(1, TheMapView.CreateBlank(60, 60));
        MapToolbarState = gridSwitch;
        ASSERT_EQ(1, TheGameFile.SaveGame(name, 0));
        GameFile::ReleaseCity();
        MapToolbarState = 0;
    }
};

} // namespace

TEST_F(MapPanelsGameTest, ThePanelsComeWithTheCityAndTheGridSwitchAsTheFileKeptIt) {
    SaveCity("GridOff", 1);
    SaveCity("GridOn", 0);
    struct Case {
        const char* name;
        int box, grid, names;
    };
    const Case cases[] = {{"GridOff", 1, 0, 0}, {"GridOn", 0, 1, 1}};
    for (const Case& c : cases) {
        auto game = std::make_unique<MainApp>(MainApp::kSavedCity, 0x101, c.name);
        game->Initialize();
        ASSERT_EQ(1u, game->MapReady) << c.name;
        ASSERT_NE(nullptr, GamePanelMap);
        ASSERT_NE(nullptr, GameMapToolbar);
        ASSERT_NE(nullptr, GameMessageStrip);
        EXPECT_EQ(c.box, GameMapToolbar->GridBox()) << c.name;
        EXPECT_EQ(c.grid, ZoneMarkFlag) << c.name;
        EXPECT_EQ(c.names, TheMapView.UnitNameFlag) << c.name;
        // The whole city fits the overview: 60 cells at a pixel each in 173.
        EXPECT_EQ(1, GamePanelMap->map->level);
        // Insert switches the grid as the box does.
        game->OnKeyDown(VK_INSERT, 0);
        EXPECT_EQ(1 - c.box, GameMapToolbar->GridBox());
        EXPECT_EQ(1 - c.grid, ZoneMarkFlag);
        game->Terminate();
        EXPECT_EQ(nullptr, GamePanelMap);
        EXPECT_EQ(nullptr, GameMapToolbar);
        EXPECT_EQ(nullptr, GameMessageStrip);
        game.reset();
    }
}

// The pin box's command takes the bottom panels away together and brings them back together; the
// command panel sinks to its strip with them unless the toolbar hides by itself.
TEST_F(MapPanelsGameTest, ThePinBoxSendsTheBottomPanelsAwayAndBringsThemBackTogether) {
    SaveCity("Pinned", 0);
    for (int autoHide : {0, 1}) {
        auto game = std::make_unique<MainApp>(MainApp::kSavedCity, 0x101, "Pinned");
        game->Initialize();
        ASSERT_EQ(1u, game->MapReady);
        ASSERT_NE(nullptr, GameCommandPanel);
        ASSERT_NE(nullptr, GameCommandPanel->powerBox);
        ASSERT_NE(nullptr, GamePanelEvent);
        ASSERT_NE(nullptr, GameMapToolbar->autoHideBox);
        GameMapToolbar->autoHideBox->SetChecked(autoHide);
        ASSERT_EQ(1, GameCommandPanel->powerBox->GetChecked());
        EXPECT_EQ(1u, PanelsShown);
        const int collapseWhenHidden = autoHide ? 0 : 1;
        auto pin = [&](int on) {
            GameCommandPanel->powerBox->SetChecked(on);
            game->MainCommand(295u << 16 | static_cast<uint32_t>(on));
        };

        pin(0);
        EXPECT_EQ(0u, PanelsShown);
        EXPECT_EQ(CommandPanel::kSlidingOut, GameCommandPanel->slide);
        EXPECT_EQ(PanelMap::kSlidingOut, GamePanelMap->slide);
        EXPECT_EQ(PanelEvent::kSlidingOut, GamePanelEvent->slide);
        EXPECT_EQ(MapToolbar::kShown, GameMapToolbar->slide) << "hiding leaves the toolbar to itself";
        EXPECT_EQ(collapseWhenHidden, GameCommandPanel->collapsed) << autoHide;
        for (int i = 0; i < 6; ++i) {
            GamePanelMap->Refresh();
            GamePanelEvent->Refresh();
        }
        EXPECT_EQ(PanelMap::kHidden, GamePanelMap->slide);
        EXPECT_EQ(PanelEvent::kHidden, GamePanelEvent->slide);
        // The same state again changes nothing.
        const int32_t top = GameCommandPanel->top;
        game->MainCommand(295u << 16);
        EXPECT_EQ(PanelEvent::kHidden, GamePanelEvent->slide);
        EXPECT_EQ(top, GameCommandPanel->top) << "no second sinking";
        GameMapToolbar->Hide();

        pin(1);
        EXPECT_EQ(1u, PanelsShown);
        EXPECT_EQ(CommandPanel::kSlidingIn, GameCommandPanel->slide);
        EXPECT_EQ(PanelMap::kSlidingIn, GamePanelMap->slide);
        EXPECT_EQ(PanelEvent::kSlidingIn, GamePanelEvent->slide);
        EXPECT_EQ(MapToolbar::kSlidingIn, GameMapToolbar->slide);
        EXPECT_EQ(0, GameCommandPanel->collapsed);
        game->OnCommand(PanelEvent::kId, 1);
        EXPECT_EQ(PanelEvent::kSlidingIn, GamePanelEvent->slide) << "pinned panels stay";
        game->Terminate();
        game.reset();
    }
}
