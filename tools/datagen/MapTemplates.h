// Map templates of the folder "maps" for the new-city dialog: a river and a lake, and a small town
// laid and written by the program's own way, building and city-file code. Runs after the building
// catalogue, the station layouts and the bridges are written: the towns are built of them.
#pragma once

#include <filesystem>

namespace datagen {

bool WriteMapTemplates(const std::filesystem::path& folder);
// The second template's water and town on a map of `size` cells a side, open land beyond its own
// 256: the same town on a larger map, to measure what the size of the map costs. Reads the catalogues
// of the data folder `folder` and writes "maps/<name>.map" into it.
bool WriteWideTemplate(const std::filesystem::path& folder, const char* name, int size);

} // namespace datagen
