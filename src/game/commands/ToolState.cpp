/*
 * Holds the tool's shared state and two small lookups on it. ResetToolState repeats the initial
 * values given here and also resets CommandState, SelectedRoadKind and the build cost, so a
 * changed default has to be changed in both places.
 */
#include "game/commands/ToolState.h"

uint16_t MouseAction = kMouseIdle;
int32_t SelectedBuildingKind = 0;
uint32_t SelectedStation = 0;
uint32_t SelectedAirport = 0;
uint32_t SelectedStop = 0;
uint32_t SelectedLayer = 7;
uint32_t SelectedTerrain = 0;
uint32_t SelectedZone = 0;
uint32_t SelectedBridge = 0;
int8_t RoadElevation = 0;
uint32_t RemoveType = 5;
uint32_t SelectedIncident = 0;
uint32_t JointKind = 0;
uint16_t PlaceDirection = 0;
int32_t FootprintWidth = 1;
int32_t FootprintHeight = 1;
uint32_t PlacementOk = 1;
POINT DownCell{0, 0};
POINT DownPoint{0, 0};
POINT UpCell{0, 0};
POINT UpPoint{0, 0};
POINT MousePoint{0, 0};
uint32_t PanelsShown = 1;

void ResetToolState() {
    CommandState = 1;
    MouseAction = kMouseIdle;
    SelectedBuildingKind = 0;
    SelectedStation = SelectedAirport = SelectedStop = 0;
    SelectedRoadKind = 0;
    SelectedLayer = 7;
    SelectedTerrain = SelectedZone = SelectedBridge = 0;
    RoadElevation = 0;
    RemoveType = 5;
    SelectedIncident = JointKind = 0;
    PlaceDirection = 0;
    FootprintWidth = FootprintHeight = 1;
    PlacementOk = 1;
    DownCell = DownPoint = UpCell = UpPoint = MousePoint = POINT{0, 0};
    PanelsShown = 1;
    ResetBuildCost();
}

uint16_t ReleaseActionOf(uint16_t action) {
    // Indexed by the action: continuous placement (5) is released as a line, just like 2, while
    // query and incident (11 and 12) lie past the table and give 0.
    static constexpr uint16_t kTable[6] = {0, 1, kReleaseLine, kReleaseArea, kReleaseObject, kReleaseLine};
    return action < 6 ? kTable[action] : 0;
}

int RoadWidthClass(uint32_t roadKind) {
    // AdjustRoadEnd widens by the class less one, so class 1 adds no cells.
    static constexpr int kWidths[5] = {1, 2, 1, 2, 3};
    return roadKind < 5 ? kWidths[roadKind] : 1;
}
