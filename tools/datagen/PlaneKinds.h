// The aircraft kind of the default data set: an airliner in 32 headings with its engine sound, and
// its shadow animation (one ground shadow per heading), each a ".duf" file in "DynamicUnit".
#pragma once

#include <filesystem>

namespace datagen {

bool WritePlaneKinds(const std::filesystem::path& folder);

} // namespace datagen
