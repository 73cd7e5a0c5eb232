// The land development into the seams through which the map, its units, the build previews and area
// removal reach it.
#pragma once

void InstallDevelopSeams();
// Every location field of the map recomputed: road proximity, railway and industry marks, area
// marks, service coverage, assembly and access.
void ResetMapInfo();
