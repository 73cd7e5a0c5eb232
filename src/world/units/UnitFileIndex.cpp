/*
 * Defines the shared look-up table, whose pointers start out null.
 */
#include "world/units/UnitFileIndex.h"

UnitFileIndex TheUnitFileIndex;
