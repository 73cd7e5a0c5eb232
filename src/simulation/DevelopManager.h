// Land development and access. Least body until the city simulation is built: only what the map
// builders and the building units call.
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
};
