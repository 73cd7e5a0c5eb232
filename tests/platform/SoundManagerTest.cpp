/*
 * Tests starting, stopping, mixing and streaming of sounds against a headless device whose output
 * can be examined sample by sample. A static sound plays through copies chained from its record's
 * next pointer, each taking one pool record until it ends or is stopped; a streamed sound plays on
 * its own record and refills a ring buffer half by half. Run moves the audio forward, so ends,
 * notices and refills are checked after it, while AdvanceClock moves time for the start interval.
 * Two wrapper classes stand in for a device whose copies fail to start.
 */
#include "support/SoundFixture.h"

#include <cmath>

using namespace wavefixture;

namespace {

constexpr uint32_t kShort = 2205; // 0.1 s

// A device whose duplicates refuse to play, around the real one.
class RefusingBuffer final : public IDirectSoundBuffer {
public:
    // Takes over the caller's reference to inner without adding one, so the wrapper and the buffer
    // inside it share a single count.
    explicit RefusingBuffer(IDirectSoundBuffer* inner) : inner_(inner) {}
    ULONG AddRef() override { return inner_->AddRef(); }
    ULONG Release() override {
        ULONG left = inner_->Release();
        // The count was taken into left beforehand, because members must not be touched after the
        // wrapper deletes itself.
        if (left == 0)
            delete this;
        return left;
    }
    HRESULT GetCurrentPosition(DWORD* p, DWORD* w) override { return inner_->GetCurrentPosition(p, w); }
    HRESULT GetFormat(WAVEFORMATEX* f, DWORD n, DWORD* w) override { return inner_->GetFormat(f, n, w); }
    HRESULT GetVolume(LONG* v) override { return inner_->GetVolume(v); }
    HRESULT Lock(DWORD o, DWORD b, void** p1, DWORD* n1, void** p2, DWORD* n2, DWORD f) override {
        return inner_->Lock(o, b, p1, n1, p2, n2, f);
    }
    // The one call that does not reach the inner buffer; a copy can be created and set up, and
    // fails only when it is started.
    HRESULT Play(DWORD, DWORD, DWORD) override { return DSERR_INVALIDCALL; }
    HRESULT SetCurrentPosition(DWORD p) override { return inner_->SetCurrentPosition(p); }
    HRESULT SetFormat(const WAVEFORMATEX* f) override { return inner_->SetFormat(f); }
    HRESULT SetVolume(LONG v) override { return inner_->SetVolume(v); }
    HRESULT Stop() override { return inner_->Stop(); }
    HRESULT Unlock(void* p1, DWORD n1, void* p2, DWORD n2) override { return inner_->Unlock(p1, n1, p2, n2); }

private:
    IDirectSoundBuffer* inner_;
};

class RefusingDevice final : public IDirectSound {
public:
    explicit RefusingDevice(IDirectSound* inner) : inner_(inner) {}
    // The object lives on a test's stack, so counting is a stub: Release neither deletes it nor
    // lets go of the inner device.
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    // Original buffers are passed through unwrapped. DuplicateSoundBuffer can therefore hand them
    // straight to the inner device, which knows them as its own.
    HRESULT CreateSoundBuffer(const DSBUFFERDESC* d, IDirectSoundBuffer** b, void* o) override {
        return inner_->CreateSoundBuffer(d, b, o);
    }
    HRESULT DuplicateSoundBuffer(IDirectSoundBuffer* original, IDirectSoundBuffer** dup) override {
        HRESULT hr = inner_->DuplicateSoundBuffer(original, dup);
        // Only a successful duplicate is wrapped, as a failed call gives no buffer to hold.
        if (SUCCEEDED(hr))
            *dup = new RefusingBuffer(*dup);
        return hr;
    }
    HRESULT SetCooperativeLevel(HWND w, DWORD l) override { return inner_->SetCooperativeLevel(w, l); }

private:
    IDirectSound* inner_;
};

class SoundManagerTest : public SoundFixture {};

} // namespace

