#include "support/ShellFixture.h"

#include "game/MainApp.h"
#include "game/SimulationCycle.h"
#include "platform/DeviceManager.h"
#include "platform/MacroPlayer.h"
#include "platform/TimerManager.h"
#include "platform/graphics/Cursor.h"
#include "platform/graphics/Display.h"
#include "platform/graphics/Draw.h"
#include "platform/sound/SoundManager.h"
#include "platform/text/KeywordTable.h"
#include "shell/FrontApp.h"
#include "shell/Options.h"
#include "ui/Animator.h"
#include "ui/controls/AnimButton.h"
#include "world/mapview/MapView.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

uint32_t Le32(const std::string& s, size_t at) {
    return static_cast<uint8_t>(s[at]) | (static_cast<uint8_t>(s[at + 1]) << 8) |
           (static_cast<uint8_t>(s[at + 2]) << 16) |
           (static_cast<uint32_t>(static_cast<uint8_t>(s[at + 3])) << 24);
}

std::string Bytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The samples of a 16-bit wave file's data chunk.
std::vector<int16_t> WaveSamples(const fs::path& p) {
    std::string b = Bytes(p);
    std::vector<int16_t> out;
    for (size_t at = 12; at + 8 <= b.size();) {
        uint32_t size = Le32(b, at + 4);
        if (b.compare(at, 4, "data") == 0) {
            for (size_t i = at + 8; i + 1 < at + 8 + size && i + 1 < b.size(); i += 2)
                out.push_back(
                    static_cast<int16_t>(static_cast<uint8_t>(b[i]) | (static_cast<uint8_t>(b[i + 1]) << 8)));
            break;
        }
        at += 8 + size + (size & 1);
    }
    return out;
}

double Gain(int volume) {
    return std::pow(10.0, SoundVolumeToBuffer(volume) / 2000.0);
}

// The front end on the headless host, in a folder that sees the default data set and writes its
// own captures, macros and options.
class FrontAppTest : public ShellTest {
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
        DeveloperLevel = 0;
        TheCursor.SetPos(0, 0);
        front = new FrontApp;
        front->Initialize();
        front->running = 1;
    }
    void TearDown() override {
        TheMacroPlayer.Stop(0);
        if (front) {
            front->Terminate();
            delete front;
        }
        DeveloperLevel = 0;
        ShellTest::TearDown();
    }

    // One turn of the loop per millisecond: devices, messages, then a frame when the screen is idle.
    void Run(uint32_t ms) {
        for (uint32_t i = 0; i < ms; ++i) {
            Host().AdvanceClock(1);
            TheDeviceManager.CheckEvent();
            DeliverAll();
            front->OnIdle();
        }
    }
    void ShowTitle() {
        Run(20);
        ASSERT_EQ(0u, IntroPlaying);
        ASSERT_EQ(1u, front->active);
    }
    static void Key(WPARAM key) { WinProc(MainWindow, WM_KEYDOWN, key, 1); }
    static void Type(const char* text) {
        for (const char* c = text; *c; ++c)
            WinProc(MainWindow, WM_CHAR, static_cast<uint8_t>(*c), 1);
    }
    static void Mouse(UINT message, int x, int y) { WinProc(MainWindow, message, 0, MAKELPARAM(x, y)); }
    static std::vector<fs::path> Captures() {
        std::vector<fs::path> found;
        for (const auto& e : fs::directory_iterator("Capture"))
            found.push_back(e.path());
        return found;
    }
    std::vector<int16_t> Mix(int frames) {
        std::vector<int16_t> out(static_cast<size_t>(frames) * 2);
        Host().MixAudio(out.data(), frames);
        return out;
    }

    FrontApp* front = nullptr;
};

} // namespace

