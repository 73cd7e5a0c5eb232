/*
 * Gives the game Windows-style file access on a POSIX disk. Paths arrive in CP950, are turned into
 * UTF-8 before they are split, and are then matched folder by folder against the names on disk,
 * ignoring ASCII case. The open, remove, rename and attribute calls all go through that
 * resolution. ReplacingFile writes a temporary file that Commit moves over the target, and a file
 * search takes a sorted snapshot that stays registered until FindClose.
 */
#include "host/FileSystem.h"

#include "host/Charset.h"
#include "host/Log.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <set>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Bytes from 0x80 up pass through unchanged, so UTF-8 sequences survive, whatever the locale.
unsigned char LowerAscii(unsigned char c) {
    return c >= 'A' && c <= 'Z' ? c + 32 : c;
}

bool EqualIgnoringAsciiCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (LowerAscii(a[i]) != LowerAscii(b[i]))
            return false;
    return true;
}

// Empty parts are kept, so "\a" gives "" and "a", and an empty path gives one empty part.
// ResolveUtf8 relies on this for the leading separator and skips the other empty parts itself.
std::vector<std::string> SplitComponents(const std::string& path) {
    std::vector<std::string> parts;
    std::string part;
    for (char c : path) {
        if (c == '\\' || c == '/') {
            parts.push_back(part);
            part.clear();
        } else {
            part.push_back(c);
        }
    }
    parts.push_back(part);
    return parts;
}

// The names in a folder on disk (UTF-8), sorted so that ties resolve the same way every run.
std::vector<std::string> ListFolder(const std::string& folder) {
    std::vector<std::string> names;
    // An empty string means the current folder. A folder that cannot be opened looks like an empty
    // one to the callers.
    DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
    if (!dir)
        return names;
    while (dirent* entry = readdir(dir))
        names.emplace_back(entry->d_name);
    closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

bool Exists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

std::string Join(const std::string& folder, const std::string& name) {
    if (folder.empty())
        return name;
    if (folder.back() == '/')
        return folder + name;
    return folder + "/" + name;
}

// Takes the length from the lead byte, so 0xE4 gives 3, but stops at the terminator so that a
// cut-off character does not lead past the end of the string.
size_t Utf8Length(const char* at) {
    unsigned char c = static_cast<unsigned char>(*at);
    size_t n = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    for (size_t i = 1; i < n; ++i)
        if (at[i] == 0)
            return i;
    return n;
}

// On UTF-8 text, so that ASCII case folding never touches the bytes of a Chinese character:
// '*' any run, '?' any one character; ASCII case ignored.
bool WildcardMatch(const char* pattern, const char* name) {
    // Where to go on after the last '*' and where its run began. Only the last star has to be
    // remembered, as an earlier one gains nothing by taking more.
    const char* starP = nullptr;
    const char* starN = nullptr;
    while (*name) {
        if (*pattern == '*') {
            starP = ++pattern;
            starN = name;
        } else if (*pattern == '?') {
            ++pattern;
            name += Utf8Length(name);
        } else if (LowerAscii(*pattern) == LowerAscii(*name)) {
            ++pattern;
            ++name;
        } else if (starP) {
            // Let the star take one more character and try again. For "*b" on "abb" the run grows
            // from nothing to "a" and then "ab", after which the last b matches.
            pattern = starP;
            starN += Utf8Length(starN);
            name = starN;
        } else {
            return false;
        }
    }
    while (*pattern == '*')
        ++pattern;
    // As on Windows, "name.*" also finds "name" without an extension.
    return *pattern == 0 || std::strcmp(pattern, ".*") == 0;
}

struct FindEntry {
    std::string name; // CP950
    DWORD attributes;
    uint64_t size;
};

struct FindSearch {
    std::vector<FindEntry> entries;
    size_t next = 0;
};

// Every open search is listed here, so a handle can be checked by its address alone before it is
// used.
std::set<FindSearch*>& OpenSearches() {
    static std::set<FindSearch*> searches;
    return searches;
}

// The name has to be shorter than MAX_PATH, which FindFirstFileA sees to. A size of 5 GiB is split
// into high 1 and low 0x40000000.
void Fill(const FindEntry& entry, WIN32_FIND_DATAA* found) {
    std::memset(found, 0, sizeof *found);
    found->dwFileAttributes = entry.attributes;
    found->nFileSizeHigh = static_cast<DWORD>(entry.size >> 32);
    found->nFileSizeLow = static_cast<DWORD>(entry.size);
    std::memcpy(found->cFileName, entry.name.c_str(), entry.name.size() + 1);
}

} // namespace

