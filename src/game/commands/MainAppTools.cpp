// The game screen's side of the player's tools: the commands that choose a tool, the mouse handlers
// that turn presses and releases into actions, and the preview with its cost drawn every frame.
#include "game/GameWorldSetup.h"
#include "game/MainApp.h"
#include "game/commands/LineEditorCommand.h"
#include "game/commands/ToolState.h"
#include "game/mapinfo/MapInfo.h"
#include "game/overview/PanelEvent.h"
#include "game/overview/PanelMap.h"
#include "game/panel/CommandPanel.h"
#include "host/Random.h"
#include "platform/graphics/Display.h"
#include "platform/text/NumberFormat.h"
#include "platform/text/StringResources.h"
#include "simulation/weather/ParticlePool.h"
#include "transport/network/Bridge.h"
#include "transport/network/ConnectionKinds.h"
#include "transport/network/Railway.h"
#include "transport/transit/StationCatalogue.h"
#include "transport/transit/TransitStationType.h"
#include "ui/controls/TextLabel.h"
#include "world/buildings/BuildingCatalogue.h"
#include "world/buildings/BuildingType.h"
#include "world/mapview/MapView.h"
#include "world/units/StationTypes.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr unsigned kCostText = 2056;
constexpr int kCostTextDrop = 38;
// These turn the argument of commands 275 and 276 into a CommandState. The last six entries of the
// second table repeat the first, so argument 3 of 276 and argument 0 of 275 both choose state 8.
constexpr uint16_t kStatesOf275[6] = {8, 15, 6, 4, 4, 5};
constexpr uint16_t kStatesOf276[9] = {12, 11, 9, 8, 15, 6, 4, 4, 5};
constexpr int kSpeedsOf298[4] = {1, 5, 15, 30};

void Trace(const char* format, int a, int b) {
    if (TraceLabel)
        TraceLabel->Printf(format, a, b);
}

// Looks up a list entry and gives null for an index outside it. The 64-bit index takes both signed
// and unsigned selections: -1 stays negative, and a large unsigned value fails the size test
// instead of wrapping.
template <class T> T* Entry(const std::vector<T*>& list, int64_t index) {
    return index >= 0 && index < static_cast<int64_t>(list.size()) ? list[static_cast<size_t>(index)]
                                                                   : nullptr;
}

BuildingType* SelectedBuildingType() {
    return Entry(GameBuildings.types, SelectedBuildingKind);
}

// The size depends on PlaceDirection, so this has to run again whenever the direction changes.
// Without a type the footprint is a single cell.
void SetFootprint(StationTypeBase* type) {
    FootprintWidth = type ? type->GetXSize(PlaceDirection) : 1;
    FootprintHeight = type ? type->GetYSize(PlaceDirection) : 1;
}

} // namespace

StationTypeBase* MainApp::SelectedStationType() {
    return Entry(GameStations.stations, SelectedStation);
}

StationTypeBase* MainApp::SelectedAirportType() {
    return Entry(GameStations.airports, SelectedAirport);
}

Bridge* MainApp::SelectedBridgeType() {
    return Entry(BridgeTypes, SelectedBridge);
}

StationTypeBase* MainApp::SelectedStopType() {
    return Entry(GameStations.stops, SelectedStop);
}

int MainApp::OnMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // The halves are read as signed, so a captured mouse left of or above the window gives small
    // negative numbers: 0xFFFB is -5, not 65531.
    const int x = static_cast<int16_t>(LOWORD(lParam)), y = static_cast<int16_t>(HIWORD(lParam));
    if (message == WM_MOUSEMOVE)
        OnMouseMove(x, y, wParam);
    // During a show the mouse belongs to the fireworks: presses launch bursts, the right release ends it.
    if (FireworksShow) {
        switch (message) {
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
            // The third argument falls between 200 and 499 and the last between 247 and 253. Moves
            // use 0 to 9 and a fixed 254.
            TheParticlePool.Spawn(static_cast<int16_t>(x), static_cast<int16_t>(y), 200 + host::rand() % 300,
                                  0, static_cast<uint16_t>(247 + host::rand() % 7));
            return 1;
        case WM_RBUTTONUP:
            StopFireworks();
            return 1;
        // Swallowed, so a button let go during the show does not reach the tool handlers.
        case WM_LBUTTONUP:
        case WM_MOUSEMOVE:
            return 1;
        default:
            break;
        }
    }
    return AppWindow::OnMessage(window, message, wParam, lParam);
}