TEST_F(FrontAppTest, StartUpLoadsEverythingAndTheTitleFollowsTheIntro) {
    std::string log = Log();
    const char* const steps[] = {"Create system FullRange OK!\n", "Load InitIFC...OK!\n",
                                 "Create blank.bmp OK!\n",        "New Animator OK!\n",
                                 "Create system SysFont OK!\n",   "Create system Mouse OK!\n",
                                 "intro.avi to start OK!\n",      "lpDDSBack("};
    size_t at = 0;
    for (const char* step : steps) {
        size_t found = log.find(step, at);
        EXPECT_NE(std::string::npos, found) << step;
        at = found == std::string::npos ? at : found;
    }
    EXPECT_EQ(std::string::npos, log.find("MasterIFC Error"));
    EXPECT_EQ(std::string::npos, log.find("InterfaceIFC Error"));
    EXPECT_EQ(800, ScreenWidth);
    EXPECT_EQ(600, ScreenHeight);
    EXPECT_EQ(1u, IntroPlaying);
    EXPECT_EQ(0u, front->active); // the intro has not ended yet
    EXPECT_EQ(BackBuffer, front->surface);
    for (int i = 0; i < InterfacePictureCount; ++i)
        EXPECT_NE(nullptr, InterfacePictures[i]) << i;
    ASSERT_NE(nullptr, MusicRecord);
    for (int i = 0; i < EffectSoundCount; ++i)
        EXPECT_NE(nullptr, EffectSounds[i]) << i;

    // The video cannot be played: its end is reported at once and the title follows 10 ms later.
    Run(5);
    EXPECT_EQ(1u, front->active);
    EXPECT_EQ(1u, IntroPlaying);
    Run(10);
    EXPECT_EQ(0u, IntroPlaying);
    EXPECT_TRUE(front->titleAnimator->IsRunning());
    EXPECT_TRUE(MusicRecord->IsPlaying());

    // The frame is the title picture with the buttons, the animation and the cursor over it.
    const auto& frame = Host().LastFrame();
    ASSERT_EQ(800, frame.width);
    ASSERT_EQ(600, frame.height);
    const int32_t* row = ScreenLayoutTable[1];
    for (int i = 0; i < FrontApp::kMenuButtons; ++i) {
        AnimButton* b = front->menuButtons[i];
        EXPECT_EQ(row[2 * i], b->left);
        EXPECT_EQ(row[2 * i + 1], b->top);
        EXPECT_EQ(12005 + i, b->id);
    }
    EXPECT_EQ(row[8], front->titleAnimator->left);
    EXPECT_EQ(row[9], front->titleAnimator->top);
    int differ = 0, same = 0;
    for (int y = 0; y < 600; y += 3)
        for (int x = 0; x < 800; x += 3) {
            const bool onControl = x < 500 && (y < 280 || y > 500);
            uint8_t shown = frame.pixels[y * 800 + x],
                    picture = LowerMapSurface->Bits()[y * LowerMapSurface->Pitch() + x];
            if (!onControl)
                (shown == picture ? same : differ)++;
        }
    EXPECT_EQ(0, differ);
    EXPECT_GT(same, 1000);
}

TEST_F(FrontAppTest, SpaceShowsTheTitleAtOnceAndKeysDuringTheIntroDoNothingElse) {
    Run(1); // the notice arrives: the title is pending
    ASSERT_EQ(1u, front->active);
    Type("loadbmp");
    Key(VK_F12);
    EXPECT_EQ(1u, front->running);
    Key(VK_SPACE);
    DeliverAll();
    EXPECT_EQ(0u, IntroPlaying);
}

