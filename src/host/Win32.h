// The Windows types, constants and user/kernel calls the game is written against.
// Our own stand-in: only what the game uses, with the meanings it relies on.
// Display, GDI, sound, multimedia, registry and file services have headers of their own.
#pragma once

#include <cstdint>

using BOOL = int32_t;
using BYTE = uint8_t;
using WORD = uint16_t;
using DWORD = uint32_t;
using LONG = int32_t;
using UINT = uint32_t;
using SHORT = int16_t;
using WPARAM = uintptr_t;
using LPARAM = intptr_t;
using LRESULT = intptr_t;
using COLORREF = uint32_t;
using HRESULT = int32_t;

constexpr BOOL FALSE = 0;
constexpr BOOL TRUE = 1;

// Results of the COM-style display and sound interfaces: negative is a failure.
constexpr bool FAILED(HRESULT hr) {
    return hr < 0;
}
constexpr bool SUCCEEDED(HRESULT hr) {
    // Zero and positive codes both succeed. HRESULT must stay signed, since a code such as
    // 0x80004005 counts as a failure only through its sign bit.
    return hr >= 0;
}

// Only declared here; Window.cpp gives it a body, so other code can hold and compare a handle but
// not look inside it.
struct HWND__;
using HWND = HWND__*;
struct HINSTANCE__;
using HINSTANCE = HINSTANCE__*;
using HANDLE = void*;

struct RECT {
    LONG left, top, right, bottom;
};
struct POINT {
    LONG x, y;
};
struct SIZE {
    LONG cx, cy;
};

struct MSG {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;
    POINT pt;
};

using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);

constexpr WORD LOWORD(uintptr_t v) {
    return static_cast<WORD>(v & 0xFFFF);
}
constexpr WORD HIWORD(uintptr_t v) {
    // Bits above 31 are dropped. The half comes back unsigned, so a coordinate of -1 reads as
    // 65535 until it is cast to SHORT.
    return static_cast<WORD>((v >> 16) & 0xFFFF);
}
constexpr LPARAM MAKELPARAM(WORD lo, WORD hi) {
    // Widening to DWORD first keeps the shift out of signed overflow when hi is 0x8000 or more.
    // For lo 3 and hi 5 the result is 0x00050003, which LOWORD and HIWORD split back into 3 and 5.
    return static_cast<LPARAM>(static_cast<DWORD>(lo) | (static_cast<DWORD>(hi) << 16));
}
constexpr COLORREF RGB(BYTE r, BYTE g, BYTE b) {
    // Red sits in the lowest byte: RGB(255, 128, 0) is 0x000080FF. Code that expects red on top
    // would swap red and blue.
    return static_cast<COLORREF>(r) | (static_cast<COLORREF>(g) << 8) | (static_cast<COLORREF>(b) << 16);
}
constexpr BYTE GetRValue(COLORREF c) {
    return static_cast<BYTE>(c & 0xFF);
}
constexpr BYTE GetGValue(COLORREF c) {
    return static_cast<BYTE>((c >> 8) & 0xFF);
}
constexpr BYTE GetBValue(COLORREF c) {
    return static_cast<BYTE>((c >> 16) & 0xFF);
}

