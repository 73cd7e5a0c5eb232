// "BDNList.csv" in the program's folder: every loaded building kind with how many of it stand on the
// map, its name, its size and its file name, for checking a data set.
#pragma once

#include <vector>

// 1 written, 0 when the file cannot be opened.
int ExportBuildingList();
// Per kind of the building catalogue, how many stood on the map at the last list; empty before one.
extern std::vector<int> BuildingKindCount;
