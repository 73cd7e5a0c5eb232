#include "support/ShellFixture.h"

#include "host/Window.h"
#include "shell/EntryPoint.h"
#include "shell/FrontApp.h"
#include "ui/TopWindow.h"

#include <filesystem>

using EntryPointTest = ShellTest;

// The front end's least body: the run ends on F12, the log of a normal end is gone and the
// top window stack is empty again.
TEST_F(EntryPointTest, NormalEndOfTheRunDeletesTheLog) {
    { std::ofstream("error.lst") << "from this run"; }
    Host().InjectMessage({nullptr, WM_CLOSE, 0, 0, 0, {0, 0}});
    EXPECT_EQ(1, WinMain(nullptr, nullptr, nullptr, SW_SHOW));
    EXPECT_FALSE(std::filesystem::exists("error.lst"));
    EXPECT_EQ(nullptr, CurrentTopWindow);
    EXPECT_TRUE(Host().SystemCursorShown());
    // The front end posted the quit message on its way out.
    MSG m;
    ASSERT_TRUE(PeekMessageA(&m, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(WM_QUIT, m.message);
}

TEST_F(EntryPointTest, ClosingTheWindowEndsTheFrontEndLoop) {
    FrontApp front;
    HWND shown = host::InputWindow();
    Host().InjectMessage({nullptr, WM_CLOSE, 0, 0, 0, {0, 0}});
    EXPECT_EQ(1, front.Run());
    EXPECT_FALSE(IsWindow(shown)); // the default procedure destroyed it
    EXPECT_NE(std::string::npos, Log().find("GetMessage Over[0]!!\n"));
}
