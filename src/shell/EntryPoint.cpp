#include "shell/EntryPoint.h"

#include "platform/WinProc.h"
#include "shell/FrontApp.h"

#include <cstdio>

int WinMain(HINSTANCE instance, HINSTANCE, char*, int showState) {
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
    // The log survives only a run that did not end normally.
    std::remove("error.lst");
    return result;
}
