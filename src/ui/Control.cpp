/*
 * Ties a control into the window tree and takes it out again. Register adds it through its parent,
 * or to the current top window when it has none, and drawing surface, origins and child
 * registration are then found by climbing ParentControl to the root. Coordinates are relative to
 * the parent, so anything in screen terms goes through GetScreenOrigin. The destructor clears the
 * pointers, messages and timers that still refer to the control.
 */
#include "ui/Control.h"

#include "host/Release.h"
#include "platform/MsgPool.h"
#include "platform/TimerManager.h"
#include "platform/graphics/Cursor.h"
#include "platform/graphics/Display.h"
#include "platform/text/StringResources.h"
#include "ui/TopWindow.h"

#include <cstring>
#include <vector>

namespace {

// Compares addresses without reading through window, so it can be asked about a window that may
// already be destroyed.
bool InTopWindowStack(const TopWindow* window) {
    for (TopWindow* w = CurrentTopWindow; w; w = w->previous)
        if (w == window)
            return true;
    return false;
}

} // namespace

Control::Control(int32_t l, int32_t t, int32_t r, int32_t b, uint16_t controlId, Control* parentControl)
    : Rect(l, t, r, b) {
    id = controlId;
    Register(parentControl);
}

Control::Control(const RECT* rect, uint16_t controlId, Control* parentControl) : Rect(rect) {
    id = controlId;
    Register(parentControl);
}

void Control::Register(Control* parentControl) {
    kind = ControlKind;
    parent = parentControl ? static_cast<MsgReceiver*>(parentControl) : nullptr;
    font = UiFont;
    foreColor = static_cast<uint32_t>(UiColorTable[15]);
    backColor = static_cast<uint32_t>(UiColorTable[0]);
    if (parentControl && parentControl != this) {
        parentControl->AddChild(this);
    } else if (CurrentTopWindow && static_cast<Control*>(CurrentTopWindow) != this) {
        // Remembered because another window may be the current one by the time the destructor has
        // to remove this control.
        home_ = CurrentTopWindow;
        CurrentTopWindow->AddChild(this);
    }
}

Control::~Control() {
    MsgReceiver* self = this;
    // No top window keeps pointing at a control that is gone (a focused edit box, say).
    for (TopWindow* w = CurrentTopWindow; w; w = w->previous) {
        // Cleared directly rather than through SetFocus, which would call OnKillFocus on a control
        // already being destroyed.
        if (w->childList.focus == this)
            w->childList.focus = nullptr;
        if (w->childList.hover == this) {
            w->childList.hover = nullptr;
            w->childList.capture = 0;
        }
    }
    // ParentControl casts through the parent pointer, so a parent has to outlive its children. A
    // home window is checked against the stack first and may go earlier.
    if (Control* p = ParentControl())
        p->RemoveChild(this);
    else if (home_ && InTopWindowStack(home_))
        home_->RemoveChild(this);
    SafeDeleteArray(caption);
    // Nothing posted earlier may reach the freed control: neither records nor its timers.
    TheMsgPool.CancelTarget(self);
    // The handles are collected before the first removal, so the walk does not depend on what
    // RemoveTimer does to the list.
    std::vector<uint16_t> timers;
    const IntSlot& handles = TheTimerManager.Handles();
    for (int32_t i = 0; i < handles.count; ++i) {
        const auto handle = static_cast<uint16_t>(handles.data[i]);
        const TimerRecord* record = TheTimerManager.Record(handle);
        if (record && record->target == self)
            timers.push_back(handle);
    }
    for (uint16_t handle : timers)
        TheTimerManager.RemoveTimer(handle);
}

Control* Control::ParentControl() const {
    // A control that is its own parent counts as a root; without this test the climbs up the chain
    // would never end.
    if (!parent || parent == static_cast<const MsgReceiver*>(this))
        return nullptr;
    // A parent may be a message receiver that is not a control, and the cast then gives null.
    return dynamic_cast<Control*>(parent);
}

uint32_t Control::ToggleVisible() {
    if (hidden == 1)
        Show();
    else
        Hide();
    return hidden;
}

void Control::Show() {
    hidden = 0;
    Refresh();
}

void Control::Hide() {
    hidden = 1;
    Draw();
}

// Adds up the offsets of the ancestors: a control at left 10 in a root at left 100 has its origin
// at 110.
void Control::GetOrigin(int32_t* x, int32_t* y) {
    int32_t px = 0, py = 0;
    if (Control* p = ParentControl())
        p->GetOrigin(&px, &py);
    *x = px + left;
    *y = py + top;
}

void Control::GetScreenOrigin(int32_t* x, int32_t* y) {
    int32_t px = 0, py = 0;
    if (Control* p = ParentControl())
        p->GetScreenOrigin(&px, &py);
    *x = px + left;
    *y = py + top;
}

void Control::ScreenToLocal(int32_t* x, int32_t* y) {
    int32_t ox = 0, oy = 0;
    GetScreenOrigin(&ox, &oy);
    *x -= ox;
    *y -= oy;
}

void Control::SetForeColor(uint32_t index) {
    foreColor = index;
    Draw();
}

void Control::SetBackColor(uint32_t index) {
    backColor = index;
    Draw();
}

// The call climbs to the root, whose version here puts the child into the current top window's
// list.
void Control::AddChild(Control* child) {
    if (Control* p = ParentControl())
        p->AddChild(child);
    else if (CurrentTopWindow)
        CurrentTopWindow->childList.Add(child);
}

void Control::RemoveChild(Control* child) {
    if (Control* p = ParentControl())
        p->RemoveChild(child);
    else if (CurrentTopWindow)
        CurrentTopWindow->childList.Remove(child);
}

int Control::HitTest(int32_t x, int32_t y) {
    int32_t ox = 0, oy = 0;
    GetScreenOrigin(&ox, &oy);
    // The point is in screen coordinates, so the control's rectangle is rebuilt at its screen
    // origin with the same size.
    return PointInRect(x, y, Rect(ox, oy, ox + Width(), oy + Height()));
}

LPDIRECTDRAWSURFACE Control::GetSurface() {
    if (Control* p = ParentControl())
        return p->GetSurface();
    return BackBuffer;
}

void Control::SetCaptionId(UINT number) {
    delete[] caption;
    // The control owns this text and frees it with delete[]; number 0 leaves it without a caption.
    caption = number ? LoadStringCopy(number) : nullptr;
}

void Control::SetCaption(const char* text) {
    SafeDeleteArray(caption);
    if (text) {
        const size_t n = std::strlen(text);
        caption = new char[n + 1];
        std::memcpy(caption, text, n + 1);
    }
}

void Control::SetFont(HFONT f) {
    font = f;
    Draw();
}

int Control::OnMouseLeave() {
    TheCursor.SetTip(nullptr);
    return 0;
}

int Control::OnMouseEnter() {
    TheCursor.SetTip(caption);
    return 0;
}

int Control::OnSetFocus() {
    if (parent == static_cast<MsgReceiver*>(this) || !CurrentTopWindow)
        return 1;
    // The focus is passed up: SetFocus gets the parent, or null when there is none, and calls that
    // parent's OnSetFocus in turn.
    CurrentTopWindow->childList.SetFocus(ParentControl());
    return 1;
}
