// Stands in for the construction grid: no grid exists yet.
#include "world/ConstructGrid.h"

ConstructCell* ConstructGrid::Lookup(int, int) {
    return nullptr;
}
