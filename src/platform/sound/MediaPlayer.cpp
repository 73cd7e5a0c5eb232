/*
 * Plays a video through MCI in a child window and puts the display mode and sound back when it
 * ends. PlayVideo returns as soon as playback has been started; the rest waits for CloseDevice,
 * which takes the device id from the end notice sent to the main window. The lists ids and names
 * run in parallel, one index for one open device, so entries must be added and removed in both
 * together.
 */
#include "platform/sound/MediaPlayer.h"

#include "host/Release.h"
#include "platform/DebugLog.h"
#include "platform/WinProc.h"
#include "platform/graphics/Display.h"
#include "platform/sound/SoundManager.h"

#include <algorithm>
#include <cstring>

namespace {

bool IsVideoName(const char* name) {
    size_t n = std::strlen(name);
    // Only all-lower or all-upper case endings match; "a.Avi" does not.
    return n >= 4 && (std::strcmp(name + n - 4, ".avi") == 0 || std::strcmp(name + n - 4, ".AVI") == 0);
}

} // namespace

// Frees the lists only; stopping and closing the devices is the work of Close.
MediaPlayer::~MediaPlayer() {
    delete ids;
    delete names;
}

void MediaPlayer::EnsureLists() {
    if (!ids)
        ids = new IntSlot(5, 5);
    if (!names)
        names = new StringSlot(5, 5, kNameSize);
}

void MediaPlayer::Init() {
    EnsureLists();
    mciSendStringA("close all", nullptr, 0, nullptr);
}

void MediaPlayer::Close() {
    // This looks the device up in the lists, so it must come before they are deleted.
    StopCdAudio();
    mciSendStringA("close all", nullptr, 0, nullptr);
    SafeDelete(ids);
    SafeDelete(names);
}

void MediaPlayer::SaveDisplay(int width, int height, int bpp) {
    savedWidth = width;
    savedHeight = height;
    savedBpp = bpp;
}

void MediaPlayer::RestoreDisplay() {
    SetDisplayMode(savedWidth, savedHeight, savedBpp);
}

void MediaPlayer::Resume() {
    if (!soundSuspended)
        return;
    soundSuspended = false;
    TheSoundManager.Resume();
}

int MediaPlayer::PlayVideo(const char* file) {
    EnsureLists();
    // The mode must be noted before the switch below, as RestoreDisplay returns to these values.
    SaveDisplay(ScreenWidth, ScreenHeight, ScreenBpp);
    TheSoundManager.Suspend();
    soundSuspended = true;
    SetDisplayMode(640, 480, 16);

    MCI_OPEN_PARMSA open{};
    open.lpstrElementName = file;
    if (mciSendCommandA(0, MCI_OPEN, MCI_OPEN_ELEMENT, reinterpret_cast<DWORD_PTR>(&open)) != 0) {
        RestoreDisplay();
        // Nothing would ever report the end of a video that never opened: report it now, so the one
        // waiting for it goes on and the sound comes back.
        DebugLog("PlayVideo: %s cannot be played\n", file ? file : "");
        // The message carries device id 0 and is handled after this call has returned. CloseDevice
        // then finds no video window and takes its branch that only resumes the sound.
        PostMessageA(MainWindow, MM_MCINOTIFY, MCI_NOTIFY_FAILURE, 0);
        return 0;
    }
    MCIDEVICEID device = open.wDeviceID;

    MCI_DGV_RECT_PARMS where{};
    mciSendCommandA(device, MCI_WHERE, MCI_DGV_WHERE_SOURCE, reinterpret_cast<DWORD_PTR>(&where));
    // For the source rectangle MCI gives the width in right and the height in bottom.
    const double w = where.rc.right, h = where.rc.bottom;
    // The larger ratio decides, so the picture fits both ways and keeps its shape. On a 640 by 480
    // screen a 320 by 200 video has ratios 0.5 and 0.417; dividing by 0.5 shows it at 640 by 400,
    // with top at 40.
    const double scale = std::max(w / ScreenWidth, h / ScreenHeight);
    int shownWidth = ScreenWidth, shownHeight = ScreenHeight;
    // When the size query fails the rectangle stays zero, and the video takes the whole screen.
    if (scale > 0) {
        shownWidth = static_cast<int>(w / scale + 0.5);
        shownHeight = static_cast<int>(h / scale + 0.5);
    }

    const int left = (ScreenWidth - shownWidth) / 2, top = (ScreenHeight - shownHeight) / 2;
    videoWindow = CreateWindowExA(0, "STATIC", "", WS_CHILD | SS_BLACKFRAME, left, top, shownWidth,
                                  shownHeight, MainWindow, nullptr, AppInstance, nullptr);
    videoRect = {left, top, left + shownWidth, top + shownHeight};
    MCI_DGV_WINDOW_PARMSA window{};
    window.hWnd = videoWindow;
    mciSendCommandA(device, MCI_WINDOW, MCI_DGV_WINDOW_HWND, reinterpret_cast<DWORD_PTR>(&window));
    MCI_DGV_RECT_PARMS put{};
    // The destination is relative to the child window, hence the corner at 0, 0.
    put.rc = {0, 0, shownWidth, shownHeight};
    mciSendCommandA(device, MCI_PUT, MCI_DGV_PUT_DESTINATION, reinterpret_cast<DWORD_PTR>(&put));

    if (videoWindow) {
        ShowWindow(videoWindow, SW_SHOW);
        UpdateWindow(videoWindow);
        MCI_PLAY_PARMS play{};
        play.dwCallback = reinterpret_cast<DWORD_PTR>(MainWindow);
        mciSendCommandA(device, MCI_PLAY, MCI_NOTIFY, reinterpret_cast<DWORD_PTR>(&play));
    }
    ids->Add(device);
    names->Add(file);
    videoDevice = device;
    return 0;
}

