#include "game/input/BottomPanels.h"

#include "game/MainApp.h"
#include "game/commands/ToolState.h"
#include "game/input/PanelAutoHide.h"
#include "game/toolbar/MapToolbar.h"
#include "platform/graphics/Display.h"

namespace {

int ToolbarVisible() {
    return GameMapToolbar && (GameMapToolbar->slide == MapToolbar::kShown ||
                              GameMapToolbar->slide == MapToolbar::kSlidingIn)
               ? 1
               : 0;
}

} // namespace

void InstallBottomPanelSeams() {
    BottomPanelSeams& s = TheBottomPanelSeams;
    s = {};
    s.collapsed = [] { return 1; };
    s.toolbarVisible = ToolbarVisible;
    s.toolbarAutoHide = [] { return GameMapToolbar ? GameMapToolbar->AutoHide() : 0; };
    s.showToolbar = [](int on) {
        if (!GameMapToolbar || (on != 0) == (ToolbarVisible() != 0))
            return;
        if (on)
            GameMapToolbar->Show();
        else
            GameMapToolbar->Hide();
    };
}

void ReleaseBottomPanelSeams() {
    TheBottomPanelSeams = {};
}

void MainApp::ActionProcessor() {
    AutoHide.Run(MousePoint, GetTickCount(), ScreenWidth, ScreenHeight);
}
