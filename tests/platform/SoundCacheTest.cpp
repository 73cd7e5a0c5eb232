/*
 * Follows sound records through the cache, the records embedded in larger files, and the swap file
 * used while the sound device is given up. The cache keeps names, user counts and records in step,
 * and Release gives a record back to the pool when its last user leaves. Embedded records must
 * move the file position by a predictable amount even when they are cached, damaged or unplayable,
 * because other data follows them. Suspend writes static samples to a swap file and closes the
 * device; Resume reopens it and refills the same record objects, so pointers held by callers stay
 * valid.
 */
#include "support/SoundFixture.h"

#include <cstdio>
#include <cstring>
#include <optional>

using namespace wavefixture;

namespace {

// An embedded sound record: 22 bytes of format and size, then the samples.
std::string Embedded(const std::string& samples, std::optional<int32_t> sizeField = {}, WORD bits = 16) {
    // The format takes 2 + 2 + 4 + 4 + 2 + 2 + 2 = 18 bytes and the size another 4. A given
    // sizeField replaces the true size, so a test can build a record whose header disagrees with
    // its samples.
    std::string s;
    WORD align = static_cast<WORD>(bits / 8);
    Put16(s, 1);
    Put16(s, 1);
    Put32(s, 22050);
    Put32(s, 22050u * align);
    Put16(s, align);
    Put16(s, bits);
    Put16(s, 0);
    Put32(s, static_cast<uint32_t>(sizeField.value_or(static_cast<int32_t>(samples.size()))));
    return s + samples;
}

// A swap-file slot: the whole 64-byte name, then the 64-bit position of the sound's record.
constexpr size_t kSlot = 72;
// The position takes the last 8 bytes of the 72.
constexpr size_t kSlotPosition = 64;

// Reads four bytes, lowest first. Going through uint8_t keeps a byte of 0x80 or more from being
// sign-extended into the higher bytes, and the top byte is widened to unsigned before it is
// shifted by 24.
uint32_t U32(const std::string& s, size_t at) {
    return static_cast<uint8_t>(s[at]) | (static_cast<uint8_t>(s[at + 1]) << 8) |
           (static_cast<uint8_t>(s[at + 2]) << 16) |
           (static_cast<uint32_t>(static_cast<uint8_t>(s[at + 3])) << 24);
}

class SoundCacheTest : public SoundFixture {
protected:
    // Mixes a fresh copy of the record and answers its first frames' left channel.
    std::vector<int16_t> Hear(SoundRecord* r, int frames) {
        // Flags 7 start a copy whatever else is playing. An answer of 1 would mean that nothing
        // was started.
        EXPECT_NE(r->Play(7, 0), 1);
        auto out = Run(frames);
        std::vector<int16_t> left;
        // The mixed output interleaves left and right, so frame i has its left sample at 2 * i.
        for (int i = 0; i < frames; ++i)
            left.push_back(out[2 * i]);
        // Stopping gives the copy back to the pool, so the caller's InUse counts are not
        // disturbed.
        r->Stop();
        return left;
    }
    static std::vector<int16_t> Expected(uint32_t frames) { return SequenceSamples(frames); }
};

} // namespace

TEST_F(SoundCacheTest, SharesOneRecordPerNameAndCountsUsers) {
    WriteSequence("Rain.wav", 1000);
    SoundRecord* a = TheSoundCache.Load("Sound", "Rain.wav");
    SoundRecord* b = TheSoundCache.Load("Sound", "Rain.wav");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a, b);
    // The counts sit at the same positions as the names and records: one entry with two users, not
    // two entries.
    EXPECT_EQ(TheSoundCache.counts.data[0], 2u);
    EXPECT_EQ(a->stream, nullptr) << "the cache always loads static";
    // The file name resolves ignoring case, the cache's name does not.
    SoundRecord* other = TheSoundCache.Load("Sound", "rain.wav");
    // The different spelling finds the same wave but gets its own entry and its own record.
    ASSERT_NE(other, nullptr);
    EXPECT_NE(other, a);
    EXPECT_EQ(TheSoundCache.names.count, 2);
    EXPECT_EQ(TheSoundCache.Release(other), 1);
    EXPECT_EQ(InUse(), 1u);

    // Release answers 1 when the last user leaves and the record is freed, and 0 while another
    // user remains.
    EXPECT_EQ(TheSoundCache.Release(a), 0);
    EXPECT_EQ(InUse(), 1u);
    EXPECT_EQ(TheSoundCache.Release(a), 1);
    EXPECT_EQ(InUse(), 0u);
    EXPECT_EQ(TheSoundCache.names.count, 0);
    EXPECT_EQ(TheSoundCache.counts.count, 0);
    EXPECT_EQ(TheSoundCache.records.count, 0);
    EXPECT_EQ(TheSoundCache.Release(nullptr), 0);
}

