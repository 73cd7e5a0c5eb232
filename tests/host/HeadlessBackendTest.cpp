/*
 * Checks the headless back end by itself: the last frame it keeps, its clock, its injected input
 * and its audio callback. Each test makes its own object, so clock and frame count start at zero
 * and nothing carries over. Outside an automatic run time passes only through AdvanceClock; in
 * one, frames move the clock and, at the limit, ask the program to close.
 */
#include "host/headless/HeadlessBackend.h"

#include <gtest/gtest.h>

#include <vector>

TEST(HeadlessBackend, KeepsTheLastFrameWithoutItsPitch) {
    host::HeadlessBackend b;
    std::vector<uint8_t> pixels = {1, 2, 3, 99, 4, 5, 6, 99}; // 3 x 2, pitch 4
    uint32_t palette[256] = {};
    palette[5] = 0x00FF8000;
    b.Present(pixels.data(), 4, 3, 2, palette);
    EXPECT_EQ(1u, b.FrameCount());
    EXPECT_EQ(3, b.LastFrame().width);
    EXPECT_EQ(2, b.LastFrame().height);
    // The padding bytes 99 are gone: rows are stored packed at the width.
    EXPECT_EQ((std::vector<uint8_t>{1, 2, 3, 4, 5, 6}), b.LastFrame().pixels);
    EXPECT_EQ(0x00FF8000u, b.LastFrame().palette[5]);
    b.Present(pixels.data(), 2, 3, 2, palette); // a pitch below the width is refused
    EXPECT_EQ(1u, b.FrameCount());
}

TEST(HeadlessBackend, TheClockMovesOnlyWhenTold) {
    host::HeadlessBackend b;
    EXPECT_EQ(0u, b.Ticks());
    uint32_t palette[256] = {};
    uint8_t pixel = 0;
    b.Present(&pixel, 1, 1, 1, palette);
    EXPECT_EQ(0u, b.Ticks());
    b.AdvanceClock(40);
    EXPECT_EQ(40u, b.Ticks());
}

TEST(HeadlessBackend, AnAutomaticRunPacesTheClockByFramesAndClosesTheWindow) {
    host::HeadlessBackend b;
    b.SetAutoRun(3);
    uint32_t palette[256] = {};
    uint8_t pixel = 0;
    std::vector<MSG> input;
    for (int i = 0; i < 2; ++i)
        b.Present(&pixel, 1, 1, 1, palette);
    b.PumpEvents(input);
    EXPECT_TRUE(input.empty());
    // The times fit the frame count times 1000 / 60, rounded down: 16, 33, 50. Adding 16 for each
    // frame would reach only 32 here.
    EXPECT_EQ(33u, b.Ticks());
    b.Present(&pixel, 1, 1, 1, palette);
    EXPECT_EQ(50u, b.Ticks());
    b.PumpEvents(input);
    ASSERT_EQ(1u, input.size());
    EXPECT_EQ(static_cast<UINT>(WM_CLOSE), input[0].message);
    b.Present(&pixel, 1, 1, 1, palette);
    b.PumpEvents(input);
    // PumpEvents appends, and the list was not cleared, so a second WM_CLOSE would show as size 2.
    EXPECT_EQ(1u, input.size()); // asked once
}

TEST(HeadlessBackend, WaitingForInputInAnAutomaticRunLetsAFramePass) {
    // A program that only waits (switched away) still sees its clock move and its frame limit end it.
    host::HeadlessBackend b;
    b.WaitEvents(-1);
    EXPECT_EQ(0u, b.Ticks()); // outside an automatic run only the test moves the clock
    b.SetAutoRun(2);
    b.WaitEvents(-1);
    EXPECT_EQ(16u, b.Ticks());
    b.InjectMessage({nullptr, WM_KEYDOWN, 'A', 1, 0, {0, 0}});
    b.WaitEvents(-1); // input is waiting: no time passes
    EXPECT_EQ(16u, b.Ticks());
    std::vector<MSG> input;
    b.PumpEvents(input);
    // The key has been taken, so this wait passes as the second frame and reaches the limit.
    b.WaitEvents(-1);
    EXPECT_EQ(33u, b.Ticks());
    input.clear();
    b.PumpEvents(input);
    ASSERT_EQ(1u, input.size());
    EXPECT_EQ(static_cast<UINT>(WM_CLOSE), input[0].message);
}

TEST(HeadlessBackend, InjectedInputIsStampedWithTheClock) {
    host::HeadlessBackend b;
    b.AdvanceClock(1234);
    b.InjectMessage({nullptr, WM_KEYDOWN, VK_F12, 1, 7, {0, 0}});
    std::vector<MSG> input;
    b.PumpEvents(input);
    ASSERT_EQ(1u, input.size());
    // The clock has replaced the time 7 given in the message.
    EXPECT_EQ(1234u, input[0].time);
    input.clear();
    b.PumpEvents(input);
    EXPECT_TRUE(input.empty());
}

TEST(HeadlessBackend, MixesAudioThroughTheCallbackOnlyWhileOpen) {
    host::HeadlessBackend b;
    // Filled with 9 so that written silence differs from an untouched buffer. Four frames are
    // eight samples, two for each frame.
    int16_t frames[8] = {9, 9, 9, 9, 9, 9, 9, 9};
    b.MixAudio(frames, 4);
    EXPECT_EQ(0, frames[7]); // closed: silence
    int calls = 0;
    ASSERT_TRUE(b.OpenAudio(22050, [&](int16_t* out, int n) {
        ++calls;
        for (int i = 0; i < n * 2; ++i)
            out[i] = static_cast<int16_t>(i + 1);
    }));
    EXPECT_EQ(22050, b.AudioRate());
    b.MixAudio(frames, 4);
    EXPECT_EQ(1, calls);
    EXPECT_EQ(8, frames[7]);
    b.CloseAudio();
    EXPECT_FALSE(b.AudioOpen());
    b.MixAudio(frames, 4);
    // After CloseAudio the callback must not run again; the one here refers to local variables of
    // the test.
    EXPECT_EQ(1, calls);
}
