#include "platform/text/RandomName.h"

#include "host/FileSystem.h"
#include "host/Random.h"
#include "platform/DebugLog.h"

#include <cstdio>
#include <ctime>
#include <set>
#include <string>

namespace {

uint32_t NameState = 0;
bool NameSeeded = false;

// 1 when the name fits, 0 when the format gives none or too long a name.
int Format(char* name, const char* format, int number) {
    int n = std::snprintf(name, RandomNameSize, format, number);
    if (n <= 0 || n >= RandomNameSize) {
        name[0] = 0;
        return 0;
    }
    return 1;
}

// The name without its extension, ASCII upper case: how the search above matches names.
std::string Stem(const char* name) {
    std::string stem = name;
    if (size_t dot = stem.find('.'); dot != std::string::npos)
        stem.resize(dot);
    for (char& c : stem)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 32);
    return stem;
}

bool Taken(const char* folder, const char* name) {
    char pattern[MAX_PATH];
    std::snprintf(pattern, sizeof pattern, "%s\\%s.*", folder, name);
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA(pattern, &found);
    if (search == INVALID_HANDLE_VALUE)
        return false;
    FindClose(search);
    return true;
}

} // namespace

int PickRandomName(const char* folder, char* name, const char* format, int count) {
    name[0] = 0;
    if (count <= 0 || !folder || !format)
        return 0;
    if (!NameSeeded) {
        NameState = static_cast<uint32_t>(std::time(nullptr));
        NameSeeded = true;
    }
    // A 15-bit draw reaches numbers below 32768; a larger count still gets every number from the scan.
    constexpr int Draws = 64;
    for (int i = 0; i < Draws; ++i) {
        if (!Format(name, format, host::rand(NameState) % count))
            return 0;
        if (!Taken(folder, name))
            return 1;
    }
    // A nearly full folder: list it once and walk on from a random number to the first free name.
    std::set<std::string> taken;
    char pattern[MAX_PATH];
    std::snprintf(pattern, sizeof pattern, "%s\\*", folder);
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA(pattern, &found);
    if (search != INVALID_HANDLE_VALUE) {
        do
            taken.insert(Stem(found.cFileName));
        while (FindNextFileA(search, &found));
        FindClose(search);
    }
    int start = host::rand(NameState) % count;
    for (int i = 0; i < count; ++i) {
        if (!Format(name, format, (start + i) % count))
            return 0;
        if (!taken.count(Stem(name)))
            return 1;
    }
    DebugLog("PickRandomName: all %d names in %s are taken\n", count, folder);
    name[0] = 0;
    return 0;
}