int MainApp::OnMouseMove(int x, int y, WPARAM) {
    if (FireworksShow)
        TheParticlePool.Spawn(static_cast<int16_t>(x), static_cast<int16_t>(y), host::rand() % 10, 0, 254);
    MousePoint = POINT{x, y};
    return 1;
}

// Records where the press began and picks the MouseAction that fits the current tool. That action
// decides which preview is drawn while the button is down and, through ReleaseActionOf, what the
// release will do.
int MainApp::OnLButtonDown(int x, int y, WPARAM) {
    MousePoint = POINT{x, y};
    switch (CommandState) {
    case 3:
    case 4:
    case 5:
        MouseAction = kMouseObject;
        break;
    case 6:
        MouseAction = kMouseLine;
        break;
    case 8:
    case 15:
        // ChangeSelect has already put bridges and road kind 4 into continuous mode, where the
        // preview follows the mouse alone. Keeping it stops the press from turning them into a
        // dragged line.
        if (MouseAction != kMouseContinuous)
            MouseAction = kMouseLine;
        break;
    case 16:
        MouseAction = kMouseQuery;
        ShowInfoPanel(1);
        break;
    case 20:
        MouseAction = kMouseIncident;
        break;
    default:
        MouseAction = kMouseArea;
        break;
    }
    DownPoint = POINT{x, y};
    TheMapView.ScreenToCell(x, y, &DownCell);
    // Capture brings the release here even when the mouse has left the screen's control by then.
    childList.SetCapture(this);
    return 1;
}

// Turns the held action into its release action and notes the cell. The work itself waits for
// CommandProcessor, so the map is not changed from inside the mouse handler.
int MainApp::OnLButtonUp(int x, int y, WPARAM) {
    childList.ReleaseCapture();
    // The press was already cancelled by the right button, or its incident has been started.
    if (MouseAction == kMouseIdle)
        return 1;
    // A quick click is let go before the frame's processor has started its incident: the press
    // still starts it.
    if (MouseAction == kMouseIncident)
        return 1;
    // In state 1 a press starts as an area drag. It is dropped here, so no release action follows.
    if (CommandState == 1) {
        FootprintWidth = FootprintHeight = 1;
        MouseAction = kMouseIdle;
        return 1;
    }
    // The query lasts only while the button is held: letting go brings back the logo and closes
    // the information.
    if (CommandState == 16) {
        MouseAction = kMouseIdle;
        if (GamePanelEvent)
            GamePanelEvent->ShowLogo();
        ShowInfoPanel(0);
        return 1;
    }
    if (CommandState == 19)
        FootprintWidth = FootprintHeight = 1;
    UpPoint = POINT{x, y};
    MouseAction = ReleaseActionOf(MouseAction);
    TheMapView.ScreenToCell(x, y, &UpCell);
    return 1;
}

int MainApp::OnRButtonUp(int x, int y, WPARAM keys) {
    // With the left button held the right one only cancels the press.
    if (keys & MK_LBUTTON) {
        childList.ReleaseCapture();
        MouseAction = kMouseIdle;
        FootprintWidth = FootprintHeight = 1;
    } else {
        POINT cell;
        TheMapView.ScreenToCell(x, y, &cell);
        TheMapInfo.Show(cell.x, cell.y);
    }
    // Arms the tool again after a cancelled press: stops, bridges and road kind 4 go back to
    // continuous mode, the others stay idle.
    ChangeSelect();
    return 1;
}

