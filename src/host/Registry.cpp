/*
 * Answers the registry calls from a text file mirrored in memory as sorted maps. A handle points
 * to a small record that holds only a key's path; calls check it against the set of open handles,
 * bring the store in step with the file through Load, then look the path up. The calls that change
 * something alter the maps first, write the whole file with Save, and take the change back if that
 * fails. The store and the handle set are shared by all calls for the whole run.
 */
#include "host/Registry.h"

#include "host/BoundedNumber.h"
#include "host/Charset.h"
#include "host/Log.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

// The file, as the program writes it (UTF-8 text):
//   # a comment
//   [HKEY_CURRENT_USER\Software\Orrinmark Co., Ltd\Zorvane Vanteo\OptionSet]
//   SoundVolume=3:55000000
// A key line names a key by its full path; each value line under it is name=type:data, the type in
// decimal and the data as hex bytes. Blank lines and lines starting with '#' are skipped. A file that
// breaks these rules is logged and taken as empty; the next write replaces it.

namespace {

// The type is stored and handed back as given; nothing here interprets the bytes by it.
struct Value {
    DWORD type = REG_NONE;
    std::vector<BYTE> data;
};

// Keys are compared ignoring ASCII case, as the registry does; so are value names.
struct NoCase {
    // Only A to Z are folded. Bytes of non-ASCII characters compare as they are, unsigned, and a
    // text sorts before any longer one that starts with it.
    bool operator()(const std::string& a, const std::string& b) const {
        size_t n = std::min(a.size(), b.size());
        for (size_t i = 0; i < n; ++i) {
            unsigned char x = a[i], y = b[i];
            x = x >= 'A' && x <= 'Z' ? x + 32 : x;
            y = y >= 'A' && y <= 'Z' ? y + 32 : y;
            if (x != y)
                return x < y;
        }
        return a.size() < b.size();
    }
};

using Values = std::map<std::string, Value, NoCase>;
// seen is the file's state at the last load or save; an inode of 0 there means that no file
// existed.
struct Store {
    std::map<std::string, Values, NoCase> keys; // full paths in UTF-8
    std::string path;
    struct stat seen {};
    bool loaded = false;
};

Store& TheStore() {
    static Store store;
    return store;
}

// Holds the path and no pointer into the store, because a reload replaces the maps while handles
// stay open.
struct OpenKey {
    std::string path;
};

// A handle is looked up here before it is dereferenced, so a closed or made-up one is turned away
// by its address alone.
std::set<OpenKey*>& OpenKeys() {
    static std::set<OpenKey*> keys;
    return keys;
}

// A file replaced by rename usually shows by its inode, one edited in place by its size or time.
bool SameFileState(const struct stat& a, const struct stat& b) {
    return a.st_ino == b.st_ino && a.st_size == b.st_size && a.st_mtim.tv_sec == b.st_mtim.tv_sec &&
           a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Applied both when parsing and when setting a value, so a value is not saved at a size that the
// next load would refuse.
constexpr size_t MaxValueBytes = 1 << 16;

// Parses the whole text; false with the line number of the first fault.
bool Parse(const std::string& text, std::map<std::string, Values, NoCase>& keys, int& badLine) {
    // Stays valid while keys are added, since inserting into a std::map does not move its other
    // entries. Null until the first key line, so a value line before it is a fault.
    Values* current = nullptr;
    size_t at = 0;
    int lineNumber = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(at, end - at);
        at = end + 1;
        ++lineNumber;
        // Set before any check, so each return of false leaves the faulty line's number behind.
        badLine = lineNumber;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line[0] == '#')
            continue;
        if (line[0] == '[') {
            if (line.size() < 3 || line.back() != ']')
                return false;
            // A key line that appears again goes on with the same values, and a later value of the
            // same name replaces the earlier one.
            current = &keys[line.substr(1, line.size() - 2)];
            continue;
        }
        // The first '=' ends the name, so a name cannot contain one; an empty name is allowed.
        size_t eq = line.find('=');
        if (!current || eq == std::string::npos)
            return false;
        size_t colon = line.find(':', eq);
        // The type needs 1 to 10 digits, as many as 4294967295 has. In "a=3:55000000" eq is 1 and
        // colon is 3, leaving one digit, and the 8 hex digits give the 4 bytes 55 00 00 00.
        if (colon == std::string::npos || colon == eq + 1 || colon - eq > 11)
            return false;
        int64_t type = 0;
        // The first character is checked here, so a sign or a space in front of the number is
        // refused whatever the number parser allows.
        if (line[eq + 1] < '0' || line[eq + 1] > '9' ||
            host::ParseBoundedNumber(std::string_view(line).substr(eq + 1, colon - eq - 1), 0, 0xFFFFFFFF,
                                     type) != host::NumberRead::Ok)
            return false;
        size_t hexLength = line.size() - colon - 1;
        if (hexLength % 2 != 0 || hexLength / 2 > MaxValueBytes)
            return false;
        Value value;
        value.type = static_cast<DWORD>(type);
        for (size_t i = colon + 1; i < line.size(); i += 2) {
            int hi = HexDigit(line[i]), lo = HexDigit(line[i + 1]);
            if (hi < 0 || lo < 0)
                return false;
            value.data.push_back(static_cast<BYTE>(hi * 16 + lo));
        }
        (*current)[line.substr(0, eq)] = std::move(value);
    }
    return true;
}

