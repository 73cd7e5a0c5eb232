/*
 * Gives a control a surface, a child list and dragging. OnMessage offers mouse messages to the
 * children through DispatchMouse and keys to the focused child; what they do not take goes to the
 * window's own handlers. A drag starts in OnLButtonDown, which takes the capture in the current
 * top window, and ends in OnLButtonUp, which gives it back. The hover entry of a child list names
 * the control under the mouse, and in the top window also the holder of the capture.
 */
#include "ui/SurfaceWindow.h"

#include "host/Release.h"
#include "platform/graphics/Display.h"
#include "platform/graphics/ScreenClip.h"
#include "ui/TopWindow.h"

SurfaceWindow::SurfaceWindow(int32_t l, int32_t t, int32_t r, int32_t b, uint16_t id, Control* parent)
    : Control(l, t, r, b, id, parent) {
    Init();
}

SurfaceWindow::SurfaceWindow(const RECT* rect, uint16_t id, Control* parent) : Control(rect, id, parent) {
    Init();
}

void SurfaceWindow::Init() {
    kind = Window;
}

SurfaceWindow::~SurfaceWindow() = default;

void SurfaceWindow::Show() {
    hidden = 0;
    for (int32_t i = 0; i < childList.Count(); ++i) {
        Control* c = childList.At(i);
        // Only a hidden value of exactly 1 is undone; a child with another value is left as it is.
        if (c->hidden == 1)
            c->Show();
    }
}

void SurfaceWindow::Hide() {
    hidden = 1;
    for (int32_t i = 0; i < childList.Count(); ++i) {
        Control* c = childList.At(i);
        if (c->IsVisible())
            c->Hide();
    }
}

void SurfaceWindow::Draw() {
    childList.RedrawAll();
}

void SurfaceWindow::GetOrigin(int32_t* x, int32_t* y) {
    *x = 0;
    *y = 0;
}

void SurfaceWindow::AddChild(Control* child) {
    childList.Add(child);
}

void SurfaceWindow::RemoveChild(Control* child) {
    childList.Remove(child);
}

int SurfaceWindow::DispatchMouse(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (CurrentTopWindow && CurrentTopWindow->childList.capture == 1) {
        Control* c = CurrentTopWindow->childList.hover;
        // When this window holds the capture itself, 0 sends the message on to its own handlers.
        // Passing it to c would come straight back here without end.
        if (!c || c == this)
            return 0;
        c->OnMessage(window, message, wParam, lParam);
        return 1;
    }
    const int x = LOWORD(lParam), y = HIWORD(lParam);
    // Later children lie on top.
    for (int32_t i = childList.Count() - 1; i >= 0; --i) {
        Control* c = childList.At(i);
        // A child under the mouse that does not answer 1 lets the message through to the children
        // below it.
        if (c->IsVisible() && c->HitTest(x, y) && c->OnMessage(window, message, wParam, lParam) == 1) {
            // The handler may have removed the child; hover only what is still here.
            if (childList.Contains(c))
                childList.SetHover(c);
            return 1;
        }
    }
    // No child took the message, so the window itself is hovered; OnMouseEnter and OnMouseLeave
    // test for this.
    childList.SetHover(this);
    return 0;
}

void SurfaceWindow::CreateSurface() {
    surface = CreateOffscreenSurface(Width(), Height(), 0, DDSCAPS_SYSTEMMEMORY);
}

void SurfaceWindow::Blit() {
    // A window that draws straight into the back buffer has nothing to copy.
    if (!surface || surface == BackBuffer || !BackBuffer)
        return;
    RECT dest{left, top, right, bottom};
    RECT src{0, 0, Width(), Height()};
    ClipToScreen(&dest, &src);
    BackBuffer->Blt(&dest, surface, &src, DDBLT_KEYSRC | DDBLT_WAIT, nullptr);
}

int SurfaceWindow::OnMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // The range runs from WM_MOUSEMOVE to WM_RBUTTONUP, so it includes the left double click but
    // not the right one, the middle button or the wheel.
    if (message >= WM_MOUSEMOVE && message <= WM_RBUTTONUP) {
        if (DispatchMouse(window, message, wParam, lParam))
            return 1;
        return MsgReceiver::OnMessage(window, message, wParam, lParam);
    }
    if (message == WM_KEYDOWN || message == WM_CHAR) {
        if (Control* f = childList.focus) {
            const int taken =
                message == WM_KEYDOWN ? f->OnKeyDown(wParam, lParam) : f->OnChar(wParam, lParam);
            // Only an answer of 1 stops the key; otherwise the window's own handler gets it too.
            if (taken == 1)
                return 1;
        }
        return message == WM_KEYDOWN ? OnKeyDown(wParam, lParam) : OnChar(wParam, lParam);
    }
    return MsgReceiver::OnMessage(window, message, wParam, lParam);
}

int SurfaceWindow::OnLButtonDown(int x, int y, WPARAM) {
    if (!HitTest(x, y))
        return 0;
    // A locked window still takes the click but does not start to move.
    if (locked || dragging)
        return 1;
    dragging = 1;
    lastX = x;
    lastY = y;
    // With the capture, moves reach this window even when the mouse gets ahead of it and leaves
    // its rectangle.
    if (CurrentTopWindow)
        CurrentTopWindow->childList.SetCapture(this);
    return 1;
}

int SurfaceWindow::OnMouseMove(int x, int y, WPARAM) {
    if (dragging) {
        // The step is measured from the last event, so lastX and lastY must follow: from x = 100
        // to 107 the window moves by 7.
        Offset(x - lastX, y - lastY);
        lastX = x;
        lastY = y;
    }
    return 1;
}

int SurfaceWindow::OnLButtonUp(int, int, WPARAM) {
    dragging = 0;
    if (CurrentTopWindow)
        CurrentTopWindow->childList.ReleaseCapture();
    return 1;
}

int SurfaceWindow::OnMouseEnter() {
    if (childList.hover == this)
        Control::OnMouseEnter();
    else if (childList.hover)
        childList.hover->OnMouseEnter();
    return 1;
}

int SurfaceWindow::OnMouseLeave() {
    if (childList.hover == this)
        Control::OnMouseLeave();
    else
        childList.SetHover(nullptr);
    return 1;
}

FilledWindow::FilledWindow(int32_t l, int32_t t, int32_t r, int32_t b, uint16_t id, Control* parent)
    : SurfaceWindow(l, t, r, b, id, parent) {
    CreateSurface();
}

// The base destructor does not release the surface, so the class that created it must.
FilledWindow::~FilledWindow() {
    SafeRelease(surface);
}

void FilledWindow::Draw() {
    FillSurface(surface, nullptr, UiColorTable[15]);
}
