/*
 * Ties a button to an Animator that it owns. Entering and leaving the button start the animation
 * in opposite directions and set busy; the animator's done code, arriving through OnCommand,
 * clears it.
 */
#include "ui/controls/AnimButton.h"

// Without a strip the button has no width or height.
AnimButton::AnimButton(int32_t x, int32_t y, FrameStrip* frames, int framesPerSecond, uint16_t id,
                       Control* parentControl)
    : CaptionButton(x, y, x + (frames ? frames->GetWidth() : 0), y + (frames ? frames->GetHeight() : 0), id,
                    parentControl),
      strip(frames), fps(framesPerSecond) {
    animator = new Animator(0, 0, frames, 0, this);
    Show();
}

AnimButton::~AnimButton() {
    delete animator;
}

void AnimButton::Draw() {
    // A running animator draws itself.
    if (animator && !animator->IsRunning())
        animator->DrawFrame(-1);
}

// While frozen is set, entering and leaving no longer start the animation.
void AnimButton::StopAnimation() {
    animator->Stop();
    frozen = 1;
}

void AnimButton::ResumeAnimation() {
    animator->Rewind();
    frozen = 0;
}

int AnimButton::OnMouseEnter() {
    if (state == Normal)
        state = Hover;
    busy = 1;
    if (!frozen)
        animator->Play(fps, 0);
    return 0;
}

int AnimButton::OnMouseLeave() {
    state = Normal;
    busy = 1;
    if (!frozen)
        animator->Play(fps, Animator::kReverse);
    return 0;
}

// Commands other than the done code are taken as well, without effect.
int AnimButton::OnCommand(WORD, LPARAM value) {
    if (value == Animator::kDoneCode)
        busy = 0;
    return 1;
}
