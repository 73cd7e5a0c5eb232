// A control that shows one frame of a strip and advances it on a repeating timer, looping or
// playing once; a pass played once ends with a notice to the parent.
#pragma once

#include "ui/Control.h"
#include "ui/FrameStrip.h"

class Animator : public Control {
public:
    static constexpr uint16_t kLoop = 1;
    static constexpr uint16_t kReverse = 2;
    static constexpr uint16_t kRestart = 4; // restart when already playing
    static constexpr LPARAM kDoneCode = 102001;

    // The strip is not owned and must outlive the animator.
    Animator(int32_t x, int32_t y, FrameStrip* strip, uint16_t id, Control* parent);
    ~Animator() override;

    // Frames per second outside 1..30 become 3.
    void Play(int fps, uint16_t playFlags);
    // Rests on the end frame: the first when reversed, else the last.
    void Stop();
    void Pause();
    void Resume();
    void Rewind();
    void Draw() override;
    // Callers pass -1 or 0; the current frame is drawn either way.
    void DrawFrame(int) { Draw(); }
    int IsRunning() const { return timer != 0xFFFF ? 1 : 0; }

    int OnTimer(WORD, LPARAM) override;

    int32_t currentFrame = 0;
    int32_t loops = 0;
    uint32_t paused = 1;
    uint16_t flags = 0;
    uint16_t timer = 0xFFFF;
    FrameStrip* strip = nullptr;
};
