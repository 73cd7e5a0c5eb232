/*
 * Checks that input is recorded to a file with the delays between events, and that playback posts
 * it to the top window at the same spacing. Recording is driven by calling WinProc between steps
 * of the driven clock; playback runs on timers, so the clock must move, the timers be checked and
 * the queue be delivered, in that order. Tests of playback write the file by hand or record it
 * first, then compare arrival times and the completion message. The player and the timer manager
 * are globals shared by all the tests.
 */
#include "support/ShellFixture.h"

#include "platform/MacroPlayer.h"
#include "platform/MsgPool.h"
#include "platform/TimerManager.h"

#include <algorithm>
#include <fstream>
#include <iterator>

namespace {

struct Timed {
    uint32_t at;
    Seen seen;
    bool operator==(const Timed&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Timed& t) {
    return os << t.at << ":" << t.seen;
}

// The top window, noting when each message arrives on the driven clock.
struct TimedTop : AppWindow {
    int OnMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message != WM_TIMER)
            got.push_back({GetTickCount(), {message, wParam, lParam}});
        return AppWindow::OnMessage(window, message, wParam, lParam);
    }
    std::vector<Timed> got;
};

std::string Bytes(const char* path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// One record in file order. The delay is the wait before this event, counted from the previous one
// or from the start.
std::string Event(uint32_t delay, uint32_t message, uint32_t wParam, uint32_t lParam) {
    return U32(delay) + U32(message) + U32(wParam) + U32(lParam);
}

class MacroPlayerTest : public ShellTest {
protected:
    void TearDown() override {
        // The player outlives the test, so a playback or recording left by a failed assertion is
        // ended before the fixture goes away.
        TheMacroPlayer.Stop(0);
        ShellTest::TearDown();
    }
    // Moves the clock one millisecond at a time, checking the timers and delivering as the loop would.
    void Run(uint32_t ms) {
        // Single steps matter: the wait for an event begins only when the one before it is
        // delivered, so one large jump would lose the arrival times.
        for (uint32_t i = 0; i < ms; ++i) {
            Host().AdvanceClock(1);
            TheTimerManager.CheckEvent();
            DeliverAll();
        }
    }
    // The temporary stream closes at the end of the statement, so the bytes are in the file before
    // StartPlay opens it; an earlier file is truncated.
    static void Write(const std::string& bytes) { std::ofstream("Macro.txt", std::ios::binary) << bytes; }
    static std::string Header() { return MacroPlayer::kHeader; }
};

} // namespace

TEST_F(MacroPlayerTest, RecordsTheHeaderAndInputEventsWithTheirDelays) {
    FakeTopWindow top;
    // Time passed before the recording starts must not count: the first delay below is 40, not 45.
    Run(5);
    TheMacroPlayer.StartRecord(nullptr);
    ASSERT_EQ(MacroPlayer::Recording, TheMacroPlayer.GetMode());
    Run(40);
    WinProc(MainWindow, WM_KEYDOWN, 'A', 0x1E0001);
    Run(10);
    WinProc(MainWindow, WM_CHAR, 'a', 0x1E0001);
    WinProc(MainWindow, WM_TIMER, 5, 0);   // not input: not recorded
    WinProc(MainWindow, WM_KEYUP, 'A', 0); // not recorded either
    Run(250);
    WinProc(MainWindow, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(700, 500));
    TheMacroPlayer.Stop(0);
    EXPECT_EQ(MacroPlayer::Idle, TheMacroPlayer.GetMode());

    std::string file = Bytes("Macro.txt");
    ASSERT_EQ(27u, Header().size());
    EXPECT_EQ(Header() + Event(40, WM_KEYDOWN, 'A', 0x1E0001) + Event(10, WM_CHAR, 'a', 0x1E0001) +
                  Event(250, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(700, 500)),
              file);
    // While recording, input still reaches the screen.
    ASSERT_EQ(5u, top.seen.size());
    EXPECT_EQ((Seen{WM_KEYDOWN, 'A', 0x1E0001}), top.seen[0]);
}

