/*
 * Turns a window message into a call of the matching virtual method, and sends commands and
 * notifications that are not overridden on to the parent. Each step up is a separate record in the
 * message pool, so the parent handles it later, not inside the child's call.
 */
#include "platform/MsgReceiver.h"

#include "platform/MsgPool.h"

MsgReceiver::~MsgReceiver() = default;

int MsgReceiver::OnMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // Mouse coordinates are unsigned: a point right of 32767 stays positive.
    int x = LOWORD(lParam), y = HIWORD(lParam);
    switch (message) {
    case WM_KILLFOCUS: // 8 is also the done notification
        return OnNotify(static_cast<WORD>(wParam), lParam);
    case WM_KEYDOWN:
        return OnKeyDown(wParam, lParam);
    case WM_CHAR:
        return OnChar(wParam, lParam);
    case WM_TIMER:
        return OnTimer(static_cast<WORD>(wParam), lParam);
    case WM_MOUSEMOVE:
        return OnMouseMove(x, y, wParam);
    case WM_LBUTTONDOWN:
        return OnLButtonDown(x, y, wParam);
    case WM_LBUTTONUP:
        return OnLButtonUp(x, y, wParam);
    case WM_LBUTTONDBLCLK:
        return OnLButtonDblClk(x, y, wParam);
    case WM_RBUTTONDOWN:
        return OnRButtonDown(x, y, wParam);
    case WM_RBUTTONUP:
        return OnRButtonUp(x, y, wParam);
    // The pool's command messages use this same number, so a command reaches OnCommand with its id
    // in wParam.
    case WM_USER:
        return OnCommand(static_cast<WORD>(wParam), lParam);
    default:
        return OnOtherMessage(window, message, wParam, lParam);
    }
}

int MsgReceiver::PassUp(UINT message, WORD id, LPARAM value) {
    // A top window is its own parent; without this test it would post the same record to itself
    // again and again.
    if (parent == this)
        return 0;
    // A null target reaches whatever window is on top when the record is delivered.
    TheMsgPool.Post({message, nullptr, parent, id, value});
    return 1;
}

int MsgReceiver::OnCommand(WORD id, LPARAM value) {
    return PassUp(MsgPool::kCommand, id, value);
}

int MsgReceiver::OnNotify(WORD id, LPARAM value) {
    return PassUp(MsgPool::kDone, id, value);
}
