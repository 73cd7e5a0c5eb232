// Laying what the road tool dragged: ground roads, expressways, railways with their level crossings
// and ramps, and the two high-speed lines that come with the city's one high-speed station.
#pragma once

#include "host/Win32.h"

class SimulationCycle;

// The end cell the road kind's piece really runs to from (x1, y1) when the drag ended at (x2, y2):
// straight along the longer axis as wide as the kind, or slanted with the drag when it is steep
// enough; for a steep vertical drag both x values also move apart by the width.
void AdjustRoadEnd(uint32_t roadKind, int32_t* x1, int32_t* y1, int32_t* x2, int32_t* y2);
// Lays the road tool's piece of SelectedRoadKind at RoadElevation from the press to the release; 0
// when nothing could be laid (no unit left in its pool), and the map is then as it was.
int SetRoads(SimulationCycle& cycle, int downX, int downY, int upX, int upY);

// 1 when a station of the city has the high-speed station's building.
int HasBulletStation();
// The building of a station type is the high-speed station's (its name's first 12 bytes).
bool IsBulletStationName(const char* name);
// 0 when the city has its high-speed station already; else lays the tracks for a station placed at
// `cell` facing `direction` and answers 1.
int CheckBulletStation(SimulationCycle& cycle, POINT cell, int direction);
// Two high-speed rails at level 2 across the whole map beside `cell`: rows along x for axis 1,
// columns along y for axis 0.
void LayBulletTracks(SimulationCycle& cycle, POINT cell, int offset, int axis);
