// The demand grid of the economy. Least body until the city simulation is built: only the period
// step that the map builders call.
#pragma once

class MapAction {
public:
    // One period step; with the flag 1 the grid, the census and the budgets are reset.
    static void Step(int reset);
};
