/*
 * Hands the land development's functions to the callback tables that other parts of the program
 * call through, and offers one routine that rebuilds the location fields over the whole map.
 */
#include "simulation/development/DevelopSeamsSetup.h"

#include "simulation/development/DevelopManager.h"
#include "world/DevelopSeams.h"
#include "world/mapview/MapView.h"
#include "world/mapview/PreviewSeams.h"
#include "world/units/StationUnitClass.h"

void InstallDevelopSeams() {
    TheDevelopSeams.addServiceCoverage = DevelopManager::AddServiceCoverage;
    TheDevelopSeams.removeServiceCoverage = DevelopManager::RemoveServiceCoverage;
    // The building versions go in here; stations reach their own area functions through
    // TheStationHooks below.
    TheDevelopSeams.markObjectArea = DevelopManager::MarkBuildingArea;
    TheDevelopSeams.recalcObjectArea = DevelopManager::RecalcBuildingArea;
    TheDevelopSeams.calcAssemble = DevelopManager::CalcAssemble;
    TheDevelopSeams.calcProximityKind = DevelopManager::CalcProximityKind;
    MapPreviewSeams.roadProximity = DevelopManager::CalcRoadProximity;
    MapPreviewSeams.serviceRadius = GetBuildingServiceRadius;
    MapPreviewSeams.markRadius = GetBuildingMarkRadius;
    TheRemovalSeams.calcRoadProximity = DevelopManager::CalcRoadProximity;
    TheStationHooks.markArea = DevelopManager::MarkStationArea;
    TheStationHooks.recalcArea = DevelopManager::RecalcStationArea;
}

void ResetMapInfo() {
    DevelopManager::CalcRoadProximity(-1, -1, -1, -1);
    DevelopManager::CalcAssemble(-1, -1, -1, -1);
    // Passing 0 does not force the access pass, so access is recomputed only when AccessDirty is
    // set.
    DevelopManager::CalcAccess(0);
    DevelopManager::RecalcServiceCoverage();
    for (int kind : {2, 1, 3})
        DevelopManager::CalcProximityKind(kind, -1, -1, -1, -1);
    DevelopManager::RecalcObjectArea(nullptr);
}