TEST(SoundVolume, OneDecibelPerStepInSinglePrecision) {
    EXPECT_EQ(SoundVolumeToBuffer(100), 0);
    // Buffer volumes are hundredths of a decibel. Fifteen steps below full would be -1500, and the
    // expected value is one less in size: 100 * 15 - 1 = 1499. Full volume is exactly 0.
    EXPECT_EQ(SoundVolumeToBuffer(85), -1499);
    EXPECT_EQ(SoundVolumeToBuffer(0), -9999);
    for (int v = 0; v < 100; ++v)
        EXPECT_EQ(SoundVolumeToBuffer(v), -(100 * (100 - v) - 1)) << "volume " << v;
}

TEST_F(SoundManagerTest, StartModes) {
    struct Case {
        const char* what;
        uint32_t preFlags; // how the copies already playing were started
        int before;
        uint32_t advanceMs;
        uint32_t flags;
        uint16_t maximumCopies;
        int answer;
        int copiesAfter;
    };
    // The low three bits of flags choose the mode and 8 adds looping. An answer of 1 means the
    // mode started nothing; modes 0, 1 and 2 answer 0 when they start a sound, and 3 and 7 answer
    // 2. Restart first stops what plays, so three copies become one. The limit of 2 holds back
    // mode 3 but not mode 7, which goes on to a third copy.
    const Case cases[] = {
        {"restart stops the three playing", 7, 3, 0, 0, 100, 0, 1},
        {"restart looping", 7, 1, 0, 8, 100, 0, 1},
        {"once with none playing", 0, 0, 0, 1, 100, 0, 1},
        {"once while one plays", 7, 1, 0, 1, 100, 1, 1},
        {"interval: first start of the run", 0, 0, 100, 2, 100, 0, 1},
        {"interval: 300 ms after a start", 2, 1, 300, 2, 100, 1, 1},
        {"interval: 600 ms after a start", 2, 1, 600, 2, 100, 0, 2},
        {"copy limit not reached", 7, 1, 0, 3, 2, 2, 2},
        {"copy limit reached", 7, 2, 0, 3, 2, 1, 2},
        {"always, past the limit", 7, 2, 0, 7, 2, 2, 3},
        {"mode 4 starts nothing", 0, 0, 0, 4, 100, 1, 0},
        {"mode 5 starts nothing", 0, 0, 0, 5, 100, 1, 0},
        {"mode 6 starts nothing", 0, 0, 0, 6, 100, 1, 0},
    };
    WriteSequence("beep.wav", kShort);
    for (const Case& c : cases) {
        SoundRecord* r = Load("beep.wav", SOUND_KIND_STATIC);
        ASSERT_NE(r, nullptr);
        // The interval is in milliseconds: a start 300 after the previous one is refused, one 600
        // after it is accepted.
        r->interval = 500;
        r->maximumCopies = c.maximumCopies;
        for (int i = 0; i < c.before; ++i)
            ASSERT_NE(r->Play(c.preFlags, 0), 1) << c.what;
        // This moves the clock without mixing audio. The 0.1 s copy therefore still counts as
        // playing after 600 ms, and the interval case ends with two copies.
        headless->AdvanceClock(c.advanceMs);
        EXPECT_EQ(r->Play(c.flags, 0), c.answer) << c.what;
        EXPECT_EQ(r->copies, c.copiesAfter) << c.what;
        EXPECT_EQ(InUse(), 1u + c.copiesAfter) << c.what << ": one record per live copy";
        EXPECT_EQ(Playing(), c.copiesAfter) << c.what;
        int chain = 0;
        // The record itself is not part of the count; its copies begin at next.
        for (SoundRecord* p = r->next; p; p = p->next)
            ++chain;
        EXPECT_EQ(chain, c.copiesAfter) << c.what;
        // Stop answers how many copies it ended, which is 0 for the modes that started nothing.
        EXPECT_EQ(r->Stop(), c.copiesAfter) << c.what;
        // Each case loads a fresh record, so the start time and limits of one case cannot affect
        // the next.
        TheSoundManager.FreeRecord(r, 1);
        EXPECT_EQ(InUse(), 0u) << c.what;
    }
}

