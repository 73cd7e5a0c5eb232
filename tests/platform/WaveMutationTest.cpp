// The waves read at start under fixed-seed mutations: a wave is played, or refused with a log line, and a
// damaged stream keeps playing or stops without reading past its file (the sanitizer build checks that).
#include "support/Mutator.h"
#include "support/SoundFixture.h"

#include <filesystem>

namespace {

class WaveMutation : public SoundFixture {
protected:
    size_t LogSize() const { return dir.Log().size(); }

    void Exercise(const std::string& original, size_t head, int kind, int mutations, uint32_t seed,
                  int frames) {
        mutate::Mutator m(seed);
        for (int i = 0; i < mutations; ++i) {
            std::string what;
            const std::string bytes = m.Mutate(original, head, false, &what);
            SCOPED_TRACE(std::to_string(i) + ": " + what);
            std::filesystem::remove("error.lst");
            WriteWave("damaged.wav", bytes);
            SoundRecord* r = Load("damaged.wav", kind);
            if (!r) {
                EXPECT_GT(LogSize(), 0u) << "wave refused without a log line";
                EXPECT_EQ(InUse(), 0u);
                continue;
            }
            if (!r->buffer) {
                EXPECT_GT(LogSize(), 0u) << "wave without a sound and no log line";
            } else {
                EXPECT_NE(r->Play(SOUND_LOOP, 0), 1);
                Run(frames);
            }
            TheSoundManager.FreeRecord(r, 1);
            Run(1);
            EXPECT_EQ(InUse(), 0u);
            Notices();
        }
    }
};

std::string DataWave(const char* name) {
    return mutate::ReadFile(std::string(ZV_TEST_DATA_DIR) + "/Sound/" + name);
}

} // namespace

TEST_F(WaveMutation, ShortEffects) {
    for (const char* name : {"ButtonDown.wav", "Lock01.wav"}) {
        SCOPED_TRACE(name);
        const std::string original = DataWave(name);
        ASSERT_GT(original.size(), 44u);
        Exercise(original, 64, SOUND_KIND_STATIC, mutate::kMutations, name[0], 400);
    }
}

TEST_F(WaveMutation, StreamedMusic) {
    const std::string original = DataWave("music1.wav");
    ASSERT_GT(original.size(), 88200u * 2);
    // Enough frames to refill both halves of the ring and wrap once.
    Exercise(original, 64, 0, 40, 19, 22050 * 3);
}
