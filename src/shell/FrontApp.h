// The front-end screen. Least body until the title screen lands: it runs the loop, shows an
// empty frame and ends on F12, Esc or a closed window.
#pragma once

#include "ui/AppWindow.h"

class FrontApp : public AppWindow {
public:
    FrontApp();
    ~FrontApp() override;

    int OnKeyDown(WPARAM key, LPARAM) override;
    void OnIdle() override;
};
