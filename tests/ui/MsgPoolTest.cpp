/*
 * Checks the pool that holds messages between receivers until the message loop delivers them. Send
 * stores a record and returns at once; DeliverAll runs the loop, which hands each record to its
 * target, or to the current top window when the target is null. The tests cover order, freed
 * slots, targets that vanish, a full pool and posting from inside a handler. The last test forces
 * allocation failures in the pool and the slot containers, and has to rebuild the main window that
 * each failure destroys.
 */
#include "support/ShellFixture.h"

#include "platform/MsgPool.h"
#include "platform/graphics/Display.h"
#include "platform/memory/BlockSlot.h"
#include "platform/memory/GeneralSlot.h"
#include "platform/memory/IntSlot.h"
#include "platform/memory/PointSlot.h"
#include "platform/memory/StringSlot.h"

#include <functional>

using MsgPoolTest = ShellTest;

TEST_F(MsgPoolTest, RecordsArriveOnceInPostingOrderAndFreeTheirSlots) {
    RecordingReceiver target;
    TheMsgPool.Send(MsgPool::kCommand, nullptr, &target, 1, 100);
    TheMsgPool.Send(MsgPool::kDone, nullptr, &target, 2, 200);
    TheMsgPool.Send(WM_TIMER, nullptr, &target, 3, -5);
    EXPECT_EQ(3u, TheMsgPool.GetPendingCount());
    DeliverAll();
    EXPECT_EQ((std::vector<Seen>{{MsgPool::kCommand, 1, 100}, {MsgPool::kDone, 2, 200}, {WM_TIMER, 3, -5}}),
              target.seen);
    EXPECT_EQ(0u, TheMsgPool.GetPendingCount());
    // A second round finds nothing, so a delivered record is not delivered again.
    DeliverAll();
    EXPECT_EQ(3u, target.seen.size());
}

TEST_F(MsgPoolTest, RecordsInterleaveWithInputInArrivalOrder) {
    FakeTopWindow top;
    TheMsgPool.Send(MsgPool::kCommand, nullptr, nullptr, 1, 0);
    // The key press goes through the host's input queue and not through the pool, yet it must
    // arrive between the two records.
    Host().InjectMessage({nullptr, WM_KEYDOWN, 'A', 1, 0, {0, 0}});
    TheMsgPool.Send(MsgPool::kCommand, nullptr, nullptr, 2, 0);
    DeliverAll();
    EXPECT_EQ((std::vector<Seen>{{MsgPool::kCommand, 1, 0}, {WM_KEYDOWN, 'A', 1}, {MsgPool::kCommand, 2, 0}}),
              top.seen);
}

TEST_F(MsgPoolTest, ARecordForADestroyedWindowReachesNoSuccessor) {
    FakeTopWindow below;
    {
        FakeTopWindow above;
        // The record names its target, which is destroyed while the record waits. It must be
        // dropped and its slot freed, not passed to the window that is on top afterwards.
        TheMsgPool.Send(MsgPool::kCommand, nullptr, &above, 5, 6);
        EXPECT_EQ(&above, CurrentTopWindow);
    }
    EXPECT_EQ(&below, CurrentTopWindow);
    DeliverAll();
    EXPECT_TRUE(below.seen.empty());
    EXPECT_EQ(0u, TheMsgPool.GetPendingCount());
}

TEST_F(MsgPoolTest, ANullTargetMeansTheTopWindowAtDelivery) {
    FakeTopWindow first;
    TheMsgPool.Send(MsgPool::kCommand, nullptr, nullptr, 8, 9);
    // Opened after the post, yet it gets the record: a null target is resolved on delivery, not in
    // Send.
    FakeTopWindow second;
    DeliverAll();
    EXPECT_TRUE(first.seen.empty());
    EXPECT_EQ((std::vector<Seen>{{MsgPool::kCommand, 8, 9}}), second.seen);
}

// A receiver may post while it handles a record: the slot it came in is already free.
TEST_F(MsgPoolTest, AReceiverCanPostToItselfWhileHandling) {
    struct Echo : RecordingReceiver {
        int OnCommand(WORD id, LPARAM value) override {
            // Ids 1 and 2 each post a successor, so one record is pending when they count; id 3
            // posts none and counts 0. If a slot were freed only after the handler returned, the
            // counts would be 2, 2, 1.
            if (id < 3)
                TheMsgPool.Send(MsgPool::kCommand, this, this, id + 1, value);
            pendingSeen.push_back(TheMsgPool.GetPendingCount());
            return 1;
        }
        std::vector<uint32_t> pendingSeen;
    } echo;
    TheMsgPool.Send(MsgPool::kCommand, nullptr, &echo, 1, 0);
    DeliverAll();
    EXPECT_EQ(3u, echo.seen.size());
    EXPECT_EQ((std::vector<uint32_t>{1, 1, 0}), echo.pendingSeen);
}

