// A full-screen screen with its own message loop; every screen of the program derives from it.
// A screen usually makes BackBuffer its surface in Initialize, so its controls draw straight into
// the frame.
#pragma once

#include "ui/TopWindow.h"

class AppWindow : public TopWindow {
public:
    // The very first screen also prepares the timer service and the typed keywords.
    AppWindow();

    void CreateSurface() override {}
    int Run() override { return RunLoop(); }
    void Quit() override { running = 0; }
    virtual void Reserved30() {}
};

// One step of the loop: poll the devices, then dispatch at most one message. Returns 1 when one
// was dispatched, 0 when none waited or WM_QUIT was taken (then *goOn becomes 0).
int PumpMessage(int* goOn);

// WM_QUIT taken inside a running loop ends every loop around it too, so a modal screen cannot keep
// the program alive after the window is gone. Loops mark their extent with these; the quit is spent
// once the outermost one has ended.
void EnterMessageLoop();
void LeaveMessageLoop();
bool QuitTaken();

// Once per run, from the first screen.
void AppInitLists();
