// The title's options dialog on the front end: what OK writes and tells, what cancel puts back, the
// defaults, and the options read back after a restart.
#include "support/ShellFixture.h"

#include "platform/DeviceManager.h"
#include "platform/StartupObjects.h"
#include "platform/graphics/Cursor.h"
#include "platform/sound/SoundManager.h"
#include "platform/text/KeywordTable.h"
#include "shell/FrontApp.h"
#include "shell/Options.h"
#include "shell/OptionsDialog.h"
#include "ui/controls/CaptionButton.h"
#include "ui/controls/CheckBox.h"
#include "ui/controls/RadioButton.h"
#include "ui/controls/ScrollBar.h"
#include "world/CityState.h"

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

class OptionsDialogTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        for (const auto& entry : fs::directory_iterator(ZV_TEST_DATA_DIR)) {
            const std::string name = entry.path().filename().string();
            if (name == "Temp" || name == "Capture" || name == "SaveGame" || name == "error.lst")
                continue;
            fs::create_symlink(entry.path(), name);
        }
        fs::create_directory("Temp");
        fs::create_directory("Capture");
        CheckRegistry(); // the first run stores the defaults
        front = new FrontApp;
        front->Initialize();
        front->running = 1;
        for (int i = 0; i < 20; ++i) {
            Host().AdvanceClock(1);
            TheDeviceManager.CheckEvent();
            DeliverAll();
            front->OnIdle();
        }
    }
    void TearDown() override {
        if (front) {
            front->Terminate();
            delete front;
        }
        CopyOptionDefaults();
        TheCursor.EnableTip(1);
        ShellTest::TearDown();
    }
    static void Press(OptionsDialog& d, uint16_t id) {
        d.OnCommand(id, CaptionButton::kClickCode);
        DeliverAll();
    }
    static void Tick(CheckBox* box, int state) {
        box->SetChecked(state);
        DeliverAll();
    }
    static void Slide(ScrollBar* bar, int pos) {
        bar->SetPos(pos, 1);
        DeliverAll();
    }

    FrontApp* front = nullptr;
};

} // namespace

// OK writes every value the player set, tells the front end (which saves the options), and turning
// help off takes the tooltips away at once; a restart reads the same values back.
TEST_F(OptionsDialogTest, OkWritesTheOptionsAndTheySurviveARestart) {
    {
        OptionsDialog d(11307, front);
        d.Initialize();
        EXPECT_EQ(96, d.bars[0]->GetPos());
        EXPECT_EQ(1, d.resolutions[0]->GetChecked()); // 800x600
        Slide(d.bars[0], 75);
        EXPECT_EQ(75, TheSoundManager.musicVolume) << "heard at once";
        Slide(d.bars[1], 90);
        Slide(d.bars[2], 4);
        Tick(d.switches[0], 0); // fireworks
        Tick(d.switches[2], 0); // help
        Tick(d.switches[3], 0); // tips
        Tick(d.switches[4], 0); // range
        Tick(d.sound, 0);
        EXPECT_EQ(1, FireWorkFlag) << "nothing is written before OK";
        d.running = 1;
        Press(d, OptionsDialog::kOkId);
        EXPECT_EQ(0u, d.running);
    }
    DeliverAll(); // the front end's command: it saves the options
    EXPECT_EQ(75, MusicVolume);
    EXPECT_EQ(90, SoundVolume);
    EXPECT_EQ(4, ScrollStep);
    EXPECT_EQ(0, FireWorkFlag);
    EXPECT_EQ(0, DescriptionFlag);
    EXPECT_EQ(0, PreRangeFlag);
    EXPECT_EQ(1, WeatherFlag);
    EXPECT_EQ(0, SoundSwitch);
    EXPECT_EQ(0u, TheCursor.tipEnabled);
    // The running city reads the same switches: no notices, no ranges.
    EXPECT_EQ(0, ShowScoreFlag);
    EXPECT_EQ(&ShowScoreFlag, CityOptionFlags[2]);
    EXPECT_EQ(&PreRangeFlag, CityOptionFlags[3]);

    // A restart: the globals as a new program has them, then the options file.
    CopyOptionDefaults();
    CheckRegistry();
    EXPECT_EQ(75, MusicVolume);
    EXPECT_EQ(90, SoundVolume);
    EXPECT_EQ(4, ScrollStep);
    EXPECT_EQ(0, FireWorkFlag);
    EXPECT_EQ(0, DescriptionFlag);
    EXPECT_EQ(0, SoundSwitch);
    EXPECT_EQ(1, Resolution);
}

