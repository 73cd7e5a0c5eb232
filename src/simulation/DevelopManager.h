// Land development and access. Least body until the city simulation is built: only what the map
// builders call.
#pragma once

class DevelopManager {
public:
    // Takes the map's cells and size from the map view and resets the development state.
    static void Init();
};
