#include "support/ControlsFixture.h"

#include "game/GameSpeed.h"
#include "game/MainApp.h"
#include "host/headless/HeadlessBackend.h"
#include "platform/WinProc.h"
#include "ui/MessageBoxWindow.h"

#include <vector>

using MainAppTest = ControlsTest;

namespace {

// A running game that keeps drawing while a box is open: it records the speed of each frame, and
// after its first frame the player presses Enter.
struct Game : MainApp {
    void OnIdle() override {
        speedsSeen.push_back(GameSpeed);
        if (speedsSeen.size() % 3 == 1)
            host::Headless()->InjectMessage({MainWindow, WM_KEYDOWN, VK_RETURN, 0, 0, {0, 0}});
    }
    std::vector<uint32_t> speedsSeen;
};

} // namespace

TEST_F(MainAppTest, TheGameIsPausedWhileABoxIsOpenAndGetsItsSpeedBack) {
    Game game;
    GameSpeed = SelectedGameSpeed = 15;
    for (int i = 0; i < 2; ++i) {
        game.speedsSeen.resize(3 * i);
        ShowMessageBox(165, 172, 635, 427, MB_OK, 16, "資金不足", nullptr, 0);
        EXPECT_EQ(15u, GameSpeed);
    }
    ASSERT_FALSE(game.speedsSeen.empty());
    for (uint32_t speed : game.speedsSeen)
        EXPECT_EQ(0u, speed);
    // A game paused before the box stays paused.
    game.SetGameSpeed(0);
    game.speedsSeen.clear();
    ShowMessageBox(165, 172, 635, 427, MB_OK, 16, "暫停", nullptr, 0);
    EXPECT_EQ(0u, GameSpeed);
    EXPECT_EQ(15u, SelectedGameSpeed);
    game.SetGameSpeed(-1);
    EXPECT_EQ(15u, GameSpeed);
}
