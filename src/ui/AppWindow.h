// A full-screen screen with its own message loop; every screen of the program derives from it.
// Least body until the window classes land: it keeps the top-window stack (CurrentTopWindow,
// previous) and runs the loop, but has no rectangle, surface or children yet.
#pragma once

#include "ui/MsgReceiver.h"

#include <cstdint>

class AppWindow : public MsgReceiver {
public:
    // Becomes the top window; the first one also prepares the timer service and typed keywords.
    AppWindow();
    // The previous top window becomes current again; records still pending for this one are dropped.
    ~AppWindow() override;

    virtual void Initialize() {}
    virtual void Terminate() {}
    // Initialize, the loop until Quit or WM_QUIT, Terminate; returns 1.
    virtual int Run();
    virtual void Quit() { running = 0; }

    int OnCommand(WORD, LPARAM) override { return 1; } // commands stop at a top window
    int OnSetFocus() override { return 1; }

    uint32_t running = 0;
    AppWindow* previous = nullptr;
};

// The top window that receives all input; null before the first screen exists.
extern AppWindow* CurrentTopWindow;

// One step of the loop: poll the devices, then dispatch at most one message. Returns 1 when one
// was dispatched, 0 when none waited or WM_QUIT was taken (then *goOn becomes 0).
int PumpMessage(int* goOn);

// Once per run, from the first screen.
void AppInitLists();
