// Stands in for host::OpenFile (src/host/FileSystem.h) until the file services land: the same call, with
// only the backslashes of the Windows path turned into slashes.
#pragma once

#include <cstdio>
#include <string>

namespace host {

inline std::FILE* OpenGameFile(const char* windowsPath, const char* mode) {
    std::string path = windowsPath ? windowsPath : "";
    for (char& c : path)
        if (c == '\\')
            c = '/';
    return path.empty() ? nullptr : std::fopen(path.c_str(), mode);
}

} // namespace host

namespace host {

// Stands in for host::ResolvePath: the on-disk path of a Windows path.
inline std::string ResolveGamePath(const char* windowsPath) {
    std::string path = windowsPath ? windowsPath : "";
    for (char& c : path)
        if (c == '\\')
            c = '/';
    return path;
}

} // namespace host
