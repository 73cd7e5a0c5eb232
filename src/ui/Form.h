// A modal top window with its own surface. Esc closes it; while it runs, the screen below keeps
// drawing its frames through the form's idle calls.
#pragma once

#include "ui/TopWindow.h"

class Form : public TopWindow {
public:
    Form(int32_t left, int32_t top, int32_t right, int32_t bottom, uint16_t id, Control* parent);
    ~Form() override;

    int Run() override { return RunLoop(); }
    void Quit() override { Close(); }
    // Ends the loop and tells the owner with a done notification (the form's id, 0).
    virtual void Close();

    int OnKeyDown(WPARAM key, LPARAM) override;
    int OnCommand(WORD, LPARAM) override { return 1; }
    void OnIdle() override;
    int OnSetFocus() override { return 1; }
    int OnNotify(WORD, LPARAM) override { return 1; }
};
