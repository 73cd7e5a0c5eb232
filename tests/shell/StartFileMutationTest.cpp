// The options file under a few hundred fixed-seed mutations: a damaged file is logged, the options stay
// in their ranges, and values whose lines are whole keep their values.
#include "shell/Options.h"

#include "support/Mutator.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

namespace {

// Each search resumes one character after the last hit, so overlapping matches count. Two equal
// lines in a row share the newline between them, and a search for that line with a newline on each
// side still finds 2.
int Count(const std::string& text, const std::string& word) {
    int n = 0;
    for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1))
        ++n;
    return n;
}

} // namespace

TEST(StartFileMutation, OptionsFile) {
    TempDir dir;
    const std::string path = (dir.path() / "config" / "registry").string();
    setenv("ZORVANE_REGISTRY", path.c_str(), 1);
    CopyOptionDefaults();
    CheckRegistry(); // the first run makes the key
    struct Option {
        const char* name;
        int32_t* global;
        int32_t value;
    };
    // Each name is the key looked for in the file, paired with the global it loads into and the
    // value saved before the mutations start.
    const Option options[] = {{"SoundVolume", &SoundVolume, 42}, {"MusicVolume", &MusicVolume, 7},
                              {"Resolution", &Resolution, 0},    {"ScrollStep", &ScrollStep, 4},
                              {"WeatherFlag", &WeatherFlag, 0},  {"MusicSwitch", &MusicSwitch, 0}};
    for (const Option& o : options)
        *o.global = o.value;
    SaveOption();
    const std::string original = mutate::ReadFile(path);
    ASSERT_NE(std::string::npos, original.find("SoundVolume="));
    std::istringstream in(original);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    // If several lines begin with a bracket, the last one is kept.
    std::string keyLine;
    for (const std::string& l : lines)
        if (!l.empty() && l[0] == '[')
            keyLine = l;
    ASSERT_FALSE(keyLine.empty());

    // The fixed seed replays the same mutations on each run, so the round number in the trace is
    // enough to find a failure again.
    mutate::Mutator m(17);
    for (int i = 0; i < mutate::kMutations; ++i) {
        std::string what;
        const std::string bytes = m.Mutate(original, 128, true, &what);
        SCOPED_TRACE(std::to_string(i) + ": " + what);
        std::remove("error.lst");
        // The stamp differs in each round, from 2000 upwards, so no two rounds write the file with
        // the same one.
        mutate::WriteStamped(path, bytes, 2000 + i);
        // The defaults go in before the load, so a value left by the round before cannot pass for
        // one read from this file.
        CopyOptionDefaults();
        CheckRegistry();
        EXPECT_TRUE(Resolution == 0 || Resolution == 1) << Resolution;
        EXPECT_TRUE(SoundVolume >= 0 && SoundVolume <= 100) << SoundVolume;
        EXPECT_TRUE(MusicVolume >= 0 && MusicVolume <= 100) << MusicVolume;
        const std::string log = dir.Log();
        // Read as empty, or the key's own line is damaged: the options are another key's.
        if (log.find("is malformed") != std::string::npos || Count(bytes, "\n" + keyLine + "\n") != 1)
            continue;
        for (const Option& o : options) {
            std::string line;
            for (const std::string& l : lines)
                if (l.rfind(std::string(o.name) + "=", 0) == 0)
                    line = l;
            // The line must stand whole between two newlines, and its name must occur once. A
            // second "SoundVolume=" elsewhere could supply another value, so such a round says
            // nothing about that option.
            if (Count(bytes, "\n" + line + "\n") == 1 && Count(bytes, std::string(o.name) + "=") == 1) {
                EXPECT_EQ(o.value, *o.global) << o.name << " lost the value of its whole line";
            }
        }
    }
    // The variable and the options belong to the whole process, so both are put back for the tests
    // that run after this one.
    unsetenv("ZORVANE_REGISTRY");
    CopyOptionDefaults();
}
