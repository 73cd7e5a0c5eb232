/*
 * Defines the single seam table; every entry starts as null.
 */
#include "world/DevelopSeams.h"

DevelopSeams TheDevelopSeams;
