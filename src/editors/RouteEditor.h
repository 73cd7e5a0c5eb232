// Stands in for the route editor until it is built: it ends at once.
#pragma once

#include "ui/AppWindow.h"

#include <cstdint>

class RouteEditor : public AppWindow {
public:
    RouteEditor();

    int Run() override { return RunLoop(); }
    // Closes as soon as it is first idle: it opens and closes cleanly, and the screen below returns.
    void OnIdle() override { Quit(); }
};
