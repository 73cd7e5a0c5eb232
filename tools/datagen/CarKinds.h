// The road vehicle kinds of the default data set: private cars in several colours, a bus, a police
// car, a fire engine and an ambulance, each a ".duf" kind file in "DynamicUnit" with pictures in 16
// headings, 8 slope pictures and three short sounds.
#pragma once

#include <filesystem>

namespace datagen {

bool WriteCarKinds(const std::filesystem::path& folder);

} // namespace datagen