TEST_F(FrontAppTest, DeveloperKeysWorkOnlyAfterTheKeyword) {
    ShowTitle();
    for (WPARAM key : {VK_F4, VK_F8, VK_F9}) {
        Key(key);
        Run(5);
    }
    Type("usermode");
    EXPECT_EQ(1, DeveloperLevel);
    Key(VK_F4);
    Key(VK_F8);
    EXPECT_TRUE(Captures().empty());
    EXPECT_EQ(MacroPlayer::Idle, TheMacroPlayer.GetMode());
    EXPECT_FALSE(fs::exists("Macro.txt"));

    Type("bluefoxjumpsby");
    EXPECT_EQ(2, DeveloperLevel);
    Run(5);
    Key(VK_F4);
    auto captures = Captures();
    ASSERT_EQ(1u, captures.size());
    const std::string name = captures[0].filename().string();
    EXPECT_EQ(0u, name.rfind("ZVCap", 0));
    EXPECT_EQ(13u, name.size()); // ZVCap, four digits, .bmp
    std::string bmp = Bytes(captures[0]);
    ASSERT_GT(bmp.size(), 54u);
    EXPECT_EQ("BM", bmp.substr(0, 2));
    EXPECT_EQ(800u, Le32(bmp, 18));
    EXPECT_EQ(600u, Le32(bmp, 22));
    EXPECT_EQ(8, static_cast<uint8_t>(bmp[28]));
    // The capture is the frame shown: the bottom-up last row is the frame's first.
    const uint32_t offset = Le32(bmp, 10);
    const auto& frame = Host().LastFrame();
    ASSERT_GE(bmp.size(), offset + 800u * 600u);
    EXPECT_EQ(0, std::memcmp(bmp.data() + offset + 599 * 800, frame.pixels.data(), 800));
}

TEST_F(FrontAppTest, F8RecordsAMacroAndF9ReplaysItUntilEsc) {
    ShowTitle();
    Type("bluefoxjumpsby");
    Key(VK_F8);
    ASSERT_EQ(MacroPlayer::Recording, TheMacroPlayer.GetMode());
    Run(30);
    AnimButton* first = front->menuButtons[0];
    Mouse(WM_MOUSEMOVE, first->left + 5, first->top + 5);
    Run(200);
    Mouse(WM_MOUSEMOVE, 600, 500);
    Run(50);
    Key(VK_F8);
    EXPECT_EQ(MacroPlayer::Idle, TheMacroPlayer.GetMode());
    std::string macro = Bytes("Macro.txt");
    EXPECT_EQ(std::string(MacroPlayer::kHeader), macro.substr(0, 27));
    EXPECT_EQ(27u + 3 * 16u, macro.size()); // two moves and the closing F8

    // Played back, the recorded move over the first button reaches it again, round after round.
    Key(VK_F9);
    ASSERT_EQ(MacroPlayer::Playing, TheMacroPlayer.GetMode());
    // Each round moves the cursor onto the button once; the completion starts the next round.
    int rounds = 0;
    bool over = false;
    for (int ms = 0; ms < 1200; ++ms) {
        Run(1);
        const bool now = TheCursor.X() == first->left + 5 && TheCursor.Y() == first->top + 5;
        if (now && !over)
            ++rounds;
        over = now;
    }
    EXPECT_GE(rounds, 4);
    EXPECT_EQ(MacroPlayer::Playing, TheMacroPlayer.GetMode()); // started again by the completion
    // Live keys are swallowed; Esc ends the replay for good.
    Key(VK_F12);
    EXPECT_EQ(1u, front->running);
    Key(VK_ESCAPE);
    Run(500);
    EXPECT_EQ(MacroPlayer::Idle, TheMacroPlayer.GetMode());
}

TEST_F(FrontAppTest, HoverAnimatesAMenuButtonAndTheQuitButtonLeaves) {
    ShowTitle();
    AnimButton* first = front->menuButtons[0];
    EXPECT_FALSE(first->animator->IsRunning());
    Mouse(WM_MOUSEMOVE, first->left + 5, first->top + 5);
    Run(5);
    EXPECT_TRUE(first->animator->IsRunning());
    Run(1000); // the forward pass has ended
    AnimButton* quit = front->menuButtons[3];
    Mouse(WM_MOUSEMOVE, quit->left + 5, quit->top + 5);
    Run(1000);
    Mouse(WM_LBUTTONDOWN, quit->left + 5, quit->top + 5);
    Run(5);
    Mouse(WM_LBUTTONUP, quit->left + 5, quit->top + 5);
    Run(5);
    EXPECT_EQ(0u, front->running);
    EXPECT_FALSE(MusicRecord->IsPlaying());
}

