/*
 * Exercises the DirectSound interface without a sound card, by pulling mixed output from the
 * headless backend. A typical test creates a buffer, fills it through Lock and Unlock, starts it,
 * pulls a number of stereo frames, and then checks the samples or the play position. Playback
 * moves on by the frames pulled and not by the clock, so the expected positions are exact. The
 * fixture holds the single device and a list of buffers, which it releases before the device.
 */
#include "host/DSound.h"
#include "host/headless/HeadlessBackend.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

// Derives the two dependent fields, so that a test breaks them only on purpose. Stereo 16-bit at
// 22050 Hz gives a block of 4 bytes and 88200 bytes a second.
WAVEFORMATEX Format(WORD channels, DWORD rate, WORD bits) {
    WORD align = static_cast<WORD>(channels * bits / 8);
    return WAVEFORMATEX{WAVE_FORMAT_PCM, channels, rate, rate * align, align, bits, 0};
}

// Each test gets a device of its own at priority level. A failed assertion in SetUp skips the test
// body but still runs TearDown, which therefore has to cope with a device that was not created.
class DSoundTest : public ::testing::Test {
protected:
    void SetUp() override {
        host::GetBackend();
        headless = host::Headless();
        ASSERT_NE(headless, nullptr);
        ASSERT_EQ(DirectSoundCreate(nullptr, &ds, nullptr), DS_OK);
        ASSERT_EQ(ds->SetCooperativeLevel(nullptr, DSSCL_PRIORITY), DS_OK);
    }
    void TearDown() override {
        // Each list entry stands for one reference. A test that releases a buffer itself must also
        // take it off the list, or it would be released twice.
        for (auto* b : buffers)
            b->Release();
        if (ds)
            ds->Release();
    }

    // The fixture keeps ownership of the returned buffer, so callers do not release it. The format
    // is taken by value, which gives the description a local copy to point to during the call. The
    // default flags include volume control; a test that wants a buffer without it passes its own.
    IDirectSoundBuffer* Make(WAVEFORMATEX format, DWORD bytes,
                             DWORD caps = DSBCAPS_STATIC | DSBCAPS_CTRLVOLUME) {
        DSBUFFERDESC desc{};
        desc.dwSize = 36;
        desc.dwFlags = caps;
        desc.dwBufferBytes = bytes;
        desc.lpwfxFormat = &format;
        IDirectSoundBuffer* b = nullptr;
        EXPECT_EQ(ds->CreateSoundBuffer(&desc, &b, nullptr), DS_OK);
        if (b)
            buffers.push_back(b);
        return b;
    }

    // A lock that runs past the end of the buffer comes back as two regions, the second at the
    // start of the buffer. The bytes are split in the same order: the first n1 go to p1 and the
    // rest to p2.
    static void Write(IDirectSoundBuffer* b, DWORD offset, const std::vector<uint8_t>& bytes) {
        void *p1 = nullptr, *p2 = nullptr;
        DWORD n1 = 0, n2 = 0;
        ASSERT_EQ(b->Lock(offset, static_cast<DWORD>(bytes.size()), &p1, &n1, &p2, &n2, 0), DS_OK);
        std::memcpy(p1, bytes.data(), n1);
        if (n2)
            std::memcpy(p2, bytes.data() + n1, n2);
        ASSERT_EQ(b->Unlock(p1, n1, p2, n2), DS_OK);
    }

    static void Write16(IDirectSoundBuffer* b, const std::vector<int16_t>& samples) {
        std::vector<uint8_t> bytes(samples.size() * 2);
        std::memcpy(bytes.data(), samples.data(), bytes.size()); // the test machine is little-endian too
        Write(b, 0, bytes);
    }

    // Returns interleaved stereo, so frame i has its left sample at 2 * i and its right one just
    // after. Each call also moves the playing buffers on, which makes the number and order of
    // calls part of a test.
    std::vector<int16_t> Pull(int frames) {
        std::vector<int16_t> out(static_cast<size_t>(frames) * 2);
        headless->MixAudio(out.data(), frames);
        return out;
    }

