// Stands in for the building editor until it is built: it ends at once.
#pragma once

#include "ui/AppWindow.h"

#include <cstdint>

class MBEApp : public AppWindow {
public:
    MBEApp(uint8_t mode, int32_t first, int32_t second);

    int Run() override { return RunLoop(); }
    // Closes as soon as it is first idle: it opens and closes cleanly, and the screen below returns.
    void OnIdle() override { Quit(); }

    uint8_t mode;
};