TEST_F(SoundCacheTest, EmbeddedRecordsLoadOnceAndAreAlwaysSteppedOver) {
    const std::string samples = Samples16(SequenceSamples(300));
    dir.Write("car.duf", Embedded(samples) + "NEXT" + Embedded(samples) + "TAIL");
    std::FILE* f = std::fopen("car.duf", "rb");
    ASSERT_NE(f, nullptr);
    SoundRecord* first = TheSoundCache.LoadFromFile("Sound", "engine", f);
    ASSERT_NE(first, nullptr);
    // 300 frames of 16-bit mono are 600 bytes, and 22 bytes of header precede them.
    EXPECT_EQ(std::ftell(f), 22 + 600);
    char mark[5] = {};
    ASSERT_EQ(std::fread(mark, 1, 4, f), 4u);
    EXPECT_STREQ(mark, "NEXT");
    // The name is cached, so the samples are not loaded again, yet the file must still end up at
    // the following data.
    SoundRecord* again = TheSoundCache.LoadFromFile("Sound", "engine", f);
    EXPECT_EQ(again, first);
    EXPECT_EQ(std::ftell(f), 2 * (22 + 600) + 4) << "a cached name still advances past the record";
    std::fclose(f);
    EXPECT_EQ(TheSoundCache.counts.data[0], 2u);
    EXPECT_STREQ(first->name, "engine");
    EXPECT_STREQ(first->folder, "Sound");
    EXPECT_EQ(first->dataSize, 600u);
    EXPECT_EQ(first->maximumCopies, 100);
    EXPECT_EQ(Hear(first, 300), Expected(300));
}

TEST_F(SoundCacheTest, SavedRecordReadsBackTheSame) {
    WriteSequence("horn.wav", 500);
    SoundRecord* r = Load("horn.wav", SOUND_KIND_STATIC);
    // The file is opened for writing and reading, so the record can be read back through the same
    // handle after rewind.
    std::FILE* f = std::fopen("saved.bin", "wb+");
    ASSERT_TRUE(r->SaveToFile(f));
    EXPECT_EQ(std::ftell(f), 22 + 1000);
    std::rewind(f);
    // "horn" is not in the cache yet, so this really reads the saved bytes instead of answering an
    // existing record.
    SoundRecord* back = TheSoundCache.LoadFromFile("Sound", "horn", f);
    std::fclose(f);
    ASSERT_NE(back, nullptr);
    std::string bytes = dir.Read("saved.bin");
    // Bytes 18 to 21 are compared with themselves here; only the 18 format bytes are tested. The
    // size is checked on the next line.
    EXPECT_EQ(bytes.substr(0, 22), Embedded("").substr(0, 18) + bytes.substr(18, 4));
    EXPECT_EQ(U32(bytes, 18), 1000u);
    EXPECT_EQ(Hear(back, 500), Expected(500));
    EXPECT_FALSE(r->SaveToFile(nullptr));
    EXPECT_NE(dir.Log().find("ERROR::Can't to Open File horn.wav !!\n"), std::string::npos);
}

