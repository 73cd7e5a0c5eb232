// The whole default data set: every file the program reads, written in its own formats.
#pragma once

#include <filesystem>

namespace datagen {

bool WriteDataSet(const std::filesystem::path& folder);

} // namespace datagen
