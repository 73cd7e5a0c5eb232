// Land development and access. The pass over the map's tiles is built; the rest is a least body until
// the land development is built: only what the map builders, the building units and the zoning tools
// call, and the levels the economy sets.
#pragma once

#include <cstdint>

class BuildingUnitClass;
struct _MapUnit;

class DevelopManager {
public:
    // Takes the map's cells and size from the map view and resets the development state.
    static void Init();
    // Up to n tiles of the pass over the map: each tile counted into the city's area and each zoned
    // one stepped and tallied into its economy cell. 1 once the pass went past the last tile (the
    // cursor is back at 0), else 0.
    static int UpdateTiles(int n);
    // One zoned tile's development step. Until the land development is built it only counts the
    // tile's service coverage.
    static void TileDevelop(_MapUnit* tile, int x, int y, int kindIndex);
    // Land use 1 residential gives 2, 2 commercial 1, 3 industrial 0, anything else -1.
    static int ZoneKindIndex(int landUse);
    // Service coverage and area marks of a building while it stands; nothing is kept yet.
    static void AddServiceCoverage(BuildingUnitClass* building);
    static void RemoveServiceCoverage(BuildingUnitClass* building);
    static void MarkObjectArea(BuildingUnitClass* building);
    static void RecalcObjectArea(BuildingUnitClass* building);
    // The same-zone neighbourhood values over a rectangle; nothing until the development is built.
    static void CalcAssemble(int x1, int y1, int x2, int y2);
    // The proximity of the given public kind over a rectangle; nothing until the development is built.
    static void CalcProximityKind(int kind, int x1, int y1, int x2, int y2);

    // Per zone kind index (0 industrial, 1 commercial, 2 residential): the vitality decay, set by the
    // economy at the close of every cycle as the bias plus 2..7.
    static int32_t DevelopLevel[3];
    static int32_t DevelopBias[3];
    // The index (y x width + x) of the pass's next tile.
    static int32_t PassCursor;
};
