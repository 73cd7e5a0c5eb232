/*
 * Keeps in plain memory what a machine would show, play and send. Present copies the picture into
 * frame_, injected messages wait in pending_ until PumpEvents hands them over, and the mix
 * callback runs when MixAudio asks for it. The clock stamps the messages and moves by AdvanceClock
 * or, after SetAutoRun, by AutoRunStep, which Present and an idle WaitEvents both call. At the
 * frame limit that step queues WM_CLOSE by the same path as injected input.
 */
#include "host/headless/HeadlessBackend.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace host {

bool HeadlessBackend::OpenWindow(const std::string& titleUtf8, int width, int height) {
    if (width <= 0 || height <= 0)
        return false;
    hasWindow_ = true;
    title_ = titleUtf8;
    width_ = width;
    height_ = height;
    return true;
}

void HeadlessBackend::CloseWindow() {
    hasWindow_ = false;
}

bool HeadlessBackend::SetDisplaySize(int width, int height) {
    if (width <= 0 || height <= 0)
        return false;
    width_ = width;
    height_ = height;
    return true;
}

void HeadlessBackend::Present(const uint8_t* pixels, int pitch, int width, int height,
                              const uint32_t* palette) {
    if (!pixels || width <= 0 || height <= 0 || pitch < width)
        return;
    frame_.width = width;
    frame_.height = height;
    frame_.pixels.resize(static_cast<size_t>(width) * height);
    // Rows are packed as they are copied: at width 640 and pitch 1024, row 2 is read from byte
    // 2048 and stored at 1280.
    for (int y = 0; y < height; ++y)
        std::memcpy(&frame_.pixels[static_cast<size_t>(y) * width], pixels + static_cast<size_t>(y) * pitch,
                    width);
    // Without a palette the colours of the frame before stay in force.
    if (palette)
        std::copy(palette, palette + 256, frame_.palette.begin());
    ++frameCount_;
    AutoRunStep();
}

void HeadlessBackend::SetSteadyAreas(const uint32_t* palette, const RECT* areas, int count) {
    // Cleared before the checks, so a call with null or no areas turns the steady areas off.
    frame_.steadyAreas.clear();
    if (!palette || !areas || count <= 0)
        return;
    frame_.steadyAreas.assign(areas, areas + count);
    std::copy(palette, palette + 256, frame_.steadyPalette.begin());
}

uint32_t HeadlessBackend::Frame::Shown(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height)
        return 0;
    const uint8_t index = pixels[static_cast<size_t>(y) * width + x];
    // Right and bottom edges are outside an area, and the first area that holds the point decides.
    for (const RECT& a : steadyAreas)
        if (x >= a.left && x < a.right && y >= a.top && y < a.bottom)
            return steadyPalette[index] & 0x00FFFFFFu;
    return palette[index] & 0x00FFFFFFu;
}

void HeadlessBackend::WaitEvents(int) {
    // With input already queued the wait is over at once and no time passes.
    if (pending_.empty())
        AutoRunStep();
}

void HeadlessBackend::AutoRunStep() {
    if (!autoRun_)
        return;
    ++autoFrames_;
    // Worked out from the whole count, so the rounding does not add up: frames 1, 2 and 3 fall at
    // 16, 33 and 50 ms, frame 60 at 1000.
    uint32_t next = autoStart_ + static_cast<uint32_t>(autoFrames_ * 1000 / 60);
    // AdvanceClock may have gone further already; the clock is not pulled back to the frame's
    // time.
    clock_ = std::max(clock_, next);
    // Equality asks for the close once, though frames may still follow it.
    if (frameLimit_ != 0 && autoFrames_ == frameLimit_)
        InjectMessage({nullptr, WM_CLOSE, 0, 0, 0, {0, 0}});
}

void HeadlessBackend::PumpEvents(std::vector<MSG>& out) {
    out.insert(out.end(), pending_.begin(), pending_.end());
    pending_.clear();
}

void HeadlessBackend::ShowMessageBox(const std::string& titleUtf8, const std::string& textUtf8) {
    std::fprintf(stderr, "[%s] %s\n", titleUtf8.c_str(), textUtf8.c_str());
}

bool HeadlessBackend::OpenAudio(int sampleRate, MixCallback mix) {
    if (sampleRate <= 0 || !mix)
        return false;
    mix_ = std::move(mix);
    audioRate_ = sampleRate;
    return true;
}

void HeadlessBackend::CloseAudio() {
    mix_ = nullptr;
    audioRate_ = 0;
}

bool HeadlessBackend::SetCursorClip(const RECT* area) {
    if (!area) {
        clipped_ = false;
        return true;
    }
    RECT cut = *area;
    // Works on a copy, so a refused area leaves the former clip as it was.
    if (!CutToDisplay(&cut, width_, height_))
        return false;
    clip_ = cut;
    clipped_ = true;
    return true;
}

void HeadlessBackend::InjectMessage(MSG msg) {
    msg.time = clock_;
    if (clipped_ && IsMouseMessage(msg.message))
        msg.lParam = ClampPointTo(msg.lParam, clip_);
    pending_.push_back(msg);
}

void HeadlessBackend::MixAudio(int16_t* frames, int frameCount) {
    if (!frames || frameCount <= 0)
        return;
    if (!mix_) {
        // Two 16-bit samples make a frame, four bytes in all.
        std::memset(frames, 0, static_cast<size_t>(frameCount) * 2 * sizeof(int16_t));
        return;
    }
    mix_(frames, frameCount);
}

void HeadlessBackend::SetAutoRun(uint64_t frameLimit) {
    autoRun_ = true;
    frameLimit_ = frameLimit;
    autoFrames_ = 0;
    autoStart_ = clock_;
}

HeadlessBackend* Headless() {
    return dynamic_cast<HeadlessBackend*>(&GetBackend());
}

} // namespace host
