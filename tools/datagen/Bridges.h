// The bridges of the default data set: a two-lane concrete road bridge and a single-track steel
// truss rail bridge, each a ".bsf" bridge file in "SplitBuildings" whose strips are cut from one
// rendered segment per part and view row.
#pragma once

#include <filesystem>

namespace datagen {

bool WriteBridges(const std::filesystem::path& folder);

} // namespace datagen
