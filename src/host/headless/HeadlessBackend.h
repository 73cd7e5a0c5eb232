// The back end without a machine: no window, no sound device, a clock that moves only when told.
// Tests drive it directly; a headless run of the program drives it by its frames.
#pragma once

#include "host/Backend.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace host {

class HeadlessBackend : public Backend {
public:
    struct Frame {
        int width = 0;
        int height = 0;
        std::vector<uint8_t> pixels; // width x height, no padding
        std::array<uint32_t, 256> palette{};
        // The areas shown through a palette of their own, and that palette.
        std::vector<RECT> steadyAreas;
        std::array<uint32_t, 256> steadyPalette{};
        // The colour (0x00RRGGBB) a player sees at (x, y): 0 outside the frame.
        uint32_t Shown(int x, int y) const;
    };

    bool OpenWindow(const std::string& titleUtf8, int width, int height) override;
    void CloseWindow() override;
    bool HasWindow() const override { return hasWindow_; }
    bool SetDisplaySize(int width, int height) override;
    void Present(const uint8_t* pixels, int pitch, int width, int height, const uint32_t* palette) override;
    void SetSteadyAreas(const uint32_t* palette, const RECT* areas, int count) override;
    void PumpEvents(std::vector<MSG>& out) override;
    // Nothing arrives from outside while the program waits: in a run of the real program the wait
    // lets one frame's time pass instead, so timers and the frame limit go on.
    void WaitEvents(int timeoutMs) override;
    uint32_t Ticks() override { return clock_; }
    void ShowSystemCursor(bool show) override { cursorShown_ = show; }
    bool SetCursorClip(const RECT* area) override;
    void ShowMessageBox(const std::string& titleUtf8, const std::string& textUtf8) override;
    bool OpenAudio(int sampleRate, MixCallback mix) override;
    void CloseAudio() override;
    void LockAudio() override {}
    void UnlockAudio() override {}

    void AdvanceClock(uint32_t ms) { clock_ += ms; }
    // Queued as input that arrives now; the time stamp is the clock's, and a mouse point is held
    // inside the cursor's clip, as the cursor itself would be.
    void InjectMessage(MSG msg);

    // Pulls `frameCount` stereo frames from the mix callback (silence when audio is closed).
    void MixAudio(int16_t* frames, int frameCount);
    bool AudioOpen() const { return static_cast<bool>(mix_); }
    int AudioRate() const { return audioRate_; }

    const Frame& LastFrame() const { return frame_; }
    uint64_t FrameCount() const { return frameCount_; }
    const std::string& WindowTitle() const { return title_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    bool SystemCursorShown() const { return cursorShown_; }
    // The area the cursor is kept in, or null when it is free.
    const RECT* CursorClip() const { return clipped_ ? &clip_ : nullptr; }

    // A run of the real program: each presented frame, and each wait for input, moves the clock by
    // a sixtieth of a second, and after `frameLimit` of them (0: never) the window is asked to close.
    void SetAutoRun(uint64_t frameLimit);

private:
    void AutoRunStep();

    bool hasWindow_ = false;
    std::string title_;
    int width_ = 0;
    int height_ = 0;
    uint32_t clock_ = 0;
    bool cursorShown_ = true;
    bool clipped_ = false;
    RECT clip_{0, 0, 0, 0};
    std::vector<MSG> pending_;
    Frame frame_;
    uint64_t frameCount_ = 0;
    MixCallback mix_;
    int audioRate_ = 0;
    bool autoRun_ = false;
    uint64_t frameLimit_ = 0;
    uint64_t autoFrames_ = 0;
    uint32_t autoStart_ = 0;
};

// The current back end when it is the headless one, else null.
HeadlessBackend* Headless();

} // namespace host
