#include "shell/EntryPoint.h"

#include "platform/DebugLog.h"
#include "platform/WinProc.h"
#include "platform/graphics/Display.h"
#include "shell/FrontApp.h"

#include <cstdio>

int WinMain(HINSTANCE instance, HINSTANCE, char*, int showState) {
    FatalErrorReported = 0;
    // Whether another instance holds the name is not examined.
    HANDLE mutex = CreateMutexA(nullptr, FALSE, "Zorvane can be only one");
    FrontApp* front = new FrontApp;
    if (!InitWindow(instance, showState)) {
        delete front;
        if (mutex)
            CloseHandle(mutex);
        return 0;
    }
    int result = front->Run();
    delete front;
    if (mutex)
        CloseHandle(mutex);
    // A run ended by the fatal report is a failure, and its log stays to say why.
    if (FatalErrorReported) {
        DebugLog("The run ended after a fatal error.\n");
        return 0;
    }
    // The log survives only a run that did not end normally.
    std::remove("error.lst");
    return result;
}
