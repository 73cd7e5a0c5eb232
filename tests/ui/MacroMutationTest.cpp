// A recorded macro under fixed-seed mutations, replayed on the driven clock: playback posts the events
// the file holds, in order, and always ends, whatever the delays and counts say.
#include "support/ShellFixture.h"

#include "platform/MacroPlayer.h"
#include "platform/MsgPool.h"
#include "platform/TimerManager.h"
#include "support/Mutator.h"

namespace {

// The top window, keeping what playback gives it and nothing else.
struct Top : AppWindow {
    int OnMessage(HWND, UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message != WM_TIMER)
            got.push_back({message, wParam, lParam});
        return 1;
    }
    std::vector<Seen> got;
};

class MacroMutation : public ShellTest {
protected:
    void TearDown() override {
        TheMacroPlayer.Stop(0);
        ShellTest::TearDown();
    }
};

} // namespace

TEST_F(MacroMutation, ReplayAlwaysEnds) {
    // Typed text, clicks and moves, as a recording of the title holds them.
    std::string original = MacroPlayer::kHeader;
    const uint32_t events[][3] = {{WM_MOUSEMOVE, 0, MAKELPARAM(400, 300)},
                                  {WM_CHAR, 'l', 1},
                                  {WM_CHAR, 'o', 1},
                                  {WM_KEYDOWN, VK_F4, 0},
                                  {WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(700, 500)},
                                  {WM_LBUTTONUP, 0, MAKELPARAM(700, 500)},
                                  {WM_KEYDOWN, VK_RETURN, 0}};
    uint32_t delay = 30;
    for (const auto& e : events) {
        original += U32(delay) + U32(e[0]) + U32(e[1]) + U32(e[2]);
        delay = delay * 3 % 500;
    }
    original += U32(10) + U32(WM_CHAR) + U32('x') + U32(0);
    auto replay = [&](const std::string& bytes, RecordingReceiver& done) {
        std::ofstream("Macro.txt", std::ios::binary | std::ios::trunc) << bytes;
        ASSERT_EQ(1, TheMacroPlayer.StartPlay(nullptr, &done, 77));
        // Every event waits at most 2^32 - 1 ms: two jumps of 2^31 ms make any one due.
        const int steps = 2 * static_cast<int>(bytes.size() / MacroPlayer::kEventSize) + 4;
        for (int s = 0; s < steps && TheMacroPlayer.GetMode() == MacroPlayer::Playing; ++s) {
            Host().AdvanceClock(0x80000000u);
            TheTimerManager.CheckEvent();
            DeliverAll();
        }
        ASSERT_EQ(MacroPlayer::Idle, TheMacroPlayer.GetMode()) << "playback never ended";
    };
    {
        Top top;
        RecordingReceiver done;
        replay(original, done);
        ASSERT_EQ(std::size(events), top.got.size());
        for (size_t e = 0; e < top.got.size(); ++e)
            EXPECT_EQ((Seen{events[e][0], events[e][1], static_cast<LPARAM>(events[e][2])}), top.got[e]);
    }
    mutate::Mutator m(23);
    for (int i = 0; i < mutate::kMutations; ++i) {
        std::string what;
        const std::string bytes = m.Mutate(original, MacroPlayer::kHeaderSize + 32, false, &what);
        SCOPED_TRACE(std::to_string(i) + ": " + what);
        Top top;
        RecordingReceiver done;
        replay(bytes, done);
        // One completion: 0 at the end of the file, or 1 for an Esc the file itself holds.
        ASSERT_EQ(1u, done.seen.size());
        EXPECT_EQ(WM_USER, done.seen[0].message);
        EXPECT_EQ(77u, done.seen[0].wParam);
        // Never more events than whole records after the header line.
        EXPECT_LE(top.got.size(), bytes.size() / MacroPlayer::kEventSize);
    }
}