void MediaPlayer::Stop(const char* name) {
    if (!ids || ids->count == 0)
        return;
    int32_t index = 0;
    if (name) {
        index = names->Find(name);
        if (index < 0)
            return;
    }
    MCI_GENERIC_PARMS stop{};
    stop.dwCallback = reinterpret_cast<DWORD_PTR>(MainWindow);
    // The device stays in the lists after the stop; CloseDevice takes it out when it is given the
    // id.
    mciSendCommandA(ids->data[index], MCI_STOP, MCI_NOTIFY, reinterpret_cast<DWORD_PTR>(&stop));
}

void MediaPlayer::StopCdAudio() {
    if (!names)
        return;
    int32_t index = names->Find("cdaudio");
    if (index < 0)
        return;
    MCI_GENERIC_PARMS stop{};
    // No notice is asked for here, so this stop does not lead to CloseDevice.
    mciSendCommandA(ids->data[index], MCI_STOP, 0, reinterpret_cast<DWORD_PTR>(&stop));
}

// The flags are not looked at: an end, an abort and a failure get the same cleanup.
void MediaPlayer::CloseDevice(WPARAM, LPARAM id) {
    const auto device = static_cast<MCIDEVICEID>(id);
    MCI_GENERIC_PARMS close{};
    mciSendCommandA(device, MCI_CLOSE, 0, reinterpret_cast<DWORD_PTR>(&close));
    // This must be settled while the entry is still in the lists, since the name goes with it.
    bool wasVideo = false;
    if (ids) {
        int32_t index = ids->Find(device);
        if (index >= 0) {
            // A long name is cut in its record; the device id still says whether it was the video.
            wasVideo = IsVideoName(names->At(index)) || device == videoDevice;
            ids->RemoveAt(index);
            names->RemoveAt(index);
        }
    }
    if (wasVideo && videoWindow) {
        DestroyWindow(videoWindow);
        videoWindow = nullptr;
        videoDevice = 0;
        RestoreDisplay();
        Resume();
    } else if (soundSuspended && !videoWindow) {
        // The notice of a video that could not be opened.
        Resume();
    }
}

int PlayVideo(const char* file) {
    return TheMediaPlayer.PlayVideo(file);
}

void StopMedia() {
    TheMediaPlayer.Stop(nullptr);
}

void CloseMediaDevice(WPARAM flags, LPARAM id) {
    TheMediaPlayer.CloseDevice(flags, id);
}
