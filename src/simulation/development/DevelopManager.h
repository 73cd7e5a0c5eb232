// The land development: one global object that steps every zoned tile through its development states,
// keeps the tiles' road proximity, nuisance and area marks, service coverage, assembly and access up
// to date, and grows buildings on the tiles that are ready.
//
// Tile bytes it owns (cell positions): 12 bits 0-1 road proximity, bits 2-7 access; 13 the land value
// as of the last step (high 4 bits the growth step); 14 density; 15 vitality (signed); 16 land value;
// 17 bits 0-3 assembly, bits 4-7 penalty marks (bit 4 the area mark); 18 development state; 19 wait;
// 20 date stamp; 21 bit 0 growth mark, bits 1-7 service bits. Ground word bit 7 is the blocked mark.
#pragma once

#include "host/Win32.h"

#include <cstdint>

class BuildingType;
class BuildingUnitClass;
class StationUnitClass;
class UnitBaseClass;
struct _MapUnit;
struct DensityRule;

class DevelopManager {
public:
    enum State { kNull = 0, kUpdate = 1, kDensity = 2, kConstruct = 3, kConstructing = 4 };
    static const char* const StateNames[5];

    // Takes the map's cells and size, resets the levels, biases and the request bag, reads Table.dat
    // and gives the economy its service masks.
    static void Init();
    // index 0..2 one kind's bias, a negative index all three.
    static void SetDevelopBias(int value, int index);
    // Land use 1 residential gives 2, 2 commercial 1, 3 industrial 0, anything else -1.
    static int ZoneKindIndex(int landUse);

    // The pass over the map's tiles, n at a time: 1 once it went past the last tile.
    static int UpdateTiles(int n);
    // The same pass calling TileStep on each zoned tile.
    static int UpdateTilesPlain(int n);
    static void TileDevelop(_MapUnit* tile, int x, int y, int kindIndex);
    // The step the pass runs on each zoned tile: TileDevelop, or for a test of the economy alone one
    // that leaves the tiles' development fields as the test laid them.
    static void (*TileStep)(_MapUnit* tile, int x, int y, int kindIndex);
    // 1 open, 0 stay, -1 decline.
    static int GrowthTest(_MapUnit* tile, const DensityRule& here, const DensityRule& next, int kindIndex);
    static void OpenTile(_MapUnit* tile);
    // The two halves of a tile's step that change its state: a waiting tile's wait run down by the
    // half-days elapsed, and an idle tile's growth test with what follows from it.
    static void RunDownWait(_MapUnit* tile, int x, int y, int elapsed);
    static void TestIdleTile(_MapUnit* tile, int kindIndex);
    static void DeclineTile(_MapUnit* tile);
    static void AdvanceState(int x, int y, _MapUnit* tile);
    static int HasAdjacentUnit(int x, int y);
    static int LandValueOf(const _MapUnit* tile, int kindIndex);
    static void StoreLandValue(_MapUnit* tile, int x, int y, int kindIndex);

    // Location fields. A rectangle comes as two corners; with x1 < 0 the whole map is done.
    static void CalcRoadProximity(int x1, int y1, int x2, int y2);
    static void CalcProximityKind(int kind, int x1, int y1, int x2, int y2);
    static void CalcAssemble(int x1, int y1, int x2, int y2);
    static void MarkObjectArea(UnitBaseClass* unit);
    static void RecalcObjectArea(UnitBaseClass* unit);
    static void MarkBuildingArea(BuildingUnitClass* building);
    static void RecalcBuildingArea(BuildingUnitClass* building);
    static void MarkStationArea(StationUnitClass* station);
    static void RecalcStationArea(StationUnitClass* station);
    static void AddServiceCoverage(BuildingUnitClass* building);
    static void RemoveServiceCoverage(BuildingUnitClass* building);
    static void RecalcServiceCoverage();
    static void CalcAccess(int force);
    static int RoadProximityOf(int x, int y);
    static int AssemblyOf(int x, int y);

    // Building growth: one frame's requests. 1 when a change overlaps the visible screen, its screen
    // rectangle in *rect.
    static int GrowBuildings(RECT* rect);
    static int ChooseOrientation(int x, int y, int* direction);
    // 0: the tile may not join the plot; 1 or -1: it may, the sign telling whether its building may
    // give way.
    static int TestPlotTile(int x, int y, const _MapUnit* tile, int value, const BuildingType* type);
    // The top-left corner of a w x h plot grown from (x, y), in plot->left and top; 0 when none.
    static int FindPlot(int x, int y, int w, int h, const _MapUnit* tile, int value, const BuildingType* type,
                        RECT* plot);
    static void ClearPlot(const RECT& plot);
    static void PlaceSmall(int x, int y, int kind, int rotation);
    static int ChooseSmallKind(int x, int y, int group, int direction, int* kind, int* rotation);

    static int32_t DevelopLevel[3];
    static int32_t DevelopBias[3];
    static int32_t PassCursor;
    // Completed passes since the map was made; idle tiles are tested on even ones.
    static uint32_t PassCount;
    // Set when stations or lines change; CalcAccess works only then (or when forced).
    static int32_t AccessDirty;
    static RECT MapRect;
    static RECT WindowRect;
};

// The public-building radii of the development tables for a category and grade.
int GetBuildingMarkRadius(int kind, int level);
int GetBuildingServiceRadius(int kind, int level);
// Midpoint of a unit's area; 0 when the word is no object.
int GetObjectCentre(uintptr_t unit, int* x, int* y);
