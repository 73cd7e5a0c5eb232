// The terrain object catalogue of the default data set: the zoned building kinds ("SClass.dat" with
// "single.dat"), the module list with its pictures ("Module1.lst", "module.dat", "mask.dat") and the
// other units ("Other.dat": construction sites and dense commercial buildings).
#pragma once

#include <filesystem>

namespace datagen {

bool WriteTerrainCatalogue(const std::filesystem::path& folder);

} // namespace datagen