TEST_F(SoundManagerTest, CopiesEndNaturallyAndAreGivenBack) {
    WriteSequence("beep.wav", kShort);
    SoundRecord* r = Load("beep.wav", SOUND_KIND_STATIC);
    ASSERT_NE(r, nullptr);
    // The second argument comes back as the value of the notice when the copy ends. The refused
    // call below passes 0 and must leave no notice.
    EXPECT_EQ(r->Play(1, 5), 0);
    EXPECT_EQ(r->Play(1, 0), 1) << "once: one copy already plays";
    EXPECT_TRUE(Polled());
    auto out = Run(kShort + 500);
    for (uint32_t i = 0; i < kShort; ++i)
        ASSERT_EQ(out[2 * i], Sequence(i));
    // Ten frames past the end of the wave the output must be silent, not a repeat of the start.
    EXPECT_EQ(out[2 * (kShort + 10)], 0);
    EXPECT_EQ(r->copies, 0);
    EXPECT_EQ(InUse(), 1u);
    EXPECT_EQ(Playing(), 0);
    EXPECT_FALSE(Polled()) << "polled exactly while something plays";
    EXPECT_EQ(Notices(), std::vector<LPARAM>{5});
    EXPECT_EQ(r->Play(1, 0), 0) << "once starts again after the copy ended";
}

TEST_F(SoundManagerTest, CopyLimitFreesUpWhenCopiesEnd) {
    WriteSequence("beep.wav", kShort);
    SoundRecord* r = Load("beep.wav", SOUND_KIND_STATIC);
    // The loaded default limit is 100, and even the first copy answers 2 in this mode.
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(r->Play(3, 0), 2);
    EXPECT_EQ(r->Play(3, 0), 1) << "the 101st overlapping copy";
    EXPECT_EQ(r->copies, 100);
    // A hundred loud copies clip instead of wrapping around.
    auto out = Run(10);
    EXPECT_EQ(out[2 * 1], -32768);
    // The ten frames already run and these 2205 together pass the end of the wave, so the whole
    // chain is given back and a new start is accepted.
    Run(kShort);
    EXPECT_EQ(r->copies, 0);
    EXPECT_EQ(r->Play(3, 0), 2);
}

TEST_F(SoundManagerTest, LoopingCopyPlaysUntilStopped) {
    WriteSequence("loop.wav", kShort);
    SoundRecord* r = Load("loop.wav", SOUND_KIND_STATIC);
    ASSERT_EQ(r->Play(8, 9), 0);
    // The run covers 6715 frames and wraps at 2205, 4410 and 6615, which accounts for the three
    // notices.
    auto out = Run(3 * kShort + 100);
    for (uint32_t i = 0; i < 3 * kShort + 100; ++i)
        ASSERT_EQ(out[2 * i], Sequence(i % kShort)) << i;
    EXPECT_EQ(Playing(), 1);
    EXPECT_EQ(r->copies, 1);
    EXPECT_EQ(Notices().size(), 3u) << "one notice per wrap";
    EXPECT_EQ(r->Stop(), 1);
    EXPECT_EQ(r->copies, 0);
    EXPECT_EQ(Playing(), 0);
    EXPECT_FALSE(Polled());
    EXPECT_EQ(InUse(), 1u);
    // Silence after Stop shows that the looping buffer itself was halted, not just removed from
    // the list.
    out = Run(100);
    EXPECT_EQ(out[50], 0);
}

