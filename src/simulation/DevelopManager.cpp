// Stands in for the land development manager: the map builders' and building units' calls do nothing
// yet.
#include "simulation/DevelopManager.h"

void DevelopManager::Init() {}
void DevelopManager::AddServiceCoverage(BuildingUnitClass*) {}
void DevelopManager::RemoveServiceCoverage(BuildingUnitClass*) {}
void DevelopManager::MarkObjectArea(BuildingUnitClass*) {}
void DevelopManager::RecalcObjectArea(BuildingUnitClass*) {}
void DevelopManager::CalcAssemble(int, int, int, int) {}
void DevelopManager::CalcProximityKind(int, int, int, int, int) {}
