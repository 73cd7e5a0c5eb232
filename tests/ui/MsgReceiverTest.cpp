/*
 * Checks how a receiver sorts raw window messages into its handler methods, and what the handlers
 * do when nobody overrides them. OnMessage unpacks the parameters and returns the handler's own
 * result. Default handlers answer 0, except that commands and notifications are posted to the
 * parent through the message pool and arrive only on delivery. Tests of that climb need the shell
 * fixture for the pool and its loop; the sorting itself runs without it.
 */
#include "support/ShellFixture.h"

#include "platform/MsgPool.h"

#include <string>

namespace {

// Names the slot each message lands in, with the arguments it got.
struct SlotSpy : MsgReceiver {
    // Stays empty if no handler ran, which then fails the comparison.
    std::string last;
    void Set(const char* slot, long long a, long long b, long long c = 0) {
        last = std::string(slot) + "(" + std::to_string(a) + "," + std::to_string(b) + "," +
               std::to_string(c) + ")";
    }
    // The comma records the call first and then returns a number unique to this handler, so a test
    // can tell that OnMessage passes the right result back.
    int OnMouseMove(int x, int y, WPARAM k) override { return Set("MouseMove", x, y, k), 11; }
    int OnLButtonDown(int x, int y, WPARAM k) override { return Set("LButtonDown", x, y, k), 12; }
    int OnLButtonUp(int x, int y, WPARAM k) override { return Set("LButtonUp", x, y, k), 13; }
    int OnRButtonDown(int x, int y, WPARAM k) override { return Set("RButtonDown", x, y, k), 14; }
    int OnRButtonUp(int x, int y, WPARAM k) override { return Set("RButtonUp", x, y, k), 15; }
    int OnLButtonDblClk(int x, int y, WPARAM k) override { return Set("LButtonDblClk", x, y, k), 16; }
    int OnKeyDown(WPARAM w, LPARAM l) override { return Set("KeyDown", w, l), 17; }
    int OnChar(WPARAM w, LPARAM l) override { return Set("Char", w, l), 18; }
    int OnTimer(WORD id, LPARAM v) override { return Set("Timer", id, v), 19; }
    int OnCommand(WORD id, LPARAM v) override { return Set("Command", id, v), 20; }
    int OnNotify(WORD id, LPARAM v) override { return Set("Notify", id, v), 21; }
    // Takes the message number as its first value, since this one handler serves many messages.
    int OnOtherMessage(HWND, UINT m, WPARAM w, LPARAM l) override { return Set("Other", m, w, l), 22; }
};

} // namespace

TEST(MsgReceiver, DispatchesEachMessageToItsSlot) {
    // The expected texts show the unpacking. MAKELPARAM puts x in the low word and y in the high
    // word; 40000 would read as -25536 if it were signed. MK_RBUTTON | MK_CONTROL is 2 + 8 = 10,
    // and the timer id 0x12345 is cut to 0x2345, which is 9029.
    struct Case {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
        int result;
        const char* slot;
    } cases[] = {
        {WM_MOUSEMOVE, MK_SHIFT, MAKELPARAM(800, 600), 11, "MouseMove(800,600,4)"},
        {WM_MOUSEMOVE, 0, MAKELPARAM(40000, 65535), 11, "MouseMove(40000,65535,0)"}, // never signed
        {WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(1, 2), 12, "LButtonDown(1,2,1)"},
        {WM_LBUTTONUP, 0, MAKELPARAM(3, 4), 13, "LButtonUp(3,4,0)"},
        {WM_RBUTTONDOWN, MK_RBUTTON | MK_CONTROL, MAKELPARAM(5, 6), 14, "RButtonDown(5,6,10)"},
        {WM_RBUTTONUP, 0, MAKELPARAM(7, 8), 15, "RButtonUp(7,8,0)"},
        {WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(9, 10), 16, "LButtonDblClk(9,10,1)"},
        {WM_KEYDOWN, VK_F12, 1, 17, "KeyDown(123,1,0)"},
        {WM_CHAR, 0xA4, 1, 18, "Char(164,1,0)"},
        {WM_TIMER, 0x12345, -20, 19, "Timer(9029,-20,0)"}, // the id is 16 bits
        {WM_USER, 12005, 10003, 20, "Command(12005,10003,0)"},
        {8, 3, 0, 21, "Notify(3,0,0)"}, // also a real WM_KILLFOCUS
        {WM_ACTIVATEAPP, 1, 0, 22, "Other(28,1,0)"},
        {WM_SETCURSOR, 0, 0, 22, "Other(32,0,0)"},
    };
    for (const Case& c : cases) {
        SlotSpy spy;
        EXPECT_EQ(c.result, spy.OnMessage(nullptr, c.message, c.wParam, c.lParam)) << c.slot;
        EXPECT_EQ(c.slot, spy.last);
    }
}

TEST(MsgReceiver, DefaultSlotsAnswerNotHandled) {
    MsgReceiver r;
    // Being its own parent keeps commands and notifications from being posted; with a null parent
    // they would go to the top window and answer 1.
    r.parent = &r;
    for (UINT m : {WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP, WM_RBUTTONDOWN, WM_RBUTTONUP, WM_LBUTTONDBLCLK,
                   WM_KEYDOWN, WM_CHAR, WM_TIMER, WM_USER, 8u, WM_ACTIVATEAPP})
        EXPECT_EQ(0, r.OnMessage(nullptr, m, 0, 0)) << m;
    EXPECT_EQ(0, r.Reserved());
}

using MsgReceiverPassUp = ShellTest;

TEST_F(MsgReceiverPassUp, UnhandledCommandsAndNotificationsClimbToTheParent) {
    RecordingReceiver parent;
    MsgReceiver child;
    child.parent = &parent;
    // The 1 means that the command was passed on, not that the parent has handled it.
    EXPECT_EQ(1, child.OnCommand(12, 10003));
    EXPECT_EQ(1, child.OnNotify(13, 4));
    EXPECT_TRUE(parent.seen.empty()); // deferred, not called
    DeliverAll();
    EXPECT_EQ((std::vector<Seen>{{MsgPool::kCommand, 12, 10003}, {MsgPool::kDone, 13, 4}}), parent.seen);
}

TEST_F(MsgReceiverPassUp, AReceiverWithoutParentPassesToTheTopWindow) {
    FakeTopWindow top;
    MsgReceiver orphan;
    // With no parent set, the record reaches whichever window is on top when it is delivered.
    EXPECT_EQ(1, orphan.OnCommand(5, 6));
    DeliverAll();
    EXPECT_EQ((std::vector<Seen>{{MsgPool::kCommand, 5, 6}}), top.seen);
}

TEST_F(MsgReceiverPassUp, AReceiverThatIsItsOwnParentStopsThere) {
    MsgReceiver self;
    self.parent = &self;
    // Passing on to itself would post the same command again on each delivery, without end, so the
    // climb stops here with 0 and an empty pool.
    EXPECT_EQ(0, self.OnCommand(1, 2));
    EXPECT_EQ(0, self.OnNotify(1, 2));
    EXPECT_EQ(0u, TheMsgPool.GetPendingCount());
}