TEST_F(FrontAppTest, ReleasingTheTitleHoldsItsAnimationAndMusicUntilItIsRestored) {
    ShowTitle();
    Animator* title = front->titleAnimator;
    ASSERT_NE(nullptr, title);
    const int32_t before = title->currentFrame;
    Run(200); // four frames at twenty a second
    EXPECT_NE(before, title->currentFrame) << "the title animates";

    // Another screen takes over: the title stands still and silent under it.
    front->ReleaseForm();
    const int32_t held = title->currentFrame;
    Run(1000);
    EXPECT_EQ(held, title->currentFrame);
    EXPECT_TRUE(title->IsRunning()) << "paused, not stopped: it keeps its timer and its frame";
    EXPECT_FALSE(MusicRecord->IsPlaying());
    AnimButton* first = front->menuButtons[0];
    Mouse(WM_MOUSEMOVE, first->left + 5, first->top + 5);
    Run(100);
    EXPECT_FALSE(first->animator->IsRunning()) << "the menu buttons are frozen too";
    Mouse(WM_MOUSEMOVE, 5, 5);
    Run(10);

    front->RestoreForm();
    EXPECT_EQ(held, title->currentFrame) << "it goes on from where it was held";
    Run(200);
    EXPECT_NE(held, title->currentFrame);
    ASSERT_NE(nullptr, MusicRecord);
    EXPECT_TRUE(MusicRecord->IsPlaying());
    Mouse(WM_MOUSEMOVE, first->left + 5, first->top + 5);
    Run(5);
    EXPECT_TRUE(first->animator->IsRunning());
}

TEST_F(FrontAppTest, MusicAndTheButtonSoundPlayAtTheirVolumes) {
    ShowTitle();
    Mix(2048); // the stream's first block
    // Nothing but the music plays: the mix is the music's own samples at the music volume.
    TheSoundManager.StopRecord(MusicRecord);
    Run(2);
    std::vector<int16_t> quiet = Mix(1024);
    EXPECT_TRUE(std::all_of(quiet.begin(), quiet.end(), [](int16_t s) { return s == 0; }));

    MusicRecord->Play(SOUND_LOOP, 0);
    std::vector<int16_t> music = Mix(4096);
    std::vector<int16_t> file = WaveSamples("Sound/music1.wav");
    ASSERT_GE(file.size(), music.size());
    const double gain = Gain(MusicVolume);
    double worst = 0, peak = 0;
    for (size_t i = 0; i < music.size(); ++i) {
        worst = std::max(worst, std::abs(music[i] - file[i] * gain));
        peak = std::max(peak, std::abs(static_cast<double>(music[i])));
    }
    EXPECT_GT(peak, 500);
    EXPECT_LT(worst, 2.0);

    // A press on a menu button plays the button sound once at the effect volume.
    TheSoundManager.StopRecord(MusicRecord);
    Run(2);
    Mix(1024);
    AnimButton* b = front->menuButtons[1];
    Mouse(WM_MOUSEMOVE, b->left + 5, b->top + 5);
    Run(1000);
    Mouse(WM_LBUTTONDOWN, b->left + 5, b->top + 5);
    Run(2);
    std::vector<int16_t> press = Mix(2048);
    std::vector<int16_t> wave = WaveSamples("Sound/ButtonDown.wav"); // mono
    const double effect = Gain(SoundVolume);
    worst = 0;
    peak = 0;
    for (size_t i = 0; i < press.size() / 2 && i < wave.size(); ++i) {
        worst = std::max(worst, std::abs(press[2 * i] - wave[i] * effect));
        peak = std::max(peak, std::abs(static_cast<double>(press[2 * i])));
    }
    EXPECT_GT(peak, 300);
    EXPECT_LT(worst, 2.0);
    Mouse(WM_LBUTTONUP, 700, 500);
}

