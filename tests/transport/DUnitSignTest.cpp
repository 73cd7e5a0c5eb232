// The signs over service vehicles: frames from the sheet height, the frame step on the clock, what
// is drawn from the queue and when, and the sheets and kinds that are refused.
#include "world/WorldTestSupport.h"

#include "platform/graphics/Draw.h"
#include "transport/vehicles/DUnitSign.h"

namespace {

class DUnitSignTest : public MapTest {
protected:
    void SetUp() override {
        MapTest::SetUp();
        TheDUnitSign.Release();
        TheDUnitSign.queue.count = 0;
        target = CreateOffscreenSurface(200, 100, 0, DDSCAPS_SYSTEMMEMORY);
        ASSERT_NE(nullptr, target);
    }
    void TearDown() override {
        TheDUnitSign.Release();
        TheDUnitSign.queue.count = 0;
        target->Release();
        MapTest::TearDown();
    }
    // A sheet of `height` pixels, frame f filled with colour `base` + f, colour key 0.
    static LPDIRECTDRAWSURFACE Sheet(int height, int base) {
        LPDIRECTDRAWSURFACE s = CreateOffscreenSurface(20, height, 0, DDSCAPS_SYSTEMMEMORY);
        for (int f = 0; f * 20 < height; ++f) {
            const RECT r{0, 20 * f, 20, std::min(20 * f + 20, height)};
            ColorFill(s, base + f, &r);
        }
        return s;
    }
    uint8_t At(int x, int y) const { return target->Bits()[y * target->Pitch() + x]; }
    static void Tick(uint32_t ms) { host::Headless()->AdvanceClock(ms); }

    LPDIRECTDRAWSURFACE target = nullptr;
};

TEST_F(DUnitSignTest, AnEightyPixelSheetHasFourFramesSteppingAfterMoreThan87ms) {
    ASSERT_TRUE(TheDUnitSign.SetSheet(DUnitSign::kFire, Sheet(80, 10), 80));
    EXPECT_EQ(4, TheDUnitSign.frameCount[1]);
    EXPECT_EQ(0, TheDUnitSign.frame[1]);
    Tick(87);
    TheDUnitSign.Update();
    EXPECT_EQ(0, TheDUnitSign.frame[1]) << "87 ms is not more than 350 / 4";
    Tick(1);
    TheDUnitSign.Update();
    EXPECT_EQ(1, TheDUnitSign.frame[1]);
    for (int expected : {2, 3, 0}) {
        Tick(88);
        TheDUnitSign.Update();
        EXPECT_EQ(expected, TheDUnitSign.frame[1]);
    }
    // The sign shows the frame it stands at.
    Tick(88);
    TheDUnitSign.Update();
    TheDUnitSign.DrawSign(target, 5, 7, DUnitSign::kFire);
    EXPECT_EQ(11, At(5, 7));
    EXPECT_EQ(11, At(24, 26));
    EXPECT_EQ(0, At(25, 7));
}

TEST_F(DUnitSignTest, QueuedSignsAreDrawnInOrderAtTheEndOfTheFrameAndTheQueueEmpties) {
    ASSERT_TRUE(TheDUnitSign.SetSheet(DUnitSign::kPolice, Sheet(40, 30), 40));
    ASSERT_TRUE(TheDUnitSign.SetSheet(DUnitSign::kAid, Sheet(20, 50), 20));
    for (int i = 0; i < 7; ++i) // past the queue's first capacity
        TheDUnitSign.AddSign(22 * i, 0, DUnitSign::kPolice);
    TheDUnitSign.AddSign(10, 50, DUnitSign::kPolice);
    TheDUnitSign.AddSign(15, 55, DUnitSign::kAid);   // over the police sign: drawn after it
    TheDUnitSign.AddSign(100, 50, DUnitSign::kFire); // its sheet is not loaded
    EXPECT_EQ(10, TheDUnitSign.Queued());
    TheDUnitSign.DrawAll(target);
    EXPECT_EQ(0, TheDUnitSign.Queued());
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(30, At(22 * i + 3, 3)) << i;
    EXPECT_EQ(30, At(12, 52));
    EXPECT_EQ(50, At(16, 56));
    EXPECT_EQ(0, At(105, 55));
    // A frame without service vehicles draws nothing.
    ColorFill(target, 0, nullptr);
    TheDUnitSign.DrawAll(target);
    EXPECT_EQ(0, At(12, 52));
}

TEST_F(DUnitSignTest, SignsBeforeLoadOrAfterReleaseAreQueuedButDrawNothing) {
    TheDUnitSign.AddSign(10, 10, DUnitSign::kFire);
    EXPECT_EQ(1, TheDUnitSign.Queued());
    TheDUnitSign.DrawAll(target);
    EXPECT_EQ(0, At(12, 12));
    ASSERT_TRUE(TheDUnitSign.SetSheet(DUnitSign::kFire, Sheet(60, 10), 60));
    TheDUnitSign.Release();
    EXPECT_EQ(0, TheDUnitSign.frameCount[1]);
    TheDUnitSign.AddSign(10, 10, DUnitSign::kFire);
    TheDUnitSign.DrawAll(target);
    EXPECT_EQ(0, At(12, 12));
    EXPECT_EQ(0, TheDUnitSign.Queued());
}

TEST_F(DUnitSignTest, ASheetShorterThanOneFrameAndAKindThatIsNoSignAreRefused) {
    EXPECT_FALSE(TheDUnitSign.SetSheet(DUnitSign::kAid, Sheet(19, 10), 19));
    EXPECT_EQ(nullptr, TheDUnitSign.sheets[2]);
    EXPECT_EQ(0, TheDUnitSign.frameCount[2]);
    Tick(1000);
    TheDUnitSign.Update(); // no frame count to divide by
    TheDUnitSign.DrawSign(target, 0, 0, DUnitSign::kAid);
    EXPECT_EQ(0, At(5, 5));

    ASSERT_TRUE(TheDUnitSign.SetSheet(DUnitSign::kAid, Sheet(20, 10), 20));
    for (int kind : {0, 2, 6, -1, 255}) {
        TheDUnitSign.AddSign(0, 0, kind);
        TheDUnitSign.DrawSign(target, 0, 0, kind);
        EXPECT_FALSE(TheDUnitSign.SetSheet(kind, Sheet(20, 10), 20)) << kind;
    }
    EXPECT_EQ(0, TheDUnitSign.Queued());
    EXPECT_EQ(0, At(5, 5));
}

} // namespace
