/*
 * Checks the loader of the sound swap file against damaged input. One sound is saved through the
 * sound manager, the file's bytes are kept, and copies damaged in one field or cut short are
 * written back and loaded into the same record. A second test covers how names are fitted into a
 * directory slot. The damage is placed by offset, so the test depends on the exact layout of
 * count, slot and record.
 */
#include "support/SoundFixture.h"

#include "platform/sound/SoundSwapFile.h"

#include <filesystem>

using namespace wavefixture;
using SoundSwapFileTest = SoundFixture;

namespace {

void Set32(std::string& s, size_t at, uint32_t v) {
    for (int b = 0; b < 4; ++b)
        s[at + b] = static_cast<char>(v >> (8 * b));
}

void Set64(std::string& s, size_t at, uint64_t v) {
    for (int b = 0; b < 8; ++b)
        s[at + b] = static_cast<char>(v >> (8 * b));
}

} // namespace

// One sound in the swap file: the count, one slot, then the record (22 bytes of format and size, the
// samples). Every damaged copy leaves the sound without samples and says why.
TEST_F(SoundSwapFileTest, BadSwapFilesAreRefusedWithAReason) {
    WriteSequence("beep.wav", 300);
    SoundRecord* beep = Load("beep.wav", SOUND_KIND_STATIC);
    ASSERT_NE(beep->buffer, nullptr);
    std::filesystem::create_directories(dir.path() / "Temp");
    TheSoundManager.SetFolder("Temp");
    TheSoundManager.SaveTemp();
    const std::string good = dir.Read("Temp/~sound.tmp");
    constexpr size_t kRecordAt = 4 + kSwapSlotBytes;
    ASSERT_EQ(good.size(), kRecordAt + 22 + 600);

    struct Case {
        const char* what;
        std::string bytes;
        bool loads;
        const char* log; // null: nothing to say
    };
    // The file opens with a 4-byte count, so offset 4 is the first letter of the slot's name.
    std::string renamed = good;
    renamed[0 + 4] = 'X';
    // Built on the renamed copy: the one slot left does not match, so the search has to go on to
    // the slots that are counted but absent.
    std::string shortDirectory = renamed.substr(0, kRecordAt);
    Set32(shortDirectory, 0, 5);
    // A slot holds its name and then a 64-bit record position. Position 1000000 fails when the
    // record header is read, while all bits set already fails when moving there, hence the
    // different log lines.
    std::string farSlot = good;
    Set64(farSlot, 4 + kSwapSlotNameBytes, 1000000);
    std::string hugeSlot = good;
    Set64(hugeSlot, 4 + kSwapSlotNameBytes, ~0ull);
    std::string longRecord = good;
    // The last 4 bytes of the 22-byte record header are the sample size, at offset 18.
    Set32(longRecord, kRecordAt + 18, 100000);
    const Case cases[] = {
        {"the file as written", good, true, nullptr},
        {"header cut short", good.substr(0, 3), false, "Swap file: header cut short"},
        {"no slot of that name", renamed, false, nullptr},
        {"fewer slots than counted", shortDirectory, false, "5 slots announced, the directory ends at 1"},
        {"slot past the end of the file", farSlot, false, "beep.wav: header cut short"},
        {"slot beyond any file position", hugeSlot, false, "ERROR::Set Data Pos"},
        {"samples past the end of the file", longRecord, false, "100000 bytes of samples"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts with no log, so a line left by an earlier case cannot satisfy this one.
        std::filesystem::remove(dir.path() / "error.lst");
        dir.Write("Temp/~sound.tmp", c.bytes);
        // With 0 the record itself survives and only loses its buffer, so it can be loaded again.
        TheSoundManager.FreeRecord(beep, 0);
        ASSERT_EQ(beep->buffer, nullptr);
        TheSoundManager.LoadTemp(beep);
        EXPECT_EQ(beep->buffer != nullptr, c.loads);
        if (c.loads) {
            EXPECT_EQ(beep->dataSize, 600u);
        }
        if (c.log) {
            EXPECT_NE(dir.Log().find(c.log), std::string::npos) << dir.Log();
        }
    }
}

TEST(SwapSlotName, NamesAreCutTo63BytesWithoutSplittingACharacter) {
    // With the two-byte character added, 62 letters make 64 bytes and 61 letters make exactly 63,
    // the longest name that is kept whole.
    const std::string longName(70, 'a');
    const std::string single62(62, 'b');
    const std::string single61(61, 'c');
    const struct {
        std::string name, slot;
    } cases[] = {
        {"beep.wav", "beep.wav"},
        {longName, longName.substr(0, 63)},
        // A two-byte character that would take byte 64 is left out whole.
        {single62 + "確", single62},
        {single61 + "確", single61 + "確"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SwapSlotName(c.name.c_str()), c.slot) << c.name;
}
