#include "ui/AppWindow.h"

#include "platform/DebugLog.h"
#include "platform/DeviceManager.h"
#include "platform/KeywordTable.h"
#include "platform/MsgPool.h"
#include "platform/TimerManager.h"
#include "shell/WinMain.h"

AppWindow* CurrentTopWindow = nullptr;

void AppInitLists() {
    static bool done = false;
    if (done)
        return;
    done = true;
    TheTimerManager.Register();
    KeywordTable::Init();
}

AppWindow::AppWindow() {
    kind = Screen;
    parent = this;
    previous = CurrentTopWindow;
    if (!previous)
        AppInitLists();
    CurrentTopWindow = this;
}

AppWindow::~AppWindow() {
    CurrentTopWindow = previous;
    TheMsgPool.CancelTarget(this);
}

int AppWindow::Run() {
    Initialize();
    running = 1;
    int goOn = 1;
    for (;;) {
        if (PumpMessage(&goOn) == 0) {
            if (goOn == 0)
                break; // WM_QUIT ends this loop only
            OnIdle();
        }
        if (running == 0)
            break;
    }
    Terminate();
    return 1;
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
    if (!GetMessageA(&msg, nullptr, 0, 0)) {
        if (goOn)
            *goOn = 0;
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
