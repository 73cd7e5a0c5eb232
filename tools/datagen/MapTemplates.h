// Map templates of the folder "maps" for the new-city dialog: a river and a lake, and a small town
// laid and written by the program's own way, building and city-file code. Runs after the building
// catalogue, the station layouts and the bridges are written: the towns are built of them.
#pragma once

#include <filesystem>

namespace datagen {

bool WriteMapTemplates(const std::filesystem::path& folder);

} // namespace datagen
