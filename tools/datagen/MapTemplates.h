// Map templates of the folder "maps" for the new-city dialog: cities with nothing built yet but
// terrain, water and a few roads, written by the program's own city-file code.
#pragma once

#include <filesystem>

namespace datagen {

bool WriteMapTemplates(const std::filesystem::path& folder);

} // namespace datagen
