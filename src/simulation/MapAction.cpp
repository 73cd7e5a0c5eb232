// Stands in for the economy grid's period step: nothing to reset yet.
#include "simulation/MapAction.h"

void MapAction::Step(int) {}
