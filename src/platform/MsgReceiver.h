// The message interface of every window, control, device and screen: twenty slots, and a
// dispatcher that turns window messages into them.
#pragma once

#include "host/Win32.h"

#include <cstdint>

class MsgReceiver {
public:
    // What the receiver is; the text label looks at its parent's kind.
    enum Kind : uint32_t { Plain = 0, ControlKind = 1, Screen = 2, Window = 3, DeviceKind = 4 };

    MsgReceiver() = default;
    MsgReceiver(const MsgReceiver&) = delete;
    MsgReceiver& operator=(const MsgReceiver&) = delete;

    // Slots in the order the toolkit counts them. A result of 1 means handled.
    virtual ~MsgReceiver();
    virtual int OnMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    virtual int Reserved() { return 0; }
    virtual int OnMouseMove(int, int, WPARAM) { return 0; }
    virtual int OnLButtonDown(int, int, WPARAM) { return 0; }
    virtual int OnLButtonUp(int, int, WPARAM) { return 0; }
    virtual int OnRButtonDown(int, int, WPARAM) { return 0; }
    virtual int OnRButtonUp(int, int, WPARAM) { return 0; }
    virtual int OnLButtonDblClk(int, int, WPARAM) { return 0; }
    virtual int OnKeyDown(WPARAM, LPARAM) { return 0; }
    virtual int OnChar(WPARAM, LPARAM) { return 0; }
    virtual int OnTimer(WORD, LPARAM) { return 0; }
    // Unhandled commands and notifications climb to the parent, one deferred record at a time.
    virtual int OnCommand(WORD id, LPARAM value);
    virtual int OnOtherMessage(HWND, UINT, WPARAM, LPARAM) { return 0; }
    virtual void OnIdle() {}
    virtual int OnMouseLeave() { return 0; }
    virtual int OnMouseEnter() { return 0; }
    virtual int OnKillFocus() { return 0; }
    virtual int OnSetFocus() { return 0; }
    virtual int OnNotify(WORD id, LPARAM value);

    // Null when none; a top window points at itself.
    MsgReceiver* parent = nullptr;
    uint32_t kind = Plain;

private:
    int PassUp(UINT message, WORD id, LPARAM value);
};
