// Stands in for the options dialog until it is built: it changes no option and sends no command.
#pragma once

#include "ui/TopWindow.h"

#include <cstdint>

class OptionsDialog : public TopWindow {
public:
    OptionsDialog(uint16_t commandId, Control* parentControl);

    int Run() override { return RunLoop(); }
    // Closes as soon as it is first idle: it opens and closes cleanly, and the screen below returns.
    void OnIdle() override { Quit(); }

    uint16_t commandId;
};
