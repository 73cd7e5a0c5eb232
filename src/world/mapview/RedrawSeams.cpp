/*
 * Defines the two global seam tables, whose hooks all start null.
 */
#include "world/mapview/RedrawSeams.h"
#include "world/mapview/MoverSeams.h"

RedrawSeams MapRedrawSeams;
MoverSeams CellMoverSeams;
