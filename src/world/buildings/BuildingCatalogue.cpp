#include "world/buildings/BuildingCatalogue.h"

#include "host/FileSystem.h"
#include "platform/DebugLog.h"
#include "world/buildings/BlockBuilding.h"
#include "world/buildings/ModuleBuilding.h"
#include "world/buildings/SplitBuilding.h"

#include <cstring>
#include <string>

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
        const size_t dot = name.rfind('.');
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || dot == std::string::npos || dot == 0)
            continue;
        stems.push_back(name.substr(0, dot));
    } while (FindNextFileA(search, &found));
    FindClose(search);
    return stems;
}

} // namespace

BuildingCatalogue::~BuildingCatalogue() {
    Release();
}

void BuildingCatalogue::Release() {
    for (BuildingType* type : types)
        delete type;
    types.clear();
}

void BuildingCatalogue::Add(BuildingType* type, const char* fileName) {
    if (!type)
        return;
    if (!type->readOk) {
        DebugLog("Building %s left out\n", fileName);
        delete type;
        return;
    }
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
    for (const std::string& stem : Stems("buildings", "bbt"))
        Add(new BlockBuilding(stem.c_str()), (stem + ".bbt").c_str());
    for (const std::string& stem : Stems("buildings", "sbf"))
        Add(new SplitBuilding(stem.c_str()), (stem + ".sbf").c_str());
    for (const std::string& stem : Stems("Description", "mdl")) {
        ModuleBuilding* type = ModuleBuilding::New(stem.c_str());
        if (!type)
            DebugLog("Building %s.mdl left out: no module building free\n", stem.c_str());
        Add(type, (stem + ".mdl").c_str());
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