    // Returns the play cursor in bytes; the write cursor is fetched but not checked.
    static DWORD Position(IDirectSoundBuffer* b) {
        DWORD play = 0, write = 0;
        EXPECT_EQ(b->GetCurrentPosition(&play, &write), DS_OK);
        return play;
    }

    host::HeadlessBackend* headless = nullptr;
    IDirectSound* ds = nullptr;
    std::vector<IDirectSoundBuffer*> buffers;
};

} // namespace

TEST_F(DSoundTest, OneDeviceOwnsTheAudioOutput) {
    EXPECT_TRUE(headless->AudioOpen());
    EXPECT_EQ(headless->AudioRate(), 22050);
    IDirectSound* second = nullptr;
    EXPECT_EQ(DirectSoundCreate(nullptr, &second, nullptr), DSERR_ALLOCATED);
    EXPECT_EQ(second, nullptr);
    ds->Release();
    // Cleared at once, so that TearDown does not release the old device again if creating the new
    // one fails.
    ds = nullptr;
    EXPECT_FALSE(headless->AudioOpen());
    ASSERT_EQ(DirectSoundCreate(nullptr, &ds, nullptr), DS_OK);
}

// SetUp has already asked for priority, so the first SetFormat succeeds. The level is then lowered
// on the same device, and the same call with the same format must be refused.
TEST_F(DSoundTest, PrimaryBufferNeedsPriorityToSetItsFormat) {
    DSBUFFERDESC desc{};
    desc.dwSize = 36;
    desc.dwFlags = DSBCAPS_PRIMARYBUFFER;
    IDirectSoundBuffer* primary = nullptr;
    ASSERT_EQ(ds->CreateSoundBuffer(&desc, &primary, nullptr), DS_OK);
    buffers.push_back(primary);
    WAVEFORMATEX f = Format(2, 22050, 16);
    EXPECT_EQ(primary->SetFormat(&f), DS_OK);
    EXPECT_EQ(primary->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    WAVEFORMATEX got{};
    DWORD written = 0;
    ASSERT_EQ(primary->GetFormat(&got, sizeof got, &written), DS_OK);
    // 18 bytes is the full WAVEFORMATEX, including the trailing size field.
    EXPECT_EQ(written, 18u);
    EXPECT_EQ(got.nAvgBytesPerSec, 88200u);
    EXPECT_EQ(got.nBlockAlign, 4);
    ASSERT_EQ(ds->SetCooperativeLevel(nullptr, DSSCL_NORMAL), DS_OK);
    EXPECT_EQ(primary->SetFormat(&f), DSERR_PRIOLEVELNEEDED);
}

TEST_F(DSoundTest, RefusesBadBufferDescriptions) {
    struct Case {
        const char* what;
        WAVEFORMATEX format;
        DWORD bytes;
        HRESULT expected;
    };
    // Stereo 16-bit needs a block of 4 bytes, so 2 contradicts the other fields. Each format case
    // spoils one property and leaves the rest consistent, so the refusal can be traced to that
    // property.
    WAVEFORMATEX badAlign = Format(2, 22050, 16);
    badAlign.nBlockAlign = 2;
    WAVEFORMATEX badAvg = Format(1, 22050, 16);
    badAvg.nAvgBytesPerSec = 0;
    WAVEFORMATEX adpcm = Format(1, 22050, 16);
    adpcm.wFormatTag = 2;
    const Case cases[] = {
        {"24-bit", Format(1, 22050, 24), 1000, DSERR_BADFORMAT},
        {"three channels", Format(3, 22050, 16), 1000, DSERR_BADFORMAT},
        {"rate 50", Format(1, 50, 16), 1000, DSERR_BADFORMAT},
        {"block align", badAlign, 1000, DSERR_BADFORMAT},
        {"average bytes", badAvg, 1000, DSERR_BADFORMAT},
        {"not PCM", adpcm, 1000, DSERR_BADFORMAT},
        {"too small", Format(1, 22050, 16), 3, DSERR_INVALIDPARAM},
    };
    for (const Case& c : cases) {
        DSBUFFERDESC desc{};
        desc.dwSize = 36;
        desc.dwFlags = DSBCAPS_STATIC;
        desc.dwBufferBytes = c.bytes;
        WAVEFORMATEX f = c.format;
        desc.lpwfxFormat = &f;
        // Starts as a non-null dummy that is never dereferenced, so the null check below proves
        // that the failed call cleared it.
        IDirectSoundBuffer* b = reinterpret_cast<IDirectSoundBuffer*>(1);
        EXPECT_EQ(ds->CreateSoundBuffer(&desc, &b, nullptr), c.expected) << c.what;
        EXPECT_EQ(b, nullptr) << c.what;
    }
}

TEST_F(DSoundTest, PlayPositionsAreBytesOfTheSourceFormat) {
    struct Case {
        WORD channels;
        DWORD rate;
        WORD bits;
        int pulled;     // output frames
        DWORD position; // source bytes
    };
    // Output runs at 22050 Hz, and a position is the source frames consumed times the source block
    // size. In the last case 2205 output frames are a tenth of a second, which is 800 frames at
    // 8000 Hz, or 3200 bytes at 4 bytes each.
    const Case cases[] = {
        {1, 22050, 16, 100, 200}, {2, 22050, 16, 100, 400}, {1, 22050, 8, 333, 333},
        {2, 11025, 8, 100, 100},  {1, 44100, 16, 100, 400}, {2, 8000, 16, 2205, 3200},
    };
    for (const Case& c : cases) {
        // 40000 bytes is far more than any case plays, so no buffer reaches its end and the
        // position stays a plain product.
        IDirectSoundBuffer* b = Make(Format(c.channels, c.rate, c.bits), 40000);
        ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
        Pull(c.pulled);
        EXPECT_EQ(Position(b), c.position) << c.channels << "ch " << c.rate << " Hz " << c.bits << "-bit";
        b->Stop();
        Pull(50);
        EXPECT_EQ(Position(b), c.position) << "a stopped buffer keeps its position";
    }
}

TEST_F(DSoundTest, LoopingWrapsAndOneShotStopsAtTheEnd) {
    IDirectSoundBuffer* loop = Make(Format(1, 22050, 16), 1000);
    IDirectSoundBuffer* once = Make(Format(1, 22050, 16), 1000);
    ASSERT_EQ(loop->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    ASSERT_EQ(once->Play(0, 0, 0), DS_OK);
    Pull(700);
    EXPECT_EQ(Position(loop), 400u) << "700 frames into 500 is 200 frames past the wrap";
    EXPECT_EQ(Position(once), 1000u) << "the end of a one-shot buffer is its size";
    // A finished one-shot buffer reports its size, 1000, as its position, yet 1000 is not accepted
    // as a position to set: valid offsets end at 999.
    ASSERT_EQ(once->SetCurrentPosition(600), DS_OK);
    EXPECT_EQ(Position(once), 600u);
    EXPECT_EQ(once->SetCurrentPosition(1000), DSERR_INVALIDPARAM);
}

TEST_F(DSoundTest, LockWrapsIntoTwoRegions) {
    IDirectSoundBuffer* b = Make(Format(1, 22050, 8), 100);
    void *p1 = nullptr, *p2 = nullptr;
    DWORD n1 = 0, n2 = 0;
    // Of the 50 bytes from offset 80 in a 100-byte buffer, 20 fit before the end and the other 30
    // wrap to the start.
    ASSERT_EQ(b->Lock(80, 50, &p1, &n1, &p2, &n2, 0), DS_OK);
    EXPECT_EQ(n1, 20u);
    EXPECT_EQ(n2, 30u);
    ASSERT_NE(p2, nullptr);
    std::memset(p1, 200, n1);
    std::memset(p2, 50, n2);
    ASSERT_EQ(b->Unlock(p1, n1, p2, n2), DS_OK);
    // A lock may not be longer than the buffer, and its offset must lie inside it, so 100 is
    // already one too far. Both are refused, not wrapped.
    EXPECT_EQ(b->Lock(0, 101, &p1, &n1, &p2, &n2, 0), DSERR_INVALIDPARAM);
    EXPECT_EQ(b->Lock(100, 1, &p1, &n1, &p2, &n2, 0), DSERR_INVALIDPARAM);

    // The source is at the output rate, so each output frame is one source byte. Unsigned 8-bit
    // samples centre on 128 and are scaled by 256: 50 gives -19968, 200 gives 18432 and an
    // untouched 0 gives -32768. Frames 0 to 29 hold the wrapped part and 80 to 99 the first part.
    ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
    auto out = Pull(100);
    EXPECT_EQ(out[0], (50 - 128) * 256) << "the wrapped part went to the start";
    EXPECT_EQ(out[2 * 29], (50 - 128) * 256);
    EXPECT_EQ(out[2 * 30], -32768) << "untouched bytes stay zero bytes";
    EXPECT_EQ(out[2 * 80], (200 - 128) * 256);
    EXPECT_EQ(out[2 * 99], (200 - 128) * 256);
}

TEST_F(DSoundTest, DuplicatesShareSamplesNotPositions) {
    IDirectSoundBuffer* original = Make(Format(1, 22050, 16), 200);
    IDirectSoundBuffer* dup = nullptr;
    ASSERT_EQ(ds->DuplicateSoundBuffer(original, &dup), DS_OK);
    buffers.push_back(dup);
    std::vector<int16_t> samples(100);
    for (int i = 0; i < 100; ++i)
        samples[i] = static_cast<int16_t>(i * 100);
    Write16(original, samples); // written after duplicating: the copy must hear it

    ASSERT_EQ(dup->Play(0, 0, 0), DS_OK);
    auto out = Pull(50);
    for (int i = 0; i < 50; ++i)
        ASSERT_EQ(out[2 * i], samples[i]);
    EXPECT_EQ(Position(dup), 100u);
    EXPECT_EQ(Position(original), 0u) << "the original did not move";

    // The original was created first, so it is the first entry in the list. The duplicate carries
    // on from sample 50, which shows that releasing the original affects neither the shared
    // samples nor the duplicate's position.
    original->Release();
    buffers.erase(buffers.begin());
    out = Pull(50);
    for (int i = 0; i < 50; ++i)
        ASSERT_EQ(out[2 * i], samples[50 + i]) << "the samples outlive the original";
}

TEST_F(DSoundTest, VolumeIsInHundredthsOfADecibel) {
    IDirectSoundBuffer* b = Make(Format(1, 22050, 16), 200);
    Write16(b, std::vector<int16_t>(100, 32767));
    ASSERT_EQ(b->SetVolume(-600), DS_OK);
    LONG v = 0;
    ASSERT_EQ(b->GetVolume(&v), DS_OK);
    EXPECT_EQ(v, -600);
    ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
    auto out = Pull(10);
    // -600 is -6 dB, an amplitude factor of 10 to the power -6/20, about 0.501, so full scale
    // comes out near 16422. The tolerance of 1 allows for rounding.
    EXPECT_NEAR(out[0], 32767 * std::pow(10.0, -0.3), 1.0);
    // Zero is full volume and the top of the range, -10000 the bottom; the two calls step just
    // outside either end.
    EXPECT_EQ(b->SetVolume(1), DSERR_INVALIDPARAM);
    EXPECT_EQ(b->SetVolume(-10001), DSERR_INVALIDPARAM);

    IDirectSoundBuffer* fixed = Make(Format(1, 22050, 16), 200, DSBCAPS_STATIC);
    EXPECT_EQ(fixed->SetVolume(-100), DSERR_CONTROLUNAVAIL);
}
