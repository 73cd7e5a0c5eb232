// The real program on the headless host: with the road tool chosen the pointer is the tool's picture
// on the map, the normal arrow over the box that asks whether to leave, the tool's picture again once
// the box is turned down, and the arrow on the title's load dialog after the city is left. The query
// tool's picture comes back when the adviser office is left.
#include "game/panel/CommandPanel.h"
#include "game/stats/AdviserOffice.h"
#include "game/toolbar/MapToolbar.h"
#include "platform/StartupObjects.h"
#include "platform/graphics/Cursor.h"
#include "shell/EntryPoint.h"
#include "ui/MessageBoxWindow.h"
#include "ui/controls/RadioButton.h"

#include "support/ScriptedHost.h"

using namespace scripted;

namespace {

class ToolCursorRunTest : public ScriptedRun {
protected:
    void SetUp() override { Start("zv-tool-cursor", 3000); }
};

// What the pointer shows: 't' the tool sheet, 'a' the normal arrow, '?' anything else.
char Pointer() {
    if (TheCursor.surface && TheCursor.surface == ToolCursorSheet)
        return 't';
    if (TheCursor.surface && TheCursor.surface == InterfacePictures[CursorNormalPicture])
        return 'a';
    return '?';
}

} // namespace

TEST_F(ToolCursorRunTest, TheToolsPictureStaysOnTheMap) {
    std::string seen;
    const POINT map{ScreenWidth / 2, ScreenHeight / 3};
    FoundFirstCity();
    host_->Then(10, InGame, [&] {
        // The road tool and its first kind, as the panel's buttons send them.
        CurrentMainApp->MainCommand(275u << 16);
        CurrentMainApp->MainCommand(258u << 16);
        host_->Mouse(WM_MOUSEMOVE, map);
    });
    host_->Then(5, InGame, [&] {
        seen += Pointer();
        host_->Key(VK_F2); // saved, for the load dialog to offer
        host_->Key(VK_ESCAPE);
    });
    host_->Then(
        1, [] { return Top<MessageBoxWindow>() != nullptr; },
        [&] {
            seen += Pointer();
            host_->Key(VK_ESCAPE); // stay
        });
    host_->Then(5, InGame, [&] { host_->Mouse(WM_MOUSEMOVE, POINT{map.x + 5, map.y}); });
    host_->Then(5, InGame, [&] {
        seen += Pointer();
        host_->Key(VK_ESCAPE);
    });
    host_->Then(
        1, [] { return Top<MessageBoxWindow>() != nullptr; }, [&] { host_->Key(VK_RETURN); });
    host_->Then(30, OnTitle, [this] { host_->Mouse(WM_MOUSEMOVE, MenuButton(1)); });
    host_->Then(60, nullptr, [this] { host_->Click(MenuButton(1)); });
    host_->Then(
        5, [] { return Top<LoadCityDialog>() != nullptr; },
        [&] {
            seen += Pointer();
            host_->Key(VK_ESCAPE);
        });
    host_->Then(10, OnTitle, [this] { host_->Key(VK_F12); });

    EXPECT_EQ(1, WinMain(nullptr, nullptr, nullptr, SW_SHOW));
    // On the map, over the box, on the map again, on the load dialog.
    EXPECT_EQ("tata", seen);
}

TEST_F(ToolCursorRunTest, TheQueryPictureComesBackAfterTheAdviserOffice) {
    std::string seen;
    const POINT map{ScreenWidth / 2, ScreenHeight / 3};
    auto page = [](uint16_t id) {
        for (BitmapRadioButton* b : GameCommandPanel->pageButtons)
            if (b && b->GetId() == id)
                return Centre(b);
        return POINT{-1, -1};
    };
    FoundFirstCity();
    // 統計資訊 chooses the query tool and opens its page of screens.
    host_->Then(10, InGame, [&] { host_->Click(Centre(GameMapToolbar->categories[4])); });
    host_->Then(
        20, [] { return InGame() && GameCommandPanel->slide == CommandPanel::kShown; },
        [&] { host_->Mouse(WM_MOUSEMOVE, map); });
    host_->Then(5, InGame, [&] {
        seen += Pointer();
        host_->Click(page(68));
        host_->Click(page(69));
    });
    host_->Then(
        10, [] { return Top<AdviserOffice>() != nullptr; },
        [&] {
            seen += Pointer();
            host_->Click(Centre(Top<AdviserOffice>()->buttons[AdviserOffice::kButtons - 1]));
        });
    host_->Then(5, InGame, [&] { host_->Mouse(WM_MOUSEMOVE, map); });
    host_->Then(5, InGame, [&] {
        seen += Pointer();
        host_->Key(VK_ESCAPE);
        host_->Key(VK_RETURN);
    });
    host_->Then(10, OnTitle, [this] { host_->Key(VK_F12); });

    EXPECT_EQ(1, WinMain(nullptr, nullptr, nullptr, SW_SHOW));
    EXPECT_EQ(host_->Steps(), host_->next) << "the run ended before its script";
    // On the map, in the office, on the map again.
    EXPECT_EQ("tat", seen);
}
