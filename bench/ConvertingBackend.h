// The headless back end, with a Present that turns the 8-bit frame into opaque 0xAARRGGBB pixels in a
// frame of its own, the way the SDL back end fills its streaming texture, and nothing else: the
// headless copy of the frame is not made, so only the conversion is timed.
#pragma once

#include "host/headless/HeadlessBackend.h"

#include <cstdint>
#include <vector>

class ConvertingBackend : public host::HeadlessBackend {
public:
    bool OpenWindow(const std::string& title, int width, int height) override;
    bool SetDisplaySize(int width, int height) override;
    void Present(const uint8_t* pixels, int pitch, int width, int height, const uint32_t* palette) override;

    const uint32_t* Frame() const { return frame_.data(); }
    int Presents() const { return presents_; }

private:
    int frameWidth_ = 0;
    std::vector<uint32_t> frame_;
    int presents_ = 0;
};
