/*
 * Checks the message queue, the windows, the clock and the cursor calls on top of the headless
 * back end. Posted messages and injected input share one queue; PeekMessageA or GetMessageA takes
 * them out, and DispatchMessageA passes them to the window's procedure, here mostly RecordingProc.
 * The back end and the queue outlive a single test, so tests must leave no window, message, clip
 * or hidden cursor behind for the next one.
 */
#include "host/Window.h"
#include "host/headless/HeadlessBackend.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A window procedure gets no pointer to the fixture, so this global lends it the list to fill. It
// is null except between SetUp and TearDown.
std::vector<MSG>* Delivered = nullptr;

// Records the message first and then lets DefWindowProcA do the default work, such as destroying
// the window on WM_CLOSE. Time and point are not passed to a procedure and stay zero.
LRESULT RecordingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (Delivered)
        Delivered->push_back({hwnd, message, wParam, lParam, 0, {0, 0}});
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

// A window of its own on the headless host, and an empty queue.
class MessageQueueTest : public ::testing::Test {
protected:
    void SetUp() override {
        WNDCLASSA wc{};
        wc.lpfnWndProc = RecordingProc;
        wc.lpszClassName = "QUEUETEST";
        // The result is not checked: the class stays registered after the first test, and
        // registering the same name again returns 0.
        RegisterClassA(&wc);
        window = CreateWindowExA(0, "QUEUETEST", "Zorvane", WS_POPUP, 0, 0, 800, 600, nullptr, nullptr,
                                 nullptr, nullptr);
        ASSERT_NE(nullptr, window);
        // The queue is emptied and recording starts only now, so what creating the window causes
        // does not show up in a test.
        Drain();
        Delivered = &delivered;
    }
    void TearDown() override {
        // Recording ends before the window is destroyed, or its WM_DESTROY would be added to the
        // list.
        Delivered = nullptr;
        DestroyWindow(window);
        // Destroying a window posts a quit message, which would otherwise end the next test's
        // first GetMessageA.
        Drain();
    }
    static void Drain() {
        MSG m;
        while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
        }
    }
    // The window is left null, as the queue itself addresses input to the host's input window.
    static void Input(UINT message, WPARAM wParam, LPARAM lParam) {
        host::Headless()->InjectMessage({nullptr, message, wParam, lParam, 0, {0, 0}});
    }
    // Empties the queue and returns the message numbers in the order they came out.
    std::vector<UINT> Taken() {
        std::vector<UINT> got;
        MSG m;
        while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE))
            got.push_back(m.message);
        return got;
    }

    HWND window = nullptr;
    std::vector<MSG> delivered;
};

} // namespace

TEST_F(MessageQueueTest, PostedMessagesAndInputKeepArrivalOrder) {
    PostMessageA(window, 2000, 0, 0);
    Input(WM_KEYDOWN, 'A', 1);
    Input(WM_CHAR, 'a', 1);
    PostMessageA(window, 2001, 0, 0);
    Input(WM_MOUSEMOVE, 0, MAKELPARAM(1, 2));
    EXPECT_EQ((std::vector<UINT>{2000, WM_KEYDOWN, WM_CHAR, 2001, WM_MOUSEMOVE}), Taken());
}

TEST_F(MessageQueueTest, PeekWithoutRemovingLeavesTheMessage) {
    PostMessageA(window, 2000, 7, 8);
    MSG m;
    ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE));
    ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(2000u, m.message);
    ASSERT_TRUE(GetMessageA(&m, nullptr, 0, 0));
    EXPECT_EQ(7u, m.wParam);
    EXPECT_EQ(8, m.lParam);
    // The two peeks made no copies: once GetMessageA has taken the message, the queue is empty.
    EXPECT_FALSE(PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE));
}

TEST_F(MessageQueueTest, GetMessageAnswersZeroForQuit) {
    PostMessageA(window, 2000, 0, 0);
    PostQuitMessage(3);
    MSG m;
    EXPECT_EQ(TRUE, GetMessageA(&m, nullptr, 0, 0));
    // The quit waits its turn behind the message posted before it. The FALSE ends a message loop,
    // yet the message is still filled in, with the exit code in wParam.
    EXPECT_EQ(FALSE, GetMessageA(&m, nullptr, 0, 0));
    EXPECT_EQ(static_cast<UINT>(WM_QUIT), m.message);
    EXPECT_EQ(3u, m.wParam);
}

