/*
 * Checks how the window procedure routes messages. A plain message goes to the top window and then
 * to the default procedure, while a record sent to the message pool is delivered later, to its own
 * target if it has one. With TraceFrame set, each routing step is written to the log, which the
 * tests use to see the path taken. Mouse moves also set the cursor position, and typed characters
 * feed the keyword table.
 */
#include "support/ShellFixture.h"

#include "host/Window.h"
#include "platform/MsgPool.h"
#include "platform/graphics/Cursor.h"
#include "platform/text/KeywordTable.h"

#include <filesystem>

using WinProcTest = ShellTest;

TEST_F(WinProcTest, TracedMouseMoveWritesTheRoutingStepsInOrder) {
    FakeTopWindow top;
    TraceFrame = 1;
    WinProc(MainWindow, WM_MOUSEMOVE, MK_SHIFT, MAKELPARAM(800, 600));
    TraceFrame = 0;
    // 512 is WM_MOUSEMOVE; GetMsgFALSE marks a message that is not a deferred record, and NONUSER
    // the default procedure.
    EXPECT_EQ("WinProc[512]...MacroDefM...MsgPool.Get...GetMsgFALSE...NONUSER OK\n", Log());
    EXPECT_EQ((std::vector<Seen>{{WM_MOUSEMOVE, MK_SHIFT, MAKELPARAM(800, 600)}}), top.seen);
    EXPECT_EQ(800, TheCursor.X());
    EXPECT_EQ(600, TheCursor.Y());
}

TEST_F(WinProcTest, UntracedRoutingWritesNothing) {
    FakeTopWindow top;
    WinProc(MainWindow, WM_KEYDOWN, VK_F1, 1);
    // The log file is created only when something is written, so its absence shows that no step
    // was traced.
    EXPECT_FALSE(std::filesystem::exists("error.lst"));
    EXPECT_EQ(1u, top.seen.size());
}

TEST_F(WinProcTest, SetCursorReachesTheTopWindowAndAnswersZero) {
    FakeTopWindow top;
    EXPECT_EQ(0, WinProc(MainWindow, WM_SETCURSOR, 0, 0));
    EXPECT_EQ((std::vector<Seen>{{WM_SETCURSOR, 0, 0}}), top.seen);
}

TEST_F(WinProcTest, WithoutATopWindowOnlyTheDefaultProcedureRuns) {
    ASSERT_EQ(nullptr, CurrentTopWindow);
    TraceFrame = 1;
    EXPECT_EQ(0, WinProc(MainWindow, WM_KEYDOWN, VK_F1, 1));
    TraceFrame = 0;
    // Without a top window the GetMsgFALSE step is missing from the trace.
    EXPECT_EQ("WinProc[256]...MacroDefM...MsgPool.Get...NONUSER OK\n", Log());
}

TEST_F(WinProcTest, DeferredRecordsGoToTheirTargetOrElseTheTopWindow) {
    FakeTopWindow top;
    RecordingReceiver target;
    TheMsgPool.Send(MsgPool::kCommand, nullptr, &target, 7, 10003);
    TheMsgPool.Send(MsgPool::kDone, nullptr, nullptr, 9, 0);
    TraceFrame = 1;
    EXPECT_EQ(2, DeliverAll());
    TraceFrame = 0;
    EXPECT_EQ((std::vector<Seen>{{MsgPool::kCommand, 7, 10003}}), target.seen);
    EXPECT_EQ((std::vector<Seen>{{MsgPool::kDone, 9, 0}}), top.seen);
    std::string log = Log();
    // The bracket ends with message, wParam and lParam; the part before them is left out of the
    // search.
    EXPECT_NE(std::string::npos, log.find(":1024:7:10003]...Target OK!"));
    EXPECT_NE(std::string::npos, log.find("GetMsgTRUE[0:8:9:0]...MainApp OK!"));
    // Deferred messages never reach the default procedure.
    EXPECT_EQ(std::string::npos, log.find("NONUSER OK"));
    EXPECT_EQ(0u, TheMsgPool.GetPendingCount());
}

