#include "shell/FrontApp.h"

#include "host/Backend.h"
#include "host/Window.h"

#include <array>
#include <vector>

// The system cursor stays hidden for the run: the program draws its own.
FrontApp::FrontApp() {
    ShowCursor(FALSE);
}

FrontApp::~FrontApp() {
    ShowCursor(TRUE);
    PostQuitMessage(0);
}

int FrontApp::OnKeyDown(WPARAM key, LPARAM) {
    if (key == VK_F12 || key == VK_ESCAPE) {
        Quit();
        return 1;
    }
    return 0;
}

void FrontApp::OnIdle() {
    static const std::vector<uint8_t> blank(static_cast<size_t>(host::ScreenWidth()) * host::ScreenHeight());
    static const std::array<uint32_t, 256> palette{};
    host::GetBackend().Present(blank.data(), host::ScreenWidth(), host::ScreenWidth(), host::ScreenHeight(),
                               palette.data());
}
