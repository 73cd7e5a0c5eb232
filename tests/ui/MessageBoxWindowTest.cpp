#include "support/ControlsFixture.h"

#include "ui/MessageBoxWindow.h"
#include "ui/MessageDialog.h"
#include "ui/TopWindow.h"
#include "ui/controls/CaptionButton.h"

#include <cstdlib>
#include <string>

using MessageBoxWindowTest = ControlsTest;

namespace {

struct Answer {
    uint16_t type;
    UINT message; // WM_KEYDOWN or WM_CHAR
    WPARAM code;
    uint16_t result;
};

const Answer kAnswers[] = {
    {MB_YESNO, WM_KEYDOWN, VK_RETURN, 6},
    {MB_YESNO, WM_CHAR, 'y', 6},
    {MB_YESNO, WM_CHAR, 'Y', 6},
    {MB_YESNO, WM_KEYDOWN, VK_ESCAPE, 7},
    {MB_YESNO, WM_CHAR, 'n', 7},
    {MB_YESNO, WM_CHAR, 'N', 7},
    {MB_OK, WM_KEYDOWN, VK_ESCAPE, 1},
    {MB_OK, WM_CHAR, 'o', 1},
    {MB_OKCANCEL, WM_KEYDOWN, VK_ESCAPE, 2},
    {MB_OKCANCEL, WM_CHAR, 'C', 2},
    {MB_ABORTRETRYIGNORE, WM_KEYDOWN, VK_RETURN, 3},
    {MB_ABORTRETRYIGNORE, WM_KEYDOWN, VK_ESCAPE, 5},
    {MB_ABORTRETRYIGNORE, WM_CHAR, 'r', 4},
    {MB_ABORTRETRYIGNORE, WM_CHAR, 'i', 5},
    {MB_YESNOCANCEL, WM_CHAR, 'c', 2},
    {MB_YESNOCANCEL, WM_KEYDOWN, VK_RETURN, 6},
    {MB_RETRYCANCEL, WM_KEYDOWN, VK_RETURN, 4},
    {MB_RETRYCANCEL, WM_KEYDOWN, VK_ESCAPE, 2},
    {MB_RETRYCANCEL, WM_CHAR, 'r', 4},
    {MB_YESNO | MB_ICONQUESTION, WM_KEYDOWN, 'Q', 81}, // the shortcut key answers its own code
};

void Press(UINT message, WPARAM code) {
    // A letter the box does not know comes first and changes nothing.
    host::Headless()->InjectMessage({MainWindow, WM_CHAR, 'z', 0, 0, {0, 0}});
    host::Headless()->InjectMessage({MainWindow, message, code, 0, 0, {0, 0}});
}

std::vector<std::string> Lines(const char* text) {
    std::vector<std::string> out;
    MessageBoxWindow::CutLines(text, [&](const char* line, int32_t n) { out.emplace_back(line, n); });
    return out;
}

// The game's side of a box: what it was asked, and whether a box was open at the time.
struct FakeGame : BoxPause {
    void PauseForBox() override { calls.push_back(CurrentTopWindow == below ? "pause" : "pause late"); }
    void ResumeAfterBox() override { calls.push_back(CurrentTopWindow == below ? "resume" : "resume early"); }
    TopWindow* below = nullptr;
    std::vector<std::string> calls;
};

} // namespace

TEST_F(MessageBoxWindowTest, KeysAndLettersAnswerForTheirButtons) {
    for (const Answer& a : kAnswers) {
        SCOPED_TRACE(std::to_string(a.type) + " " + std::to_string(a.code));
        Press(a.message, a.code);
        uint16_t shortcut = (a.type & 0xF0) ? 'Q' : 0;
        EXPECT_EQ(a.result, ShowMessageBox(165, 172, 635, 427, a.type, 16, "測試", nullptr, shortcut));
        Press(a.message, a.code);
        EXPECT_EQ(a.result, MessageBox(200, 200, 600, 400, a.type, 16, "Test", nullptr, nullptr, nullptr,
                                       nullptr, shortcut));
        EXPECT_EQ(screen.get(), CurrentTopWindow);
    }
}

TEST_F(MessageBoxWindowTest, AButtonClickAnswersItsResult) {
    MessageBoxWindow box(165, 172, 635, 427, MB_YESNOCANCEL, 16, "要儲存嗎?", nullptr);
    ASSERT_NE(nullptr, box.buttons[2]);
    EXPECT_EQ(2, box.buttons[2]->GetId());
    EXPECT_STREQ("取消", box.buttons[2]->text);
    EXPECT_STREQ("是(Y)", box.buttons[0]->text);
    int32_t children = box.childList.Count();
    box.Draw(); // a second drawing makes no new buttons
    EXPECT_EQ(children, box.childList.Count());
    int32_t x = 0, y = 0;
    box.buttons[1]->GetScreenOrigin(&x, &y);
    Click(x + 5, y + 5);
    Deliver();
    EXPECT_EQ(7, box.result);
    EXPECT_EQ(0u, box.running);
}

