/*
 * Feeds short hand-made voices through the mixer and compares the 16-bit stereo output with
 * numbers worked out beforehand. A test fills a Voice with bytes, a format and a playing flag,
 * adds its address to a new Mixer and mixes through MixFrames. Mixing also writes to the voice:
 * its position moves on and playing drops when a one-shot runs out, so some tests look at the
 * voice afterwards. A source rate of 22050 equals the output rate, giving one output frame per
 * source frame.
 */
#include "host/Mixer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

using host::Mixer;
using host::Voice;

namespace {

// Stores samples low byte first, the order the mixer reads: 0x1234 becomes 34 12.
std::shared_ptr<std::vector<uint8_t>> Bytes16(const std::vector<int16_t>& samples) {
    auto data = std::make_shared<std::vector<uint8_t>>(samples.size() * 2);
    for (size_t i = 0; i < samples.size(); ++i) {
        (*data)[2 * i] = static_cast<uint8_t>(samples[i] & 0xFF);
        (*data)[2 * i + 1] = static_cast<uint8_t>((samples[i] >> 8) & 0xFF);
    }
    return data;
}

// The buffer starts at 12345 rather than zero, so a frame that Mix skips or merely adds to shows
// up as a wrong value.
std::vector<int16_t> MixFrames(Mixer& mixer, int frames) {
    std::vector<int16_t> out(static_cast<size_t>(frames) * 2, 12345);
    mixer.Mix(out.data(), frames);
    return out;
}

} // namespace

TEST(Mixer, VolumeScalesFullScaleSquareWave) {
    struct Case {
        int32_t volume;
        double expected; // fraction of full scale
    };
    // Volume counts hundredths of a decibel, so the fraction is 10^(volume / 2000): -600 gives
    // about 0.501 and turns 32767 into roughly 16422. At -10000 silence is expected.
    const Case cases[] = {
        {0, 1.0}, {-600, std::pow(10.0, -0.3)}, {-2000, 0.1}, {-6000, 0.001}, {-10000, 0.0}};
    for (const Case& c : cases) {
        std::vector<int16_t> square;
        for (int i = 0; i < 400; ++i)
            square.push_back((i / 20) % 2 ? -32767 : 32767);
        Voice v;
        v.data = Bytes16(square);
        v.format = {1, 16, 22050};
        v.playing = true;
        v.gain = host::GainFromVolume(c.volume);
        Mixer mixer;
        mixer.Add(&v);
        auto out = MixFrames(mixer, 400);
        for (int i = 0; i < 400; ++i) {
            double want = (square[i] > 0 ? 32767.0 : -32767.0) * c.expected;
            ASSERT_NEAR(out[2 * i], want, 1.0) << "volume " << c.volume << " frame " << i;
            ASSERT_EQ(out[2 * i], out[2 * i + 1]) << "mono goes to both sides";
        }
    }
}

TEST(Mixer, ConvertsSourceFormats) {
    struct Case {
        int channels, bits;
        std::vector<uint8_t> frame;
        int16_t left, right;
    };
    // 8-bit samples are unsigned around 128 and scale by 256: 255 gives 127 * 256 = 32512, and 64
    // gives -16384. 16-bit ones are signed, low byte first.
    const Case cases[] = {
        {1, 8, {255}, 32512, 32512},
        {1, 8, {0}, -32768, -32768},
        {1, 8, {128}, 0, 0},
        {2, 8, {192, 64}, 16384, -16384},
        {1, 16, {0x34, 0x12}, 0x1234, 0x1234},
        {2, 16, {0x00, 0x80, 0xFF, 0x7F}, -32768, 32767},
    };
    for (const Case& c : cases) {
        Voice v;
        v.data = std::make_shared<std::vector<uint8_t>>(c.frame);
        v.format = {c.channels, c.bits, 22050};
        v.playing = true;
        Mixer mixer;
        mixer.Add(&v);
        auto out = MixFrames(mixer, 2);
        EXPECT_EQ(out[0], c.left) << c.channels << "ch " << c.bits << "-bit";
        EXPECT_EQ(out[1], c.right) << c.channels << "ch " << c.bits << "-bit";
        EXPECT_EQ(out[2], 0) << "silence after a one-shot voice ends";
        EXPECT_FALSE(v.playing);
    }
}

TEST(Mixer, ResamplesToOutputRate) {
    std::vector<int16_t> ramp = {0, 1000, 2000, 3000, 4000};
    struct Case {
        uint32_t rate;
        Mixer::Resampling mode;
        std::vector<int16_t> expected; // left channel
    };
    // Rate 11025 moves half a source frame per output frame. At position 0.5 Nearest still takes
    // frame 0, while Linear gives 500, halfway to 1000. Rate 44100 moves two frames, so the
    // five-frame ramp is used up after three.
    const Case cases[] = {
        {11025, Mixer::Resampling::Nearest, {0, 0, 1000, 1000, 2000, 2000}},
        {11025, Mixer::Resampling::Linear, {0, 500, 1000, 1500, 2000, 2500}},
        {44100, Mixer::Resampling::Linear, {0, 2000, 4000, 0, 0, 0}},
        {22050, Mixer::Resampling::Linear, {0, 1000, 2000, 3000, 4000, 0}},
    };
    for (const Case& c : cases) {
        Voice v;
        v.data = Bytes16(ramp);
        v.format = {1, 16, c.rate};
        v.playing = true;
        Mixer mixer;
        mixer.SetResampling(c.mode);
        mixer.Add(&v);
        auto out = MixFrames(mixer, 6);
        for (size_t i = 0; i < c.expected.size(); ++i)
            EXPECT_EQ(out[2 * i], c.expected[i]) << "rate " << c.rate << " frame " << i;
    }
}

TEST(Mixer, SumsVoicesAndClips) {
    Voice a, b;
    a.data = Bytes16({30000, -30000, 1000});
    b.data = Bytes16({30000, -30000, -400});
    a.format = b.format = {1, 16, 22050};
    a.playing = b.playing = true;
    Mixer mixer;
    mixer.Add(&a);
    mixer.Add(&b);
    auto out = MixFrames(mixer, 3);
    // 60000 is held at the 16-bit limit instead of wrapping round to -5536.
    EXPECT_EQ(out[0], 32767);
    EXPECT_EQ(out[2], -32768);
    EXPECT_EQ(out[4], 600);
}

TEST(Mixer, LoopingWrapsAndOneShotEndsAtItsSize) {
    // Five bytes of 16-bit mono: two whole frames and a stray byte that is never played.
    Voice loop, once;
    auto data = std::make_shared<std::vector<uint8_t>>(std::vector<uint8_t>{0x10, 0, 0x20, 0, 0x99});
    loop.data = once.data = data;
    loop.format = once.format = {1, 16, 22050};
    loop.playing = once.playing = true;
    loop.looping = true;
    Mixer mixer;
    mixer.Add(&loop);
    auto out = MixFrames(mixer, 5);
    const int16_t expected[] = {0x10, 0x20, 0x10, 0x20, 0x10};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(out[2 * i], expected[i]);
    EXPECT_TRUE(loop.playing);
    // Five frames of a two-frame loop end on frame 5 mod 2 = 1, which is byte 2.
    EXPECT_EQ(loop.BytePosition(), 2u);

    Mixer second;
    second.Add(&once);
    MixFrames(second, 1);
    EXPECT_EQ(once.BytePosition(), 2u);
    MixFrames(second, 1);
    EXPECT_FALSE(once.playing) << "the last frame played ends the voice";
    EXPECT_EQ(once.BytePosition(), 5u) << "an ended one-shot reports its whole size";
}
