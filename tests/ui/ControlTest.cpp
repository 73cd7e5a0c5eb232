/*
 * Checks the rectangle helpers, then how controls attach to windows, place themselves, pass on
 * unhandled messages and detach when destroyed. A control without a parent joins the AppWindow
 * that is current, so a screen has to exist before such a control is made. Commands and
 * notifications climb the parent chain through TheMsgPool, one delivery for each level.
 * Destruction has to undo all of this: list membership, focus, capture, queued records and timers.
 */
#include "support/UiFixture.h"

#include "ui/AppWindow.h"
#include "ui/Rect.h"

// Points use half-open edges: x from 10 to 29 and y from 20 to 39 are inside, while 30 and 40 are
// already out.
TEST(Rect, EdgesAndIntersections) {
    const Rect r(10, 20, 30, 40);
    EXPECT_EQ(20, r.Width());
    EXPECT_EQ(20, r.Height());
    struct {
        int x, y, in;
    } points[] = {{10, 20, 1}, {29, 39, 1}, {30, 25, 0}, {15, 40, 0}, {9, 25, 0}, {15, 19, 0}};
    for (auto p : points)
        EXPECT_EQ(p.in, PointInRect(p.x, p.y, r)) << p.x << "," << p.y;
    // The far sides of the first rectangle count as inside, those of the second do not.
    EXPECT_EQ(1, RectsIntersect(Rect(0, 0, 10, 20), Rect(0, 20, 10, 30)));
    // The argument order matters for rectangles that merely touch. Here the first starts at y =
    // 20, exactly where the second ends, and the second's far side does not count.
    EXPECT_EQ(0, RectsIntersect(Rect(0, 20, 10, 30), Rect(0, 0, 10, 20)));
    EXPECT_EQ(1, RectsIntersect(Rect(0, 0, 10, 10), Rect(10, 0, 20, 10)));
    EXPECT_EQ(0, RectsIntersect(Rect(10, 0, 20, 10), Rect(0, 0, 10, 10)));
    Rect m(1, 2, 4, 8);
    // Moving keeps the size: 3 wide and 6 high from (10, 10) ends at (13, 16).
    m.MoveTo(10, 10);
    RECT out;
    m.GetRect(&out);
    EXPECT_EQ((std::vector<int>{10, 10, 13, 16}),
              (std::vector<int>{out.left, out.top, out.right, out.bottom}));
    m.SetRect(nullptr);
    EXPECT_EQ(0, m.right);
}

using ControlTest = UiTest;

TEST_F(ControlTest, AControlJoinsTheNearestWindowAndLeavesIt) {
    AppWindow screen;
    Journal j;
    SurfaceWindow window(100, 100, 300, 200, 5, nullptr);
    auto* orphan = new SpyControl(j, "orphan", 0, 0, 10, 10, nullptr);
    auto* inner = new SpyControl(j, "inner", 5, 6, 15, 16, &window);
    // A control of a control lands in the window above both.
    auto* nested = new SpyControl(j, "nested", 1, 1, 2, 2, inner);
    EXPECT_EQ(2, screen.childList.Count()); // the window and the orphan
    EXPECT_EQ(1, screen.childList.Contains(orphan));
    EXPECT_EQ(2, window.childList.Count());
    EXPECT_EQ(1, window.childList.Contains(nested));
    EXPECT_EQ(MsgReceiver::ControlKind, inner->kind);
    EXPECT_EQ(UiColorTable[15], static_cast<int>(inner->foreColor));
    EXPECT_EQ(UiColorTable[0], static_cast<int>(inner->backColor));
    EXPECT_EQ(UiFont, inner->font);

    int x = 0, y = 0;
    // Offsets add up along the parents: 5 + 1 = 6 and 6 + 1 = 7. The screen origin also adds the
    // window's own position, giving (106, 107). The control is one pixel wide, so x = 107 already
    // misses.
    nested->GetOrigin(&x, &y); // children of a window draw at its surface's (0, 0)
    EXPECT_EQ(6, x);
    EXPECT_EQ(7, y);
    nested->GetScreenOrigin(&x, &y);
    EXPECT_EQ(106, x);
    EXPECT_EQ(107, y);
    EXPECT_EQ(1, nested->HitTest(106, 107));
    EXPECT_EQ(0, nested->HitTest(107, 107));
    EXPECT_EQ(window.GetSurface(), inner->GetSurface());
    EXPECT_EQ(BackBuffer, orphan->GetSurface());

    // Children go before their parents here, each leaving the list it joined. The screen is left
    // with the window alone.
    delete nested;
    delete inner;
    delete orphan;
    EXPECT_EQ(0, window.childList.Count());
    EXPECT_EQ(1, screen.childList.Count());
}

