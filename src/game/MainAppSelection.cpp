// The game screen's side of the selection panel: when it comes and goes, and which page a query
// click shows.
#include "game/MainApp.h"
#include "game/overview/PanelEvent.h"
#include "game/panel/CommandPanel.h"
#include "ui/controls/CheckBox.h"
#include "world/mapview/MapView.h"
#include "world/units/NodeUnitClass.h"
#include "world/units/UnitBaseClass.h"

void MainApp::ShowInfoPanel(int show) {
    PanelEvent* panel = GamePanelEvent;
    if (!panel)
        return;
    const bool away = panel->slide == PanelEvent::kHidden || panel->slide == PanelEvent::kSlidingOut;
    const bool pinned =
        GameCommandPanel && GameCommandPanel->powerBox && GameCommandPanel->powerBox->GetChecked();
    if (show == 1 && away)
        panel->Show();
    else if (show == 0 && !away && !pinned)
        panel->Hide();
}

void MainApp::QueryCell(int x, int y) {
    if (!GamePanelEvent || !TheMapView.Cell(x, y))
        return;
    // A grown building that gives way to a new way (state 1) is part of the land it stands on.
    UnitBaseClass* object = FirstObjectOnCell(x, y);
    if (object && object->GetState() != 1) {
        GamePanelEvent->ShowObjectPage(x, y);
        return;
    }
    if (MapView::UnitKindEx(TheMapView.GetUnit(x, y)) < 3)
        GamePanelEvent->ShowLandPage(x, y);
    else
        GamePanelEvent->ShowLogo();
}
