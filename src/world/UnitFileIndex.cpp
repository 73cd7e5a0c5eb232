/*
 * Defines TheUnitFileIndex, one object shared by the whole program.
 */
#include "world/UnitFileIndex.h"

UnitFileIndex TheUnitFileIndex;