TEST_F(MessageQueueTest, DispatchCallsTheWindowsProcedureWithInputAddressedToTheWindow) {
    Input(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 4));
    MSG m;
    ASSERT_TRUE(GetMessageA(&m, nullptr, 0, 0));
    EXPECT_EQ(window, m.hwnd);
    DispatchMessageA(&m);
    ASSERT_EQ(1u, delivered.size());
    EXPECT_EQ(static_cast<UINT>(WM_LBUTTONDOWN), delivered[0].message);
    EXPECT_EQ(MAKELPARAM(3, 4), delivered[0].lParam);
}

TEST_F(MessageQueueTest, CloseDestroysTheWindowAndPostsQuit) {
    Input(WM_CLOSE, 0, 0);
    MSG m;
    ASSERT_TRUE(GetMessageA(&m, nullptr, 0, 0));
    DispatchMessageA(&m);
    EXPECT_FALSE(IsWindow(window));
    EXPECT_FALSE(host::Headless()->HasWindow());
    // One dispatch delivers both: RecordingProc passes WM_CLOSE to DefWindowProcA, which destroys
    // the window, and that calls RecordingProc again with WM_DESTROY before the first call
    // returns.
    ASSERT_EQ(2u, delivered.size());
    EXPECT_EQ(static_cast<UINT>(WM_CLOSE), delivered[0].message);
    EXPECT_EQ(static_cast<UINT>(WM_DESTROY), delivered[1].message);
    EXPECT_FALSE(GetMessageA(&m, nullptr, 0, 0));
    // A gone window takes no posts, and what it was sent before is not dispatched.
    EXPECT_FALSE(PostMessageA(window, 2000, 0, 0));
    // Built by hand, as PostMessageA no longer accepts this window.
    MSG stale{window, 2000, 0, 0, 0, {0, 0}};
    EXPECT_EQ(0, DispatchMessageA(&stale));
    EXPECT_EQ(2u, delivered.size());
}

TEST(Window, TheFirstWindowOpensTheHostWindowWithItsTitle) {
    auto& host = *host::Headless();
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.lpszClassName = "TITLETEST";
    EXPECT_NE(0, RegisterClassA(&wc));
    EXPECT_EQ(0, RegisterClassA(&wc)); // a name registers once
    // Holds only if earlier tests have destroyed their windows, since the back end is shared.
    ASSERT_FALSE(host.HasWindow());
    // The class name is given in lower case on purpose: class names are matched without regard to
    // case.
    HWND w = CreateWindowExA(WS_EX_TOPMOST, "titletest", "Zorvane 確定", WS_POPUP, 0, 0,
                             GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), nullptr, nullptr,
                             nullptr, nullptr);
    ASSERT_NE(nullptr, w);
    EXPECT_EQ(w, host::InputWindow());
    EXPECT_EQ("Zorvane \xE7\xA2\xBA\xE5\xAE\x9A", host.WindowTitle()); // UTF-8 for the machine
    EXPECT_EQ(800, host.Width());
    EXPECT_EQ(600, host.Height());
    EXPECT_EQ(nullptr, CreateWindowExA(0, "NOSUCHCLASS", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr,
                                       nullptr));
    EXPECT_TRUE(DestroyWindow(w));
    EXPECT_FALSE(DestroyWindow(w));
    EXPECT_EQ(nullptr, host::InputWindow());
}

TEST(Kernel, ClocksFollowTheHostAndMutexHandlesCloseOnce) {
    auto& host = *host::Headless();
    // The clock stands wherever earlier tests left it, so only the difference is checked.
    DWORD t0 = GetTickCount();
    host.AdvanceClock(250);
    EXPECT_EQ(t0 + 250, GetTickCount());
    EXPECT_EQ(GetTickCount(), timeGetTime());
    HANDLE m = CreateMutexA(nullptr, FALSE, "Zorvane can be only one");
    ASSERT_NE(nullptr, m);
    EXPECT_TRUE(CloseHandle(m));
    EXPECT_FALSE(CloseHandle(m));
    // There is nobody to press a button, so the box must answer at once instead of waiting.
    EXPECT_EQ(IDOK, MessageBoxA(nullptr, "headless box", "DDraw Error Message", MB_OK));
}

