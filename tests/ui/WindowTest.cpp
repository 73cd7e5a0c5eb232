#include "support/UiFixture.h"

#include "ui/AppWindow.h"
#include "ui/Form.h"

using WindowTest = UiTest;

namespace {

// A screen that records the notices it gets and counts its idle turns.
struct Screen : AppWindow {
    explicit Screen(Journal& jj) : j(jj) {}
    int OnNotify(WORD i, LPARAM v) override {
        j.Add("screen notify " + std::to_string(i) + " " + std::to_string(v));
        return 1;
    }
    int OnKeyDown(WPARAM k, LPARAM) override { return j.Add("screen key " + std::to_string(k)), 1; }
    void OnIdle() override { ++idles; }
    Journal& j;
    int idles = 0;
};

} // namespace

TEST_F(WindowTest, TheMouseGoesToTheTopmostVisibleChildThatTakesIt) {
    Journal j;
    Screen screen(j);
    SurfaceWindow window(100, 100, 400, 300, 1, nullptr);
    window.SetLocked(1);
    SpyControl below(j, "below", 10, 10, 60, 60, &window);
    SpyControl above(j, "above", 40, 40, 90, 90, &window);
    SpyControl refuses(j, "refuses", 0, 0, 300, 200, &window, 0); // registered last, on top, takes nothing
    SpyControl hidden(j, "hidden", 0, 0, 300, 200, &window);
    hidden.hidden = 1;
    struct Case {
        int x, y;
        std::vector<std::string> seen;
    } cases[] = {
        // Where both lie, the later one takes it; the refusing one on top tried first.
        {150, 150, {"refuses move 150,150", "above move 150,150"}},
        {115, 115, {"refuses move 115,115", "below move 115,115"}},
        // Coordinates are screen coordinates, never signed.
        {395, 295, {"refuses move 395,295"}},
    };
    for (const Case& c : cases) {
        Mouse(WM_MOUSEMOVE, c.x, c.y);
        std::vector<std::string> got;
        for (const auto& line : j.Take())
            if (line.find(" move ") != std::string::npos)
                got.push_back(line);
        EXPECT_EQ(c.seen, got) << c.x << "," << c.y;
    }
}

TEST_F(WindowTest, HoverEntersAndLeavesThroughNestedWindows) {
    Journal j;
    Screen screen(j);
    SurfaceWindow window(100, 100, 300, 300, 1, nullptr);
    window.SetLocked(1);
    SpyControl button(j, "button", 10, 10, 50, 50, &window);
    Mouse(WM_MOUSEMOVE, 120, 120);
    EXPECT_EQ(&window, screen.childList.hover);
    EXPECT_EQ(&button, window.childList.hover);
    // The window hands its own enter to the hovered child as well.
    EXPECT_EQ((std::vector<std::string>{"button move 120,120", "button enter", "button enter"}), j.Take());
    Mouse(WM_MOUSEMOVE, 125, 125);
    EXPECT_EQ((std::vector<std::string>{"button move 125,125"}), j.Take());
    Mouse(WM_MOUSEMOVE, 200, 200); // the window's own area
    EXPECT_EQ((std::vector<std::string>{"button leave"}), j.Take());
    EXPECT_EQ(&window, window.childList.hover);
    Mouse(WM_MOUSEMOVE, 115, 115);
    j.Take();
    Mouse(WM_MOUSEMOVE, 50, 50); // the screen's own area
    EXPECT_EQ((std::vector<std::string>{"button leave"}), j.Take());
    EXPECT_EQ(&screen, screen.childList.hover);
    EXPECT_EQ(nullptr, window.childList.hover);
}