TEST_F(SoundManagerTest, RefusedCopyIsFreedAndNotCounted) {
    WriteSequence("beep.wav", kShort);
    SoundRecord* r = Load("beep.wav", SOUND_KIND_STATIC);
    IDirectSound* real = SoundDevice;
    // The wave was loaded before the swap, so its original buffer belongs to the real device. The
    // wrapper is a local object, and SoundDevice must be set back before it goes out of scope.
    RefusingDevice refusing(real);
    SoundDevice = &refusing;
    EXPECT_EQ(r->Play(7, 0), 2) << "the answer of the mode";
    // The answer tells what the mode decided, not whether the device played, so 0 and 2 are
    // returned although no copy survives.
    EXPECT_EQ(r->Play(1, 0), 0);
    EXPECT_EQ(r->Play(1, 0), 0) << "once is not blocked by a copy that never played";
    SoundDevice = real;
    EXPECT_EQ(r->copies, 0);
    EXPECT_EQ(r->next, nullptr);
    EXPECT_EQ(InUse(), 1u);
    EXPECT_EQ(Playing(), 0);
    EXPECT_FALSE(Polled());
}

TEST_F(SoundManagerTest, EnableAndVolume) {
    WriteSequence("beep.wav", kShort);
    WriteSequence("music.wav", 22050 * 3);
    SoundRecord* beep = Load("beep.wav", SOUND_KIND_STATIC);
    SoundRecord* music = Load("music.wav", SOUND_KIND_BY_LENGTH);
    ASSERT_NE(music->stream, nullptr);

    TheSoundManager.Enable(0, 1);
    // Bit 1 stands for effects and bit 2 for music. Clearing the first leaves 2, so both were on
    // at the start.
    EXPECT_EQ(TheSoundManager.enableMask, 2);
    // A switched-off kind still answers 0, so callers cannot tell from the answer that nothing is
    // heard.
    EXPECT_EQ(beep->Play(0, 0), 0);
    EXPECT_EQ(beep->copies, 0) << "effects off: nothing plays";
    EXPECT_EQ(music->Play(8, 0), 0);
    TheSoundManager.Enable(1, 1);
    ASSERT_EQ(beep->Play(8, 0), 0);
    ASSERT_EQ(Playing(), 2);

    TheSoundManager.SetVolume(85, 1);
    LONG v = 0;
    // The copy in progress is checked, not the record: a volume change must reach sounds that are
    // already playing.
    ASSERT_EQ(beep->next->buffer->GetVolume(&v), DS_OK);
    EXPECT_EQ(v, -1499);
    ASSERT_EQ(music->buffer->GetVolume(&v), DS_OK);
    EXPECT_EQ(v, 0) << "music keeps its volume";
    TheSoundManager.SetVolume(0, 2);
    ASSERT_EQ(music->buffer->GetVolume(&v), DS_OK);
    EXPECT_EQ(v, -9999);

    // Switching a kind off stops what is playing at once, besides blocking later starts.
    TheSoundManager.Enable(0, 2);
    EXPECT_EQ(music->IsPlaying(), 0);
    EXPECT_EQ(Playing(), 1) << "the effect still plays";
    EXPECT_EQ(music->Play(8, 0), 0) << "music off";
    EXPECT_EQ(music->IsPlaying(), 0);
    TheSoundManager.Enable(0, 1);
    EXPECT_EQ(beep->copies, 0);
    EXPECT_EQ(Playing(), 0);
}