int MainApp::OnCommand(WORD id, LPARAM value) {
    switch (id) {
    case kMenuCommandId:
        MenuCommand(static_cast<uint32_t>(value));
        break;
    case kMainCommandId:
        MainCommand(static_cast<uint32_t>(value));
        break;
    case kScrollCommand:
        ScrollCommand(static_cast<uint16_t>(value));
        break;
    case kNoticeCommand:
        ShowNotice(static_cast<int>(value));
        break;
    case kViewMovedCommand:
        // A whole repaint of the map moved or changed the view: the overview's outline follows it.
        if (value == 1 && GamePanelMap)
            GamePanelMap->DrawFrame();
        break;
    case PanelEvent::kId:
        // The panel's close button: it goes unless the bottom panels are held shown.
        if (value == 1 && PanelsShown == 0 && GamePanelEvent)
            GamePanelEvent->Hide();
        break;
    default:
        break;
    }
    return 1;
}

void MainApp::MenuCommand(uint32_t menu) {
    FootprintWidth = FootprintHeight = 1;
    static constexpr uint16_t kStates[7] = {0, 3, 17, 18, 13, 16, 19};
    // Entry 0 of the table is only filler. A menu number outside 1 to 6 keeps the current state,
    // though the footprint and the selection are still refreshed.
    if (menu >= 1 && menu <= 6)
        CommandState = kStates[menu];
    Trace("MainApp:: Menu = %X  CommandState = %d\n", static_cast<int>(menu), CommandState);
    ChangeSelect();
    // The toolbar's categories 1..6 are the panel's pages 1, 2, 3, 0, 5, 6; removal opens its tools.
    static constexpr int kPages[7] = {0, 1, 2, 3, 0, 5, 6};
    if (GameCommandPanel && menu >= 1 && menu <= 6) {
        // The panel is brought up only when it is down or on its way out, so one that is already
        // showing just changes its page.
        if (GameCommandPanel->slide == CommandPanel::kDown ||
            GameCommandPanel->slide == CommandPanel::kSlidingOut)
            GameCommandPanel->Show();
        GameCommandPanel->ShowPage(kPages[menu]);
        if (menu == 4)
            GameCommandPanel->ShowRemoveTools(RemoveType);
    }
    SetCursor(9, 0);
}