TEST(MessageBoxLines, LinesAreCutAtLineFeedsAndLongLinesWithoutSplitting) {
    EXPECT_EQ((std::vector<std::string>{"a", "b", "", "c"}), Lines("a\nb\n\nc"));
    EXPECT_EQ((std::vector<std::string>{""}), Lines(""));
    EXPECT_EQ((std::vector<std::string>{"a", ""}), Lines("a\n"));
    std::vector<std::string> cut = Lines(std::string(130, 'x').c_str());
    ASSERT_EQ(2u, cut.size());
    EXPECT_EQ(126u, cut[0].size());
    EXPECT_EQ(4u, cut[1].size());
    // 125 single bytes then Big5 characters: the character that crosses the limit stays whole.
    std::string mixed = std::string(125, 'x') + "確確";
    cut = Lines(mixed.c_str());
    ASSERT_EQ(2u, cut.size());
    EXPECT_EQ(127u, cut[0].size());
    EXPECT_EQ("確", cut[1]);
    // A lead byte at the very end does not take the terminator with it.
    const char lone[] = {'a', static_cast<char>(0xBD), 0, 'z', 0};
    EXPECT_EQ((std::vector<std::string>{std::string("a\xBD")}), Lines(lone));
}

TEST_F(MessageBoxWindowTest, TheRunningGameIsPausedBeforeTheBoxOpensAndResumedAfterItCloses) {
    FakeGame game;
    game.below = CurrentTopWindow;
    BoxPauseHook = &game;
    Press(WM_KEYDOWN, VK_RETURN);
    EXPECT_EQ(1, ShowMessageBox(165, 172, 635, 427, MB_OK, 16, "資金不足", nullptr, 0));
    EXPECT_EQ((std::vector<std::string>{"pause", "resume"}), game.calls);
    // Without a game the box runs all the same.
    BoxPauseHook = nullptr;
    Press(WM_KEYDOWN, VK_RETURN);
    EXPECT_EQ(1, ShowMessageBox(165, 172, 635, 427, MB_OK, 16, "資金不足", nullptr, 0));
    EXPECT_EQ(2u, game.calls.size());
}

TEST_F(MessageBoxWindowTest, DialogIconsAreDrawnForTheIconBits) {
    for (uint16_t icon : {MB_ICONHAND, MB_ICONQUESTION, MB_ICONEXCLAMATION, MB_ICONASTERISK}) {
        MessageDialog box(200, 200, 600, 360, MB_OK | icon, 16, "Line", nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(nullptr, box.icon);
        EXPECT_EQ(40, box.iconSize);
        int painted = 0;
        for (int y = 40; y < 80; ++y)
            for (int x = 0; x < 40; ++x)
                painted += box.icon->Bits()[y * box.icon->Pitch() + x] != 0 ? 1 : 0;
        EXPECT_GT(painted, 400) << icon;
        EXPECT_LT(painted, 1600) << icon; // the corners stay transparent
    }
    MessageDialog plain(200, 200, 600, 360, MB_OK, 16, "Line", nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(nullptr, plain.icon);
    EXPECT_EQ(0, plain.iconSize);
}

// A short message gets a box about its text, centred where the caller asked for a larger one; more
// lines make it taller, a long line wider, and no text makes it larger than asked.
TEST_F(MessageBoxWindowTest, ABoxFitsItsText) {
    const RECT asked{165, 172, 635, 427};
    const RECT one = MessageBoxWindow::FitToText(asked, MB_OK, "資金不足");
    EXPECT_LT(one.right - one.left, 300);
    EXPECT_LT(one.bottom - one.top, 130);
    EXPECT_EQ(asked.left + asked.right, one.left + one.right) << "centred across";
    EXPECT_LE(std::abs((asked.top + asked.bottom) - (one.top + one.bottom)), 1) << "centred down";
    const RECT three = MessageBoxWindow::FitToText(asked, MB_YESNOCANCEL, "資金不足\n資金不足\n資金不足");
    EXPECT_GT(three.bottom - three.top, one.bottom - one.top + 20);
    EXPECT_GE(three.right - three.left, 3 * 80 + 4 * 24) << "room for three buttons";
    const std::string wide(120, 'W');
    const RECT capped = MessageBoxWindow::FitToText(asked, MB_OK, wide.c_str());
    EXPECT_EQ(asked.right - asked.left, capped.right - capped.left);
}
