/*
 * Checks the rule that turns the second of two quick, nearby left presses into a double click. The
 * first two tests hand ready-made messages straight to a DoubleClick object, which remembers the
 * last press between calls and changes the message in place. The last test sends presses through
 * the headless back end and takes them from the queue, so the host clock decides instead of the
 * times written in the messages.
 */
#include "host/DoubleClick.h"
#include "host/headless/HeadlessBackend.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

MSG Press(UINT message, int x, int y, DWORD time) {
    return {nullptr, message, MK_LBUTTON, MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y)),
            time,    {0, 0}};
}

} // namespace

TEST(DoubleClick, ASecondQuickNearbyPressBecomesADoubleClick) {
    struct Case {
        // The rows stand on both sides of each limit: 500 ms still pairs and 501 does not, and an
        // offset of 2 pixels pairs while 3 on one axis alone does not.
        DWORD after;
        int dx, dy;
        UINT expected;
    } cases[] = {
        {0, 0, 0, WM_LBUTTONDBLCLK},    {500, 0, 0, WM_LBUTTONDBLCLK}, {501, 0, 0, WM_LBUTTONDOWN},
        {100, 2, -2, WM_LBUTTONDBLCLK}, {100, 3, 0, WM_LBUTTONDOWN},   {100, 0, -3, WM_LBUTTONDOWN},
    };
    for (const Case& c : cases) {
        // A fresh object for each row, or the last row's press could pair with this row's first.
        host::DoubleClick clicks;
        MSG first = Press(WM_LBUTTONDOWN, 100, 100, 1000);
        MSG second = Press(WM_LBUTTONDOWN, 100 + c.dx, 100 + c.dy, 1000 + c.after);
        clicks.Apply(first);
        clicks.Apply(second);
        EXPECT_EQ(WM_LBUTTONDOWN, first.message);
        EXPECT_EQ(c.expected, second.message) << c.after << " ms, " << c.dx << "," << c.dy;
    }
}

TEST(DoubleClick, PairsDoNotOverlapAndOtherButtonsBreakThem) {
    host::DoubleClick clicks;
    // The release at 10 does not break the pair 0 and 20. The press at 30 starts over, the right
    // press at 40 cancels it, 50 starts again, and 70 pairs with 50 in spite of the move between
    // them.
    std::vector<MSG> presses = {Press(WM_LBUTTONDOWN, 5, 5, 0),  Press(WM_LBUTTONUP, 5, 5, 10),
                                Press(WM_LBUTTONDOWN, 5, 5, 20), Press(WM_LBUTTONDOWN, 5, 5, 30),
                                Press(WM_RBUTTONDOWN, 5, 5, 40), Press(WM_LBUTTONDOWN, 5, 5, 50),
                                Press(WM_MOUSEMOVE, 6, 6, 60),   Press(WM_LBUTTONDOWN, 6, 6, 70)};
    std::vector<UINT> got;
    for (MSG& m : presses) {
        clicks.Apply(m);
        got.push_back(m.message);
    }
    // The third press starts a new pair; a right press in between breaks one.
    EXPECT_EQ((std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONDOWN,
                                 WM_RBUTTONDOWN, WM_LBUTTONDOWN, WM_MOUSEMOVE, WM_LBUTTONDBLCLK}),
              got);
}

// The queue applies the rule to the input of the back end, timed by the host clock.
TEST(DoubleClick, TheQueueSynthesisesItFromHeadlessInput) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.lpszClassName = "DBLCLKTEST";
    RegisterClassA(&wc);
    HWND w =
        CreateWindowExA(0, "DBLCLKTEST", "t", WS_POPUP, 0, 0, 800, 600, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(nullptr, w);
    auto& host = *host::Headless();
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
    }
    // All four messages carry time 0, so only the clock can tell them apart: the gaps are 300, 900
    // and 600 ms, and only the first is within 500.
    host.InjectMessage(Press(WM_LBUTTONDOWN, 10, 10, 0));
    host.AdvanceClock(300);
    host.InjectMessage(Press(WM_LBUTTONDOWN, 11, 10, 0));
    host.AdvanceClock(900);
    host.InjectMessage(Press(WM_LBUTTONDOWN, 11, 10, 0));
    host.AdvanceClock(600);
    host.InjectMessage(Press(WM_LBUTTONDOWN, 11, 10, 0));
    std::vector<UINT> got;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
        EXPECT_EQ(w, m.hwnd);
        got.push_back(m.message);
    }
    EXPECT_EQ((std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONDBLCLK, WM_LBUTTONDOWN, WM_LBUTTONDOWN}), got);
    DestroyWindow(w);
}