// Splits the value into a command in the high half and its argument in the low half: 0x01030002 is
// command 259 with argument 2 and sets SelectedLayer to 2. An unknown command only resets the
// cursor.
void MainApp::MainCommand(uint32_t value) {
    const uint32_t command = value >> 16;
    const uint32_t a = value & 0xFFFF;
    Trace("MainApp:: Main = %X  CommandState = %d\n", static_cast<int>(value), CommandState);
    switch (command) {
    case kLineEditorCommand:
        RunLineEditor();
        break;
    case 256:
        CommandState = 1;
        MouseAction = kMouseIdle;
        break;
    case 257:
        // Read as signed 16 bits, so the argument 0xFFFF becomes -1, the site editor's kind.
        SelectedBuildingKind = static_cast<int16_t>(a);
        ChangeSelect();
        break;
    case 258:
        SelectedRoadKind = a;
        ChangeSelect();
        break;
    case 259:
        // Layer, terrain and zone have no picture, footprint or cursor object of their own, so
        // storing the choice is enough.
        SelectedLayer = a;
        break;
    case 260:
        SelectedTerrain = a;
        break;
    case 261:
        SelectedZone = a;
        break;
    case 262:
        MouseAction = kMouseContinuous;
        JointKind = a;
        break;
    case 263:
        SelectedStation = a;
        ChangeSelect();
        break;
    case 264:
        SelectedAirport = a;
        ChangeSelect();
        break;
    case 265:
        // The argument is not stored: the stop preview picks SelectedStop itself from the cell
        // under the mouse.
        ChangeSelect();
        break;
    case 266:
        SelectedBridge = a;
        ChangeSelect();
        break;
    case 267:
        // One signed byte, so 0xFF means -1 and levels below zero can be chosen.
        RoadElevation = static_cast<int8_t>(value & 0xFF);
        break;
    case 272:
        RemoveType = a;
        break;
    case 273:
        // The data view: each cell shows the chosen value as a pillar, or 0 its object again.
        TheMapView.InfoViewMode = static_cast<int32_t>(a);
        PendingScroll = POINT{0, 0};
        break;
    case 275:
    case 276: {
        const bool first = command == 275;
        // The bounds are the lengths of the two tables; a larger argument leaves the tool
        // unchanged.
        if (a < (first ? 6u : 9u)) {
            CommandState = first ? kStatesOf275[a] : kStatesOf276[a];
            Trace("  ->CommandState = %d\n", CommandState, 0);
        }
        break;
    }
    case 288:
        ExitGame(1);
        break;
    case 289:
        SetGameSpeed(0);
        break;
    case 290:
        SetGameSpeed(-1);
        break;
    case 291:
        // Without a panel SaveAsField keeps the text it had, and nothing is saved while it is
        // null.
        if (GameCommandPanel)
            SaveAsField = GameCommandPanel->GetEditText();
        if (SaveAsField)
            SaveCityAs(SaveAsField);
        break;
    case 294:
        SelectedBuildingKind = -1;
        ChangeSelect();
        break;
    case 295:
        TogglePanels();
        break;
    case 298:
    case 299:
    case 300:
    case 301:
        // Commands 298 to 301 index the table directly: 300 gives speed 15.
        SetGameSpeed(kSpeedsOf298[command - 298]);
        break;
    case 304:
        CommandState = 20;
        MouseAction = kMouseIdle;
        SelectedIncident = a;
        break;
    default:
        break;
    }
    SetCursor(9, 0);
}

// Brings the footprint, the picture in the event panel, the cursor object and the MouseAction into
// line with the current tool. It reads CommandState, the selections and PlaceDirection, so it has
// to be called after they change, not before.
void MainApp::ChangeSelect() {
    if (TraceLabel)
        TraceLabel->Printf("ChangeSelect()\n");
    switch (CommandState) {
    case 3:
        // A kind past the end of the catalogue gives null and is treated like -1: one cell, the
        // logo and no cursor object.
        if (BuildingType* type = SelectedBuildingKind >= 0 ? SelectedBuildingType() : nullptr) {
            FootprintWidth = type->GetXSize(PlaceDirection);
            FootprintHeight = type->GetYSize(PlaceDirection);
            if (GamePanelEvent)
                GamePanelEvent->ShowBuildingPicture(SelectedBuildingKind, PlaceDirection);
            ShowInfoPanel(1);
            TheMapView.SetCursorObject(type, PlaceDirection);
        } else {
            FootprintWidth = FootprintHeight = 1;
            if (GamePanelEvent)
                GamePanelEvent->ShowLogo();
            ShowInfoPanel(0);
            TheMapView.SetCursorObject(nullptr, 0);
        }
        MouseAction = kMouseIdle;
        break;
    case 4:
    case 5: {
        StationTypeBase* type = CommandState == 4 ? SelectedStationType() : SelectedAirportType();
        SetFootprint(type);
        if (GamePanelEvent && CommandState == 4)
            GamePanelEvent->ShowStationPicture(static_cast<int>(SelectedStation), PlaceDirection);
        else if (GamePanelEvent)
            GamePanelEvent->ShowAirportPicture(static_cast<int>(SelectedAirport), PlaceDirection);
        ShowInfoPanel(1);
        // A station goes under the cursor as the station type itself with 4 added to the
        // direction, so direction 1 is passed as 5. An airport passes its building type and the
        // plain direction.
        if (CommandState == 4)
            TheMapView.SetCursorObject(type, PlaceDirection + 4);
        else
            TheMapView.SetCursorObject(type ? type->GetBuildingType() : nullptr, PlaceDirection);
        MouseAction = kMouseIdle;
        break;
    }
    case 6:
        SetFootprint(SelectedStopType());
        if (GamePanelEvent)
            GamePanelEvent->ShowLogo();
        ShowInfoPanel(0);
        TheMapView.SetCursorObject(nullptr, 0);
        // Continuous mode makes the preview look for a place under the mouse before any button is
        // pressed.
        MouseAction = kMouseContinuous;
        break;
    case 8:
        FootprintWidth = FootprintHeight = 1;
        if (GamePanelEvent)
            GamePanelEvent->ShowLogo();
        ShowInfoPanel(0);
        TheMapView.SetCursorObject(nullptr, 0);
        MouseAction = SelectedRoadKind == 4 ? kMouseContinuous : kMouseIdle;
        break;
    case 15:
        if (GamePanelEvent)
            GamePanelEvent->ShowBridgePicture(static_cast<int>(SelectedBridge), PlaceDirection);
        ShowInfoPanel(1);
        TheMapView.SetCursorObject(nullptr, 0);
        MouseAction = kMouseContinuous;
        break;
    default:
        if (GamePanelEvent)
            GamePanelEvent->ShowLogo();
        ShowInfoPanel(0);
        TheMapView.SetCursorObject(nullptr, 0);
        MouseAction = kMouseIdle;
        break;
    }
}

