// The headless back end with the SDL back end's present: the same rows converted the same way, into a
// picture of its own where the SDL back end writes into its streaming texture; the headless copy of
// the frame is not made, so only the work of the SDL back end is timed.
#pragma once

#include "host/FramePresenter.h"
#include "host/headless/HeadlessBackend.h"

#include <cstdint>
#include <vector>

class ConvertingBackend : public host::HeadlessBackend, private host::FramePresenter::Target {
public:
    bool OpenWindow(const std::string& title, int width, int height) override;
    bool SetDisplaySize(int width, int height) override;
    void Present(const uint8_t* pixels, int pitch, int width, int height, const uint32_t* palette) override;
    void PresentChanged(const uint8_t* pixels, int pitch, int width, int height, const uint32_t* palette,
                        const uint8_t* changed) override;

    const uint32_t* Frame() const { return frame_.data(); }
    int Presents() const { return presents_; }
    // Rows converted by all presents so far.
    int64_t RowsConverted() const { return rows_; }

private:
    uint32_t* LockRows(int first, int count, size_t* pitch) override;
    void UnlockRows() override {}

    int frameWidth_ = 0;
    int frameHeight_ = 0;
    std::vector<uint32_t> frame_;
    host::FramePresenter presenter_;
    int presents_ = 0;
    int64_t rows_ = 0;
};
