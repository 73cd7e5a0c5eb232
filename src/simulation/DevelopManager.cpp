// Stands in for the land development manager: the map builders' call does nothing yet.
#include "simulation/DevelopManager.h"

void DevelopManager::Init() {}
void DevelopManager::CalcAssemble(int, int, int, int) {}
void DevelopManager::CalcProximityKind(int, int, int, int, int) {}
