// The city file's object lists as far as the building records need them: a saved pointer is the
// object's index in its list. Least body until the city file is built: the lists are filled by hand
// (the game screen's catalogue, tests), not read from a file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class GameFile {
public:
    static constexpr int kCustomBuildingList = 19;
    static constexpr int kKindList = 33;
    static constexpr uint16_t kNone = 0xFFFF;

    // The object at an index of a list, or none for an index outside it or an unknown list.
    static void* IndexToObject(int list, uint32_t index);
    // The index of an object in a list, or kNone.
    static uint16_t ObjectToIndex(int list, const void* object);
    // The kind-table name at an index, or "" for one outside the table.
    static const char* KindName(uint32_t index);

    static void SetList(int list, std::vector<void*> objects);
    static void SetKindNames(std::vector<std::string> names);
    static void Clear();
};