// Brings the store in step with the file when the file changed since it was last read.
Store& Load() {
    Store& store = TheStore();
    std::string path = host::RegistryPath();
    struct stat st {};
    bool exists = !path.empty() && ::stat(path.c_str(), &st) == 0;
    // Also up to date when there was no file before and there is none now. A file that has since
    // vanished falls through, and the store is emptied.
    if (store.loaded && store.path == path &&
        (exists ? SameFileState(st, store.seen) : store.seen.st_ino == 0))
        return store;
    store.keys.clear();
    store.path = path;
    store.seen = {};
    // This state was taken before reading, so a change made while the file is being read shows up
    // as a difference at the next call.
    if (exists)
        store.seen = st;
    store.loaded = true;
    if (!exists)
        return store;
    std::string text;
    if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
        char buffer[4096];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0 && text.size() < (size_t(8) << 20))
            text.append(buffer, n);
        std::fclose(f);
    }
    int badLine = 0;
    // Parsed into a map of its own, so the keys read before a fault do not reach the store.
    std::map<std::string, Values, NoCase> keys;
    if (Parse(text, keys, badLine))
        store.keys = std::move(keys);
    else
        host::Log("Registry file %s is malformed at line %d: read as empty\n", path.c_str(), badLine);
    return store;
}

bool Save(Store& store) {
    if (store.path.empty())
        return false;
    std::error_code ec;
    // The error is not looked at here: without the directory the open below fails and is logged.
    std::filesystem::create_directories(std::filesystem::path(store.path).parent_path(), ec);
    // Beside the real file, hence normally on the same file system, where rename replaces the old
    // file in one step.
    std::string temp = store.path + ".tmp";
    std::FILE* f = std::fopen(temp.c_str(), "wb");
    if (!f) {
        host::Log("Registry file %s cannot be written\n", store.path.c_str());
        return false;
    }
    std::fputs("# Zorvane registry: [key], then name=type:hex data\n", f);
    for (const auto& [key, values] : store.keys) {
        std::fprintf(f, "[%s]\n", key.c_str());
        for (const auto& [name, value] : values) {
            std::fprintf(f, "%s=%u:", name.c_str(), value.type);
            for (BYTE b : value.data)
                std::fprintf(f, "%02x", b);
            std::fputc('\n', f);
        }
    }
    // On the disk before it replaces the old file: a power loss leaves one or the other whole. A
    // temporary file a killed save left is written over by the next save.
    bool ok = std::fflush(f) == 0 && !std::ferror(f) && ::fsync(fileno(f)) == 0;
    // fclose stands first so that it runs even when an earlier step failed; its own failure counts
    // as well, as buffered data may be lost there.
    ok = std::fclose(f) == 0 && ok;
    if (!ok || std::rename(temp.c_str(), store.path.c_str()) != 0) {
        std::remove(temp.c_str());
        host::Log("Registry file %s cannot be written\n", store.path.c_str());
        return false;
    }
    // Remembers the state of the file just written, or the next Load would read it all back.
    struct stat st {};
    if (::stat(store.path.c_str(), &st) == 0)
        store.seen = st;
    return true;
}

