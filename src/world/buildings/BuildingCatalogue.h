// The building types of the data folder: every "*.mdl" of "Description", then every "*.bbt" and
// "*.sbf" of "buildings", each known by its file's stem. Stems of different kinds that would collide are
// kept apart: the first type keeps the stem, a later one is known by its full file name, so a kind
// name always finds one type.
#pragma once

#include <vector>

class BuildingType;

class BuildingCatalogue {
public:
    // Makes the module building pool first, so that it outlives the catalogue's entries at exit.
    BuildingCatalogue();
    ~BuildingCatalogue();
    BuildingCatalogue(const BuildingCatalogue&) = delete;
    BuildingCatalogue& operator=(const BuildingCatalogue&) = delete;

    // The building file list's entries; the last one always ends the list, so at most
    // kFileListSize - 1 files are read and the rest are left out (logged).
    static constexpr int kFileListSize = 1000;

    // Loads the three kinds' files in that order; a file its reader refuses is left out (logged).
    // Answers the number of types.
    int Load();
    void Release();
    // The type of a kind name, compared byte by byte; none when no type has it.
    BuildingType* Find(const char* kindName) const;

    std::vector<BuildingType*> types;

private:
    void Add(BuildingType* type, const char* fileName);
};