TEST_F(WinProcTest, DeferredMouseMoveMovesTheCursorAndReachesTheTopWindow) {
    FakeTopWindow top;
    TheCursor.SetPos(0, 0);
    // 40000 does not fit a signed 16-bit value and would come out as -25536, so this also checks
    // that coordinates are read as unsigned.
    TheMsgPool.Send(WM_MOUSEMOVE, nullptr, nullptr, 0, MAKELPARAM(40000, 12));
    TraceFrame = 1;
    DeliverAll();
    TraceFrame = 0;
    EXPECT_EQ(40000, TheCursor.X());
    EXPECT_EQ(12, TheCursor.Y());
    EXPECT_EQ((std::vector<Seen>{{WM_MOUSEMOVE, 0, MAKELPARAM(40000, 12)}}), top.seen);
    EXPECT_NE(std::string::npos, Log().find("SetMouse..."));
}

TEST_F(WinProcTest, TypedCharactersFeedTheKeywordsButDeferredOnesDoNot) {
    FakeTopWindow top;
    KeywordTable::Init();
    uint16_t level = 0;
    KeywordTable::Register("zq", &level, 2, 1);
    // Replayed characters must leave the keyword unmatched; the same two letters sent straight to
    // the window procedure then complete it.
    TheMsgPool.Send(WM_CHAR, nullptr, nullptr, 'z', 1);
    TheMsgPool.Send(WM_CHAR, nullptr, nullptr, 'q', 1);
    DeliverAll();
    EXPECT_EQ(0, level);
    EXPECT_EQ(2u, top.seen.size()); // the replayed characters still reach the screen
    WinProc(MainWindow, WM_CHAR, 'z', 1);
    WinProc(MainWindow, WM_CHAR, 'q', 1);
    EXPECT_EQ(2, level);
    // Two replayed characters and two typed ones.
    EXPECT_EQ(4u, top.seen.size());
}

TEST_F(WinProcTest, CancelledRecordIsFreedAndDropped) {
    FakeTopWindow top;
    RecordingReceiver target;
    TheMsgPool.Send(MsgPool::kCommand, nullptr, &target, 1, 2);
    // Cancelling turns the message into WM_NULL but keeps the record in the pool with its wParam
    // and lParam. Delivery still has to take it out, and it does not fall back to the top window.
    TheMsgPool.CancelTarget(&target);
    TraceFrame = 1;
    DeliverAll();
    TraceFrame = 0;
    EXPECT_TRUE(target.seen.empty());
    EXPECT_TRUE(top.seen.empty());
    EXPECT_EQ(0u, TheMsgPool.GetPendingCount());
    EXPECT_NE(std::string::npos, Log().find(":0:1:2]...WM_NULL..."));
}

TEST_F(WinProcTest, RecordWithoutTargetAndNoTopWindowIsTakenOutAndDropped) {
    ASSERT_EQ(nullptr, CurrentTopWindow);
    TheMsgPool.Send(MsgPool::kCommand, nullptr, nullptr, 1, 2);
    EXPECT_EQ(1u, TheMsgPool.GetPendingCount());
    // The record is removed even though nobody receives it; otherwise its slot would stay
    // occupied.
    DeliverAll();
    EXPECT_EQ(0u, TheMsgPool.GetPendingCount());
}

TEST_F(WinProcTest, AStaleDeferredMessageIsIgnored) {
    FakeTopWindow top;
    // Names a slot that holds no pending record: nothing is delivered twice or read from a free slot.
    EXPECT_EQ(0, WinProc(MainWindow, WM_USER, MsgPool::kDeferred, 5));
    EXPECT_EQ(0, WinProc(MainWindow, WM_USER, MsgPool::kDeferred, 60000));
    EXPECT_TRUE(top.seen.empty());
}

TEST_F(WinProcTest, WmUserWithAnotherWParamIsAPlainMessage) {
    FakeTopWindow top;
    // Only a wParam of kDeferred makes lParam name a pool slot; here the 4 is passed on as it is.
    WinProc(MainWindow, WM_USER, 3, 4);
    EXPECT_EQ((std::vector<Seen>{{WM_USER, 3, 4}}), top.seen);
}
