// The string table "Strings.txt": UTF-8 lines "<number><TAB><text>", with \n, \t and \\ escapes.
#pragma once

#include <filesystem>

namespace datagen {

struct TextEntry {
    int id;
    const char8_t* text; // UTF-8, already in the file's escaped form
};

// Every text of the program, sorted by number.
const TextEntry* TextTable(int* count);

bool WriteStringTable(const std::filesystem::path& path);

} // namespace datagen
