/*
 * Holds the message pump that screens share and the record of a quit taken inside nested loops. A
 * loop calls EnterMessageLoop before it pumps and LeaveMessageLoop when it ends; without the first
 * call a WM_QUIT only clears *goOn and QuitTaken stays false.
 */
#include "ui/AppWindow.h"

#include "platform/DebugLog.h"
#include "platform/DeviceManager.h"
#include "platform/TimerManager.h"
#include "platform/WinProc.h"
#include "platform/text/KeywordTable.h"

namespace {

int RunningLoops = 0;
bool QuitSeen = false;

} // namespace

void EnterMessageLoop() {
    ++RunningLoops;
}

void LeaveMessageLoop() {
    // With two loops running, the inner one leaves the count at 1 and the flag set, so the outer
    // one still sees the quit.
    if (RunningLoops > 0 && --RunningLoops == 0)
        QuitSeen = false;
}

bool QuitTaken() {
    return QuitSeen;
}

void AppInitLists() {
    static bool done = false;
    if (done)
        return;
    done = true;
    TheTimerManager.Register();
    KeywordTable::Init();
}

AppWindow::AppWindow() : TopWindow(0, 0, 0, 0, 0, nullptr) {
    kind = Screen;
    if (!previous)
        AppInitLists();
}

int PumpMessage(int* goOn) {
    if (TraceFrame == 1)
        DebugLog("NextMessage...");
    TheDeviceManager.CheckEvent();
    MSG msg;
    if (!PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
        if (TraceFrame == 1)
            DebugLog("FALSE OK\n");
        return 0;
    }
    if (TraceFrame == 1)
        DebugLog("GetMessage[%d:%d:%hd:%d]...", static_cast<int>(reinterpret_cast<intptr_t>(msg.hwnd)),
                 static_cast<int>(msg.message), static_cast<short>(msg.wParam), static_cast<int>(msg.lParam));
    // The peek above found a message, so this does not normally wait; it returns 0 for WM_QUIT.
    if (!GetMessageA(&msg, nullptr, 0, 0)) {
        if (goOn)
            *goOn = 0;
        if (RunningLoops > 0)
            QuitSeen = true;
        DebugLog("GetMessage Over[%d]!!\n", 0);
        return 0;
    }
    TranslateMessage(&msg);
    if (TraceFrame == 1)
        DebugLog("DispatchMessage...");
    DispatchMessageA(&msg);
    if (TraceFrame == 1)
        DebugLog("TRUE OK\n");
    return 1;
}
