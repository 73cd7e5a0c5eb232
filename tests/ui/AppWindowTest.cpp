#include "support/ShellFixture.h"

#include "platform/MsgPool.h"

using AppWindowTest = ShellTest;

namespace {

// Quits after a number of idle turns; counts them.
struct Screen : FakeTopWindow {
    explicit Screen(int quitAfter = -1) : quitAfter(quitAfter) {}
    void Initialize() override { steps.push_back("Initialize"); }
    void Terminate() override { steps.push_back("Terminate"); }
    void OnIdle() override {
        ++idles;
        if (idles == quitAfter)
            Quit();
    }
    int OnKeyDown(WPARAM key, LPARAM) override {
        steps.push_back("Key" + std::to_string(key) + "@" + std::to_string(idles));
        return 1;
    }
    int quitAfter;
    int idles = 0;
    std::vector<std::string> steps;
};

} // namespace

TEST_F(AppWindowTest, InputIsDrainedBeforeTheNextIdleTurn) {
    Screen screen(3);
    Host().InjectMessage({nullptr, WM_KEYDOWN, 'A', 1, 0, {0, 0}});
    Host().InjectMessage({nullptr, WM_KEYDOWN, 'B', 1, 0, {0, 0}});
    EXPECT_EQ(1, screen.Run());
    EXPECT_EQ((std::vector<std::string>{"Initialize", "Key65@0", "Key66@0", "Terminate"}), screen.steps);
    EXPECT_EQ(3, screen.idles);
}

TEST_F(AppWindowTest, QuitMessageEndsEveryEnclosingLoopAndIsThenSpent) {
    // A modal screen takes the quit (the window was closed while it ran): the screen below ends
    // too, right after the step that ran the modal one, and a screen its handler starts after that
    // ends at once. Nothing is left to stop the next run.
    struct Outer : Screen {
        void OnIdle() override {
            ++idles;
            if (idles == 1) {
                Screen inner;
                PostQuitMessage(0);
                innerResult = inner.Run();
                innerIdles = inner.idles;
                Screen late(2); // the limit ends the test should the quit not reach it
                Host().InjectMessage({nullptr, WM_KEYDOWN, 'L', 1, 0, {0, 0}});
                late.Run();
                lateSteps = late.steps;
            } else if (idles == 3) {
                Quit(); // ends the test should the quit not reach this loop
            }
        }
        int innerResult = 0;
        int innerIdles = -1;
        std::vector<std::string> lateSteps;
    } outer;
    EXPECT_EQ(1, outer.Run());
    EXPECT_EQ(1, outer.innerResult);
    EXPECT_EQ(0, outer.innerIdles);
    EXPECT_EQ(1, outer.idles);
    EXPECT_EQ((std::vector<std::string>{"Initialize", "Terminate"}), outer.lateSteps);
    EXPECT_EQ((std::vector<std::string>{"Initialize", "Terminate"}), outer.steps);
    EXPECT_EQ("GetMessage Over[0]!!\n", Log());

    // The quit is spent: the next screen runs its loop, and the key left waiting reaches it.
    Screen next(2);
    EXPECT_EQ(1, next.Run());
    EXPECT_EQ(2, next.idles);
    EXPECT_EQ((std::vector<std::string>{"Initialize", "Key76@0", "Terminate"}), next.steps);
}

TEST_F(AppWindowTest, AQuitTakenOutsideAnyLoopStopsNoLaterLoop) {
    Screen screen(3);
    int goOn = 1;
    PostQuitMessage(0);
    EXPECT_EQ(0, PumpMessage(&goOn));
    EXPECT_EQ(0, goOn);
    EXPECT_EQ(1, screen.Run());
    EXPECT_EQ(3, screen.idles);
}

TEST_F(AppWindowTest, ScreensStackAndRestoreTheTopWindow) {
    ASSERT_EQ(nullptr, CurrentTopWindow);
    {
        Screen bottom;
        EXPECT_EQ(&bottom, CurrentTopWindow);
        EXPECT_EQ(&bottom, bottom.parent);
        {
            Screen top;
            EXPECT_EQ(&bottom, top.previous);
            EXPECT_EQ(&top, CurrentTopWindow);
        }
        EXPECT_EQ(&bottom, CurrentTopWindow);
    }
    EXPECT_EQ(nullptr, CurrentTopWindow);
}

TEST_F(AppWindowTest, TracedLoopStepsWriteTheirLines) {
    Screen screen;
    int goOn = 1;
    TraceFrame = 1;
    EXPECT_EQ(0, PumpMessage(&goOn));
    PostMessageA(MainWindow, WM_KEYDOWN, 'Q', 1);
    EXPECT_EQ(1, PumpMessage(&goOn));
    TraceFrame = 0;
    std::string log = Log();
    EXPECT_EQ(0u, log.find("NextMessage...DeviceManager.CheckEvent..."));
    EXPECT_NE(std::string::npos, log.find("OK\nFALSE OK\nNextMessage..."));
    EXPECT_NE(std::string::npos, log.find(":256:81:1]...DispatchMessage...WinProc[256]..."));
    EXPECT_NE(std::string::npos, log.find("NONUSER OK\nTRUE OK\n"));
    EXPECT_EQ(1, goOn);
}

TEST_F(AppWindowTest, CommandsStopAtATopWindow) {
    Screen screen;
    EXPECT_EQ(1, screen.OnCommand(1, 2));
    EXPECT_EQ(0, screen.OnNotify(1, 2)); // its parent is itself
    EXPECT_EQ(0u, TheMsgPool.GetPendingCount());
}
