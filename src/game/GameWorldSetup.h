// Everything of the world and the network that the game screen sets up and takes down: the building
// catalogue, the vehicle kinds, the map sprites the redraw reads, the city file's record hooks, and
// the release of a whole running city.
#pragma once

class BuildingCatalogue;
class StationCatalogue;
class ImagePack;

// The building types of the running city, loaded by the game screen.
extern BuildingCatalogue GameBuildings;
// The station, stop and airport entries made from those types.
extern StationCatalogue GameStations;

// Puts the city file's records and the world's seams in place before a city is made or loaded; also
// used by the city dialogs' preview, which reads city files on the title screen.
void InstallGameWorld();

// The private traffic's turn of the 100 ms timer: its area rebuilt when the view moved, zoomed or
// turned, then its cars started.
void GameTrafficTick();

// The building catalogue, then the vehicle kinds of "DynamicUnit": answers the number of train kinds.
int LoadGameCatalogues();
void ReleaseGameCatalogues();

// The map sheets from the master pack into the map view and the shared sprite table; 0 without a pack.
int LoadGameSprites(ImagePack* master);
void ReleaseGameSprites();

// Deletes every moving unit (trains with their carriages); `all` is kept for the aircraft to come.
void ReleaseDynamicUnits(int all);
// Lines, moving units, every unit and track of the map, and the map itself.
void ReleaseGameCity();

// True when nothing of a running city is left: no cells, no units of any pool, no kinds, no sprites.
bool GameWorldEmpty();
