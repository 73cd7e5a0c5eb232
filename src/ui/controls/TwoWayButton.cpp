/*
 * Handles a right click in two steps: the press shows Pressed, the release shows Hover again and
 * sends the parent kRightClickCode, each with its own sound.
 */
#include "ui/controls/TwoWayButton.h"

#include "platform/MsgPool.h"
#include "ui/UiSoundTable.h"

TwoWayButton::TwoWayButton(int32_t x, int32_t y, LPDIRECTDRAWSURFACE surface, const RECT* sourceRect,
                           uint32_t styleArg, uint16_t buttonId, Control* parentControl)
    : BitmapButton(x, y, surface, sourceRect, styleArg, buttonId, parentControl) {}

int TwoWayButton::OnRButtonDown(int, int, WPARAM) {
    if (enabled && !busy) {
        ButtonSoundTable.Play(0);
        state = Pressed;
        Draw();
    }
    return enabled ? 1 : 0;
}

int TwoWayButton::OnRButtonUp(int, int, WPARAM) {
    if (enabled && !busy) {
        ButtonSoundTable.Play(1);
        state = Hover;
        Draw();
        if (parent != static_cast<MsgReceiver*>(this))
            TheMsgPool.Send(MsgPool::kCommand, this, parent, id, kRightClickCode);
    }
    // An enabled but busy button still returns 1, though it neither changes its look nor sends.
    return enabled ? 1 : 0;
}
