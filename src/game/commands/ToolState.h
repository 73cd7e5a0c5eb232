// The player's tool on the map: what the left button is doing with it and the selection words that
// say which building, station, road, zone or bridge it places. The game screen's mouse handlers
// write them, the next frame's build command processor reads them. CommandState and the road kind
// live with the map's previews, which price by them.
#pragma once

#include "host/Win32.h"
#include "world/mapview/MapView.h"

#include <cstdint>

// What the left button does: idle, a line drag, an area drag, one object, continuous placement, a
// query, an incident; 22, 23 and 24 are the release actions the processor carries out.
enum MouseActionValue : uint16_t {
    kMouseIdle = 1,
    kMouseLine = 2,
    kMouseArea = 3,
    kMouseObject = 4,
    kMouseContinuous = 5,
    kMouseQuery = 11,
    kMouseIncident = 12,
    kReleaseLine = 22,
    kReleaseArea = 23,
    kReleaseObject = 24,
};

extern uint16_t MouseAction;
extern int32_t SelectedBuildingKind; // -1: a custom building
extern uint32_t SelectedStation;
extern uint32_t SelectedAirport;
extern uint32_t SelectedStop;
extern uint32_t SelectedLayer;
extern uint32_t SelectedTerrain;
extern uint32_t SelectedZone;
extern uint32_t SelectedBridge;
extern int8_t RoadElevation;
extern uint32_t RemoveType;
extern uint32_t SelectedIncident;
extern uint32_t JointKind;
extern uint16_t PlaceDirection;
extern int32_t FootprintWidth;
extern int32_t FootprintHeight;
extern uint32_t PlacementOk;
extern POINT DownCell;
extern POINT DownPoint;
extern POINT UpCell;
extern POINT UpPoint;
extern POINT MousePoint;
extern uint32_t PanelsShown;

// Every word back to what a new game screen starts with.
void ResetToolState();
// The release action an action becomes when the button comes up (0 beyond the table).
uint16_t ReleaseActionOf(uint16_t action);
// The width class of a road kind 0..4 (1, 2, 1, 2, 3); 1 for any other.
int RoadWidthClass(uint32_t roadKind);
