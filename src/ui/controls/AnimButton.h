// A push button that is a strip animation: it plays forward while the mouse is over it and back
// when the mouse leaves, and takes no press or click until the animation has ended.
#pragma once

#include "ui/Animator.h"
#include "ui/controls/CaptionButton.h"

class AnimButton : public CaptionButton {
public:
    // The strip is not owned; the button takes its frame size at (x, y).
    AnimButton(int32_t x, int32_t y, FrameStrip* strip, int fps, uint16_t id, Control* parent);
    ~AnimButton() override;

    void Draw() override;
    // Stops the animation on its end frame and keeps it there.
    void StopAnimation();
    // Back to the first frame, animated again.
    void ResumeAnimation();

    int OnMouseEnter() override;
    int OnMouseLeave() override;
    int OnCommand(WORD id, LPARAM value) override;

    FrameStrip* strip = nullptr;
    Animator* animator = nullptr;
    int fps = 0;
    uint32_t frozen = 0;
};
