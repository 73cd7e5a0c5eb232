// What the map's cells ask of the moving units chained on them, which are built above the map: where
// a unit keeps its link to the next unit on the same cell, whether it blocks another from a point, and
// where it stands. Set wherever the moving units are linked in; while empty, no unit is chained and
// nothing collides.
#pragma once

class DUnitBaseClass;

struct MoverSeams {
    DUnitBaseClass** (*nextOnCell)(DUnitBaseClass* unit) = nullptr;
    // 1 when `other` blocks `mover` from reaching (x, y, z).
    int (*blocks)(DUnitBaseClass* other, DUnitBaseClass* mover, float x, float y, float z) = nullptr;
    void (*position)(const DUnitBaseClass* unit, float* x, float* y) = nullptr;
};

extern MoverSeams CellMoverSeams;