TEST_F(FrontAppTest, CommandsStartTheirScreensAndReturnToTheTitle) {
    ShowTitle();
    // No new-city word yet: nothing starts, the catalogue is not even loaded.
    const int loaded = TheMapView.loadedCount;
    front->OnCommand(11303, 0);
    EXPECT_EQ(loaded, TheMapView.loadedCount);
    EXPECT_TRUE(MusicRecord->IsPlaying());
    // The dialogs and editors open and close; the title comes back with its music.
    for (WORD id : {12005, 12006, 12007, 11304, 11306}) {
        // The dialogs and the map chooser stay until they are answered: Esc closes them.
        if (id == 11304 || id == 12005 || id == 12006 || id == 12007)
            Host().InjectMessage({MainWindow, WM_KEYDOWN, VK_ESCAPE, 0, 0, {0, 0}});
        // The route editor asks before it ends: Esc, then Enter for yes.
        if (id == 11306) {
            Host().InjectMessage({MainWindow, WM_KEYDOWN, VK_ESCAPE, 0, 0, {0, 0}});
            Host().InjectMessage({MainWindow, WM_KEYDOWN, VK_RETURN, 0, 0, {0, 0}});
        }
        front->OnCommand(id, 0);
        EXPECT_EQ(front, CurrentTopWindow) << id;
        EXPECT_EQ(1u, front->running) << id;
    }
    EXPECT_EQ(loaded, TheMapView.loadedCount); // a cancelled dialog starts no city
    static char city[] = "maps\\Harbour.bmp";
    // The picture makes no city here: the game tells so, and Enter closes its notice.
    Host().InjectMessage({MainWindow, WM_KEYDOWN, VK_RETURN, 0, 0, {0, 0}});
    front->OnCommand(11301, reinterpret_cast<LPARAM>(city));
    EXPECT_EQ(0x201, front->newCityWord);
    EXPECT_EQ(nullptr, CurrentMainApp);
    EXPECT_EQ(nullptr, BoxPauseHook); // the ended game pauses nothing any more
    EXPECT_EQ(front, CurrentTopWindow);
    EXPECT_GE(TheMapView.loadedCount, 1);
    ASSERT_NE(nullptr, MusicRecord);
    EXPECT_TRUE(MusicRecord->IsPlaying());
    const std::string music = MusicRecord->name;
    EXPECT_TRUE(music == "music1.wav" || music == "music2.wav" || music == "music3.wav" ||
                music == "music4.wav")
        << music;
    EXPECT_TRUE(front->titleAnimator->IsRunning());
    // Typed command words need no developer level: the route editor opens, and Esc and Enter end it.
    Host().InjectMessage({MainWindow, WM_KEYDOWN, VK_ESCAPE, 0, 0, {0, 0}});
    Host().InjectMessage({MainWindow, WM_KEYDOWN, VK_RETURN, 0, 0, {0, 0}});
    Type("loadre");
    EXPECT_EQ(front, CurrentTopWindow);
    EXPECT_EQ(1u, front->running);
}

TEST_F(FrontAppTest, ChangeModeRebuildsTheTitleAtTheOtherSizeAndSavesTheOption) {
    ShowTitle();
    const size_t logBefore = Log().size();
    front->OnCommand(11307, 0); // Resolution is still 1: the mode in use
    EXPECT_EQ(800, ScreenWidth);
    EXPECT_EQ("ChangeMode()\n", Log().substr(logBefore));

    Resolution = 0;
    front->OnCommand(11307, 0);
    EXPECT_EQ(1024, ScreenWidth);
    EXPECT_EQ(768, ScreenHeight);
    EXPECT_EQ(BackBuffer, front->surface);
    int w = 0, h = 0;
    GetSurfaceSize(LowerMapSurface, &w, &h);
    EXPECT_EQ(1024, w);
    EXPECT_EQ(768, h);
    EXPECT_EQ(1024, ScreenClipRect.right);
    const int32_t* row = ScreenLayoutTable[0];
    EXPECT_EQ(row[0], front->menuButtons[0]->left);
    EXPECT_EQ(row[7], front->menuButtons[3]->top);
    EXPECT_EQ(row[9], front->titleAnimator->top);
    EXPECT_TRUE(front->titleAnimator->IsRunning());
    std::string log = Log();
    EXPECT_NE(std::string::npos, log.find("  InterfaceCollect OK!\n  MainForm.bmp OK!\n"));
    EXPECT_NE(std::string::npos, log.find("  Animator OK!\n"));
    EXPECT_EQ(std::string::npos, log.find("InterfaceIFC Error"));
    Run(5);
    EXPECT_EQ(1024, Host().LastFrame().width);

    // The option was saved: a fresh read finds 1024x768.
    Resolution = 1;
    OpenOption();
    EXPECT_EQ(0, Resolution);
}

