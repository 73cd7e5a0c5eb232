/*
 * Plays a strip of frames on a repeating timer. Play picks the starting frame and takes a timer,
 * each tick draws the current frame before stepping on, and Stop returns the timer and rests on
 * the end frame. The timer handle doubles as the playing state: while it is kNone, Stop, Pause and
 * Resume do nothing.
 */
#include "ui/Animator.h"

#include "platform/MsgPool.h"
#include "platform/TimerManager.h"
#include "platform/graphics/Display.h"

Animator::Animator(int32_t x, int32_t y, FrameStrip* frames, uint16_t id, Control* parentControl)
    : Control(x, y, x + (frames ? frames->GetWidth() : 0), y + (frames ? frames->GetHeight() : 0), id,
              parentControl),
      strip(frames) {}

Animator::~Animator() {
    if (timer != TimerManager::kNone)
        Stop();
}

void Animator::Play(int fps, uint16_t playFlags) {
    if (!strip)
        return;
    loops = 0;
    paused = 0;
    flags = playFlags;
    if (timer != TimerManager::kNone) {
        if (!(flags & kRestart))
            return; // keeps its timer and frame
        // Stop moves currentFrame to the end frame and draws it, so the starting frame has to be
        // chosen after this call.
        Stop();
    }
    currentFrame = (flags & kReverse) ? strip->GetLast() : strip->GetFirst();
    // A rate of 0 would divide by zero below; 30 gives about 33 ms between ticks, the fallback 3
    // about 333 ms.
    if (fps < 1 || fps > 30)
        fps = 3;
    timer = TheTimerManager.AddTimer(1000.0f / static_cast<float>(fps), this, 0, 0);
}

void Animator::Stop() {
    if (timer == TimerManager::kNone)
        return;
    TheTimerManager.RemoveTimer(timer);
    timer = TimerManager::kNone;
    if (strip) {
        currentFrame = (flags & kReverse) ? strip->GetFirst() : strip->GetLast();
        Draw();
    }
}

void Animator::Pause() {
    if (timer == TimerManager::kNone)
        return;
    TheTimerManager.PauseTimer(timer);
    paused = 1;
}

void Animator::Resume() {
    if (timer == TimerManager::kNone)
        return;
    TheTimerManager.ResumeTimer(timer);
    paused = 0;
}

void Animator::Rewind() {
    if (strip)
        currentFrame = strip->GetFirst();
}

void Animator::Draw() {
    LPDIRECTDRAWSURFACE target = GetSurface();
    if (!strip || !target)
        return;
    int32_t x = 0, y = 0;
    GetOrigin(&x, &y);
    strip->Draw(currentFrame, target, x, y);
}

int Animator::OnTimer(WORD, LPARAM) {
    if (paused || !strip || timer == TimerManager::kNone)
        return 1;
    // One drawing into the back buffer is drawn by its screen's frame instead.
    if (GetSurface() != BackBuffer)
        Draw();
    // Stepping after the drawing lets the first tick show the frame Play chose.
    currentFrame =
        (flags & kReverse) ? strip->StepBack(currentFrame, &loops) : strip->StepForward(currentFrame, &loops);
    if (!(flags & kLoop) && loops > 0) {
        TheMsgPool.Send(MsgPool::kCommand, this, parent, id, kDoneCode);
        Stop();
    }
    return 1;
}
