#include "host/Window.h"

#include "host/Backend.h"
#include "host/Charset.h"

#include <cctype>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

struct HWND__ {
    std::string className;
    std::string title;
    DWORD style = 0;
    WNDPROC proc = nullptr;
    bool alive = true;
    bool ownsBackendWindow = false;
};

namespace {

struct WindowClass {
    std::string name;
    WNDCLASSA wc;
};

// Classes are few and live for the run; handles stay allocated after destruction so a stale
// handle is recognised instead of being dereferenced.
std::vector<WindowClass>& Classes() {
    static std::vector<WindowClass> classes;
    return classes;
}
std::vector<std::unique_ptr<HWND__>>& Windows() {
    static std::vector<std::unique_ptr<HWND__>> windows;
    return windows;
}

bool SameName(const std::string& a, const char* b) {
    if (a.size() != std::strlen(b))
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
        if (x < 128 && y < 128 ? std::tolower(x) != std::tolower(y) : x != y)
            return false;
    }
    return true;
}

HWND__* Find(HWND hwnd) {
    for (auto& w : Windows())
        if (w.get() == hwnd)
            return w.get();
    return nullptr;
}

LRESULT StaticProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

// The default display mode; the display code changes the mode once it has the window.
constexpr int kDefaultWidth = 800;
constexpr int kDefaultHeight = 600;

} // namespace

namespace host {

WNDPROC WindowProcOf(HWND hwnd) {
    HWND__* w = Find(hwnd);
    return w && w->alive ? w->proc : nullptr;
}

HWND InputWindow() {
    for (auto& w : Windows())
        if (w->alive && w->ownsBackendWindow)
            return w.get();
    return nullptr;
}

int ScreenWidth() {
    return kDefaultWidth;
}
int ScreenHeight() {
    return kDefaultHeight;
}

} // namespace host

WORD RegisterClassA(const WNDCLASSA* wc) {
    if (!wc || !wc->lpszClassName || !wc->lpfnWndProc)
        return 0;
    auto& classes = Classes();
    for (auto& c : classes)
        if (SameName(c.name, wc->lpszClassName))
            return 0; // Windows refuses a second registration of a name
    classes.push_back({wc->lpszClassName, *wc});
    return static_cast<WORD>(0xC000 + classes.size());
}

HWND CreateWindowExA(DWORD, const char* className, const char* windowName, DWORD style, int, int, int width,
                     int height, HWND, HANDLE, HINSTANCE, void*) {
    if (!className)
        return nullptr;
    WNDPROC proc = nullptr;
    for (auto& c : Classes())
        if (SameName(c.name, className))
            proc = c.wc.lpfnWndProc;
    if (!proc && SameName("STATIC", className))
        proc = StaticProc;
    if (!proc)
        return nullptr;

    auto w = std::make_unique<HWND__>();
    w->className = className;
    w->title = windowName ? windowName : "";
    w->style = style;
    w->proc = proc;
    // The first top-level window is the one the machine shows; children (a video frame) are
    // drawn into it by the program itself.
    if (!(style & WS_CHILD) && !host::GetBackend().HasWindow()) {
        if (width <= 0 || height <= 0 ||
            !host::GetBackend().OpenWindow(host::Cp950ToUtf8(w->title), width, height))
            return nullptr;
        w->ownsBackendWindow = true;
    }
    Windows().push_back(std::move(w));
    return Windows().back().get();
}

BOOL DestroyWindow(HWND hwnd) {
    HWND__* w = Find(hwnd);
    if (!w || !w->alive)
        return FALSE;
    WNDPROC proc = w->proc;
    proc(hwnd, WM_DESTROY, 0, 0);
    w->alive = false;
    if (w->ownsBackendWindow) {
        w->ownsBackendWindow = false;
        host::GetBackend().CloseWindow();
    }
    return TRUE;
}

BOOL IsWindow(HWND hwnd) {
    HWND__* w = Find(hwnd);
    return w && w->alive ? TRUE : FALSE;
}

BOOL ShowWindow(HWND hwnd, int) {
    return IsWindow(hwnd);
}
BOOL UpdateWindow(HWND hwnd) {
    return IsWindow(hwnd);
}

int GetSystemMetrics(int index) {
    switch (index) {
    case SM_CXSCREEN:
        return host::ScreenWidth();
    case SM_CYSCREEN:
        return host::ScreenHeight();
    default:
        return 0;
    }
}

// The program draws its own icon and cursor; these only need to be handles.
HANDLE LoadIconA(HINSTANCE, const char*) {
    static int icon;
    return &icon;
}
HANDLE LoadCursorA(HINSTANCE, const char*) {
    static int cursor;
    return &cursor;
}

BOOL ClipCursor(const RECT* rect) {
    return host::GetBackend().SetCursorClip(rect) ? TRUE : FALSE;
}

int ShowCursor(BOOL show) {
    // Windows keeps a display count: the cursor shows while it is 0 or more.
    static int count = 0;
    count += show ? 1 : -1;
    host::GetBackend().ShowSystemCursor(count >= 0);
    return count;
}