TEST_F(FrontAppTest, TypedLoadbmpOpensTheMapChooserAndItsChoiceStartsACity) {
    ShowTitle();
    // Esc closes the chooser with nothing chosen and the title is back.
    Host().InjectMessage({MainWindow, WM_KEYDOWN, VK_ESCAPE, 0, 0, {0, 0}});
    Type("loadbmp");
    Run(5);
    EXPECT_EQ(front, CurrentTopWindow);
    EXPECT_EQ(1u, front->running);
    EXPECT_EQ(0, front->newCityWord);
    // A double click on the first map picture answers as OK: the city starts from it, and Esc
    // leaves it for the title.
    for (UINT m : {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDOWN, WM_LBUTTONUP})
        Host().InjectMessage({MainWindow, m, 0, MAKELPARAM(60, 90), 0, {0, 0}});
    Type("loadbmp");
    // Enter closes the rank notice the new city opens with; Esc asks to leave the game and Enter
    // answers yes.
    Host().InjectMessage({MainWindow, WM_KEYDOWN, VK_RETURN, 0, 0, {0, 0}});
    Host().InjectMessage({MainWindow, WM_KEYDOWN, VK_ESCAPE, 0, 0, {0, 0}});
    Host().InjectMessage({MainWindow, WM_KEYDOWN, VK_RETURN, 0, 0, {0, 0}});
    Run(5);
    EXPECT_EQ(0x201, front->newCityWord);
    EXPECT_EQ(front, CurrentTopWindow);
    EXPECT_EQ(1u, front->running);
}

TEST_F(FrontAppTest, AMacroThatReplaysTheKeyThatStartsItKeepsTheTitleDrawing) {
    // The macro's one played event is F9 itself, at once: each replay starts the playback again.
    auto u32 = [](uint32_t v) {
        std::string s(4, 0);
        for (int i = 0; i < 4; ++i)
            s[i] = static_cast<char>(v >> (8 * i));
        return s;
    };
    std::ofstream("Macro.txt", std::ios::binary) << std::string(MacroPlayer::kHeader) + u32(0) +
                                                        u32(WM_KEYDOWN) + u32(VK_F9) + u32(1) + u32(0) +
                                                        u32(WM_MOUSEMOVE) + u32(0) + u32(0);
    ShowTitle();
    Type("bluefoxjumpsby");
    Key(VK_F9);
    ASSERT_EQ(MacroPlayer::Playing, TheMacroPlayer.GetMode());
    // Each turn of the loop empties the queue and draws its frame; the restarts wait for the clock.
    const uint64_t framesBefore = Host().FrameCount();
    for (int turn = 0; turn < 50; ++turn) {
        Host().AdvanceClock(1);
        TheDeviceManager.CheckEvent();
        int dispatched = 0;
        MSG m;
        while (dispatched < 1000 && PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
            DispatchMessageA(&m);
            ++dispatched;
        }
        ASSERT_LT(dispatched, 1000) << "turn " << turn << " never ran out of messages";
        front->OnIdle();
    }
    EXPECT_EQ(framesBefore + 50, Host().FrameCount());
    EXPECT_EQ(MacroPlayer::Playing, TheMacroPlayer.GetMode());
    // Esc still ends it.
    Key(VK_ESCAPE);
    Run(5);
    EXPECT_EQ(MacroPlayer::Idle, TheMacroPlayer.GetMode());
}