TEST_F(SoundManagerTest, LoadChoosesStaticOrStreamedByLength) {
    struct Case {
        uint32_t frames;
        int kind;
        bool streamed;
    };
    // Kind 1 decides by length: 44100 frames, exactly 2 s, stay static and one frame more is
    // streamed. Kind 2 stays static beyond that length, and kind 3 streams even a short wave.
    const Case cases[] = {{kShort, 1, false}, {44100, 1, false}, {44101, 1, true},
                          {kShort, 2, false}, {44101, 2, false}, {kShort, 3, true}};
    for (const Case& c : cases) {
        WriteSequence("w.wav", c.frames);
        SoundRecord* r = Load("w.wav", c.kind);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->stream != nullptr, c.streamed) << c.frames << " frames, kind " << c.kind;
        EXPECT_STREQ(r->name, "w.wav");
        EXPECT_STREQ(r->folder, "Sound");
        EXPECT_EQ(r->maximumCopies, 100);
        EXPECT_EQ(r->bytesPerSecond, 44100u);
        TheSoundManager.FreeRecord(r, 1);
    }
    EXPECT_EQ(InUse(), 0u);
    // Streams come from a second pool, which must be full again as well once the records are
    // freed.
    EXPECT_EQ(SoundStreamPool.freeCount, SoundStreamPool.capacity);
}

TEST_F(SoundManagerTest, MissingWaveGivesNullAndEmptyRecordsAreHarmless) {
    EXPECT_EQ(Load("none.wav", SOUND_KIND_STATIC), nullptr);
    EXPECT_EQ(InUse(), 0u) << "the record taken for it went back";
    EXPECT_EQ(TheSoundManager.Play(nullptr, 0, 0), 1);
    EXPECT_EQ(TheSoundManager.StopRecord(nullptr), 0);
    EXPECT_EQ(TheSoundManager.FreeRecord(nullptr, 1), nullptr);
    EXPECT_EQ(TheSoundManager.Duplicate(nullptr), nullptr);

    WriteSequence("w.wav", kShort);
    SoundRecord* r = Load("w.wav", SOUND_KIND_STATIC);
    // A failed Reload has already dropped the old sound, yet the record stays valid and a later
    // Reload can fill it again.
    EXPECT_EQ(r->Reload("Sound", "gone.wav", SOUND_KIND_STATIC), 0);
    EXPECT_EQ(r->buffer, nullptr);
    EXPECT_EQ(r->Play(0, 0), 1) << "a record without a sound plays nothing";
    EXPECT_EQ(r->Reload("Sound", "w.wav", SOUND_KIND_STATIC), 1);
    EXPECT_EQ(r->Play(0, 0), 0);
}

TEST_F(SoundManagerTest, StreamRefillsHalfByHalfAndEnds) {
    // The ring holds two seconds in halves of 22050 frames. Play begins with seconds 0 to 2
    // loaded, so 1.5 s remain: one full refill, then half a second padded with silence, then
    // nothing.
    const uint32_t frames = 22050 * 7 / 2; // 3.5 s
    WriteSequence("music.wav", frames);
    SoundRecord* m = Load("music.wav", SOUND_KIND_BY_LENGTH);
    ASSERT_NE(m->stream, nullptr);
    EXPECT_EQ(m->bytesPerSecond, 44100u) << "the half of the ring";
    EXPECT_EQ(m->Play(0, 77), 0);
    EXPECT_EQ(m->IsPlaying(), 1);
    // The second start begins the wave again from its first frame, which the comparison of the
    // output below relies on.
    EXPECT_EQ(m->Play(0, 77), 2) << "restarted while already on the list";

    // Boundaries at 1 s (into the second half), 2 s (the wrap), 3 s and 4 s.
    std::vector<int16_t> out = Run(22050 * 3 / 2);
    // At 1.5 s only the first boundary has passed; the half just played now holds the third second
    // of the wave.
    EXPECT_TRUE(Notices().empty()) << "the first boundary read a whole half";
    auto more = Run(22050);
    out.insert(out.end(), more.begin(), more.end());
    EXPECT_EQ(Notices(), std::vector<LPARAM>{77}) << "the second boundary read half a second and silence";
    // The end of the wave has been read, but it is still waiting in the ring. The drained flag is
    // set one boundary later, when a read yields nothing at all.
    EXPECT_EQ(m->flags & SOUND_STREAM_DRAINED, 0u);
    more = Run(22050);
    out.insert(out.end(), more.begin(), more.end());
    EXPECT_EQ(m->flags & SOUND_STREAM_DRAINED, SOUND_STREAM_DRAINED) << "the third boundary read nothing";
    // At 3.5 s the last half is still being heard; stopping at the moment of draining would cut
    // playback short.
    EXPECT_EQ(m->IsPlaying(), 1);
    more = Run(22050);
    out.insert(out.end(), more.begin(), more.end());
    EXPECT_EQ(m->IsPlaying(), 0) << "the fourth boundary stopped it";
    EXPECT_EQ(Playing(), 0);
    EXPECT_FALSE(Polled());

    for (uint32_t i = 0; i < frames; ++i)
        ASSERT_EQ(out[2 * i], Sequence(i)) << "frame " << i;
    // The padding must be zeros, since the ring would otherwise repeat old samples until the stop.
    for (uint32_t i = frames; i < out.size() / 2; ++i)
        ASSERT_EQ(out[2 * i], 0) << "silence after the end, frame " << i;
}

