#include "shell/Options.h"

#include "host/Registry.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

const char* const KeyLine = "[HKEY_CURRENT_USER\\Software\\Orrinmark Co., Ltd\\Zorvane Vanteo\\OptionSet]\n";

// Each test gets its own registry file in a fresh folder, and the globals at the defaults a start sets.
class OptionsTest : public testing::Test {
protected:
    void SetUp() override {
        setenv("ZORVANE_REGISTRY", (dir.path() / "config" / "registry").c_str(), 1);
        CopyOptionDefaults();
        AccidentFlag = 1;
    }
    void TearDown() override { unsetenv("ZORVANE_REGISTRY"); }

    std::string Registry() const { return dir.Read("config/registry"); }
    void WriteRegistry(const std::string& values) const { dir.Write("config/registry", KeyLine + values); }

    TempDir dir;
};

} // namespace

TEST_F(OptionsTest, FirstRunStoresTheDefaults) {
    SoundVolume = 3; // whatever the globals held, the first run stores the defaults
    CheckRegistry();
    EXPECT_NE(std::string::npos,
              dir.Log().find("CheckRegistry...OpenOption[Software\\Orrinmark Co., Ltd\\Zorvane "
                             "Vanteo\\OptionSet]...FirstOK\n"));
    EXPECT_EQ(85, SoundVolume);
    std::string stored = Registry();
    for (const char* line : {"WeatherFlag=3:01000000", "ScrollStep=3:02000000", "SoundVolume=3:55000000",
                             "MusicVolume=3:60000000", "Resolution=3:01000000", "AccidentFlag=3:01000000"})
        EXPECT_NE(std::string::npos, stored.find(line)) << line;
    int values = 0;
    for (size_t at = stored.find("=3:"); at != std::string::npos; at = stored.find("=3:", at + 1))
        ++values;
    EXPECT_EQ(13, values) << stored;

    // The second start reads them back.
    SoundVolume = 0;
    CheckRegistry();
    EXPECT_EQ(85, SoundVolume);
    EXPECT_NE(std::string::npos, dir.Log().find("Value[1,1,1,1,1,2,1,85,96,1,1,1]...OK\n"));
}

TEST_F(OptionsTest, StoredValuesAreReadAndAMissingOrShortOneKeepsItsGlobal) {
    WriteRegistry("Resolution=3:00000000\nSoundVolume=3:28000000\nMusicVolume=3:0a00\n");
    MusicVolume = 96;
    ScrollStep = 7;
    CheckRegistry();
    EXPECT_EQ(0, Resolution); // 1024x768
    EXPECT_EQ(40, SoundVolume);
    EXPECT_EQ(96, MusicVolume); // two bytes only: kept
    EXPECT_EQ(7, ScrollStep);   // missing: kept
    EXPECT_NE(std::string::npos, dir.Log().find("]...OK\n"));
}

TEST_F(OptionsTest, OutOfRangeValuesAreMended) {
    struct {
        const char* stored;
        int32_t resolution, sound, music;
    } cases[] = {
        {"Resolution=3:02000000\nSoundVolume=3:65000000\nMusicVolume=3:ffffffff\n", 1, 100, 0},
        {"Resolution=3:ffffffff\nSoundVolume=3:64000000\nMusicVolume=3:00000000\n", 1, 100, 0},
        {"Resolution=3:00000000\nSoundVolume=3:00000080\nMusicVolume=3:e8030000\n", 0, 0, 100},
    };
    for (const auto& c : cases) {
        WriteRegistry(c.stored);
        OpenOption();
        EXPECT_EQ(c.resolution, Resolution) << c.stored;
        EXPECT_EQ(c.sound, SoundVolume) << c.stored;
        EXPECT_EQ(c.music, MusicVolume) << c.stored;
    }
    EXPECT_NE(std::string::npos, dir.Log().find("Option Resolution out of range (2): 1 used\n"));
}

// The scroll step and the switches were once taken as stored: a step of a million or a switch of -5
// reached the game. Each stored value out of its range takes its default, with its own log line.
TEST_F(OptionsTest, AStoredStepOrSwitchOutOfRangeTakesItsDefault) {
    struct Case {
        const char* stored;
        int32_t* global;
        int32_t expected;
        const char* line;
    } cases[] = {
        {"ScrollStep=3:40420f00\n", &ScrollStep, 2, "Option ScrollStep out of range (1000000): 2 used\n"},
        {"ScrollStep=3:00000000\n", &ScrollStep, 2, "Option ScrollStep out of range (0): 2 used\n"},
        {"ScrollStep=3:06000000\n", &ScrollStep, 2, "Option ScrollStep out of range (6): 2 used\n"},
        {"ShowScoreFlag=3:02000000\n", &ShowScoreFlag, 1, "Option ShowScoreFlag out of range (2): 1 used\n"},
        {"WeatherFlag=3:fbffffff\n", &WeatherFlag, 1, "Option WeatherFlag out of range (-5): 1 used\n"},
        {"SoundSwitch=3:00010000\n", &SoundSwitch, 1, "Option SoundSwitch out of range (256): 1 used\n"},
        {"AccidentFlag=3:ffffff7f\n", &AccidentFlag, 1, "out of range (2147483647): 1 used\n"},
        {"DescriptionFlag=3:03000000\n", &DescriptionFlag, 1, "Option DescriptionFlag out of range (3)"},
        // In range: taken as stored, without a word.
        {"ScrollStep=3:05000000\n", &ScrollStep, 5, nullptr},
        {"PreRangeFlag=3:00000000\n", &PreRangeFlag, 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        WriteRegistry(c.stored);
        dir.Write("error.lst", "");
        CopyOptionDefaults();
        AccidentFlag = 1;
        *c.global = 4; // what the global held is not what it falls back to
        OpenOption();
        EXPECT_EQ(c.expected, *c.global);
        if (c.line)
            EXPECT_NE(std::string::npos, dir.Log().find(c.line)) << dir.Log();
        else
            EXPECT_EQ(std::string::npos, dir.Log().find("out of range")) << dir.Log();
    }
}

TEST_F(OptionsTest, AMalformedRegistryGivesDefaultsAndALogLine) {
    for (const char* bad : {"SoundVolume=3:5500000\n", "SoundVolume=binary:55000000\n", "no key line\n",
                            "SoundVolume=3:zz000000\n", "[unclosed\n"}) {
        dir.Write("config/registry", std::string(KeyLine) + "Resolution=3:00000000\n" + bad);
        CopyOptionDefaults();
        SoundVolume = 7;
        Resolution = 1;
        CheckRegistry();
        EXPECT_EQ(85, SoundVolume) << bad;
        EXPECT_EQ(1, Resolution) << bad; // nothing of the damaged file was taken
    }
    std::string log = dir.Log();
    EXPECT_NE(std::string::npos, log.find("malformed at line 3"));
    EXPECT_NE(std::string::npos, log.find("FirstOK\n"));
    // The first run wrote a sound file again.
    EXPECT_NE(std::string::npos, Registry().find("SoundVolume=3:55000000"));
}

TEST_F(OptionsTest, SaveWritesTheGlobalsBack) {
    CheckRegistry();
    SoundVolume = 12;
    Resolution = 0;
    SaveOption();
    CopyOptionDefaults();
    OpenOption();
    EXPECT_EQ(12, SoundVolume);
    EXPECT_EQ(0, Resolution);
}
