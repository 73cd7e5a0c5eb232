// The object-name dialog on its own: the restore button leaves the text and tells the caller, and the
// game is paused while it is open and gets its speed back after.
#include "support/ControlsFixture.h"

#include "game/GameSpeed.h"
#include "game/MainApp.h"
#include "game/dialogs/NameInputDialog.h"
#include "ui/controls/TextButton.h"

#include <cstring>

using NameInputDialogTest = ControlsTest;

namespace {

struct SpeedWatchingGame : MainApp {
    void OnIdle() override { speeds.push_back(GameSpeed); }
    std::vector<uint32_t> speeds;
};

void ClickAt(int x, int y) {
    for (UINT m : {WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP})
        host::Headless()->InjectMessage({MainWindow, m, 0, MAKELPARAM(x, y), 0, {x, y}});
}

} // namespace

TEST_F(NameInputDialogTest, TheRestoreButtonKeepsTheTextAndTheGameIsPausedMeanwhile) {
    SpeedWatchingGame game;
    CurrentMainApp = &game;
    GameSpeed = SelectedGameSpeed = 15;
    char name[15] = "舊站";
    auto* dialog = new NameInputDialog(name, NameInputDialog::kGameResultId, &game, sizeof name, 1);
    ASSERT_NE(nullptr, dialog->RestoreButton);
    EXPECT_EQ(0u, GameSpeed);
    int32_t x = 0, y = 0;
    dialog->RestoreButton->GetScreenOrigin(&x, &y);
    host::Headless()->InjectMessage({MainWindow, WM_CHAR, 'Z', 0, 0, {0, 0}});
    ClickAt(x + 10, y + 10);
    dialog->Run();
    EXPECT_EQ(1u, dialog->RestoreChosen);
    EXPECT_STREQ("舊站", name);
    delete dialog;
    EXPECT_EQ(15u, GameSpeed);
    for (uint32_t s : game.speeds)
        EXPECT_EQ(0u, s);

    // Without the offer there is no second button; OK takes the typed text.
    dialog = new NameInputDialog(name, NameInputDialog::kGameResultId, &game, sizeof name, 0);
    EXPECT_EQ(nullptr, dialog->RestoreButton);
    host::Headless()->InjectMessage({MainWindow, WM_CHAR, '2', 0, 0, {0, 0}});
    dialog->OkButton->GetScreenOrigin(&x, &y);
    ClickAt(x + 10, y + 10);
    dialog->Run();
    EXPECT_EQ(0u, dialog->RestoreChosen);
    EXPECT_STREQ("舊站2", name);
    delete dialog;
    CurrentMainApp = nullptr;
}