TEST(Kernel, SystemCursorFollowsTheDisplayCount) {
    auto& host = *host::Headless();
    // The count starts at 0 and the cursor shows while it is not negative, so two hides need two
    // shows. The test ends at 0 again, as other tests share the count.
    EXPECT_EQ(-1, ShowCursor(FALSE));
    EXPECT_FALSE(host.SystemCursorShown());
    EXPECT_EQ(-2, ShowCursor(FALSE));
    EXPECT_EQ(-1, ShowCursor(TRUE));
    EXPECT_FALSE(host.SystemCursorShown());
    EXPECT_EQ(0, ShowCursor(TRUE));
    EXPECT_TRUE(host.SystemCursorShown());
}

TEST_F(MessageQueueTest, AClippedCursorReportsOnlyPointsInsideItsRectangle) {
    auto& host = *host::Headless();
    ASSERT_EQ(800, host.Width());
    // The overview map's rectangle while a button is held; a clip reaching off the screen is cut.
    const RECT map{600, 400, 760, 520};
    ASSERT_TRUE(ClipCursor(&map));
    ASSERT_NE(nullptr, host.CursorClip());
    struct Case {
        UINT message;
        int x, y;
        int wantX, wantY;
    } cases[] = {
        {WM_MOUSEMOVE, 650, 450, 650, 450}, // inside: unchanged
        {WM_MOUSEMOVE, 10, 10, 600, 400},   // held at the top-left corner
        {WM_LBUTTONUP, 799, 599, 759, 519}, // right and bottom lie outside the rectangle
        {WM_RBUTTONDOWN, 700, 0, 700, 400},
    };
    for (const Case& c : cases) {
        // Each axis is held on its own: 700,0 keeps its x and only y rises to 400. Button messages
        // are treated like moves.
        Input(c.message, MK_LBUTTON, MAKELPARAM(static_cast<WORD>(c.x), static_cast<WORD>(c.y)));
        MSG m;
        ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
        EXPECT_EQ(c.message, m.message);
        EXPECT_EQ(c.wantX, LOWORD(m.lParam)) << c.x << "," << c.y;
        EXPECT_EQ(c.wantY, HIWORD(m.lParam)) << c.x << "," << c.y;
    }
    // Keys carry no point and are left alone.
    Input(WM_KEYDOWN, VK_F12, MAKELPARAM(5, 5));
    MSG key;
    ASSERT_TRUE(PeekMessageA(&key, nullptr, 0, 0, PM_REMOVE));
    // The point 5,5 lies outside the clip, so a change would show if keys were treated like the
    // mouse.
    EXPECT_EQ(MAKELPARAM(5, 5), key.lParam);

    // Reaches 100 pixels past both edges of the 800 x 600 screen, so right and bottom are cut to
    // 800 and 600.
    const RECT offEdge{700, 500, 900, 700};
    ASSERT_TRUE(ClipCursor(&offEdge));
    EXPECT_EQ(800, host.CursorClip()->right);
    EXPECT_EQ(600, host.CursorClip()->bottom);
    // No pixel on the screen: refused, the clip stays.
    const RECT outside{900, 700, 950, 750};
    const RECT empty{100, 100, 100, 200};
    EXPECT_FALSE(ClipCursor(&outside));
    EXPECT_FALSE(ClipCursor(&empty));
    // Still the left edge of the clip set before the two refused calls.
    EXPECT_EQ(700, host.CursorClip()->left);

    // Released: the whole screen again.
    ASSERT_TRUE(ClipCursor(nullptr));
    EXPECT_EQ(nullptr, host.CursorClip());
    Input(WM_MOUSEMOVE, 0, MAKELPARAM(10, 10));
    MSG free;
    ASSERT_TRUE(PeekMessageA(&free, nullptr, 0, 0, PM_REMOVE));
    // The same point was moved to 600,400 while the clip was set; now it passes unchanged.
    EXPECT_EQ(MAKELPARAM(10, 10), free.lParam);
}
