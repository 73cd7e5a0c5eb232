/*
 * Fills a table of callbacks through which the state of the command panel, event panel and map
 * toolbar can be asked for and changed, and holds two MainApp methods that drive the panels. The
 * callbacks look up the panel globals when they are called and cope with null ones, so the table
 * does not depend on the panels existing when it is filled. ActionProcessor hands the mouse
 * position and the time to AutoHide, and TogglePanels brings the panels into line with the pin
 * box.
 */
#include "game/input/BottomPanels.h"

#include "game/MainApp.h"
#include "game/commands/ToolState.h"
#include "game/input/PanelAutoHide.h"
#include "game/overview/PanelEvent.h"
#include "game/overview/PanelMap.h"
#include "game/panel/CommandPanel.h"
#include "game/toolbar/MapToolbar.h"
#include "platform/StartupObjects.h"
#include "platform/graphics/Display.h"
#include "platform/sound/SoundManager.h"
#include "ui/controls/CheckBox.h"

namespace {

int ToolbarVisible() {
    // A toolbar still sliding in already counts as visible, and one sliding out as hidden: the
    // answer is where it is heading.
    return GameMapToolbar && (GameMapToolbar->slide == MapToolbar::kShown ||
                              GameMapToolbar->slide == MapToolbar::kSlidingIn)
               ? 1
               : 0;
}

} // namespace

void InstallBottomPanelSeams() {
    BottomPanelSeams& s = TheBottomPanelSeams;
    // Starts from the default state, so nothing from an earlier installation stays behind.
    s = {};
    s.pinned = [] {
        return GameCommandPanel && GameCommandPanel->powerBox && GameCommandPanel->powerBox->GetChecked() ? 1
                                                                                                          : 0;
    };
    s.collapsed = [] {
        return !GameCommandPanel || GameCommandPanel->slide == CommandPanel::kDown ||
                       GameCommandPanel->slide == CommandPanel::kSlidingOut
                   ? 1
                   : 0;
    };
    s.eventVisible = [] {
        return GamePanelEvent && (GamePanelEvent->slide == PanelEvent::kShown ||
                                  GamePanelEvent->slide == PanelEvent::kSlidingIn)
                   ? 1
                   : 0;
    };
    s.hidePanels = [] {
        if (GameCommandPanel)
            GameCommandPanel->Hide();
        if (GamePanelEvent)
            GamePanelEvent->Hide();
    };
    s.collapse = [](int on) {
        if (GameCommandPanel)
            GameCommandPanel->Collapse(on);
    };
    // Enter works the pin box as a click on it would.
    s.togglePin = [] {
        if (!GameCommandPanel || !GameCommandPanel->powerBox)
            return;
        CheckBox* pin = GameCommandPanel->powerBox;
        pin->SetChecked(pin->GetChecked() ? 0 : 1);
        // The value posted is read back from the box after the change, so the message carries the
        // state the box really holds.
        GameCommandPanel->Post(295, static_cast<uint32_t>(pin->GetChecked()));
    };
    s.toolbarVisible = ToolbarVisible;
    s.toolbarAutoHide = [] { return GameMapToolbar ? GameMapToolbar->AutoHide() : 0; };
    s.showToolbar = [](int on) {
        // Does nothing when the toolbar is already in the wanted state or sliding towards it. Both
        // sides are reduced to true or false, so an on of 5 means the same as 1.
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

void MainApp::TogglePanels() {
    const uint32_t pinned =
        GameCommandPanel && GameCommandPanel->powerBox && GameCommandPanel->powerBox->GetChecked() ? 1 : 0;
    // PanelsShown holds the state applied last; without this test repeated calls would replay the
    // sound and ask the panels to slide again.
    if (pinned == PanelsShown)
        return;
    PanelsShown = pinned;
    if (SoundRecord* s = EffectSounds[pinned ? Open01Sound1 : Shrink01Sound1])
        s->Play(0, 0);
    if (pinned) {
        if (GameCommandPanel)
            GameCommandPanel->Show();
        if (GamePanelMap) {
            GamePanelMap->Show();
            GamePanelMap->DrawFrame();
        }
        if (GamePanelEvent)
            GamePanelEvent->Show();
        if (GameMapToolbar)
            GameMapToolbar->Show();
    } else {
        if (GameCommandPanel)
            GameCommandPanel->Hide();
        if (GamePanelMap)
            GamePanelMap->Hide();
        if (GamePanelEvent)
            GamePanelEvent->Hide();
    }
    // The command panel opens when pinned and collapses when not, unless the toolbar has auto-hide
    // on: then its collapsed state is left alone. Without a toolbar the call is still made.
    if (GameCommandPanel && !(GameMapToolbar && GameMapToolbar->AutoHide()))
        GameCommandPanel->Collapse(pinned ? 0 : 1);
}
