#include "game/MainApp.h"

#include "platform/Display.h"

MainApp* CurrentMainApp = nullptr;

MainApp::MainApp(uint8_t m, uint16_t w, const char* t) : mode(m), word(w), text(t) {
    BoxPauseHook = this;
}

MainApp::~MainApp() {
    if (BoxPauseHook == this)
        BoxPauseHook = nullptr;
}

void MainApp::PauseForBox() {
    OnMouseMove(ScreenWidth / 2, ScreenHeight / 2, 0);
    SetGameSpeed(0);
}

void MainApp::ResumeAfterBox() {
    SetGameSpeed(10000);
}
