// Stands in for the load-city dialog until it is built: it confirms nothing, so no city is loaded.
#pragma once

#include "ui/TopWindow.h"

#include <cstdint>

class LoadCityDialog : public TopWindow {
public:
    LoadCityDialog(uint16_t commandId, Control* parentControl);

    int Run() override { return RunLoop(); }
    // Closes as soon as it is first idle: it opens and closes cleanly, and the screen below returns.
    void OnIdle() override { Quit(); }

    uint16_t commandId;
};