// A line break inside a name or path would split its line in the file.
bool ValidText(const std::string& s) {
    return s.find_first_of("\n\r") == std::string::npos;
}

// The full UTF-8 path of key\subKey, or false when key is not a root or an open key.
bool FullPath(HKEY key, const char* subKey, std::string& out) {
    // The roots are fixed values, not records, so they are compared before the handle set is
    // asked.
    if (key == HKEY_CURRENT_USER)
        out = "HKEY_CURRENT_USER";
    else if (key == HKEY_LOCAL_MACHINE)
        out = "HKEY_LOCAL_MACHINE";
    else if (OpenKeys().count(reinterpret_cast<OpenKey*>(key)))
        out = reinterpret_cast<OpenKey*>(key)->path;
    else
        return false;
    if (subKey && *subKey) {
        // Converted before the backslashes are trimmed: in code page 950 the second byte of a
        // character can be 0x5C, the backslash, and trimming the raw bytes could cut a character
        // in half.
        std::string sub = host::Cp950ToUtf8(subKey);
        while (!sub.empty() && sub.back() == '\\')
            sub.pop_back();
        if (!ValidText(sub) || sub.find(']') != std::string::npos)
            return false;
        // A subKey that is null, empty or only backslashes names the key itself.
        if (!sub.empty())
            out += "\\" + sub;
    }
    return true;
}

// A key exists when it was created, or when a key below it was.
bool KeyExists(const Store& store, const std::string& path) {
    auto it = store.keys.lower_bound(path);
    if (it == store.keys.end())
        return false;
    // Neither sorts before the other, which is how equality reads under NoCase.
    if (!NoCase()(path, it->first) && !NoCase()(it->first, path))
        return true;
    // The backslash belongs to the prefix, so that a key Option is not found merely because
    // OptionSet exists.
    std::string prefix = path + "\\";
    return it->first.size() > prefix.size() && !NoCase()(it->first.substr(0, prefix.size()), prefix) &&
           !NoCase()(prefix, it->first.substr(0, prefix.size()));
}

// Each call makes a new record, even for a path already open; it lives until RegCloseKey gets this
// handle.
HKEY NewHandle(const std::string& path) {
    auto* open = new OpenKey{path};
    OpenKeys().insert(open);
    return reinterpret_cast<HKEY>(open);
}

// Null for the two roots as well, so the value calls and RegCloseKey answer ERROR_INVALID_HANDLE
// for them.
OpenKey* Handle(HKEY key) {
    auto* open = reinterpret_cast<OpenKey*>(key);
    return OpenKeys().count(open) ? open : nullptr;
}

} // namespace

namespace host {

std::string RegistryPath() {
    // The first usable setting wins. A relative XDG_CONFIG_HOME is passed over. With none set the
    // path is empty: the store then reads as empty and Save fails. Load asks again each time, so a
    // changed environment switches files.
    if (const char* path = std::getenv("ZORVANE_REGISTRY"); path && *path)
        return path;
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && config[0] == '/')
        return std::string(config) + "/zorvane/registry";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::string(home) + "/.config/zorvane/registry";
    return std::string();
}

} // namespace host

LONG RegOpenKeyExA(HKEY key, const char* subKey, DWORD, REGSAM, HKEY* result) {
    if (!result)
        return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    std::string path;
    // FullPath fails for two reasons, told apart here: a good key with an unusable subKey is
    // reported as not found, anything else as a bad handle.
    if (!FullPath(key, subKey, path))
        return Handle(key) || key == HKEY_CURRENT_USER || key == HKEY_LOCAL_MACHINE ? ERROR_FILE_NOT_FOUND
                                                                                    : ERROR_INVALID_HANDLE;
    if (!KeyExists(Load(), path))
        return ERROR_FILE_NOT_FOUND;
    *result = NewHandle(path);
    return ERROR_SUCCESS;
}

