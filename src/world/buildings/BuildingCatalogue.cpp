/*
 * Finds the building files of the data folders, makes a type object from each and keeps the usable
 * ones for lookup by name. Load empties the list, gathers file stems through Stems, builds each
 * type and hands it to Add, which either keeps or deletes it. The catalogue owns what it keeps, so
 * pointers from Find end with the next Load or Release.
 */
#include "world/buildings/BuildingCatalogue.h"

#include "host/FileSystem.h"
#include "platform/DebugLog.h"
#include "world/buildings/BlockBuilding.h"
#include "world/buildings/ModuleBuilding.h"
#include "world/buildings/SplitBuilding.h"

#include <cstring>
#include <string>
#include <utility>

namespace {

// The stems of a folder's files with one extension, in the host's sorted order.
std::vector<std::string> Stems(const char* folder, const char* extension) {
    std::vector<std::string> stems;
    const std::string pattern = std::string(folder) + "\\*." + extension;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA(pattern.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return stems;
    do {
        std::string name = found.cFileName;
        // Only the last extension is cut, so "a.b.bbt" gives "a.b"; a name that is nothing but an
        // extension has no stem and is skipped.
        const size_t dot = name.rfind('.');
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || dot == std::string::npos || dot == 0)
            continue;
        stems.push_back(name.substr(0, dot));
    } while (FindNextFileA(search, &found));
    FindClose(search);
    return stems;
}

} // namespace

BuildingCatalogue::BuildingCatalogue() {
    ModuleBuildingPoolOf();
}

BuildingCatalogue::~BuildingCatalogue() {
    Release();
}

void BuildingCatalogue::Release() {
    for (BuildingType* type : types)
        delete type;
    types.clear();
}

// Takes over the type: on return it is either in the list or deleted. Null is ignored, which Load
// uses when no module building is free.
void BuildingCatalogue::Add(BuildingType* type, const char* fileName) {
    if (!type)
        return;
    if (!type->readOk) {
        DebugLog("Building %s left out\n", fileName);
        delete type;
        return;
    }
    // If "house.bbt" has taken "house", a later "house.sbf" is renamed to its full file name. The
    // second search uses the name as stored, since kindName may have cut it short.
    if (Find(type->kindName)) {
        DebugLog("Building kind %s is taken: %s is known as %s\n", type->kindName, fileName, fileName);
        std::snprintf(type->kindName, sizeof(type->kindName), "%s", fileName);
        if (Find(type->kindName)) {
            DebugLog("Building %s left out: its name is taken\n", fileName);
            delete type;
            return;
        }
    }
    types.push_back(type);
}

int BuildingCatalogue::Load() {
    Release();
    struct Entry {
        std::string stem;
        int kind; // 1 ".bbt", 2 ".sbf", 3 ".mdl"
    };
    static constexpr const char* kExtensions[4] = {"", "bbt", "sbf", "mdl"};
    // Module buildings first, then block and split buildings; the last entry stays free to end the list.
    std::vector<Entry> files;
    int leftOut = 0;
    // This order decides which type keeps a stem that several files share. The limit covers all
    // three searches together, and a file refused later has still used up a place.
    for (const auto& [folder, kind] : {std::pair{"Description", 3}, {"buildings", 1}, {"buildings", 2}})
        for (std::string& stem : Stems(folder, kExtensions[kind])) {
            if (static_cast<int>(files.size()) < kFileListSize - 1)
                files.push_back(Entry{std::move(stem), kind});
            else if (leftOut++ == 0)
                DebugLog("Buildings: the list holds %d files; %s.%s and those after it are left out\n",
                         kFileListSize - 1, stem.c_str(), kExtensions[kind]);
        }
    for (const Entry& e : files) {
        const std::string file = e.stem + "." + kExtensions[e.kind];
        if (e.kind == 1) {
            Add(new BlockBuilding(e.stem.c_str()), file.c_str());
        } else if (e.kind == 2) {
            Add(new SplitBuilding(e.stem.c_str()), file.c_str());
        } else {
            ModuleBuilding* type = ModuleBuilding::New(e.stem.c_str());
            if (!type)
                DebugLog("Building %s left out: no module building free\n", file.c_str());
            Add(type, file.c_str());
        }
    }
    return static_cast<int>(types.size());
}

BuildingType* BuildingCatalogue::Find(const char* kindName) const {
    if (!kindName)
        return nullptr;
    for (BuildingType* type : types)
        if (std::strcmp(type->kindName, kindName) == 0)
            return type;
    return nullptr;
}