TEST_F(SoundCacheTest, BadEmbeddedRecordsAreRefusedAndSkipped) {
    struct Case {
        const char* what;
        std::string bytes;
        long end; // where the file is left
        const char* log;
    };
    const std::string samples(40, '\x11');
    // The end column follows from the header. An impossible size leaves the file right after 22
    // bytes, a cut header leaves it at its 10 available bytes, and a well-sized record in a
    // refused format is passed whole, at 22 + 60 = 82.
    const Case cases[] = {
        {"size past the end of the file", Embedded(samples, 4000), 22, "4000 bytes of samples"},
        {"negative size", Embedded(samples, -5), 22, "-5 bytes of samples"},
        {"header cut short", Embedded("").substr(0, 10), 10, "header cut short"},
        {"format the device refuses", Embedded(std::string(60, '\x22'), {}, 24) + "X", 82,
         "ERROR: Can't to Create Direct Sound Buffer!!\n"},
    };
    for (const Case& c : cases) {
        dir.Write("bad.duf", c.bytes);
        std::FILE* f = std::fopen("bad.duf", "rb");
        SoundRecord* r = TheSoundCache.LoadFromFile("Sound", c.what, f);
        // A damaged record still yields an object, so callers need to test buffer, not just the
        // pointer. Playing it answers 1.
        ASSERT_NE(r, nullptr) << c.what;
        EXPECT_EQ(r->buffer, nullptr) << c.what;
        EXPECT_EQ(r->Play(0, 0), 1) << c.what;
        EXPECT_EQ(std::ftell(f), c.end) << c.what;
        std::fclose(f);
        EXPECT_NE(dir.Log().find(c.log), std::string::npos) << c.what;
    }
}

TEST_F(SoundCacheTest, WithoutADeviceEmbeddedRecordsAreOnlySkipped) {
    dir.Write("car.duf", Embedded(std::string(50, 'a')) + "Z");
    // The device pointer is global: it is kept aside here and put back before the test ends, since
    // the fixture still owns the real device.
    IDirectSound* real = SoundDevice;
    SoundDevice = nullptr;
    std::FILE* f = std::fopen("car.duf", "rb");
    EXPECT_EQ(TheSoundCache.LoadFromFile("Sound", "engine", f), nullptr);
    // The next byte read is the one after the record, which shows that all 22 + 50 bytes were
    // passed.
    EXPECT_EQ(std::fgetc(f), 'Z');
    std::fclose(f);
    SoundDevice = real;
    EXPECT_EQ(TheSoundCache.names.count, 0);
    EXPECT_EQ(InUse(), 0u);
}

TEST_F(SoundCacheTest, SwapFileDirectoryHasASlotPerRecordInUse) {
    const char* statics[] = {"a.wav", "b.wav", "c.wav", "d.wav", "e.wav"};
    for (const char* name : statics) {
        // The file names are five characters long, so each wave has 105 frames. The check below
        // derives the same number from the name stored in the slot.
        WriteSequence(name, 100 + static_cast<uint32_t>(std::strlen(name)));
        ASSERT_NE(Load(name, SOUND_KIND_STATIC), nullptr);
    }
    // Three seconds is long enough to be streamed when the length decides.
    WriteSequence("m1.wav", 22050 * 3);
    WriteSequence("m2.wav", 22050 * 3);
    ASSERT_NE(Load("m1.wav", SOUND_KIND_BY_LENGTH)->stream, nullptr);
    ASSERT_NE(Load("m2.wav", SOUND_KIND_BY_LENGTH)->stream, nullptr);
    SoundRecord* a = nullptr;
    for (void* p = SoundRecordPool.First(0); p; p = SoundRecordPool.Next(0))
        if (std::strcmp(static_cast<SoundRecord*>(p)->name, "a.wav") == 0)
            a = static_cast<SoundRecord*>(p);
    for (int i = 0; i < 5; ++i)
        ASSERT_EQ(a->Play(7, 0), 2);
    // Five static records, two streams and five copies of a make twelve.
    ASSERT_EQ(InUse(), 12u);

    std::strcpy(TheSoundManager.folder, "Temp");
    std::filesystem::create_directories(dir.path() / "Temp");
    TheSoundManager.SaveTemp();
    std::string swap = dir.Read("Temp/~sound.tmp");
    // The file opens with a 32-bit count, and the slots follow from byte 4.
    ASSERT_EQ(U32(swap, 0), 12u);
    std::vector<std::string> names;
    for (int slot = 0; slot < 12; ++slot) {
        std::string entry = swap.substr(4 + kSlot * slot, kSlot);
        // Streams and copies carry no samples of their own to save. Their slots are not left as
        // gaps: the five static sounds come first and the remaining seven slots are zero.
        if (slot >= 5) {
            EXPECT_EQ(entry, std::string(kSlot, '\0')) << "slot " << slot;
            continue;
        }
        std::string name = entry.substr(0, entry.find('\0'));
        names.push_back(name);
        uint32_t at = U32(entry, kSlotPosition);
        // The position has 64 bits; its upper half must be zero in a file this small.
        EXPECT_EQ(U32(entry, kSlotPosition + 4), 0u);
        uint32_t frames = 100 + static_cast<uint32_t>(name.size());
        ASSERT_LE(at + 22 + 2 * frames, swap.size());
        // A saved sound has the embedded layout, so its size field is 18 bytes in and its samples
        // start 22 bytes in.
        EXPECT_EQ(U32(swap, at + 18), 2 * frames) << name;
        EXPECT_EQ(swap.substr(at + 22, 2 * frames), Samples16(SequenceSamples(frames))) << name;
    }
    // Pool order: the newest record first.
    EXPECT_EQ(names, (std::vector<std::string>{"e.wav", "d.wav", "c.wav", "b.wav", "a.wav"}));
}

