/*
 * Keeps the stack of input windows and runs their message loops. The constructor puts the window
 * on top by setting both CurrentTopWindow and TopReceiver, and the destructor restores both from
 * previous.
 */
#include "ui/TopWindow.h"

#include "platform/MsgPool.h"
#include "platform/WinProc.h"
#include "ui/AppWindow.h"

TopWindow* CurrentTopWindow = nullptr;

TopWindow::TopWindow(int32_t l, int32_t t, int32_t r, int32_t b, uint16_t id, Control* parentControl)
    : SurfaceWindow(l, t, r, b, id, parentControl) {
    if (!parentControl)
        parent = this;
    if (CurrentTopWindow) {
        // The covered window gets no more mouse messages, so its hover is ended now.
        CurrentTopWindow->childList.SetHover(nullptr);
        previous = CurrentTopWindow;
    }
    CurrentTopWindow = this;
    TopReceiver = this;
    childList.SetFocus(nullptr);
}

TopWindow::~TopWindow() {
    CurrentTopWindow = previous;
    TopReceiver = previous;
    TheMsgPool.CancelTarget(static_cast<MsgReceiver*>(this));
}

// Draws the window before its children and, unlike the base version, leaves hidden children
// hidden.
void TopWindow::Show() {
    hidden = 0;
    Draw();
    for (int32_t i = 0; i < childList.Count(); ++i) {
        Control* c = childList.At(i);
        if (c->IsVisible())
            c->Show();
    }
}

int TopWindow::RunLoop() {
    Initialize();
    running = 1;
    int goOn = 1;
    EnterMessageLoop();
    // A quit taken by a loop inside this one, or before this one started, ends it too.
    while (!QuitTaken()) {
        if (PumpMessage(&goOn) == 0) {
            if (goOn == 0)
                break;
            OnIdle();
        }
        // Tested after messages and idle work alike, so a Quit from either ends the loop, and
        // Terminate still runs.
        if (running == 0)
            break;
    }
    LeaveMessageLoop();
    Terminate();
    return 1;
}
