/*
 * Checks the timer service and the device polling that runs it, on a clock the tests move by hand.
 * Pending timers form a list sorted by due time, in which each delta counts from the entry before
 * it. CheckEvent takes off the elapsed time and posts a record for each timer that is due, and
 * delivery is a separate, later step. The value sent is the time left when the timer fired, so a
 * late timer carries a negative number of milliseconds.
 */
#include "support/ShellFixture.h"

#include "platform/DeviceManager.h"
#include "platform/MsgPool.h"
#include "platform/TimerManager.h"

#include <cmath>

namespace {

// A timer service of its own on the driven clock; the owner records what it is sent.
class TimerTest : public ShellTest {
protected:
    TimerTest() { timers.Init(); }
    // Moves the clock, checks the timers and delivers what they posted.
    void Step(uint32_t ms) {
        // The order matters: CheckEvent sees only time that has already passed, and DeliverAll
        // only what has already been posted.
        Host().AdvanceClock(ms);
        timers.CheckEvent();
        DeliverAll();
    }
    // Returns the records and clears them, so each expectation covers only the time since the
    // previous call.
    std::vector<Seen> Fired() {
        auto s = owner.seen;
        owner.seen.clear();
        return s;
    }
    // The handle must still be pending, because Record returns null for a timer that has ended.
    float DeltaOf(uint16_t handle) { return timers.Record(handle)->delta; }

    TimerManager timers;
    RecordingReceiver owner;
};

// The record expected for a timer with this id; a value of -50 means it fired 50 ms late.
Seen Timer(WPARAM id, LPARAM value) {
    return {WM_TIMER, id, value};
}

} // namespace

TEST_F(TimerTest, TimersFireInDueOrderFromADeltaList) {
    uint16_t slow = timers.AddTimer(1000, &owner, 2, 0);
    uint16_t fast = timers.AddTimer(100, &owner, 1, 0);
    ASSERT_EQ(2, timers.Handles().count);
    EXPECT_EQ(fast, timers.Handles().data[0]);
    EXPECT_FLOAT_EQ(100, DeltaOf(fast));
    // Adding the fast timer in front cut the slow one's delta to 1000 - 100 = 900.
    EXPECT_FLOAT_EQ(900, DeltaOf(slow));
    Step(150);
    EXPECT_EQ((std::vector<Seen>{Timer(1, -50)}), Fired());
    // The clock is now at 1050. The fast timer was due at 250 and is 800 ms late, yet it fires
    // once: missed periods are not made up.
    Step(900);
    // The fast one came due again one period after the last check; the slow one is 50 ms late.
    EXPECT_EQ((std::vector<Seen>{Timer(1, -800), Timer(2, -50)}), Fired());
}

TEST_F(TimerTest, ATimerIsNotDueAtExactlyItsDelay) {
    timers.AddOneShotTimer(100, &owner, 1);
    // With exactly 100 ms gone nothing is left, but a timer fires only once its time is exceeded,
    // hence the -1 a millisecond later.
    Step(100);
    EXPECT_TRUE(Fired().empty());
    Step(1);
    EXPECT_EQ((std::vector<Seen>{Timer(1, -1)}), Fired());
    EXPECT_EQ(0, timers.Handles().count); // one-shot timers end when they fire
}

TEST_F(TimerTest, ACheckWithoutElapsedTimeFiresNothing) {
    timers.AddOneShotTimer(0.1f, &owner, 1);
    timers.CheckEvent();
    DeliverAll();
    EXPECT_TRUE(Fired().empty());
    Step(1);
    EXPECT_EQ(1u, Fired().size());
}

TEST_F(TimerTest, TimersDueTogetherKeepTheOrderOfAdding) {
    uint16_t a = timers.AddTimer(200, &owner, 1, 0);
    uint16_t b = timers.AddTimer(200, &owner, 2, 0);
    // An equal due time goes behind the timer already there, with a delta of 0.
    EXPECT_FLOAT_EQ(0, DeltaOf(b));
    EXPECT_EQ(a, timers.Handles().data[0]);
    Step(201);
    EXPECT_EQ((std::vector<Seen>{Timer(1, -1), Timer(2, -1)}), Fired());
}

