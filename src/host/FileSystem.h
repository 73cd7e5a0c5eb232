// Files as the game sees them: Windows paths in CP950 with "\\", relative to the current folder (the
// data folder), with case ignored. On disk the names are UTF-8 and their case is whatever it is.
//
// Names that come out of data files (a picture named in a description, a kind named in a table) must not
// reach outside the data folder: open those with PathSource::Data, which refuses absolute paths, drive
// names and ".." components with a line in the debug log. The program's own paths use PathSource::Program.
#pragma once

#include "host/Win32.h"

#include <cstdio>
#include <string>

constexpr DWORD MAX_PATH = 260;
constexpr DWORD FILE_ATTRIBUTE_READONLY = 0x01;
constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x10;
constexpr DWORD FILE_ATTRIBUTE_ARCHIVE = 0x20;
constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x80;
constexpr DWORD INVALID_FILE_ATTRIBUTES = 0xFFFFFFFFu;
inline HANDLE const INVALID_HANDLE_VALUE = reinterpret_cast<HANDLE>(intptr_t(-1));

struct WIN32_FIND_DATAA {
    DWORD dwFileAttributes;
    DWORD nFileSizeHigh;
    DWORD nFileSizeLow;
    char cFileName[MAX_PATH]; // CP950
};

// A directory search: the pattern's last component holds the wildcards ('*', '?', ASCII case ignored);
// "*" and "*.*" match every name, "." and ".." included as Windows gives them. Names come in byte order
// of their CP950 form, so every run sees the same order; names on disk that have no CP950 form are
// left out.
HANDLE FindFirstFileA(const char* pattern, WIN32_FIND_DATAA* found);
BOOL FindNextFileA(HANDLE search, WIN32_FIND_DATAA* found);
BOOL FindClose(HANDLE search);

BOOL DeleteFileA(const char* path);
BOOL CreateDirectoryA(const char* path, void* security);
// FILE_ATTRIBUTE_DIRECTORY or FILE_ATTRIBUTE_NORMAL, or INVALID_FILE_ATTRIBUTES when nothing is there.
DWORD GetFileAttributesA(const char* path);

namespace host {

enum class PathSource { Program, Data };

// The path on disk: "\\" becomes "/", each component that exists is matched ignoring ASCII case (an
// exact match first, else the first in byte order), and CP950 names become UTF-8. A component that
// does not exist keeps its converted name, so a new file gets it.
std::string ResolvePath(const char* windowsPath);

// True when a path may be used for a name read from data: relative, without a drive or a ".."
// component. The check is on the whole path, so a data name joined to a folder is checked as joined.
bool IsSafeDataPath(const char* windowsPath);
// True when a name the player typed names one file inside the folder it is joined to: not empty,
// not "." or "..", and without a separator, a drive colon or a control character (a Big5 trail byte
// that equals a backslash is part of its character, not a separator).
bool IsPlainFileName(const char* name);

// fopen on the resolved path; null (logged) for a data path that IsSafeDataPath refuses.
std::FILE* OpenFile(const char* windowsPath, const char* mode, PathSource source = PathSource::Program);

// The C library's remove and rename on resolved paths; 0 on success as they answer.
int RemoveFile(const char* windowsPath);
int RenameFile(const char* fromWindowsPath, const char* toWindowsPath);
bool FileExists(const char* windowsPath);

// Writing a file the player keeps: the bytes go to a temporary file beside it (the target's name and
// ".tmp"), which replaces the old file only on Commit; a write given up (or a failed Commit) leaves
// the old file as it was.
class ReplacingFile {
public:
    ReplacingFile(const char* windowsPath, const char* mode = "wb");
    ~ReplacingFile();
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    std::FILE* file() const { return file_; }
    // Flushes the bytes to the disk, closes and renames over the target, then flushes the folder, so
    // that a power loss leaves the old file or the new one whole; false when any write, the flush or
    // the rename failed.
    bool Commit();
    // The errno of the failure that made Commit (or opening) fail; 0 when none.
    int error() const { return error_; }

private:
    std::FILE* file_ = nullptr;
    int error_ = 0;
    std::string target_;
    std::string temp_;
};

// Removes the temporary files that a ReplacingFile killed before its Commit left in `folder`: names
// ending in `suffix` (e.g. ".zvs.tmp"). Answers how many went; each is logged.
int RemoveStaleReplacements(const char* folder, const char* suffix);

} // namespace host