TEST_F(WindowTest, AWindowIsDraggedByItsOwnAreaUntilRelease) {
    Journal j;
    Screen screen(j);
    SurfaceWindow window(100, 100, 200, 150, 1, nullptr);
    SpyControl child(j, "child", 0, 0, 20, 20, &window);
    Mouse(WM_LBUTTONDOWN, 150, 120);
    EXPECT_EQ(1u, window.dragging);
    EXPECT_EQ(1u, screen.childList.capture);
    Mouse(WM_MOUSEMOVE, 160, 125);
    Mouse(WM_MOUSEMOVE, 700, 500); // far outside the window: still dragged
    EXPECT_EQ(650, window.left);
    EXPECT_EQ(480, window.top);
    EXPECT_EQ(750, window.right);
    Mouse(WM_LBUTTONUP, 700, 500);
    EXPECT_EQ(0u, window.dragging);
    EXPECT_EQ(0u, screen.childList.capture);
    Mouse(WM_MOUSEMOVE, 10, 10);
    EXPECT_EQ(650, window.left);
    j.Take();

    // A press on a child is the child's, not a drag.
    Mouse(WM_LBUTTONDOWN, 655, 485);
    EXPECT_EQ(0u, window.dragging);
    EXPECT_EQ((std::vector<std::string>{"child down 655,485", "child enter", "child enter"}), j.Take());

    window.SetLocked(1);
    EXPECT_EQ(1, window.OnLButtonDown(700, 500, 0)); // answered, not moved
    EXPECT_EQ(0u, window.dragging);
}

TEST_F(WindowTest, TheCaptureHolderGetsEveryMouseMessage) {
    Journal j;
    Screen screen(j);
    SpyControl thumb(j, "thumb", 10, 10, 20, 20, nullptr);
    SpyControl other(j, "other", 100, 100, 200, 200, nullptr);
    screen.childList.SetCapture(&thumb);
    j.Take();
    Mouse(WM_MOUSEMOVE, 150, 150);
    Mouse(WM_LBUTTONUP, 500, 400);
    EXPECT_EQ((std::vector<std::string>{"thumb move 150,150", "thumb up 500,400"}), j.Take());
    screen.childList.ReleaseCapture();
    Mouse(WM_MOUSEMOVE, 150, 150);
    EXPECT_EQ((std::vector<std::string>{"other move 150,150", "thumb leave", "other enter"}), j.Take());
}

TEST_F(WindowTest, KeysGoToTheFocusedChildFirst) {
    Journal j;
    Screen screen(j);
    SpyControl box(j, "box", 0, 0, 10, 10, nullptr, 0);
    SpyControl field(j, "field", 0, 20, 10, 30, nullptr, 1);
    WinProc(MainWindow, WM_KEYDOWN, 'A', 0);
    EXPECT_EQ((std::vector<std::string>{"screen key 65"}), j.Take());
    screen.childList.SetFocus(&field);
    EXPECT_EQ((std::vector<std::string>{"field setfocus"}), j.Take());
    WinProc(MainWindow, WM_KEYDOWN, 'B', 0);
    WinProc(MainWindow, WM_CHAR, 0xA4, 0);
    EXPECT_EQ((std::vector<std::string>{"field key 66,0", "field char 164,0"}), j.Take());
    screen.childList.SetFocus(&box); // it does not take keys: the screen gets them after it
    WinProc(MainWindow, WM_KEYDOWN, 'C', 0);
    EXPECT_EQ((std::vector<std::string>{"field killfocus", "box setfocus", "box key 67,0", "screen key 67"}),
              j.Take());
}

TEST_F(WindowTest, DoubleClicksReachAControlThroughTheRouting) {
    Journal j;
    Screen screen(j);
    SpyControl list(j, "list", 100, 100, 200, 200, nullptr);
    Host().AdvanceClock(5000); // no earlier press pairs with these
    for (UINT m : {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDOWN, WM_LBUTTONUP})
        Host().InjectMessage({nullptr, m, 0, MAKELPARAM(150, 150), 0, {0, 0}});
    DeliverAll();
    EXPECT_EQ((std::vector<std::string>{"list down 150,150", "list enter", "list up 150,150",
                                        "list dblclk 150,150", "list up 150,150"}),
              j.Take());
}

