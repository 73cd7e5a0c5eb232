// Stands in for the game screen until it is built: it keeps what it was started with and ends at
// once; the game speed command that boxes and dialogs call is real.
#pragma once

#include "game/GameSpeed.h"
#include "ui/AppWindow.h"
#include "ui/MessageBoxWindow.h"

#include <cstdint>

class MainApp : public AppWindow, public BoxPause {
public:
    // While it lives, a message box pauses it.
    MainApp(uint8_t mode = 0, uint16_t word = 0, const char* text = nullptr);
    ~MainApp() override;

    int Run() override { return RunLoop(); }
    // Closes as soon as it is first idle: it opens and closes cleanly, and the screen below returns.
    void OnIdle() override { Quit(); }

    // 1, 5, 15, 30 choose a speed (while paused only preselect it); 0 pauses; -1 resumes; 10000
    // restores what the last pause saved; any other value changes nothing.
    virtual void SetGameSpeed(int speed);

    void PauseForBox() override;
    void ResumeAfterBox() override;

    uint8_t mode;
    uint16_t word;
    const char* text; // not owned
};

// The running game screen, or null.
extern MainApp* CurrentMainApp;
