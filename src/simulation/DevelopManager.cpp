// Stands in for the land development manager: the map builders' call does nothing yet.
#include "simulation/DevelopManager.h"

void DevelopManager::Init() {}