// Tells whether a state places an object with a footprint; -1 asks about the current one. State 3
// counts only with a catalogue building chosen, because the site editor works on a single cell.
int MainApp::IsPlacementTool(int state) const {
    if (state == -1)
        state = CommandState;
    if (state == 4 || state == 5 || state == 6)
        return 1;
    return state == 3 && SelectedBuildingKind >= 0 ? 1 : 0;
}

// Draws the preview that fits the MouseAction and leaves its verdict in PlacementOk and its size
// in the footprint. The release actions rely on both, so the player gets what was last shown.
void MainApp::DrawToolPreview() {
    if (FireworksShow || !TheMapView.cells)
        return;
    POINT cell;
    TheMapView.ScreenToCell(MousePoint.x, MousePoint.y, &cell);
    // Both end cells count: from column 9 to column 12 is a width of 4, in either direction.
    auto dragExtent = [&cell] {
        FootprintWidth = std::abs(cell.x - DownCell.x) + 1;
        FootprintHeight = std::abs(cell.y - DownCell.y) + 1;
    };
    switch (MouseAction) {
    case kMouseIdle:
    case kMouseObject:
        if (IsPlacementTool()) {
            // The footprint grows left and down from the mouse cell: 3 by 2 at (20, 10) covers
            // columns 18 to 20 and rows 10 to 11.
            const int x1 = cell.x + 1 - FootprintWidth, y2 = cell.y + FootprintHeight - 1;
            PlacementOk = static_cast<uint32_t>(TheMapView.PreviewPlacement(x1, cell.y, cell.x, y2));
            TheMapView.DrawAreaOutline(x1, cell.y, cell.x, y2, PlaceDirection);
        } else {
            // Clears a refusal left by an earlier tool; ReleaseObjectAction would otherwise turn
            // the site editor away.
            PlacementOk = 1;
        }
        break;
    case kMouseLine: {
        const bool rail = SelectedRoadKind == 2;
        const int width = rail ? 1 : RoadWidthClass(SelectedRoadKind);
        // Kinds 3 and 4 are previewed at level 0 whatever elevation is chosen. Rail has its own
        // way type and a fixed width of 1.
        const int level = SelectedRoadKind == 3 || SelectedRoadKind == 4 ? 0 : RoadElevation;
        WayTypeBase* way = rail ? static_cast<WayTypeBase*>(&RailwayInstance) : nullptr;
        PlacementOk = static_cast<uint32_t>(
            TheMapView.PreviewLine(DownCell.x, DownCell.y, cell.x, cell.y, width, level, 1, way));
        dragExtent();
        break;
    }
    case kMouseArea:
        TheMapView.PreviewWayLine(DownCell.x, DownCell.y, cell.x, cell.y, 1, 0, 0);
        dragExtent();
        break;
    case kMouseContinuous:
        if (CommandState == 6) {
            PlacementOk = 0;
            // The first of at most three stop types whose entrance fits the cell wins, and the
            // probe sets PlaceDirection for it. If none fits, the last stop stays under the cursor
            // with PlacementOk at 0.
            for (uint32_t i = 0; i < 3 && i < GameStations.stops.size(); ++i) {
                StationCorner first, second;
                if (GameStations.stops[i]->ProbeEntrance(cell.x, cell.y, &first, &second, &PlaceDirection)) {
                    SelectedStop = i;
                    PlacementOk = 1;
                    break;
                }
            }
            StationTypeBase* stop = SelectedStopType();
            TheMapView.SetCursorObject(stop ? stop->GetBuildingType() : nullptr, PlaceDirection);
            SetFootprint(stop);
            const int x1 = cell.x + 1 - FootprintWidth, y2 = cell.y + FootprintHeight - 1;
            // The answer is dropped on purpose of the probe above, which alone decides whether a
            // stop may stand here.
            TheMapView.PreviewPlacement(x1, cell.y, cell.x, y2);
            TheMapView.DrawAreaOutline(x1, cell.y, cell.x, y2, PlaceDirection);
        } else if (CommandState == 8 && SelectedRoadKind == 4) {
            PlacementOk =
                static_cast<uint32_t>(TheMapView.PreviewRoadLine(cell.x, cell.y, &RampKindInstance));
        } else if (CommandState == 15) {
            Bridge* bridge = SelectedBridgeType();
            POINT start, end;
            // The span is looked for as wide as the bridge's lanes.
            TheMapView.FindBridgeSpan(cell.x, cell.y, bridge ? bridge->width : 0, &start, &end);
            // With no bridge selected there is nothing to test, and the release is refused.
            PlacementOk =
                bridge ? static_cast<uint32_t>(TheMapView.PreviewArea(start.x, start.y, end.x, end.y, bridge))
                       : 0;
            FootprintWidth = std::abs(end.x - start.x) + 1;
            FootprintHeight = std::abs(end.y - start.y) + 1;
        }
        break;
    case kMouseQuery:
        // The panel follows the mouse while the query button is held.
        QueryCell(cell.x, cell.y);
        break;
    default:
        break;
    }
}

