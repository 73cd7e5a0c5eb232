#include "world/GameFile.h"

#include <algorithm>

namespace {
std::vector<void*> customList, kindList;
std::vector<std::string> kindNames;

std::vector<void*>* ListOf(int list) {
    return list == GameFile::kCustomBuildingList ? &customList
                                                 : (list == GameFile::kKindList ? &kindList : nullptr);
}
} // namespace

void* GameFile::IndexToObject(int list, uint32_t index) {
    const std::vector<void*>* objects = ListOf(list);
    return objects && index < objects->size() ? (*objects)[index] : nullptr;
}

uint16_t GameFile::ObjectToIndex(int list, const void* object) {
    const std::vector<void*>* objects = ListOf(list);
    if (!objects || !object)
        return kNone;
    const auto at = std::find(objects->begin(), objects->end(), object);
    return at == objects->end() || at - objects->begin() >= kNone
               ? kNone
               : static_cast<uint16_t>(at - objects->begin());
}

const char* GameFile::KindName(uint32_t index) {
    return index < kindNames.size() ? kindNames[index].c_str() : "";
}

void GameFile::SetList(int list, std::vector<void*> objects) {
    if (std::vector<void*>* to = ListOf(list))
        *to = std::move(objects);
}

void GameFile::SetKindNames(std::vector<std::string> names) {
    kindNames = std::move(names);
}

void GameFile::Clear() {
    customList.clear();
    kindList.clear();
    kindNames.clear();
}