TEST_F(MsgPoolTest, AFullPoolRefusesAndRecoversAfterDelivery) {
    RecordingReceiver target;
    for (uint32_t i = 0; i < MsgPool::kCapacity; ++i)
        ASSERT_NE(MsgPool::kNone, TheMsgPool.Send(MsgPool::kCommand, nullptr, &target, i, 0));
    // The refused record leaves no trace: the last one to arrive is number 199, not 999.
    EXPECT_EQ(MsgPool::kNone, TheMsgPool.Send(MsgPool::kCommand, nullptr, &target, 999, 0));
    EXPECT_NE(std::string::npos, Log().find("MsgPool: all 200 records pending"));
    DeliverAll();
    EXPECT_EQ(MsgPool::kCapacity, target.seen.size());
    EXPECT_EQ(199u, target.seen.back().wParam);
    EXPECT_NE(MsgPool::kNone, TheMsgPool.Send(MsgPool::kCommand, nullptr, &target, 1, 0));
    // Empties the pool before the target goes out of scope.
    DeliverAll();
}

TEST_F(MsgPoolTest, IdleLoopKeepsNothingPending) {
    struct Idle : FakeTopWindow {
        void OnIdle() override {
            // The fifth idle turn ends Run, so the loop must keep calling OnIdle although no
            // message ever comes.
            if (++turns == 5)
                Quit();
        }
        int turns = 0;
    } screen;
    screen.Run();
    EXPECT_EQ(5, screen.turns);
    EXPECT_EQ(0u, TheMsgPool.GetPendingCount());
}

TEST_F(MsgPoolTest, AllocationFailuresOfThePoolAndTheSlotsAreTheFatalReport) {
    // Each failure shows the box, rewrites "ErrMsg.txt" with its text, destroys the window and ends
    // the run; the container takes nothing.
    struct Case {
        const char* text;
        std::function<void()> fail;
    };
    // Negative capacities make the Init step fail. A start capacity of 0 with a growth of
    // INT32_MAX makes the first Add fail, as it already needs to grow. Afterwards the container
    // must be empty and still usable enough to be queried and destroyed.
    const std::vector<Case> cases = {
        {"MESSAGE POOL MALLOC ERROR!!",
         [] {
             // A pool of capacity 0 gives the same report as a failed allocation, and Send must
             // answer kNone.
             MsgPool pool(0);
             EXPECT_EQ(MsgPool::kNone, pool.Send(MsgPool::kCommand, nullptr, nullptr, 1, 0));
         }},
        {"Memory allocation->[IntSlotInit]", [] { EXPECT_EQ(0, IntSlot(-1, 2).capacity); }},
        {"Memory allocation->[IntSlotExpandMemory]",
         [] {
             // The first value fits the capacity of 1. The second asks for 1 + (INT32_MAX - 1)
             // entries and is refused.
             IntSlot s(1, INT32_MAX - 1); // the grown block would be too large
             s.Add(1);
             EXPECT_EQ(1, s.Add(2));
         }},
        {"Memory allocation->[PointSlotInit]", [] { EXPECT_EQ(0, PointSlot(-5, 1).capacity); }},
        {"Memory allocation->[PointSlotExpandMemory]",
         [] {
             PointSlot s(0, INT32_MAX);
             s.Add(1, 2);
             EXPECT_EQ(0, s.count);
         }},
        {"Memory allocation->[GeneralSlotInit]", [] { EXPECT_EQ(0, GeneralSlot(-5, 1).capacity); }},
        {"Memory allocation->[GeneralSlotExpandMemory]",
         [] {
             GeneralSlot s(0, INT32_MAX);
             int x = 0;
             s.Add(&x);
             EXPECT_EQ(0, s.count);
         }},
        {"Memory allocation->[StringSlotInit]", [] { EXPECT_EQ(0, StringSlot(-1, 1, 8).capacity); }},
        {"Memory allocation->[StringSlotExpandMemory]",
         [] {
             StringSlot s(0, INT32_MAX, 8);
             EXPECT_EQ(0, s.Add("x"));
         }},
        {"Memory allocation->[BlockSlotInit]", [] { EXPECT_EQ(0, BlockSlot(-1, 1, 4).capacity); }},
        {"Memory allocation->[BlockSlotExpandMemory]",
         [] {
             BlockSlot s(0, INT32_MAX, 4);
             s.Add("abcd");
             EXPECT_EQ(0, s.count);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The case before destroyed the main window, and this one must have a window to destroy,
        // or the check below would prove nothing.
        if (!IsWindow(MainWindow)) {
            ASSERT_EQ(1, InitWindow(nullptr, SW_SHOW));
        }
        // Cleared so that the 1 expected below comes from this case.
        FatalErrorReported = 0;
        c.fail();
        std::ifstream in("ErrMsg.txt", std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        // Comparing the whole file shows that it was rewritten: appended text would still hold the
        // earlier cases' messages.
        EXPECT_EQ(std::string(c.text) + "\n", text.str());
        EXPECT_FALSE(IsWindow(MainWindow));
        EXPECT_EQ(1u, FatalErrorReported);
        bool quit = false;
        MSG m;
        // Empties the queue completely, so that this WM_QUIT cannot end a later message loop. The
        // flag stays set once the message has been seen, whatever follows it.
        while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE))
            quit = quit || m.message == WM_QUIT;
        EXPECT_TRUE(quit);
        EXPECT_NE(std::string::npos, Log().find(std::string("DDraw Error Message: ") + c.text + "\n"));
    }
    FatalErrorReported = 0;
    // Leaves a main window and a clear error flag behind, as the loop ends with the window
    // destroyed.
    ASSERT_EQ(1, InitWindow(nullptr, SW_SHOW));
}
