#include "host/Startup.h"

#include "host/FileSystem.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <utility>

namespace fs = std::filesystem;

namespace host {
namespace {

bool SameIgnoringCase(const std::string& a, const char* b) {
    if (a.size() != std::strlen(b))
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// The game names its folders without minding case; a "savegame" already there is the same folder.
bool FolderPresent(const char* name) {
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(".", ec))
        if (SameIgnoringCase(entry.path().filename().string(), name) && entry.is_directory(ec))
            return true;
    return false;
}

// Where the program replaces files the player keeps, and the temporary names it writes them under.
constexpr std::pair<const char*, const char*> kReplacedFiles[] = {
    {"SaveGame", ".zvs.tmp"},    {"maps", ".map.tmp"},   {"Description", ".mdl.tmp"},
    {"Description", ".rut.tmp"}, {"Custom", ".mdl.tmp"},
};

} // namespace

std::string DataFolder() {
    if (const char* env = std::getenv("ZORVANE_DATA"); env && *env)
        return env;
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec)
        return "data";
    return (exe.parent_path() / "data").string();
}

bool EnterDataFolder() {
    std::string folder = DataFolder();
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) {
        std::fprintf(stderr,
                     "zorvane: the data folder %s does not exist.\n"
                     "Build the default data (./run.sh does) or name a data folder with ZORVANE_DATA.\n",
                     folder.c_str());
        return false;
    }
    fs::current_path(folder, ec);
    if (ec) {
        std::fprintf(stderr, "zorvane: cannot enter the data folder %s: %s\n", folder.c_str(),
                     ec.message().c_str());
        return false;
    }
    for (const char* name : kWritableFolders) {
        if (FolderPresent(name))
            continue;
        fs::create_directory(name, ec);
        if (ec) {
            std::fprintf(stderr, "zorvane: cannot make the folder %s in %s: %s\n", name, folder.c_str(),
                         ec.message().c_str());
            return false;
        }
    }
    // A save killed before its rename leaves its temporary file beside the kept one, which is whole.
    for (const auto& [name, suffix] : kReplacedFiles)
        RemoveStaleReplacements(name, suffix);
    return true;
}

} // namespace host
