// Stands in for the new-city dialog until it is built: it confirms nothing, so no city starts.
#pragma once

#include "ui/TopWindow.h"

#include <cstdint>

class NewCityDialog : public TopWindow {
public:
    NewCityDialog(uint16_t commandId, Control* parentControl);

    int Run() override { return RunLoop(); }
    // Closes as soon as it is first idle: it opens and closes cleanly, and the screen below returns.
    void OnIdle() override { Quit(); }
    // The word of the player's two choices; 0 while none was confirmed.
    uint16_t GetResult() const { return result; }

    uint16_t commandId;
    uint16_t result = 0;
};
