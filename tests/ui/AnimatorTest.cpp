/*
 * Exercises frame strips and the animator that plays them, from the picture down to the timer. A
 * strip divides its picture into equal frames and does the stepping, wrapping at either end and
 * counting each wrap. An animator holds a strip, moves its current frame as timer periods pass,
 * and sends its owner a command when a single pass runs out. The tests move the clock by hand with
 * Step, so each expected frame follows from the milliseconds given.
 */
#include "support/UiFixture.h"

#include "support/PixelsTestSupport.h"
#include "ui/Animator.h"
#include "ui/AppWindow.h"
#include "ui/FrameStrip.h"

#include <filesystem>

using AnimatorTest = UiTest;

namespace {

// Builds the journal entry expected when a pass ends; id is the one given to the Animator
// constructor, 9 in the play test.
std::string Done(const std::string& who, int id) {
    return who + " command " + std::to_string(id) + " 102001";
}

} // namespace

TEST_F(AnimatorTest, ABitmapStripStacksItsFramesTopToBottom) {
    pixtest::BmpSpec spec;
    spec.width = 64;
    spec.height = 2048;
    spec.colours.assign(256, pixtest::Rgb{0, 0, 0});
    spec.rows.assign(2048, std::vector<uint8_t>(64, 0));
    for (int y = 0; y < 2048; ++y)
        spec.rows[y].assign(64, static_cast<uint8_t>(y / 64 + 1)); // frame n is index n + 1
    std::filesystem::create_directories("Collection");
    pixtest::WriteAll("Collection/ani01.bmp", pixtest::MakeBmp(spec));

    BitmapStrip strip("Collection", "ani01.bmp", 32, 0, 0);
    ASSERT_NE(nullptr, strip.surface);
    EXPECT_EQ(32, strip.GetCount());
    EXPECT_EQ(64, strip.GetWidth());
    EXPECT_EQ(64, strip.GetHeight());
    // Frame 3 starts at row 3 * 64 = 192; right and bottom are exclusive, as usual for a RECT.
    const RECT r = strip.FrameRect(3);
    EXPECT_EQ((std::vector<int>{0, 192, 64, 256}), (std::vector<int>{r.left, r.top, r.right, r.bottom}));
    FillSurface(BackBuffer, nullptr, 200);
    strip.Draw(3, BackBuffer, 10, 20);
    EXPECT_EQ(4, At(BackBuffer, 10, 20));
    // The last pixel of the 64 x 64 frame is at 10 + 63, 20 + 63; one column further the fill of
    // 200 must survive.
    EXPECT_EQ(4, At(BackBuffer, 73, 83));
    EXPECT_EQ(200, At(BackBuffer, 74, 83));

    BitmapStrip missing("Collection", "none.bmp", 14, 0, 0);
    EXPECT_EQ(nullptr, missing.surface);
    EXPECT_EQ(0, missing.GetCount());
    BitmapStrip noFrames("Collection", "ani01.bmp", 0, 0, 0); // no division by a count of 0
    EXPECT_EQ(0, noFrames.GetCount());
}

TEST_F(AnimatorTest, AStripWithoutPictureOrRowsForItsFramesSaysSo) {
    pixtest::BmpSpec spec;
    spec.width = 8;
    spec.height = 10;
    spec.colours.assign(256, pixtest::Rgb{0, 0, 0});
    spec.rows.assign(10, std::vector<uint8_t>(8, 3));
    std::filesystem::create_directories("Collection");
    pixtest::WriteAll("Collection/flat.bmp", pixtest::MakeBmp(spec));
    BitmapStrip flat("Collection", "flat.bmp", 14, 0, 0);
    // The frame height is a whole-number division, so 10 rows over 14 frames give 0.
    EXPECT_EQ(0, flat.GetHeight());
    EXPECT_NE(std::string::npos,
              Log().find("BitmapStrip Collection\\flat.bmp: 10 rows cannot hold 14 frames"))
        << Log();
    // One row for each frame is the smallest strip that still works, so it must not be logged.
    BitmapStrip ten("Collection", "flat.bmp", 10, 0, 0);
    EXPECT_EQ(1, ten.GetHeight());
    EXPECT_EQ(std::string::npos, Log().find("cannot hold 10 frames"));
    BitmapStrip none("Collection", "gone.bmp", 14, 0, 0);
    EXPECT_NE(std::string::npos, Log().find("BitmapStrip Collection\\gone.bmp: no picture")) << Log();
}

