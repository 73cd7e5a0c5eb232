// Map pictures of the folder "maps": 8-bit BMPs whose index 191 is land and every other index water.
#pragma once

#include "Palette.h"

#include <filesystem>

namespace datagen {

bool WriteMaps(const std::filesystem::path& folder, const Palette& palette);

} // namespace datagen