// Window messages.
constexpr UINT WM_NULL = 0;
constexpr UINT WM_CREATE = 1;
// DestroyWindow calls the procedure directly with this while the window still counts as alive, so
// IsWindow holds inside the handler.
constexpr UINT WM_DESTROY = 2;
constexpr UINT WM_SETFOCUS = 7;
constexpr UINT WM_KILLFOCUS = 8;
constexpr UINT WM_PAINT = 15;
constexpr UINT WM_CLOSE = 16;
constexpr UINT WM_QUIT = 18;
constexpr UINT WM_ACTIVATEAPP = 28;
constexpr UINT WM_SETCURSOR = 32;
constexpr UINT WM_KEYDOWN = 256;
constexpr UINT WM_KEYUP = 257;
constexpr UINT WM_CHAR = 258;
constexpr UINT WM_TIMER = 275;
constexpr UINT WM_MOUSEMOVE = 512;
constexpr UINT WM_LBUTTONDOWN = 513;
constexpr UINT WM_LBUTTONUP = 514;
constexpr UINT WM_LBUTTONDBLCLK = 515;
constexpr UINT WM_RBUTTONDOWN = 516;
constexpr UINT WM_RBUTTONUP = 517;
constexpr UINT WM_RBUTTONDBLCLK = 518;
constexpr UINT MM_MCINOTIFY = 953;
constexpr UINT WM_USER = 1024;

// Mouse key flags in wParam of mouse messages.
constexpr WPARAM MK_LBUTTON = 0x0001;
constexpr WPARAM MK_RBUTTON = 0x0002;
constexpr WPARAM MK_SHIFT = 0x0004;
constexpr WPARAM MK_CONTROL = 0x0008;

// Virtual keys.
constexpr WPARAM VK_BACK = 8;
constexpr WPARAM VK_TAB = 9;
constexpr WPARAM VK_RETURN = 13;
constexpr WPARAM VK_SHIFT = 16;
constexpr WPARAM VK_CONTROL = 17;
constexpr WPARAM VK_ESCAPE = 27;
constexpr WPARAM VK_SPACE = 32;
constexpr WPARAM VK_PRIOR = 33;
constexpr WPARAM VK_NEXT = 34;
constexpr WPARAM VK_END = 35;
constexpr WPARAM VK_HOME = 36;
// Key codes share numbers with characters: 37 is this key in WM_KEYDOWN but '%' in WM_CHAR, so the
// two messages need separate handling.
constexpr WPARAM VK_LEFT = 37;
constexpr WPARAM VK_UP = 38;
constexpr WPARAM VK_RIGHT = 39;
constexpr WPARAM VK_DOWN = 40;
constexpr WPARAM VK_INSERT = 45;
constexpr WPARAM VK_DELETE = 46;
constexpr WPARAM VK_F1 = 112;
constexpr WPARAM VK_F2 = 113;
constexpr WPARAM VK_F3 = 114;
constexpr WPARAM VK_F4 = 115;
constexpr WPARAM VK_F5 = 116;
constexpr WPARAM VK_F6 = 117;
constexpr WPARAM VK_F7 = 118;
constexpr WPARAM VK_F8 = 119;
constexpr WPARAM VK_F9 = 120;
constexpr WPARAM VK_F10 = 121;
constexpr WPARAM VK_F11 = 122;
constexpr WPARAM VK_F12 = 123;

// Window class and window styles.
constexpr UINT CS_VREDRAW = 0x0001;
constexpr UINT CS_HREDRAW = 0x0002;
constexpr UINT CS_DBLCLKS = 0x0008;
constexpr DWORD WS_POPUP = 0x80000000u;
// Without this bit, CreateWindowExA opens the backend window if there is none yet; with it, the
// window gets only a record.
constexpr DWORD WS_CHILD = 0x40000000u;
constexpr DWORD WS_VISIBLE = 0x10000000u;
constexpr DWORD WS_EX_TOPMOST = 0x00000008u;
constexpr int SM_CXSCREEN = 0;
constexpr int SM_CYSCREEN = 1;
constexpr int SW_SHOW = 5;
constexpr int SW_SHOWDEFAULT = 10;