TEST_F(AnimatorTest, StepsWrapAndCountPasses) {
    FrameStrip strip(14, 10, 10);
    int32_t loops = 0;
    EXPECT_EQ(0, strip.StepForward(13, &loops));
    EXPECT_EQ(1, loops);
    EXPECT_EQ(5, strip.StepForward(4, &loops));
    // Stepping back from frame 0 wraps to 13 and counts as a pass too, while the step from 4 to 5
    // left the count at 1.
    EXPECT_EQ(13, strip.StepBack(0, &loops));
    EXPECT_EQ(2, loops);
    EXPECT_EQ(0, strip.StepForward(13, nullptr));
}

TEST_F(AnimatorTest, PlayModesOnTheDrivenClock) {
    Journal j;
    AppWindow screen;
    SpyControl owner(j, "owner", 0, 0, 100, 100, nullptr);
    FrameStrip strip(14, 10, 10);
    Animator a(5, 5, &strip, 9, &owner);
    EXPECT_EQ(10, a.Width());

    // Looping at 20 frames per second: one frame each 50 ms, no notice ever.
    a.Play(20, Animator::kLoop);
    EXPECT_FLOAT_EQ(50, TheTimerManager.Record(a.timer)->period);
    // Each step just exceeds the 50 ms period, so it yields one frame. Thirty steps over 14 frames
    // wrap at 14 and 28, giving two loops and frame 2.
    for (int i = 1; i <= 30; ++i) {
        Step(51);
        ASSERT_EQ(i % 14, a.currentFrame) << i;
    }
    EXPECT_EQ(2, a.loops);
    // A second Play without the restart flag keeps the frame and the timer.
    const uint16_t timer = a.timer;
    a.Play(20, Animator::kLoop);
    EXPECT_EQ(30 % 14, a.currentFrame);
    EXPECT_EQ(timer, a.timer);
    // Stopping forward play jumps to the last frame and sends the owner nothing.
    a.Stop();
    EXPECT_EQ(13, a.currentFrame);
    EXPECT_TRUE(j.Take().empty());

    // Frames per second outside 1..30 play at 3, once, then tell the parent and rest on the last frame.
    a.Play(0, 0);
    EXPECT_NEAR(333.33f, TheTimerManager.Record(a.timer)->period, 0.01f);
    // Thirteen steps reach frame 13, so play began again at frame 0 although Stop had left it on
    // 13.
    for (int i = 0; i < 13; ++i)
        Step(334);
    EXPECT_EQ(13, a.currentFrame);
    EXPECT_TRUE(j.Take().empty());
    // The last frame stays up for a full period before the notice goes out.
    Step(334);
    EXPECT_EQ((std::vector<std::string>{Done("owner", 9)}), j.Take());
    EXPECT_EQ(0, a.IsRunning());
    EXPECT_EQ(13, a.currentFrame);

    // Reversed: from the last frame down; Stop shows the first.
    a.Play(10, Animator::kReverse | Animator::kRestart);
    EXPECT_EQ(13, a.currentFrame);
    Step(101);
    Step(101);
    EXPECT_EQ(11, a.currentFrame);
    a.Pause();
    // Five periods pass while paused, and none is made up after Resume: the next step moves just
    // one frame, to 10.
    Step(500);
    EXPECT_EQ(11, a.currentFrame);
    a.Resume();
    Step(101);
    EXPECT_EQ(10, a.currentFrame);
    a.Stop();
    EXPECT_EQ(0, a.currentFrame);
    EXPECT_TRUE(j.Take().empty());
}

TEST_F(AnimatorTest, AnAnimatorDeletedWhilePlayingLeavesNoTimerBehind) {
    AppWindow screen;
    FrameStrip strip(4, 10, 10);
    // Taken before the animator exists, so the count must return to this value once it is deleted
    // without a Stop.
    const int before = TheTimerManager.Handles().count;
    auto* a = new Animator(0, 0, &strip, 1, nullptr);
    a->Play(30, Animator::kLoop);
    Step(40); // a timer record is pending now
    TheTimerManager.Fire(a->timer, WM_TIMER);
    delete a;
    EXPECT_EQ(before, TheTimerManager.Handles().count);
    Step(100); // nothing reaches the freed animator (the sanitizer would say)
}