TEST_F(MacroPlayerTest, PlaybackDeliversTheEventsToTheTopWindowWithTheirSpacing) {
    // The last event is never played: it has no following delay.
    Write(Header() + Event(30, WM_KEYDOWN, VK_F1, 1) + Event(0, WM_MOUSEMOVE, 0, MAKELPARAM(10, 20)) +
          Event(200, WM_LBUTTONUP, 0, MAKELPARAM(10, 20)) + Event(5, WM_KEYDOWN, VK_F8, 0));
    TimedTop top;
    RecordingReceiver done;
    uint32_t start = GetTickCount();
    ASSERT_EQ(1, TheMacroPlayer.StartPlay(nullptr, &done, 77));
    EXPECT_EQ(MacroPlayer::Playing, TheMacroPlayer.GetMode());
    Run(400);
    ASSERT_EQ(3u, top.got.size());
    // A timer is due one step after its delay; a delay of 0 waits for the next check.
    EXPECT_EQ((Timed{start + 31, {WM_KEYDOWN, VK_F1, 1}}), top.got[0]);
    EXPECT_EQ((Timed{start + 32, {WM_MOUSEMOVE, 0, MAKELPARAM(10, 20)}}), top.got[1]);
    // 32 + 200 + 1: each delay counts from the previous event's arrival, so the extra steps add
    // up.
    EXPECT_EQ((Timed{start + 233, {WM_LBUTTONUP, 0, MAKELPARAM(10, 20)}}), top.got[2]);
    EXPECT_EQ(MacroPlayer::Idle, TheMacroPlayer.GetMode());
    // The completion carries the number given to StartPlay, and 0 for reaching the end of the
    // file.
    EXPECT_EQ((std::vector<Seen>{{WM_USER, 77, 0}}), done.seen);
}

TEST_F(MacroPlayerTest, EscEndsPlaybackAtOnceUnseenAndLiveInputIsSwallowed) {
    Write(Header() + Event(100, WM_KEYDOWN, VK_F1, 0) + Event(100, WM_KEYDOWN, VK_F2, 0) +
          Event(100, WM_KEYDOWN, VK_F3, 0));
    TimedTop top;
    ASSERT_EQ(1, TheMacroPlayer.StartPlay(nullptr, nullptr, 11031));
    // 50 ms is short of the first delay, so anything in top.got would be live input let through.
    Run(50);
    EXPECT_EQ(1, WinProc(MainWindow, WM_KEYDOWN, 'X', 0));
    EXPECT_EQ(1, WinProc(MainWindow, WM_LBUTTONDOWN, 0, 0));
    EXPECT_TRUE(top.got.empty());
    EXPECT_EQ(1, WinProc(MainWindow, WM_KEYDOWN, VK_ESCAPE, 0));
    EXPECT_EQ(MacroPlayer::Idle, TheMacroPlayer.GetMode());
    Run(500);
    // Without a target the completion goes to the top window, with the value 1 for Esc.
    ASSERT_EQ(1u, top.got.size());
    EXPECT_EQ((Seen{WM_USER, 11031, 1}), top.got[0].seen);
    EXPECT_EQ(0u, TheTimerManager.Handles().count);
}

