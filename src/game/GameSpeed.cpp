/*
 * Turns one request code into changes of three shared speeds, the running one, the chosen one and
 * the one a temporary pause saved, and leaves all three alone for an unknown code.
 */
#include "game/GameSpeed.h"

#include "game/MainApp.h"
#include "platform/DebugLog.h"
#include "ui/controls/TextLabel.h"

uint32_t GameSpeed = 0;
uint32_t SelectedGameSpeed = 0;
uint32_t PausedSpeed = 0;

void MainApp::SetGameSpeed(int speed) {
    const uint32_t before = GameSpeed;
    switch (speed) {
    case 1:
    case 5:
    case 15:
    case 30:
        SelectedGameSpeed = static_cast<uint32_t>(speed);
        // A speed picked while paused is only remembered; -1 starts it.
        if (GameSpeed != 0)
            GameSpeed = SelectedGameSpeed;
        break;
    case 0:
        // Saved even when it is 0, so a city already paused stays paused after 10000.
        PausedSpeed = GameSpeed;
        if (GameSpeed != 0)
            SelectedGameSpeed = GameSpeed;
        GameSpeed = 0;
        break;
    case -1:
        GameSpeed = SelectedGameSpeed;
        break;
    case 10000:
        GameSpeed = PausedSpeed;
        if (PausedSpeed != 0)
            SelectedGameSpeed = PausedSpeed;
        break;
    default:
        break;
    }
    // Logged, so that whoever reads the log knows when the city stood still.
    if (GameSpeed != before)
        DebugLog("Game speed %u, chosen %u\n", GameSpeed, SelectedGameSpeed);
    if (TraceLabel)
        TraceLabel->Printf("SET_GAMESPEED[%d/%d]\n", GameSpeed, SelectedGameSpeed);
}