TEST_F(TimerTest, RemovingTheFirstKeepsTheDueTimeOfTheNext) {
    uint16_t first = timers.AddTimer(100, &owner, 1, 0);
    uint16_t second = timers.AddTimer(300, &owner, 2, 0);
    Step(50);
    timers.RemoveTimer(first);
    // The second timer's delta was 300 - 100 = 200; it takes over the 50 ms the removed one still
    // had, giving 250.
    EXPECT_FLOAT_EQ(250, DeltaOf(second));
    Step(250);
    EXPECT_TRUE(Fired().empty());
    Step(1);
    EXPECT_EQ((std::vector<Seen>{Timer(2, -1)}), Fired());
    timers.RemoveTimer(TimerManager::kNone); // ignored
    timers.RemoveTimer(first);               // no longer pending: ignored
    EXPECT_EQ(1, timers.Handles().count);
}

TEST_F(TimerTest, ARepeatingTimerKeepsItsHandle) {
    uint16_t other = timers.AddTimer(5000, &owner, 9, 0);
    uint16_t handle = timers.AddTimer(100, &owner, 1, 0);
    // The four steps reach 404 ms, well short of the other timer's 5000, so the repeating timer
    // goes back to the front each time.
    for (int i = 0; i < 4; ++i) {
        Step(101);
        EXPECT_EQ(1u, Fired().size());
        EXPECT_NE(nullptr, timers.Record(handle));
        EXPECT_EQ(handle, timers.Handles().data[0]);
    }
    EXPECT_NE(nullptr, timers.Record(other));
}

TEST_F(TimerTest, APausedTimerKeepsItsRhythmSilently) {
    uint16_t handle = timers.AddTimer(100, &owner, 1, 0);
    // Pausing suppresses the record but not the schedule: the timer comes due at 101 and 202 and
    // is set again each time. After resuming at 202 it is next due at 302, so the check at 303
    // sends -1.
    timers.PauseTimer(handle);
    Step(101);
    Step(101);
    EXPECT_TRUE(Fired().empty());
    EXPECT_EQ(handle, timers.Handles().data[0]);
    timers.ResumeTimer(handle);
    Step(50);
    EXPECT_TRUE(Fired().empty());
    Step(51);
    EXPECT_EQ((std::vector<Seen>{Timer(1, -1)}), Fired());
}

TEST_F(TimerTest, APausedOneShotEndsSilently) {
    uint16_t handle = timers.AddOneShotTimer(100, &owner, 1);
    timers.PauseTimer(handle);
    Step(200);
    EXPECT_TRUE(Fired().empty());
    // Coming due ends a one-shot timer even while paused, so there is nothing left to resume.
    EXPECT_EQ(0, timers.Handles().count);
}

TEST_F(TimerTest, FiringEarlyCarriesTheTimeStillLeft) {
    uint16_t handle = timers.AddOneShotTimer(500, &owner, 4);
    uint16_t later = timers.AddOneShotTimer(800, &owner, 5);
    Step(200);
    // Fire posts at once with the 500 - 200 = 300 ms still left as a positive value, and ends the
    // one-shot timer.
    EXPECT_EQ(0u, timers.Fire(handle, WM_TIMER));
    DeliverAll();
    EXPECT_EQ((std::vector<Seen>{Timer(4, 300)}), Fired());
    // The later timer's delta was 800 - 500 = 300; the 300 ms left on the fired one are added to
    // it.
    EXPECT_FLOAT_EQ(600, DeltaOf(later));         // its due time is unchanged
    EXPECT_EQ(0u, timers.Fire(handle, WM_TIMER)); // no longer pending: nothing
    DeliverAll();
    EXPECT_TRUE(Fired().empty());
}

