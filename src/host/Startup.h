// The program runs inside its data folder, beside the folders it reads and writes.
#pragma once

#include <string>

namespace host {

// The folders the program writes into; made when missing.
inline constexpr const char* kWritableFolders[] = {"SaveGame", "Capture", "Gallery", "Temp", "Custom"};

// The data folder: ZORVANE_DATA when set, else data/ beside the executable.
std::string DataFolder();

// Changes into the data folder, makes the writable folders and removes the temporary files of saves
// that never ended. A missing or unusable folder is reported on stderr and answers false.
bool EnterDataFolder();

} // namespace host
