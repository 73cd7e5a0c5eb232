/*
 * Plays small made-up AVI files through the media player and checks what changes in screen mode,
 * sound device, video window and open MCI devices while a video runs and after it ends. PlayVideo
 * switches to 640x480x16 and sets the sound aside; the end arrives later as an MM_MCINOTIFY
 * message, delivered by DeliverAll to a watching window. That window hands the notice to
 * CloseMediaDevice, and the 800x600x8 mode and the sound are back afterwards. State is therefore
 * checked before and after DeliverAll. The last test talks to MCI directly, without the fixture.
 */
#include "support/ShellFixture.h"

#include "host/Mci.h"
#include "platform/graphics/Display.h"
#include "platform/sound/MediaPlayer.h"
#include "platform/sound/SoundManager.h"

#include <cstring>
#include <filesystem>
#include <fstream>

namespace {

// The head of an AVI file: RIFF, the header list and its main header with the frame size.
std::string Avi(uint32_t width, uint32_t height) {
    // The frame size follows eight other fields. With four-byte fields the header is 10 * 4 + 16 =
    // 56 bytes long.
    std::string avih = U32(66666) + U32(0) + U32(0) + U32(0) + U32(25) + U32(0) + U32(1) + U32(0) +
                       U32(width) + U32(height) + std::string(16, '\0');
    // Each size counts only what follows it, so the file is built from the inside out: 56 bytes of
    // avih give a list of 4 + 4 + 4 + 56 = 68, and that a body of 80.
    std::string list = "hdrl" + std::string("avih") + U32(static_cast<uint32_t>(avih.size())) + avih;
    std::string body = "AVI " + std::string("LIST") + U32(static_cast<uint32_t>(list.size())) + list;
    return "RIFF" + U32(static_cast<uint32_t>(body.size())) + body;
}

// The screen that waits for the end of the video, as the front end does.
struct VideoWatcher : AppWindow {
    int OnOtherMessage(HWND, UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == MM_MCINOTIFY) {
            notices.push_back({message, wParam, lParam});
            // The notice carries its result in wParam and the device id in lParam, the two things
            // needed to close the right device. Without this call the video would stay open after
            // its end.
            CloseMediaDevice(wParam, lParam);
        }
        return 1;
    }
    std::vector<Seen> notices;
};

class MediaPlayerTest : public ShellTest {
protected:
    // The display comes first, then the sound, then the player. The final assertion matters
    // because tests later read a null SoundDevice as "set aside for the video", which proves
    // nothing if it was null from the start.
    void SetUp() override {
        ShellTest::SetUp();
        std::filesystem::create_directory("Temp");
        ASSERT_EQ(1, InitDirectDraw(800, 600, 8));
        InitSound();
        TheSoundManager.SetFolder("Temp");
        TheMediaPlayer.Init();
        ASSERT_NE(nullptr, SoundDevice);
    }
    // Takes things down in the reverse order of SetUp, so the player closes while sound and
    // display still exist.
    void TearDown() override {
        TheMediaPlayer.Close();
        ShutdownSound();
        ReleaseDirectDraw();
        ShellTest::TearDown();
    }
    static void WriteFile(const char* name, const std::string& bytes) {
        // The temporary stream closes at the end of this statement, so the bytes are on disk
        // before PlayVideo opens the file.
        std::ofstream(name, std::ios::binary) << bytes;
    }
};

} // namespace