TEST_F(SoundManagerTest, LoopingStreamContinuesWithoutAGap) {
    // The wave has 33075 frames and the ring 44100, so the first fill reaches the end and
    // continues with the first 11025 frames again.
    const uint32_t frames = 22050 * 3 / 2; // shorter than the ring: the first fill already wraps the wave
    WriteSequence("music.wav", frames);
    SoundRecord* m = Load("music.wav", 3);
    ASSERT_NE(m->stream, nullptr);
    ASSERT_EQ(m->Play(8, 0), 0);
    auto out = Run(22050 * 6, 733);
    // Six seconds hold four passes of the wave, and the ring's halves fall at different points of
    // it, so an error at either seam would show.
    for (uint32_t i = 0; i < 22050 * 6; ++i)
        ASSERT_EQ(out[2 * i], Sequence(i % frames)) << "frame " << i;
    EXPECT_EQ(m->IsPlaying(), 1);
    EXPECT_EQ(m->Stop(), 1);
    EXPECT_EQ(m->IsPlaying(), 0);
    EXPECT_FALSE(Polled());
}

TEST_F(SoundManagerTest, WaveTheDeviceRefusesIsLoggedAndPlaysNothing) {
    using namespace wavefixture;
    struct Case {
        const char* what;
        std::string bytes;
        int kind;
    };
    const std::string samples = Samples16(SequenceSamples(200));
    const Case cases[] = {
        {"24-bit samples", Wave(1, 22050, 24, std::string(600, '\x10')), SOUND_KIND_STATIC},
        {"three channels", Wave(3, 22050, 16, std::string(600, '\x10')), SOUND_KIND_STATIC},
        {"rate of 50 Hz", Wave(1, 50, 16, samples), SOUND_KIND_STATIC},
        {"streamed, 24-bit", Wave(1, 22050, 24, std::string(600, '\x10')), 0},
        {"empty data", Wave(1, 22050, 16, ""), SOUND_KIND_STATIC},
    };
    for (const Case& c : cases) {
        WriteWave("odd.wav", c.bytes);
        // The cases share one file name and therefore one log text; searching from the old end of
        // the log keeps an earlier case from satisfying this one.
        const size_t before = dir.Log().size();
        SoundRecord* r = Load("odd.wav", c.kind);
        // A wave that exists but cannot be played still gives a record without a buffer, unlike a
        // missing file, which gives null. The record must be freed like others.
        ASSERT_NE(r, nullptr) << c.what;
        EXPECT_EQ(r->buffer, nullptr) << c.what;
        EXPECT_EQ(r->Play(0, 0), 1) << c.what;
        EXPECT_NE(dir.Log().find("LoadWave Sound\\odd.wav: the sound device refuses the format", before),
                  std::string::npos)
            << c.what << "\n"
            << dir.Log();
        TheSoundManager.FreeRecord(r, 1);
    }
    EXPECT_EQ(InUse(), 0u);
}
