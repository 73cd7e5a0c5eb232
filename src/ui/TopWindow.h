// A window that receives all input while it exists. Top windows stack: each remembers the one that
// was current before it, and must be destroyed in the reverse order of their construction.
#pragma once

#include "ui/SurfaceWindow.h"

class TopWindow : public SurfaceWindow {
public:
    // Without a parent the window is its own parent, so what it does not take stops with it.
    TopWindow(int32_t left, int32_t top, int32_t right, int32_t bottom, uint16_t id, Control* parent);
    // The previous top window becomes current; records still pending for this one are dropped.
    ~TopWindow() override;

    void Show() override;

    virtual void Initialize() {}
    virtual void Terminate() {}
    virtual int Run() { return 1; }
    virtual void Quit() { running = 0; }

    int OnCommand(WORD, LPARAM) override { return 1; } // commands stop at a top window
    int OnSetFocus() override { return 1; }

    uint32_t running = 0;
    TopWindow* previous = nullptr;

protected:
    // Initialize, the loop until Quit or WM_QUIT, Terminate; returns 1.
    int RunLoop();
};

// The top window that receives all input; null before the first screen exists.
extern TopWindow* CurrentTopWindow;