TEST_F(TimerTest, DelaysThatAreNotAboveZeroAreRefused) {
    // NaN and infinity are refused along with zero and negative delays, and a refused call leaves
    // no entry in the list.
    for (float delay : {0.0f, -1.0f, std::nanf(""), INFINITY}) {
        EXPECT_EQ(TimerManager::kNone, timers.AddOneShotTimer(delay, &owner, 1)) << delay;
        EXPECT_EQ(TimerManager::kNone, timers.AddTimer(delay, &owner, 1, 0)) << delay;
    }
    EXPECT_EQ(0, timers.Handles().count);
    EXPECT_NE(TimerManager::kNone, timers.AddOneShotTimer(0.1f, &owner, 1));
}

TEST_F(TimerTest, AFullTimerPoolRefuses) {
    for (uint32_t i = 0; i < TimerManager::kCapacity; ++i)
        ASSERT_NE(TimerManager::kNone, timers.AddTimer(1000 + i, &owner, 1, 0));
    EXPECT_EQ(TimerManager::kNone, timers.AddTimer(5, &owner, 1, 0));
    EXPECT_EQ(static_cast<int32_t>(TimerManager::kCapacity), timers.Handles().count);
}

// A removed timer whose record was already posted still delivers it.
TEST_F(TimerTest, RemovalAfterPostingStillDelivers) {
    uint16_t handle = timers.AddTimer(100, &owner, 1, 0);
    // Step is not used here, because the removal has to fall between posting and delivery.
    Host().AdvanceClock(101);
    timers.CheckEvent();
    timers.RemoveTimer(handle);
    DeliverAll();
    EXPECT_EQ(1u, Fired().size());
    EXPECT_EQ(0, timers.Handles().count);
}

namespace {

// Notes its id at each poll and can add one more device from inside the poll, to change the list
// while it is being walked.
struct CountingDevice : Device {
    CountingDevice(std::vector<int>* order, int id) : order(order), id(id) {}
    void CheckEvent() override {
        order->push_back(id);
        if (spawn) {
            addTo->Add(spawn);
            // Cleared so that later polls do not add the same device again.
            spawn = nullptr;
        }
    }
    std::vector<int>* order;
    int id;
    DeviceManager* addTo = nullptr;
    Device* spawn = nullptr;
};

} // namespace

using DeviceManagerTest = ShellTest;

TEST_F(DeviceManagerTest, PollsInOrderIncludingDevicesAddedDuringTheWalk) {
    std::vector<int> order;
    DeviceManager devices;
    CountingDevice a(&order, 1), b(&order, 2), late(&order, 3);
    a.addTo = &devices;
    a.spawn = &late;
    devices.Add(&a);
    devices.Add(&b);
    TraceFrame = 1;
    devices.CheckEvent();
    TraceFrame = 0;
    // The device added by the first one is reached in the same pass, after those already in the
    // list.
    EXPECT_EQ((std::vector<int>{1, 2, 3}), order);
    EXPECT_EQ("DeviceManager.CheckEvent...0..1..2..OK\n", Log());
    devices.Remove(&b);
    order.clear();
    devices.CheckEvent();
    EXPECT_EQ((std::vector<int>{1, 3}), order);
}

TEST_F(DeviceManagerTest, TheLoopPollsTheTimerService) {
    FakeTopWindow screen; // the first screen registers the service
    // Brings the service up to the current clock, so that the 10 ms are counted from here and the
    // check at 11 ms is 1 ms late.
    TheTimerManager.CheckEvent();
    uint16_t handle = TheTimerManager.AddOneShotTimer(10, &screen, 77);
    Host().AdvanceClock(11);
    int goOn = 1;
    // One loop step polls the devices, then dispatches the record the timer posted.
    EXPECT_EQ(1, PumpMessage(&goOn));
    EXPECT_EQ((std::vector<Seen>{Timer(77, -1)}), screen.seen);
    EXPECT_EQ(nullptr, TheTimerManager.Record(handle));
}
