// Plugs the records of the running program into the city file: the kinds (ways, train kinds,
// building types of the catalogue), the tracks and station layouts, the buildings, the way sections
// and connection pieces, the custom buildings, the lines of PATHDATA and the census. The game calls
// it once at start-up, before any city is saved or loaded. Stations and ports install their own lists.
#pragma once

class BuildingCatalogue;

// The catalogue's types become kinds of the file from then on; none leaves the building kinds out
// until a later call gives one. The catalogue must outlive every save and load that follows.
void InstallCityFileRecords(const BuildingCatalogue* buildings = nullptr);
