// Walking the map along one thing: stepping past the cells a map object covers, and finding the
// object on a cell that runs in a given direction.
#pragma once

class UnitBaseClass;

// Steps (x, y) in the 8-way direction d while the cells still hold the object (itself or in a node
// chain); a section then steps back onto its own last cell. Answers 1.
int StepPastObject(int d, int* x, int* y, const UnitBaseClass* object);
// The object on the cell whose direction is d, or none.
UnitBaseClass* FindObjectByDir(int x, int y, int d);