LONG RegCreateKeyExA(HKEY key, const char* subKey, DWORD, const char*, DWORD, REGSAM, void*, HKEY* result,
                     DWORD* disposition) {
    if (!result)
        return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    std::string path;
    if (!FullPath(key, subKey, path))
        return ERROR_INVALID_PARAMETER;
    Store& store = Load();
    // A key that exists only through a key below it counts as existing, so no entry of its own is
    // added or saved for it.
    bool existed = KeyExists(store, path);
    if (!existed) {
        // The lookup itself adds the empty entry, which is saved as a key line without values.
        store.keys[path];
        if (!Save(store)) {
            // Taken out again so that memory does not show a key the file lacks.
            store.keys.erase(path);
            return ERROR_ACCESS_DENIED;
        }
    }
    if (disposition)
        *disposition = existed ? REG_OPENED_EXISTING_KEY : REG_CREATED_NEW_KEY;
    *result = NewHandle(path);
    return ERROR_SUCCESS;
}

LONG RegQueryValueExA(HKEY key, const char* valueName, DWORD*, DWORD* type, BYTE* data, DWORD* size) {
    OpenKey* open = Handle(key);
    if (!open)
        return ERROR_INVALID_HANDLE;
    // size holds the room in data on the way in and the value's length on the way out; with data
    // null the call only reports type and length.
    if (data && !size)
        return ERROR_INVALID_PARAMETER;
    Store& store = Load();
    // An open handle does not ensure an entry: the key may exist only through one below it, or may
    // have gone from the file since it was opened.
    auto keyIt = store.keys.find(open->path);
    if (keyIt == store.keys.end())
        return ERROR_FILE_NOT_FOUND;
    auto it = keyIt->second.find(host::Cp950ToUtf8(valueName ? valueName : ""));
    if (it == keyIt->second.end())
        return ERROR_FILE_NOT_FOUND;
    const Value& value = it->second;
    if (type)
        *type = value.type;
    DWORD length = static_cast<DWORD>(value.data.size());
    // Nothing is copied in part: for a 4-byte value and room for 2, size becomes 4 and the caller
    // can try again. The type has been filled in by then.
    if (data && *size < length) {
        *size = length;
        return ERROR_MORE_DATA;
    }
    if (data && length > 0)
        std::memcpy(data, value.data.data(), length);
    if (size)
        *size = length;
    return ERROR_SUCCESS;
}

LONG RegSetValueExA(HKEY key, const char* valueName, DWORD, DWORD type, const BYTE* data, DWORD size) {
    OpenKey* open = Handle(key);
    if (!open)
        return ERROR_INVALID_HANDLE;
    std::string name = host::Cp950ToUtf8(valueName ? valueName : "");
    // Refuses names that Parse would read back as something else: '=' would end the name early, a
    // leading '[' starts a key line and a leading '#' a comment.
    if ((size > 0 && !data) || size > MaxValueBytes || !ValidText(name) ||
        name.find('=') != std::string::npos || (!name.empty() && (name[0] == '[' || name[0] == '#')))
        return ERROR_INVALID_PARAMETER;
    Store& store = Load();
    // Adds the key's entry if the file lost it after the handle was opened.
    Values& values = store.keys[open->path];
    auto it = values.find(name);
    bool had = it != values.end();
    // A copy, since the entry is overwritten in place below and a failed save needs the old type
    // and bytes back.
    Value old = had ? it->second : Value{};
    Value& value = values[name];
    value.type = type;
    value.data.assign(data, data + size);
    if (!Save(store)) {
        if (had)
            values[name] = old;
        else
            values.erase(name);
        return ERROR_ACCESS_DENIED;
    }
    return ERROR_SUCCESS;
}

LONG RegCloseKey(HKEY key) {
    OpenKey* open = Handle(key);
    if (!open)
        return ERROR_INVALID_HANDLE;
    // Off the set before it is freed, so a second close of the same handle is normally answered
    // with ERROR_INVALID_HANDLE.
    OpenKeys().erase(open);
    delete open;
    return ERROR_SUCCESS;
}