TEST_F(WindowTest, EscClosesAFormAndItsOwnerIsNotified) {
    Journal j;
    Screen screen(j);
    struct Dialog : Form {
        // Far more turns than Esc needs: a form that never closes, or idle turns that come back
        // to the form itself, end the loop here and fail the test instead of hanging it.
        enum { kMostIdles = 50 };
        Dialog(Control* p) : Form(200, 150, 600, 450, 77, p) {}
        void OnIdle() override {
            if (++idles > kMostIdles) {
                if (idles == kMostIdles + 1)
                    ADD_FAILURE() << "the form was still running after " << int{kMostIdles} << " idle turns";
                running = 0;
                return;
            }
            if (idles == 1)
                PostMessageA(MainWindow, WM_KEYDOWN, 'X', 0);
            if (idles == 2)
                PostMessageA(MainWindow, WM_KEYDOWN, VK_ESCAPE, 0);
            Form::OnIdle(); // the screen below keeps its frames
        }
        int idles = 0;
    };
    {
        Dialog dialog(&screen);
        ASSERT_NE(nullptr, dialog.surface);
        EXPECT_EQ(&dialog, CurrentTopWindow);
        EXPECT_EQ(1, dialog.Run());
        EXPECT_EQ(2, dialog.idles);
        EXPECT_EQ(2, screen.idles);
        DeliverAll();
        // Keys stop at the form; the owner hears of the end after the loop.
        EXPECT_EQ((std::vector<std::string>{"screen notify 77 0"}), j.Take());
    }
    EXPECT_EQ(&screen, CurrentTopWindow);
    {
        // Without a parent the form tells the window below it.
        Dialog loose(nullptr);
        EXPECT_EQ(&loose, loose.parent);
        const int below = screen.idles;
        loose.Run();
        EXPECT_EQ(2, loose.idles);
        EXPECT_EQ(below + 2, screen.idles) << "its idle turns reach the window below it";
        DeliverAll();
        EXPECT_EQ((std::vector<std::string>{"screen notify 77 0"}), j.Take());
    }
}

TEST_F(WindowTest, DeletingATopWindowRestoresThePreviousAndDropsItsRecords) {
    Journal j;
    Screen screen(j);
    auto* upper = new Screen(j);
    EXPECT_EQ(upper, CurrentTopWindow);
    EXPECT_EQ(&screen, upper->previous);
    EXPECT_EQ(1, screen.childList.Contains(upper)); // drawn by the screen below it
    TheMsgPool.Send(8, nullptr, upper, 1, 2);
    TheMsgPool.Send(8, nullptr, &screen, 3, 4);
    delete upper;
    EXPECT_EQ(&screen, CurrentTopWindow);
    EXPECT_EQ(0, screen.childList.Contains(upper));
    DeliverAll();
    EXPECT_EQ((std::vector<std::string>{"screen notify 3 4"}), j.Take());
}

TEST_F(WindowTest, AScreenRunsUntilQuitAndIdlesWhileNothingWaits) {
    Journal j;
    struct Counting : Screen {
        using Screen::Screen;
        void OnIdle() override {
            if (++idles == 4)
                Quit();
        }
    } screen(j);
    EXPECT_EQ(1, screen.Run());
    EXPECT_EQ(4, screen.idles);
    EXPECT_EQ(0u, screen.running);
}

TEST_F(WindowTest, AWindowBlitsItsSurfaceWithTheColourKey) {
    Journal j;
    Screen screen(j);
    FilledWindow window(790, 10, 830, 30, 1, nullptr); // runs off the right edge
    ASSERT_NE(nullptr, window.surface);
    window.Draw();
    FillSurfaceRect(window.surface, 0, 0, 5, 5, 0); // transparent corner
    FillSurface(BackBuffer, nullptr, 100);
    window.Refresh();
    EXPECT_EQ(UiColorTable[15], At(BackBuffer, 799, 29));
    EXPECT_EQ(UiColorTable[15], At(BackBuffer, 795, 10));
    EXPECT_EQ(100, At(BackBuffer, 790, 10));
    EXPECT_EQ(100, At(BackBuffer, 789, 10));
}
