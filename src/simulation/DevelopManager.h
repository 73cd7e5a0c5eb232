// Land development and access. Least body until the city simulation is built: only what the map
// builders and the zoning tools call.
#pragma once

class DevelopManager {
public:
    // Takes the map's cells and size from the map view and resets the development state.
    static void Init();
    // The same-zone neighbourhood values over a rectangle; nothing until the development is built.
    static void CalcAssemble(int x1, int y1, int x2, int y2);
    // The proximity of the given public kind over a rectangle; nothing until the development is built.
    static void CalcProximityKind(int kind, int x1, int y1, int x2, int y2);
};
