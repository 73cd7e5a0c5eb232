// The building catalogue of the default data set: ordinary buildings of the three zones at every
// grade, public buildings, stops, stations and an airport, in the three building formats (".bbt" with
// its pictures and ".sbf" in "buildings", ".mdl" in "Description"), and the module pieces the
// descriptions are built of, added to the module list.
#pragma once

#include <filesystem>

namespace datagen {

// Runs after the terrain catalogue: its module list and module pictures are extended.
bool WriteBuildingCatalogue(const std::filesystem::path& folder);

} // namespace datagen