// Cancel puts back the sound heard before the dialog opened and writes nothing; defaults followed by
// cancel change nothing either.
TEST_F(OptionsDialogTest, CancelRestoresTheSoundAndDefaultsThenCancelChangesNothing) {
    MusicVolume = 80;
    ScrollStep = 5;
    WeatherFlag = 0;
    TheSoundManager.SetVolume(80, 2);
    for (bool defaultsFirst : {false, true}) {
        OptionsDialog d(11307, front);
        d.Initialize();
        if (defaultsFirst) {
            Press(d, OptionsDialog::kDefaultsId);
            EXPECT_EQ(96, d.bars[0]->GetPos());
            EXPECT_EQ(2, d.bars[2]->GetPos());
            EXPECT_EQ(1, d.switches[1]->GetChecked());
            EXPECT_EQ(96, TheSoundManager.musicVolume);
        } else {
            Slide(d.bars[0], 100);
            Tick(d.music, 0);
            EXPECT_EQ(100, TheSoundManager.musicVolume);
            EXPECT_EQ(0, TheSoundManager.enableMask & 2);
        }
        Press(d, OptionsDialog::kCancelId);
        EXPECT_EQ(80, TheSoundManager.musicVolume) << defaultsFirst;
        EXPECT_EQ(2, TheSoundManager.enableMask & 2) << defaultsFirst;
        ASSERT_NE(nullptr, MusicRecord);
        EXPECT_TRUE(MusicRecord->IsPlaying()) << defaultsFirst;
        EXPECT_EQ(80, MusicVolume);
        EXPECT_EQ(5, ScrollStep);
        EXPECT_EQ(0, WeatherFlag);
    }
}

// Defaults then OK stores the defaults, the resolution radios included; Esc cancels like the button.
TEST_F(OptionsDialogTest, DefaultsThenOkStoresTheDefaultsAndEscCancels) {
    Resolution = 0;
    SoundVolume = 70;
    ShowScoreFlag = 0;
    {
        OptionsDialog d(11307, front);
        d.Initialize();
        EXPECT_EQ(1, d.resolutions[1]->GetChecked());
        d.running = 1;
        d.OnKeyDown(VK_ESCAPE, 0);
        DeliverAll();
        EXPECT_EQ(0u, d.running);
        EXPECT_EQ(0, Resolution);
    }
    OptionsDialog d(11307, front);
    d.Initialize();
    Press(d, OptionsDialog::kDefaultsId);
    EXPECT_EQ(1, d.resolutions[0]->GetChecked());
    EXPECT_EQ(0, d.resolutions[1]->GetChecked());
    Press(d, OptionsDialog::kOkId);
    EXPECT_EQ(1, Resolution);
    EXPECT_EQ(85, SoundVolume);
    EXPECT_EQ(1, ShowScoreFlag);
}

// A damaged options file is refused with a line in the log, and the defaults are used and stored.
TEST_F(OptionsDialogTest, ADamagedOptionsFileIsRefusedAndTheDefaultsKept) {
    std::ofstream(getenv("ZORVANE_REGISTRY"), std::ios::binary | std::ios::trunc)
        << "[HKEY_CURRENT_USER\\x]\nMusic";
    MusicVolume = 71;
    CheckRegistry();
    EXPECT_NE(std::string::npos, Log().find("is malformed")) << Log();
    EXPECT_EQ(96, MusicVolume);
}
