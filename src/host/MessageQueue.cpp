// One queue for the thread: posted messages and machine input share it in arrival order.
#include "host/Backend.h"
#include "host/DoubleClick.h"
#include "host/Window.h"

#include <deque>
#include <vector>

namespace {

std::deque<MSG>& Queue() {
    static std::deque<MSG> queue;
    return queue;
}

host::DoubleClick& Clicks() {
    static host::DoubleClick clicks;
    return clicks;
}

// Input that arrived before a post is queued ahead of it, so the queue keeps arrival order.
void PullInput() {
    static std::vector<MSG> input;
    input.clear();
    host::GetBackend().PumpEvents(input);
    if (input.empty())
        return;
    HWND target = host::InputWindow();
    for (MSG m : input) {
        if (!target)
            continue; // nothing to deliver to
        m.hwnd = target;
        if (m.message >= WM_MOUSEMOVE && m.message <= WM_RBUTTONDBLCLK) {
            m.pt = {LOWORD(m.lParam), HIWORD(m.lParam)};
            Clicks().Apply(m);
        }
        Queue().push_back(m);
    }
}

bool Matches(const MSG& m, HWND hwnd, UINT filterMin, UINT filterMax) {
    if (m.message == WM_QUIT)
        return true;
    if (hwnd && m.hwnd != hwnd)
        return false;
    if (filterMin == 0 && filterMax == 0)
        return true;
    return m.message >= filterMin && m.message <= filterMax;
}

} // namespace

BOOL PostMessageA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (hwnd && !IsWindow(hwnd))
        return FALSE;
    PullInput();
    Queue().push_back({hwnd, msg, wParam, lParam, host::GetBackend().Ticks(), {0, 0}});
    return TRUE;
}

BOOL PeekMessageA(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeMsg) {
    PullInput();
    auto& q = Queue();
    for (auto it = q.begin(); it != q.end(); ++it) {
        if (!Matches(*it, hwnd, filterMin, filterMax))
            continue;
        if (msg)
            *msg = *it;
        if (removeMsg & PM_REMOVE)
            q.erase(it);
        return TRUE;
    }
    return FALSE;
}

BOOL GetMessageA(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax) {
    MSG m{};
    while (!PeekMessageA(&m, hwnd, filterMin, filterMax, PM_REMOVE))
        WaitMessage();
    if (msg)
        *msg = m;
    return m.message == WM_QUIT ? FALSE : TRUE;
}

// The back ends already deliver typed text as WM_CHAR.
BOOL TranslateMessage(const MSG*) {
    return FALSE;
}

LRESULT DispatchMessageA(const MSG* msg) {
    if (!msg)
        return 0;
    WNDPROC proc = host::WindowProcOf(msg->hwnd);
    return proc ? proc(msg->hwnd, msg->message, msg->wParam, msg->lParam) : 0;
}

BOOL WaitMessage() {
    PullInput();
    if (Queue().empty())
        host::GetBackend().WaitEvents(-1);
    return TRUE;
}

void PostQuitMessage(int exitCode) {
    PullInput();
    Queue().push_back(
        {nullptr, WM_QUIT, static_cast<WPARAM>(exitCode), 0, host::GetBackend().Ticks(), {0, 0}});
}

LRESULT DefWindowProcA(HWND hwnd, UINT msg, WPARAM, LPARAM) {
    switch (msg) {
    case WM_CLOSE:
        // Closing the one window ends the run, as the program's own destroy handling would.
        if (DestroyWindow(hwnd))
            PostQuitMessage(0);
        return 0;
    default:
        return 0;
    }
}
