/*
 * Finds the window beneath in one order for both the done message and idle time: the parent first,
 * or previous when the form is its own parent.
 */
#include "ui/Form.h"

#include "host/Release.h"
#include "platform/MsgPool.h"

Form::Form(int32_t l, int32_t t, int32_t r, int32_t b, uint16_t id, Control* parentControl)
    : TopWindow(l, t, r, b, id, parentControl) {
    dragging = 0;
    CreateSurface();
}

Form::~Form() {
    SafeRelease(surface);
}

// Clearing running lets the loop end; with neither another parent nor previous, nobody is told.
void Form::Close() {
    running = 0;
    MsgReceiver* self = this;
    if (parent != self)
        TheMsgPool.Send(MsgPool::kDone, self, parent, id, 0);
    else if (previous)
        TheMsgPool.Send(MsgPool::kDone, self, previous, id, 0);
}

int Form::OnKeyDown(WPARAM key, LPARAM) {
    if (key == VK_ESCAPE)
        Quit();
    return 1; // keys never reach the screen below
}

void Form::OnIdle() {
    if (parent != static_cast<MsgReceiver*>(this))
        parent->OnIdle();
    else if (previous)
        previous->OnIdle();
}