TEST_F(SoundCacheTest, SuspendAndResumeRebuildEverySound) {
    WriteSequence("beep.wav", 400);
    WriteSequence("a-long-sound-name.wav", 300);
    WriteSequence("music.wav", 22050 * 3);
    WriteWave("deep.wav", Wave(1, 22050, 24, std::string(300, '\1'))); // loads without a sound
    SoundRecord* beep = Load("beep.wav", SOUND_KIND_STATIC);
    SoundRecord* longName = Load("a-long-sound-name.wav", SOUND_KIND_STATIC);
    SoundRecord* music = Load("music.wav", SOUND_KIND_BY_LENGTH);
    SoundRecord* deep = Load("deep.wav", SOUND_KIND_STATIC);
    ASSERT_EQ(deep->buffer, nullptr);
    dir.Write("car.duf", Embedded(Samples16(SequenceSamples(200))));
    std::FILE* f = std::fopen("car.duf", "rb");
    SoundRecord* engine = TheSoundCache.LoadFromFile("Sound", "engine", f);
    std::fclose(f);
    ASSERT_NE(engine->buffer, nullptr);
    // The effect plays through a copy taken from the pool, while the stream plays through its own
    // record. That makes six in use: five loaded sounds and one copy.
    ASSERT_EQ(beep->Play(8, 0), 0);
    ASSERT_EQ(music->Play(8, 0), 0);
    ASSERT_EQ(InUse(), 6u);

    std::filesystem::create_directories(dir.path() / "Temp");
    TheSoundManager.SetFolder("Temp");
    TheSoundManager.Suspend();
    EXPECT_EQ(SoundDevice, nullptr);
    EXPECT_FALSE(headless->AudioOpen()) << "the device is free for the video";
    EXPECT_EQ(Playing(), 0);
    EXPECT_FALSE(Polled());
    EXPECT_EQ(beep->buffer, nullptr);
    // The stream record survives without its device, and Play must refuse instead of using a
    // buffer that is gone.
    EXPECT_EQ(music->Play(8, 0), 1);
    std::string swap = dir.Read("Temp/~sound.tmp");
    // The directory alone takes 4 bytes plus six slots of 72.
    ASSERT_GE(swap.size(), 4u + 6 * kSlot);
    EXPECT_EQ(U32(swap, 0), 6u);
    std::string directory = swap.substr(4, 6 * kSlot);
    // The name has 21 characters; the length of 22 includes its terminator in the search.
    EXPECT_NE(directory.find(std::string("a-long-sound-name.wav\0", 22)), std::string::npos)
        << "a long name is kept whole";
    EXPECT_EQ(directory.find("deep.wav"), std::string::npos) << "a sound without samples gets no slot";
    // Three of the six slots are filled. The copy, the stream and the sound without samples
    // account for the three zero ones.
    EXPECT_EQ(directory.substr(3 * kSlot), std::string(3 * kSlot, '\0')) << "engine, the long name and beep";

    TheSoundManager.Resume();
    ASSERT_NE(SoundDevice, nullptr);
    EXPECT_EQ(InUse(), 5u) << "the copy was given back";
    // Copies that were playing are not restarted by Resume; the original comes back with an empty
    // chain.
    EXPECT_EQ(beep->copies, 0);
    EXPECT_EQ(beep->next, nullptr);
    EXPECT_EQ(Hear(beep, 400), Expected(400));
    EXPECT_EQ(Hear(longName, 300), Expected(300));
    EXPECT_EQ(deep->buffer, nullptr) << "no slot: it never takes another sound's samples";
    EXPECT_EQ(engine->buffer, nullptr) << "an embedded sound has no wave to come back from";
    ASSERT_NE(music->stream, nullptr);
    ASSERT_EQ(music->Play(8, 0), 0);
    // The stream's ring holds two seconds, so running 500 frames beyond that also proves that
    // refilling works again after Resume.
    auto out = Run(22050 * 2 + 500);
    for (uint32_t i = 0; i < 22050 * 2 + 500; ++i)
        ASSERT_EQ(out[2 * i], Sequence(i)) << i;
}

