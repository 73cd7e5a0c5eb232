/*
 * Creates the program's window and routes the messages that reach it. A message goes to the macro
 * player first; a WM_USER notice is then swapped for the record TheMsgPool holds and handed to the
 * record's target, or to TopReceiver when it names none. Other messages go to TopReceiver and then
 * on to the default handling. On both routes a mouse move updates TheCursor before the receiver
 * runs, so a handler reads the new position.
 */
#include "platform/WinProc.h"

#include "platform/DebugLog.h"
#include "platform/MacroPlayer.h"
#include "platform/MsgPool.h"
#include "platform/MsgReceiver.h"
#include "platform/graphics/Cursor.h"
#include "platform/graphics/Display.h"
#include "platform/text/KeywordTable.h"

HWND MainWindow = nullptr;
HINSTANCE AppInstance = nullptr;
uint32_t TraceFrame = 0;
uint32_t SubScreenActive = 0;
MsgReceiver* TopReceiver = nullptr;

// The do-while makes a trace a single statement, and its arguments are not evaluated unless
// TraceFrame is 1.
#define TRACE(...)                                                                                           \
    do {                                                                                                     \
        if (TraceFrame == 1)                                                                                 \
            DebugLog(__VA_ARGS__);                                                                           \
    } while (0)

int InitWindow(HINSTANCE instance, int showState) {
    AppInstance = instance;
    WNDCLASSA wc{};
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = WinProc;
    wc.hInstance = instance;
    wc.hIcon = LoadIconA(instance, IDI_APPLICATION);
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.lpszClassName = "ZORVANE";
    RegisterClassA(&wc);
    // Messages sent during creation reach WinProc before MainWindow is set, so WinProc must work
    // with its own hwnd.
    MainWindow =
        CreateWindowExA(WS_EX_TOPMOST, "ZORVANE", "Zorvane", WS_POPUP, 0, 0, GetSystemMetrics(SM_CXSCREEN),
                        GetSystemMetrics(SM_CYSCREEN), nullptr, nullptr, instance, nullptr);
    if (!MainWindow)
        return 0;
    ShowWindow(MainWindow, showState);
    UpdateWindow(MainWindow);
    return 1;
}

LRESULT WinProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    TRACE("WinProc[%d]...", static_cast<int>(message));

    // The macro player sees everything first; while it plays, live input stops there.
    int mode = TheMacroPlayer.GetMode();
    TRACE("MacroDefM...");
    // The mode was read before this call, so playback that ends inside OnMessage still holds this
    // message back. In another non-idle mode the player sees the message and it goes on.
    if (mode != MacroPlayer::Idle && TheMacroPlayer.OnMessage(hwnd, message, wParam, lParam) == 1 &&
        mode == MacroPlayer::Playing)
        return 1;

    TRACE("MsgPool.Get...");
    if (message == WM_USER && wParam == MsgPool::kDeferred) {
        MsgRecord record;
        if (!TheMsgPool.Get(LOWORD(lParam), &record))
            return 0; // a slot that holds nothing: delivered already
        TRACE("GetMsgTRUE[%X:%d:%hd:%d]...",
              static_cast<unsigned>(reinterpret_cast<uintptr_t>(record.target)),
              static_cast<int>(record.message), static_cast<short>(record.wParam),
              static_cast<int>(record.lParam));
        if (record.message == 0) {
            TRACE("WM_NULL...");
            return 0;
        }
        if (record.message == WM_MOUSEMOVE) {
            TRACE("SetMouse...");
            // Both coordinates are packed in lParam: 0x00640032 gives x 50 and y 100.
            TheCursor.SetPos(LOWORD(record.lParam), HIWORD(record.lParam));
        }
        if (record.target) {
            record.target->OnMessage(hwnd, record.message, record.wParam, record.lParam);
            TRACE("Target OK!");
            return 0;
        }
        if (TopReceiver) {
            TopReceiver->OnMessage(hwnd, record.message, record.wParam, record.lParam);
            TRACE("MainApp OK!");
        }
        return 0;
    }

    if (TopReceiver) {
        TRACE("GetMsgFALSE...");
        if (message == WM_MOUSEMOVE)
            TheCursor.SetPos(LOWORD(lParam), HIWORD(lParam));
        if (message == WM_CHAR)
            KeywordTable::OnChar(static_cast<uint8_t>(wParam));
        // The receiver's result is not used; the message goes on to the default handling below.
        TopReceiver->OnMessage(hwnd, message, wParam, lParam);
    }
    TRACE("NONUSER OK\n");
    // The game draws its own cursor; Windows must not draw one over it.
    if (message == WM_SETCURSOR)
        return 0;
    return DefWindowProcA(hwnd, message, wParam, lParam);
}