TEST_F(ControlTest, AParentlessControlLeavesTheWindowItJoinedEvenUnderAnother) {
    AppWindow screen;
    Journal j;
    auto* orphan = new SpyControl(j, "orphan", 0, 0, 10, 10, nullptr);
    {
        // A second AppWindow becomes the current one. The orphan must leave the list it joined at
        // construction, so its removal cannot rely on whichever screen is current at that moment.
        AppWindow above;
        delete orphan; // the screen above is current now
        EXPECT_EQ(0, screen.childList.Contains(orphan));
    }
}

TEST_F(ControlTest, VisibilityAndCaption) {
    AppWindow screen;
    Journal j;
    SurfaceWindow window(0, 0, 50, 50, 1, nullptr);
    SpyControl c(j, "c", 0, 0, 5, 5, &window);
    // The result is the visibility before the switch: 1 when it hides the control, 0 when it shows
    // it again.
    EXPECT_EQ(1u, c.ToggleVisible());
    EXPECT_EQ(0, c.IsVisible());
    EXPECT_EQ(0u, c.ToggleVisible());
    c.SetCaption("提示");
    EXPECT_STREQ("提示", c.caption);
    c.SetCaption(nullptr);
    EXPECT_EQ(nullptr, c.caption);
}

TEST_F(ControlTest, AnUnhandledCommandClimbsOneRecordAtATime) {
    Journal j;
    struct Screen : AppWindow {
        Screen(Journal& jj) : j(jj) {}
        // Returning 1 without calling the base class ends the climb, so no further record is
        // queued. OnNotify below does call the base, to show that the climb ends at the top window
        // even then.
        int OnCommand(WORD i, LPARAM v) override {
            j.Add("screen command " + std::to_string(i) + " " + std::to_string(v));
            return 1;
        }
        int OnNotify(WORD i, LPARAM v) override {
            j.Add("screen notify " + std::to_string(i) + " " + std::to_string(v));
            return AppWindow::OnNotify(i, v);
        }
        Journal& j;
    } screen(j);
    SpyControl panel(j, "panel", 0, 0, 100, 100, nullptr);
    SpyControl leaf(j, "leaf", 0, 0, 10, 10, &panel);
    // The direct call logs the leaf at once and queues a record for the panel. Delivering that one
    // logs the panel and queues the next, for the screen.
    leaf.OnCommand(7, 10003);
    EXPECT_EQ(1u, TheMsgPool.GetPendingCount());
    ASSERT_TRUE(DeliverOne());
    EXPECT_EQ((std::vector<std::string>{"leaf command 7 10003", "panel command 7 10003"}), j.Take());
    EXPECT_EQ(1u, TheMsgPool.GetPendingCount()); // the panel passed it on: a new record
    ASSERT_TRUE(DeliverOne());
    EXPECT_EQ((std::vector<std::string>{"screen command 7 10003"}), j.Take());
    EXPECT_EQ(0u, TheMsgPool.GetPendingCount());
    // A notification stops at the top window, whose parent is itself.
    leaf.OnNotify(3, 4);
    DeliverAll();
    EXPECT_EQ((std::vector<std::string>{"leaf notify 3 4", "panel notify 3 4", "screen notify 3 4"}),
              j.Take());
    EXPECT_EQ(0u, TheMsgPool.GetPendingCount());
}

TEST_F(ControlTest, AFreedControlReceivesNothingStillAddressedToIt) {
    AppWindow screen;
    Journal j;
    auto* c = new SpyControl(j, "c", 0, 0, 10, 10, nullptr);
    // Sets up each way the control could still be reached: two queued records, a timer, the
    // keyboard focus and the mouse capture. The journal is emptied before the delete, so any later
    // line would come from the freed control.
    TheMsgPool.Send(MsgPool::kCommand, nullptr, c, 1, 10003);
    TheMsgPool.Send(WM_TIMER, nullptr, c, 2, 0);
    TheTimerManager.AddTimer(50, c, 3, 0);
    const int timersBefore = TheTimerManager.Handles().count;
    screen.childList.SetFocus(c);
    screen.childList.SetCapture(c);
    j.Take();
    delete c;
    EXPECT_EQ(timersBefore - 1, TheTimerManager.Handles().count);
    EXPECT_EQ(nullptr, screen.childList.focus);
    EXPECT_EQ(nullptr, screen.childList.hover);
    EXPECT_EQ(0u, screen.childList.capture);
    // 200 is several times the timer's interval of 50, so a timer left behind would fire. The
    // mouse move falls where the control was, and the key would go to the focus.
    Step(200); // under the sanitizer a delivery to the freed control would be reported
    Mouse(WM_MOUSEMOVE, 5, 5);
    WinProc(MainWindow, WM_KEYDOWN, 'A', 0);
    EXPECT_TRUE(j.lines.empty());
}
