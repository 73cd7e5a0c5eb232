// The music and effects of the folder "Sound", synthesised: 22050 Hz, 16-bit.
#pragma once

#include <filesystem>

namespace datagen {

bool WriteSounds(const std::filesystem::path& folder);

} // namespace datagen
