// A window-less back end whose Present turns the 8-bit frame into opaque 0xAARRGGBB pixels in a
// frame of its own, the way the SDL back end fills its streaming texture.
#pragma once

#include "host/Backend.h"

#include <cstdint>
#include <vector>

class ConvertingBackend : public host::Backend {
public:
    bool OpenWindow(const std::string&, int width, int height) override;
    void CloseWindow() override { window_ = false; }
    bool HasWindow() const override { return window_; }
    bool SetDisplaySize(int width, int height) override;
    void Present(const uint8_t* pixels, int pitch, int width, int height, const uint32_t* palette) override;
    void PumpEvents(std::vector<MSG>&) override {}
    void WaitEvents(int) override {}
    uint32_t Ticks() override { return 0; }
    void ShowSystemCursor(bool) override {}
    void ShowMessageBox(const std::string&, const std::string&) override {}
    bool OpenAudio(int, MixCallback) override { return false; }
    void CloseAudio() override {}
    void LockAudio() override {}
    void UnlockAudio() override {}

    const uint32_t* Frame() const { return frame_.data(); }
    int Presents() const { return presents_; }

private:
    bool window_ = false;
    int frameWidth_ = 0;
    std::vector<uint32_t> frame_;
    int presents_ = 0;
};