TEST_F(MacroPlayerTest, ShortAndCutFilesEndWithoutPlayingTheLastEvent) {
    struct Case {
        const char* what;
        std::string bytes;
        size_t delivered;
    };
    // A file that opens starts a playback even when it is empty, and ends with the value 0. In the
    // cut case the second record still has its delay, which is enough for the first event to play;
    // the incomplete one is dropped.
    const std::vector<Case> cases = {
        {"header only", Header(), 0},
        {"empty file", "", 0},
        {"one event", Header() + Event(10, WM_KEYDOWN, VK_F1, 0), 0},
        {"cut inside the second event", Header() + Event(10, WM_KEYDOWN, VK_F1, 0) + U32(5) + U32(WM_CHAR),
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Write(c.bytes);
        TimedTop top;
        RecordingReceiver done;
        ASSERT_EQ(1, TheMacroPlayer.StartPlay(nullptr, &done, 5));
        Run(100);
        EXPECT_EQ(c.delivered, top.got.size());
        EXPECT_EQ(MacroPlayer::Idle, TheMacroPlayer.GetMode());
        EXPECT_EQ((std::vector<Seen>{{WM_USER, 5, 0}}), done.seen);
    }
}

TEST_F(MacroPlayerTest, FilesThatCannotBeOpenedStartNothing) {
    RecordingReceiver done;
    EXPECT_EQ(0, TheMacroPlayer.StartPlay("NoSuch.txt", &done, 5));
    EXPECT_EQ(MacroPlayer::Idle, TheMacroPlayer.GetMode());
    TheMacroPlayer.StartRecord("NoSuchFolder\\Macro.txt");
    EXPECT_EQ(MacroPlayer::Idle, TheMacroPlayer.GetMode());
    // Delivers whatever is queued, so that a completion posted by the failed start would show up
    // in done.
    DeliverAll();
    EXPECT_TRUE(done.seen.empty());
}

TEST_F(MacroPlayerTest, ARecordingPlaysBackAsItWasMade) {
    FakeTopWindow live;
    TheMacroPlayer.StartRecord(nullptr);
    Run(20);
    WinProc(MainWindow, WM_MOUSEMOVE, 0, MAKELPARAM(300, 200));
    Run(70);
    WinProc(MainWindow, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(300, 200));
    Run(10);
    WinProc(MainWindow, WM_KEYDOWN, VK_F8, 0); // the key that ends the recording
    TheMacroPlayer.Stop(0);

    TimedTop top;
    uint32_t start = GetTickCount();
    ASSERT_EQ(1, TheMacroPlayer.StartPlay(nullptr, nullptr, 11031));
    Run(300);
    // 20 + 1 = 21, 21 + 70 + 1 = 92 and 92 + 10 + 1 = 103. The closing F8 is not played: the
    // completion arrives when that key would have been due, so the key that ended the recording is
    // not replayed.
    EXPECT_EQ((std::vector<Timed>{{start + 21, {WM_MOUSEMOVE, 0, MAKELPARAM(300, 200)}},
                                  {start + 92, {WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(300, 200)}},
                                  {start + 103, {WM_USER, 11031, 0}}}),
              top.got);
}

TEST_F(MacroPlayerTest, APlayTimerFiredBeforeTheStopDoesNotDriveTheNextPlayback) {
    // The timer fires on a loop step; Esc and a new start are taken before its record is delivered.
    Write(Header() + Event(10, WM_KEYDOWN, VK_F1, 0) + Event(10, WM_KEYDOWN, VK_F2, 0) +
          Event(10, WM_KEYDOWN, VK_F3, 0) + Event(10, WM_KEYDOWN, VK_F4, 0));
    TimedTop top;
    RecordingReceiver done;
    ASSERT_EQ(1, TheMacroPlayer.StartPlay(nullptr, &done, 5));
    Host().AdvanceClock(11);
    TheTimerManager.CheckEvent(); // the play timer's record now waits in the queue
    // The fired timer has already left the handles, so stopping cannot take its queued record back
    // by removing a timer.
    EXPECT_EQ(0u, TheTimerManager.Handles().count);
    EXPECT_EQ(1, WinProc(MainWindow, WM_KEYDOWN, VK_ESCAPE, 0));
    uint32_t start = GetTickCount();
    // The old record is delivered on the first step of this playback. Taken as its own, it would
    // play F1 at start + 1 instead of start + 11 and could leave two timers running.
    ASSERT_EQ(1, TheMacroPlayer.StartPlay(nullptr, &done, 5));
    // One playback, one timer at a time: each event once, at its own spacing.
    size_t mostTimers = 0;
    for (int ms = 0; ms < 100; ++ms) {
        Run(1);
        mostTimers = std::max<size_t>(mostTimers, TheTimerManager.Handles().count);
    }
    EXPECT_EQ(1u, mostTimers);
    EXPECT_EQ((std::vector<Timed>{{start + 11, {WM_KEYDOWN, VK_F1, 0}},
                                  {start + 22, {WM_KEYDOWN, VK_F2, 0}},
                                  {start + 33, {WM_KEYDOWN, VK_F3, 0}}}),
              top.got);
    // Both completions go to the same receiver: 1 for the Esc, then 0 for the second playback
    // reaching the end.
    EXPECT_EQ((std::vector<Seen>{{WM_USER, 5, 1}, {WM_USER, 5, 0}}), done.seen);
}

TEST_F(MacroPlayerTest, StartingAPlaybackOverARunningOneRestartsItWithoutACompletion) {
    // A completion here would start the replaced playback's owner again, which may start another.
    Write(Header() + Event(10, WM_KEYDOWN, VK_F1, 0) + Event(10, WM_KEYDOWN, VK_F2, 0) +
          Event(10, WM_KEYDOWN, VK_F3, 0));
    TimedTop top;
    RecordingReceiver first, second;
    ASSERT_EQ(1, TheMacroPlayer.StartPlay(nullptr, &first, 5));
    // F1 of the first playback arrives at 11 ms and its F2 is not due until 22, so top.got[0]
    // belongs to the replaced playback and the times below are checked from index 1.
    Run(15);
    uint32_t start = GetTickCount();
    ASSERT_EQ(1, TheMacroPlayer.StartPlay(nullptr, &second, 6));
    Run(100);
    EXPECT_TRUE(first.seen.empty());
    EXPECT_EQ((std::vector<Seen>{{WM_USER, 6, 0}}), second.seen);
    ASSERT_EQ(3u, top.got.size());
    EXPECT_EQ((Timed{start + 11, {WM_KEYDOWN, VK_F1, 0}}), top.got[1]);
    EXPECT_EQ((Timed{start + 22, {WM_KEYDOWN, VK_F2, 0}}), top.got[2]);
    EXPECT_EQ(0u, TheTimerManager.Handles().count);
}
