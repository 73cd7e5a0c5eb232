// Stands in for the game screen until it is built: it keeps what it was started with and ends at once.
#pragma once

#include "ui/AppWindow.h"

#include <cstdint>

class MainApp : public AppWindow {
public:
    MainApp(uint8_t mode, uint16_t word, const char* text);

    int Run() override { return RunLoop(); }
    // Closes as soon as it is first idle: it opens and closes cleanly, and the screen below returns.
    void OnIdle() override { Quit(); }

    uint8_t mode;
    uint16_t word;
    const char* text; // not owned
};
