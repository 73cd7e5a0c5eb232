/*
 * Gives the global MapRedrawSeams its single definition and its storage.
 */
#include "world/RedrawSeams.h"

RedrawSeams MapRedrawSeams;
