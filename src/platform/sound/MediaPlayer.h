// Video through the media control interface, in a child window of the main window, with the display
// mode and the sound devices set aside while it plays. The intro is its one use.
#pragma once

#include "host/Mci.h"
#include "host/Win32.h"
#include "platform/memory/IntSlot.h"
#include "platform/memory/StringSlot.h"

#include <cstdint>

class MediaPlayer {
public:
    static constexpr int32_t kNameSize = 20;

    MediaPlayer() = default;
    ~MediaPlayer();
    MediaPlayer(const MediaPlayer&) = delete;
    MediaPlayer& operator=(const MediaPlayer&) = delete;

    void Init();
    void Close();
    int PlayVideo(const char* file);
    // The device opened for the name, or without a name the first open one.
    void Stop(const char* name);
    void StopCdAudio();
    // The flags and device id are those of MM_MCINOTIFY.
    void CloseDevice(WPARAM flags, LPARAM id);
    void SaveDisplay(int width, int height, int bpp);
    void RestoreDisplay();

    int savedWidth = 0, savedHeight = 0, savedBpp = 0;
    HWND videoWindow = nullptr;
    RECT videoRect{}; // where videoWindow stands on the screen
    IntSlot* ids = nullptr;
    StringSlot* names = nullptr;
    // Set while the sound devices are put aside for a video, so that its end brings them back even when
    // the video never opened.
    bool soundSuspended = false;
    MCIDEVICEID videoDevice = 0;

private:
    void EnsureLists();
    void Resume();
};

extern MediaPlayer TheMediaPlayer;

int PlayVideo(const char* file);
void StopMedia();
void CloseMediaDevice(WPARAM flags, LPARAM id);