TEST_F(MediaPlayerTest, AVideoFillsTheScreenAsFarAsItsProportionsAllowAndItsEndRestoresAll) {
    struct Case {
        uint32_t width, height;
        RECT shown;
    };
    // 352x240 is limited by the width: 240 * 640 / 352 = 436 rows, leaving 22 above and below.
    // 480x640 is limited by the height: 480 * 480 / 640 = 360 columns, leaving 140 on either side.
    const Case cases[] = {
        {320, 240, {0, 0, 640, 480}},
        {352, 240, {0, 22, 640, 458}},
        {480, 640, {140, 0, 500, 480}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        VideoWatcher front;
        WriteFile("intro.avi", Avi(c.width, c.height));
        EXPECT_EQ(0, PlayVideo("intro.avi"));
        // The video mode is on and the sound is set aside while it plays.
        EXPECT_EQ(640, ScreenWidth);
        EXPECT_EQ(480, ScreenHeight);
        EXPECT_EQ(16, ScreenBpp);
        EXPECT_EQ(nullptr, SoundDevice);
        ASSERT_NE(nullptr, TheMediaPlayer.videoWindow);
        const RECT& r = TheMediaPlayer.videoRect;
        EXPECT_EQ((std::vector<LONG>{c.shown.left, c.shown.top, c.shown.right, c.shown.bottom}),
                  (std::vector<LONG>{r.left, r.top, r.right, r.bottom}));
        ASSERT_EQ(1, TheMediaPlayer.ids->count);
        // Kept now, because the list is empty once the notice is handled.
        MCIDEVICEID device = TheMediaPlayer.ids->data[0];
        EXPECT_STREQ("intro.avi", TheMediaPlayer.names->At(0));
        HWND window = nullptr;
        RECT put{};
        ASSERT_TRUE(host::MciDeviceView(device, &window, &put));
        EXPECT_EQ(TheMediaPlayer.videoWindow, window);
        // The device draws inside the video window, so its rectangle is compared by size and not
        // by screen position: 352x240 gives a bottom of 436, not 458.
        EXPECT_EQ(r.right - r.left, put.right);
        EXPECT_EQ(r.bottom - r.top, put.bottom);

        DeliverAll();
        EXPECT_EQ((std::vector<Seen>{{MM_MCINOTIFY, MCI_NOTIFY_SUCCESSFUL, static_cast<LPARAM>(device)}}),
                  front.notices);
        EXPECT_EQ(800, ScreenWidth);
        EXPECT_EQ(600, ScreenHeight);
        EXPECT_EQ(8, ScreenBpp);
        EXPECT_NE(nullptr, SoundDevice);
        EXPECT_EQ(nullptr, TheMediaPlayer.videoWindow);
        // Uses the handle saved earlier, since videoWindow is null by now and could not show that
        // the window itself was destroyed.
        EXPECT_FALSE(IsWindow(window));
        EXPECT_EQ(0, TheMediaPlayer.ids->count);
        EXPECT_EQ(0, host::OpenMciDeviceCount());
    }
}

TEST_F(MediaPlayerTest, AVideoThatCannotBePlayedIsReportedEndedAtOnce) {
    struct Case {
        const char* what;
        const char* name;
        std::string bytes;
    };
    // Empty bytes mean that no file is written. The RIFF text is given its length of 16 because it
    // contains zero bytes that would otherwise end it early. The last case holds a valid AVI, so
    // only its name can be the reason for refusal.
    const Case cases[] = {
        {"missing", "intro.avi", ""},
        {"not a video", "intro.avi", std::string("RIFF\x10\0\0\0WAVEfmt ", 16)},
        {"zero frame size", "intro.avi", Avi(0, 240)},
        {"not a video file name", "intro.mpg", Avi(320, 240)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove("intro.avi");
        if (!c.bytes.empty())
            WriteFile(c.name, c.bytes);
        VideoWatcher front;
        PlayVideo(c.name);
        EXPECT_EQ(800, ScreenWidth); // restored before the notice
        EXPECT_EQ(nullptr, TheMediaPlayer.videoWindow);
        EXPECT_EQ(0, TheMediaPlayer.ids->count);
        DeliverAll();
        // No device was opened, so the failure notice carries device id 0, and the watcher still
        // passes it to CloseMediaDevice.
        EXPECT_EQ((std::vector<Seen>{{MM_MCINOTIFY, MCI_NOTIFY_FAILURE, 0}}), front.notices);
        EXPECT_NE(nullptr, SoundDevice); // the sound came back
    }
}

TEST_F(MediaPlayerTest, ALongVideoNameStillEndsTheVideo) {
    std::filesystem::create_directory("Movies");
    WriteFile("Movies/TheLongIntroduction.avi", Avi(320, 240));
    VideoWatcher front;
    PlayVideo("Movies\\TheLongIntroduction.avi");
    ASSERT_NE(nullptr, TheMediaPlayer.videoWindow);
    // The full path has 30 characters, but the list keeps the first 19. Closing must work even
    // though the stored name no longer matches the file.
    EXPECT_EQ(19u, std::strlen(TheMediaPlayer.names->At(0)));
    DeliverAll();
    EXPECT_EQ(nullptr, TheMediaPlayer.videoWindow);
    EXPECT_EQ(800, ScreenWidth);
    EXPECT_NE(nullptr, SoundDevice);
}

TEST_F(MediaPlayerTest, StoppingAndClosingWhatIsNotOpenChangesNothing) {
    StopMedia(); // nothing open
    TheMediaPlayer.StopCdAudio();
    WriteFile("intro.avi", Avi(320, 240));
    PlayVideo("intro.avi");
    ASSERT_EQ(1, TheMediaPlayer.ids->count);
    MCIDEVICEID device = TheMediaPlayer.ids->data[0];
    // An id that is not in the list must leave the playing video, its window and its device alone.
    CloseMediaDevice(MCI_NOTIFY_SUCCESSFUL, device + 100);
    EXPECT_EQ(1, TheMediaPlayer.ids->count);
    EXPECT_EQ(1, host::OpenMciDeviceCount());
    EXPECT_NE(nullptr, TheMediaPlayer.videoWindow);
    StopMedia(); // the play has ended already: no second notice
    // Created after the play began, yet it receives the pending notice, because delivery happens
    // only in the next line. Handling that notice closes the device.
    VideoWatcher front;
    DeliverAll();
    EXPECT_EQ(1u, front.notices.size());
    EXPECT_EQ(0, host::OpenMciDeviceCount());
}

TEST(MciTest, CommandsOnDevicesThatDoNotExistAreRefused) {
    MCI_GENERIC_PARMS p{};
    EXPECT_EQ(MCIERR_INVALID_DEVICE_ID, mciSendCommandA(999, MCI_STOP, 0, reinterpret_cast<DWORD_PTR>(&p)));
    EXPECT_EQ(MCIERR_INVALID_DEVICE_ID, mciSendCommandA(999, MCI_CLOSE, 0, reinterpret_cast<DWORD_PTR>(&p)));
    // The string interface refuses this play command but accepts "close all" below.
    EXPECT_EQ(MCIERR_UNRECOGNIZED_COMMAND, mciSendStringA("play intro.avi", nullptr, 0, nullptr));
    MCI_OPEN_PARMSA open{};
    open.lpstrDeviceType = "cdaudio";
    ASSERT_EQ(0u, mciSendCommandA(0, MCI_OPEN, MCI_OPEN_TYPE, reinterpret_cast<DWORD_PTR>(&open)));
    EXPECT_EQ(0u, mciSendCommandA(open.wDeviceID, MCI_STOP, 0, reinterpret_cast<DWORD_PTR>(&p)));
    // Closes the CD device opened above, so that no open device is left for later tests to count.
    EXPECT_EQ(0u, mciSendStringA("close all", nullptr, 0, nullptr));
    EXPECT_EQ(0, host::OpenMciDeviceCount());
}
