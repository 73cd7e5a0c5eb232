// "SingleUnits\\Table.dat": the development tables of the default data set.
#pragma once

#include <filesystem>
#include <string>

namespace datagen {

// The file's bytes.
std::string DevelopTableBytes();
bool WriteDevelopTables(const std::filesystem::path& folder);

} // namespace datagen
