// Land development and access. Least body until the city simulation is built: only what the map
// builders, the building units and the zoning tools call.
#pragma once

class BuildingUnitClass;

class DevelopManager {
public:
    // Takes the map's cells and size from the map view and resets the development state.
    static void Init();
    // Service coverage and area marks of a building while it stands; nothing is kept yet.
    static void AddServiceCoverage(BuildingUnitClass* building);
    static void RemoveServiceCoverage(BuildingUnitClass* building);
    static void MarkObjectArea(BuildingUnitClass* building);
    static void RecalcObjectArea(BuildingUnitClass* building);
    // The same-zone neighbourhood values over a rectangle; nothing until the development is built.
    static void CalcAssemble(int x1, int y1, int x2, int y2);
    // The proximity of the given public kind over a rectangle; nothing until the development is built.
    static void CalcProximityKind(int kind, int x1, int y1, int x2, int y2);
};
