// The train kinds of the default data set: a commuter train, a rapid-transit train, a freight train
// and a high-speed train, each a ".duf" kind file in "DynamicUnit" with engine and carriage
// pictures in 32 headings and three short sounds.
#pragma once

#include <filesystem>

namespace datagen {

bool WriteTrainKinds(const std::filesystem::path& folder);

} // namespace datagen
