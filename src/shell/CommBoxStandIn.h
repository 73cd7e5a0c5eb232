// STAND-IN for the file chooser until the toolkit's CommBox lands (then drop this file and include
// ui/CommBox.h): it opens, chooses nothing and closes, so the title returns.
#pragma once

#include "ui/TopWindow.h"

#include <cstdint>

class CommBox : public TopWindow {
public:
    CommBox(int32_t l, int32_t t, int32_t r, int32_t b, const char*, const char*, const char*, char*,
            uint16_t commandId, uint32_t, Control* parentControl)
        : TopWindow(l, t, r, b, commandId, parentControl) {}

    int Run() override { return RunLoop(); }
    void OnIdle() override { Quit(); }
};