void MainApp::DrawCostText() {
    // Object tools show no price here; only line, area and continuous previews do, and a cost of 0
    // prints nothing.
    if ((MouseAction != kMouseLine && MouseAction != kMouseArea && MouseAction != kMouseContinuous) ||
        BuildCost.cost == 0 || !BackBuffer)
        return;
    int32_t step = 0;
    char money[96];
    // FormatMoney also sets `step`, which GetUnitName needs, so it has to run first. A cost of 25
    // is formatted as 250000.
    const char* amount = NumberFormat::FormatMoney(static_cast<float>(BuildCost.cost) * 10000.0f, &step, 0);
    std::snprintf(money, sizeof money, "%s%s", amount, NumberFormat::GetUnitName(step));
    const char* format = LoadStringBuf(kCostText, 1);
    char text[160];
    // The bare "%s" stands in when the text resource is absent, so the amount is still printed.
    std::snprintf(text, sizeof text, format ? format : "%s", money);
    HDC dc = nullptr;
    if (FAILED(BackBuffer->GetDC(&dc)))
        return;
    SelectObject(dc, UiFont);
    SetBkMode(dc, OPAQUE);
    SetBkColor(dc, 0x000000);
    SetTextColor(dc, 0xFFFFFF);
    SetTextAlign(dc, TA_LEFT | TA_TOP);
    TextOutA(dc, MousePoint.x, MousePoint.y + kCostTextDrop, text, static_cast<int>(std::strlen(text)));
    // A surface cannot be drawn to by other means while its device context is out, so each
    // successful GetDC has to reach this call.
    BackBuffer->ReleaseDC(dc);
}
