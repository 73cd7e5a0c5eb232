// The title's frame strips under fixed-seed mutations: a strip has a picture whose frames it can draw,
// or it says in the log why it has none; drawing any frame stays inside the surfaces.
#include "support/UiFixture.h"

#include "support/Mutator.h"
#include "ui/FrameStrip.h"

#include <filesystem>

using StripMutation = UiTest;

TEST_F(StripMutation, TitleStrips) {
    struct Strip {
        const char* name;
        int frames;
    };
    std::filesystem::create_directories("Collection");
    for (const Strip& s : {Strip{"ani01.bmp", 32}, Strip{"ani032.bmp", 14}}) {
        SCOPED_TRACE(s.name);
        const std::string original =
            mutate::ReadFile(std::string(ZV_TEST_DATA_DIR) + "/Collection/" + s.name);
        ASSERT_GT(original.size(), 1078u);
        mutate::Mutator m(static_cast<uint32_t>(s.frames));
        for (int i = 0; i < mutate::kMutations; ++i) {
            std::string what;
            const std::string bytes = m.Mutate(original, 1078, false, &what);
            SCOPED_TRACE(std::to_string(i) + ": " + what);
            std::filesystem::remove("error.lst");
            mutate::WriteStamped(std::string("Collection/") + s.name, bytes, 100 + i);
            BitmapStrip strip("Collection", s.name, s.frames, 0, 0);
            const bool logged = !Log().empty();
            if (!strip.surface) {
                EXPECT_TRUE(logged) << "no picture and no log line";
                EXPECT_EQ(0, strip.GetCount());
                continue;
            }
            EXPECT_EQ(s.frames, strip.GetCount());
            EXPECT_LE(strip.GetHeight() * s.frames, strip.surface->Height());
            if (strip.GetHeight() == 0) {
                EXPECT_TRUE(logged) << "frames of no height and no log line";
            }
            for (int f = 0; f < s.frames; ++f)
                strip.Draw(f, BackBuffer, 800 - strip.GetWidth() / 2, 10);
            strip.Draw(s.frames, BackBuffer, 0, 0); // one past the last frame
        }
    }
}