TEST_F(SoundCacheTest, NamesSharingALongBeginningComeBackWithTheirOwnSamples) {
    // Each wave holds its own constant, so a swapped sample shows in the first frame heard.
    const char* names[] = {"street-noise-loop-one.wav", "street-noise-loop-two.wav", "street-noise-lo.wav",
                           "street-noise-loop-one.wav.bak"};
    std::vector<SoundRecord*> records;
    for (size_t i = 0; i < std::size(names); ++i) {
        // The four waves hold 1000, 2000, 3000 and 4000.
        WriteWave(names[i],
                  Wave(1, 22050, 16, Samples16(std::vector<int16_t>(200, int16_t(1000 * (i + 1))))));
        records.push_back(Load(names[i], SOUND_KIND_STATIC));
        ASSERT_NE(records.back(), nullptr) << names[i];
    }
    std::filesystem::create_directories(dir.path() / "Temp");
    TheSoundManager.SetFolder("Temp");
    TheSoundManager.Suspend();
    TheSoundManager.Resume();
    for (size_t i = 0; i < std::size(names); ++i) {
        ASSERT_NE(records[i]->buffer, nullptr) << names[i];
        EXPECT_EQ(Hear(records[i], 200), std::vector<int16_t>(200, int16_t(1000 * (i + 1)))) << names[i];
    }
}

TEST_F(SoundCacheTest, SteppingOverABadEmbeddedSizeNeverMovesBackwards) {
    // A name already cached, or no device, only steps over the record: a bad size stops after its header.
    const std::string samples = Samples16(SequenceSamples(20));
    struct Case {
        const char* what;
        bool device;
        int32_t size;
        const char* log;
    };
    const Case cases[] = {
        {"cached, negative size", true, -5, "-5 bytes of samples"},
        {"cached, size past the end", true, 5000, "5000 bytes of samples"},
        {"no device, negative size", false, -21, "-21 bytes of samples"},
        {"no device, smallest size", false, INT32_MIN, "-2147483648 bytes of samples"},
    };
    for (const Case& c : cases) {
        // The first record is sound, so it can fill the cache; the second has the bad size and
        // real data after it.
        dir.Write("bad.duf", Embedded(samples) + Embedded(samples, c.size) + "TAIL");
        std::FILE* f = std::fopen("bad.duf", "rb");
        ASSERT_NE(f, nullptr);
        SoundRecord* first = TheSoundCache.LoadFromFile("Sound", "engine", f);
        ASSERT_NE(first, nullptr) << c.what;
        IDirectSound* real = SoundDevice;
        // The device is removed after the first load, so only the second call runs without one.
        if (!c.device)
            SoundDevice = nullptr;
        // With a device the second name must be the cached one. Without a device a new name is
        // used, so the answer has to be null.
        SoundRecord* second = TheSoundCache.LoadFromFile("Sound", c.device ? "engine" : "other", f);
        SoundDevice = real;
        EXPECT_EQ(second, c.device ? first : nullptr) << c.what;
        // The first record is passed whole, 22 + 40, and the second only by its 22-byte header,
        // which gives 84. Adding a size of -21 would instead land one byte into that second
        // header.
        EXPECT_EQ(std::ftell(f), 2 * 22 + 40) << c.what;
        std::fclose(f);
        EXPECT_NE(dir.Log().find(c.log), std::string::npos) << c.what;
        // Emptying the cache makes the next case load "engine" afresh instead of finding it
        // already there.
        TheSoundCache.ReleaseAll();
    }
}
