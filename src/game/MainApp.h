// The screen of one running city. Least body until the game screen is built: only the game speed
// command that boxes and dialogs call to pause a running game and give it its speed back.
#pragma once

#include "game/GameSpeed.h"
#include "ui/AppWindow.h"

class MainApp : public AppWindow {
public:
    // 1, 5, 15, 30 choose a speed (while paused only preselect it); 0 pauses; -1 resumes; 10000
    // restores what the last pause saved; any other value changes nothing.
    virtual void SetGameSpeed(int speed);
};

// The running game screen, or null.
extern MainApp* CurrentMainApp;