namespace host {

namespace {

// With "Data/Map.dat" on disk, "data\MAP.DAT" becomes "Data/Map.dat". An exact name wins over one
// that differs in case. A part that matches nothing is kept as written, so the result can also
// name a file that is yet to be created.
std::string ResolveUtf8(const std::string& utf8) {
    std::vector<std::string> parts = SplitComponents(utf8);
    std::string resolved;
    size_t first = 0;
    if (!utf8.empty() && (utf8[0] == '/' || utf8[0] == '\\')) {
        resolved.push_back('/');
        // The part before a leading separator is empty and already stands in the result as "/".
        first = 1;
    }
    bool missing = false; // below a missing folder nothing can be matched
    for (size_t i = first; i < parts.size(); ++i) {
        const std::string& part = parts[i];
        if (part.empty())
            continue;
        std::string name = part;
        // The folder is listed only when the exact name is not there.
        if (!missing && part != "." && part != ".." && !Exists(Join(resolved, part))) {
            missing = true;
            for (const std::string& candidate : ListFolder(resolved)) {
                if (EqualIgnoringAsciiCase(candidate, part)) {
                    name = candidate;
                    missing = false;
                    break;
                }
            }
        }
        resolved = Join(resolved, name);
    }
    return resolved;
}

} // namespace

std::string ResolvePath(const char* windowsPath) {
    if (!windowsPath)
        return std::string();
    return ResolveUtf8(Cp950ToUtf8(windowsPath));
}

// Lets through relative paths only: "data\a.dat" passes, while "\a.dat", "C:a.dat" and
// "data\..\a.dat" do not. Only a whole part ".." is refused, so "a..b" passes.
bool IsSafeDataPath(const char* windowsPath) {
    if (!windowsPath || !*windowsPath)
        return false;
    // Split as UTF-8: a Big5 trail byte may be a backslash.
    std::string utf8 = Cp950ToUtf8(windowsPath);
    if (utf8[0] == '\\' || utf8[0] == '/' || utf8.find(':') != std::string::npos)
        return false;
    for (const std::string& part : SplitComponents(utf8))
        if (part == "..")
            return false;
    return true;
}

bool IsPlainFileName(const char* name) {
    if (!name || !*name)
        return false;
    const std::string utf8 = Cp950ToUtf8(name);
    if (utf8.empty() || utf8 == "." || utf8 == "..")
        return false;
    // As unsigned char, the bytes of a Chinese character are 0x80 or more and do not count as
    // control characters.
    for (unsigned char c : utf8)
        if (c < 0x20 || c == 0x7F || c == '\\' || c == '/' || c == ':')
            return false;
    return true;
}

// Only paths marked PathSource::Data are tested before opening. The caller closes the file.
std::FILE* OpenFile(const char* windowsPath, const char* mode, PathSource source) {
    if (!windowsPath || !mode)
        return nullptr;
    if (source == PathSource::Data && !IsSafeDataPath(windowsPath)) {
        host::Log("Refused path from data: %s\n", windowsPath);
        return nullptr;
    }
    return std::fopen(ResolvePath(windowsPath).c_str(), mode);
}

// Returns 0 on success. Unlike DeleteFileA, std::remove also takes away an empty folder.
int RemoveFile(const char* windowsPath) {
    return std::remove(ResolvePath(windowsPath).c_str());
}

int RenameFile(const char* fromWindowsPath, const char* toWindowsPath) {
    return std::rename(ResolvePath(fromWindowsPath).c_str(), ResolvePath(toWindowsPath).c_str());
}

bool FileExists(const char* windowsPath) {
    return Exists(ResolvePath(windowsPath));
}

ReplacingFile::ReplacingFile(const char* windowsPath, const char* mode) : target_(ResolvePath(windowsPath)) {
    if (target_.empty()) {
        error_ = ENOENT;
        return;
    }
    // The temporary file lies beside its target, so the rename in Commit stays within one file
    // system and replaces the target in one step.
    temp_ = target_ + ".tmp";
    file_ = std::fopen(temp_.c_str(), mode);
    if (!file_)
        error_ = errno;
}

ReplacingFile::~ReplacingFile() {
    // The file is still open only if Commit was not called; the unfinished copy is then thrown
    // away and the target stays as it was.
    if (file_) {
        std::fclose(file_);
        std::remove(temp_.c_str());
    }
}

namespace {

// The folder's own entry on the disk, so that a rename inside it survives a power loss.
bool SyncFolderOf(const std::string& path) {
    const size_t cut = path.find_last_of('/');
    // "a.dat" gives ".", "/a.dat" gives "/" and "save/a.dat" gives "save".
    const std::string folder = cut == std::string::npos ? "." : cut == 0 ? "/" : path.substr(0, cut);
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

} // namespace

// The data is flushed to the disk before the rename, or a power loss could leave the target's name
// on an incomplete file. If a step up to the rename fails, the temporary file is removed and the
// old target stays.
bool ReplacingFile::Commit() {
    if (!file_)
        return false;
    // Cleared so that an old value is not taken for the reason; a failure that sets no errno is
    // reported as EIO.
    errno = 0;
    bool ok = std::fflush(file_) == 0 && !std::ferror(file_) && ::fsync(fileno(file_)) == 0;
    if (!ok)
        error_ = errno ? errno : EIO;
    // The file is closed even after an error, but the first error is the one kept.
    if (std::fclose(file_) != 0 && ok) {
        error_ = errno ? errno : EIO;
        ok = false;
    }
    // Keeps the destructor from closing it again and makes a second Commit return false.
    file_ = nullptr;
    if (ok && std::rename(temp_.c_str(), target_.c_str()) == 0) {
        // The new file is in place: a folder that cannot be flushed does not undo it.
        if (!SyncFolderOf(target_))
            host::Log("Folder of %s not flushed: %s\n", target_.c_str(), std::strerror(errno));
        return true;
    }
    // If ok is still true here, it was the rename that failed.
    if (ok)
        error_ = errno ? errno : EIO;
    std::remove(temp_.c_str());
    return false;
}

// Returns how many files were removed. The suffix must not be empty, as an empty one would match
// every name. A file named just like the suffix is left alone.
int RemoveStaleReplacements(const char* folder, const char* suffix) {
    const std::string dir = ResolvePath(folder);
    const size_t n = std::strlen(suffix);
    int removed = 0;
    std::unique_ptr<DIR, int (*)(DIR*)> d(::opendir(dir.c_str()), ::closedir);
    if (!d)
        return 0;
    // Names are gathered first, so the folder does not change while it is being read.
    std::vector<std::string> stale;
    while (const dirent* e = ::readdir(d.get())) {
        const std::string name = e->d_name;
        if (name.size() > n && name.compare(name.size() - n, n, suffix) == 0)
            stale.push_back(name);
    }
    for (const std::string& name : stale) {
        const std::string path = dir + "/" + name;
        struct stat st;
        // lstat does not follow links, so links and folders are skipped and only regular files are
        // removed.
        if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
            continue;
        if (std::remove(path.c_str()) == 0) {
            host::Log("Removed %s, left by a save that did not end\n", path.c_str());
            ++removed;
        }
    }
    return removed;
}

} // namespace host

// Collects all matches at once, so later changes in the folder do not disturb the search.
// "save\*.dat" is split into the folder "save" and the pattern "*.dat". If nothing matches, no
// search is opened and there is nothing to close.
HANDLE FindFirstFileA(const char* pattern, WIN32_FIND_DATAA* found) {
    if (!pattern || !found)
        return INVALID_HANDLE_VALUE;
    // Split and match as UTF-8: a Big5 trail byte may be a backslash.
    std::string text = host::Cp950ToUtf8(pattern);
    size_t cut = text.find_last_of("\\/");
    std::string folderPart = cut == std::string::npos ? std::string() : text.substr(0, cut);
    std::string namePattern = cut == std::string::npos ? text : text.substr(cut + 1);
    if (namePattern == "*.*")
        namePattern = "*";
    // An empty folder part means the root if the pattern began with a separator, otherwise the
    // current folder.
    std::string folder =
        folderPart.empty() ? std::string(cut == 0 ? "/" : "") : host::ResolveUtf8(folderPart);
    auto search = std::make_unique<FindSearch>();
    for (const std::string& utf8 : ListFolder(folder)) {
        std::string name = host::Utf8ToCp950(utf8);
        if (host::Cp950ToUtf8(name) != utf8 || name.size() >= MAX_PATH)
            continue; // no CP950 form: the game could not name it anyway
        if (!WildcardMatch(namePattern.c_str(), utf8.c_str()))
            continue;
        struct stat st;
        // Entries that vanished since the listing, or links that lead nowhere, are left out.
        if (::stat(Join(folder.empty() ? "." : folder, utf8).c_str(), &st) != 0)
            continue;
        bool isFolder = S_ISDIR(st.st_mode);
        DWORD attributes = isFolder ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_ARCHIVE;
        if (access(Join(folder.empty() ? "." : folder, utf8).c_str(), W_OK) != 0)
            attributes |= FILE_ATTRIBUTE_READONLY;
        search->entries.push_back({name, attributes, isFolder ? 0 : static_cast<uint64_t>(st.st_size)});
    }
    // Sorted by unsigned CP950 bytes; where char is signed, a plain comparison would put Chinese
    // names before ASCII ones.
    std::sort(search->entries.begin(), search->entries.end(), [](const FindEntry& a, const FindEntry& b) {
        return std::lexicographical_compare(
            a.name.begin(), a.name.end(), b.name.begin(), b.name.end(),
            [](char x, char y) { return static_cast<unsigned char>(x) < static_cast<unsigned char>(y); });
    });
    if (search->entries.empty())
        return INVALID_HANDLE_VALUE;
    Fill(search->entries[0], found);
    search->next = 1;
    // From here the search belongs to the caller's handle, and FindClose deletes it.
    FindSearch* handle = search.release();
    OpenSearches().insert(handle);
    return handle;
}

BOOL FindNextFileA(HANDLE searchHandle, WIN32_FIND_DATAA* found) {
    auto* search = static_cast<FindSearch*>(searchHandle);
    // At the end this returns FALSE, but the handle stays open until FindClose.
    if (!found || !OpenSearches().count(search) || search->next >= search->entries.size())
        return FALSE;
    Fill(search->entries[search->next++], found);
    return TRUE;
}

BOOL FindClose(HANDLE searchHandle) {
    auto* search = static_cast<FindSearch*>(searchHandle);
    // Erasing first means a second close of the same handle finds nothing and returns FALSE
    // instead of deleting twice.
    if (!OpenSearches().erase(search))
        return FALSE;
    delete search;
    return TRUE;
}

BOOL DeleteFileA(const char* path) {
    if (!path)
        return FALSE;
    std::string resolved = host::ResolvePath(path);
    struct stat st;
    // Folders are refused here, so only files and links to files reach unlink.
    if (::stat(resolved.c_str(), &st) != 0 || S_ISDIR(st.st_mode))
        return FALSE;
    return ::unlink(resolved.c_str()) == 0 ? TRUE : FALSE;
}

// Makes only the last level, so the parent must exist. It fails if the folder is already there,
// even under a name in other case, because the path resolves to that one.
BOOL CreateDirectoryA(const char* path, void*) {
    if (!path)
        return FALSE;
    return ::mkdir(host::ResolvePath(path).c_str(), 0755) == 0 ? TRUE : FALSE;
}

DWORD GetFileAttributesA(const char* path) {
    if (!path)
        return INVALID_FILE_ATTRIBUTES;
    struct stat st;
    if (::stat(host::ResolvePath(path).c_str(), &st) != 0)
        return INVALID_FILE_ATTRIBUTES;
    return S_ISDIR(st.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_NORMAL;
}