// Message boxes.
constexpr UINT MB_OK = 0x0000;
constexpr UINT MB_OKCANCEL = 0x0001;
// The button sets are numbers, not flags: 1 | 2 would give 3, MB_YESNOCANCEL. Combine one set with
// one icon, as MB_YESNO | MB_ICONQUESTION gives 0x24.
constexpr UINT MB_ABORTRETRYIGNORE = 0x0002;
constexpr UINT MB_YESNOCANCEL = 0x0003;
constexpr UINT MB_YESNO = 0x0004;
constexpr UINT MB_RETRYCANCEL = 0x0005;
constexpr UINT MB_ICONHAND = 0x0010;
constexpr UINT MB_ICONQUESTION = 0x0020;
constexpr UINT MB_ICONEXCLAMATION = 0x0030;
constexpr UINT MB_ICONASTERISK = 0x0040;
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDABORT = 3;
constexpr int IDRETRY = 4;
constexpr int IDIGNORE = 5;
constexpr int IDYES = 6;
// Refusals are nonzero too, so compare an answer with a constant instead of testing it as true or
// false.
constexpr int IDNO = 7;

// Window and message queue.
struct WNDCLASSA {
    UINT style;
    // RegisterClassA answers 0 when this or the class name is null, or when the name is already
    // taken, ignoring ASCII case.
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    HANDLE hIcon;
    HANDLE hCursor;
    HANDLE hbrBackground;
    const char* lpszMenuName;
    const char* lpszClassName;
};

// These live in src/host/Window.cpp and src/host/MessageQueue.cpp.
WORD RegisterClassA(const WNDCLASSA* wc);
// Null when the class is neither registered nor the built-in "STATIC", or when the backend window
// cannot be opened, as with a width or height of 0. Position, parent and param are ignored.
HWND CreateWindowExA(DWORD exStyle, const char* className, const char* windowName, DWORD style, int x, int y,
                     int width, int height, HWND parent, HANDLE menu, HINSTANCE instance, void* param);
// FALSE for an unknown or already destroyed handle. The record stays allocated, so its address is
// not reused for a later window.
BOOL DestroyWindow(HWND hwnd);
BOOL ShowWindow(HWND hwnd, int cmdShow);
BOOL UpdateWindow(HWND hwnd);
// Answers 800 and 600 for the two screen indexes and 0 for any other.
int GetSystemMetrics(int index);
HANDLE LoadIconA(HINSTANCE instance, const char* name);
HANDLE LoadCursorA(HINSTANCE instance, const char* name);
// Calls add up from a count of 0: two hides reach -2, and the cursor shows again only after two
// shows. Answers the new count.
int ShowCursor(BOOL show);
// Keeps the cursor inside the rectangle (screen pixels, right and bottom outside it), cut to the
// screen; null frees it. FALSE for a rectangle with no pixel on the screen, which changes nothing.
BOOL ClipCursor(const RECT* rect);
// Stock resource names, as MAKEINTRESOURCE numbers.
inline const char* const IDI_APPLICATION = reinterpret_cast<const char*>(uintptr_t{32512});
inline const char* const IDC_ARROW = reinterpret_cast<const char*>(uintptr_t{32512});
BOOL IsWindow(HWND hwnd);

BOOL PostMessageA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
BOOL PeekMessageA(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeMsg);
BOOL GetMessageA(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax);
// In Win32 this turns key presses into WM_CHAR messages, so it belongs before DispatchMessageA in
// the loop.
BOOL TranslateMessage(const MSG* msg);
LRESULT DispatchMessageA(const MSG* msg);
BOOL WaitMessage();
void PostQuitMessage(int exitCode);
LRESULT DefWindowProcA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
constexpr UINT PM_NOREMOVE = 0;
constexpr UINT PM_REMOVE = 1;

// Kernel.
DWORD GetTickCount();
// Milliseconds in 32 bits wrap after about 49.7 days. Subtract as DWORD to get elapsed time: 5 -
// 0xFFFFFFFB is still 10.
DWORD timeGetTime();
HANDLE CreateMutexA(void* security, BOOL initialOwner, const char* name);
BOOL CloseHandle(HANDLE h);
int MessageBoxA(HWND owner, const char* text, const char* caption, UINT type);
void OutputDebugStringA(const char* text);
