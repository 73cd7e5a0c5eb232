// The city file: a saved city ("SaveGame\\<name>.zvs") or a map template ("maps\\<name>.map"), both
// CITYMAP-02. The file's frame (header, section keywords, the kind table, the object table, the cell
// planes, the trailing global words) is read and written here; the records of the objects inside
// belong to their classes, reached through CityFileHooks, and name other objects by 16-bit indexes
// from ObjectToIndex and IndexToObject.
//
// Everything read is checked: sizes, counts, indexes and kinds against the tables and pools. A file
// that fails a check is refused as a whole (logged): the load answers 0 and leaves an empty city, never
// a part of one. A save goes to a temporary file beside the old one, which it replaces only when every
// write succeeded.
#pragma once

#include "platform/memory/Pool.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

class StationTypeBase;
class UnitBaseClass;

// One kind the running program knows, by the name the file stores (no blank, < 30 bytes, unique within
// its family: a station entry carries the name of its building type). The family tells what the object
// is, so that a record asking for a way type never gets a building type of the same name or at its
// index; family 0 answers any request (record tests).
struct CityFileKind {
    enum Family : int { kAny = 0, kWay, kBuilding, kVehicle, kStation, kBridge, kFamilyCount };
    const void* object;
    const char* name;
    int family = kAny;
};

// One list of the object table, in file order: tracks, rail roads, buildings, stations, ports,
// sections, connections. Objects live in `pool`, whose slots lie in address order and which hands out
// slots 0, 1, 2, ... once emptied, so an object's position by address at saving is its slot at loading.
struct CityFileList {
    Pool* pool;
    // Writes the object's record; false on a write error.
    bool (*save)(const void* object, std::FILE* file);
    // Makes an object from the pool and reads its record; none when the pool is full or the record is
    // refused. `*kindMissing` is set when the record names a kind the program no longer has: the
    // object is kept until the cells are read, then dropped.
    void* (*load)(std::FILE* file, bool* kindMissing);
    // Destroys an object made by `load` (or one that was there before a load).
    void (*destroy)(void* object);
    // Once the whole list is read: false (logged) when its objects do not fit together, which refuses
    // the file. None checks nothing.
    bool (*check)() = nullptr;
};

// The records outside the object table. Each load answers false on a short or refused record.
struct CityFileHooks {
    void (*gatherKinds)(std::vector<CityFileKind>* kinds);
    CityFileList lists[7];
    // Custom building types, in CustomBuildingTable order; load makes and appends one.
    void (*gatherCustom)(std::vector<const void*>* types);
    bool (*saveCustom)(const void* type, std::FILE* file);
    void* (*loadCustom)(std::FILE* file);
    void (*releaseCustom)();
    // PATHDATA (lines, then bus routes), CENSUSDATA and LEVELDATA, without their keywords.
    bool (*savePaths)(std::FILE* file);
    bool (*loadPaths)(std::FILE* file);
    bool (*saveCensus)(std::FILE* file);
    bool (*loadCensus)(std::FILE* file);
    bool (*saveLevel)(std::FILE* file);
    bool (*loadLevel)(std::FILE* file);
    // Back to an empty city's lines, census and level (a refused load ends here).
    void (*resetOther)();
    // The running city's incidents and timed events, after GLOBALDATA in a saved city (a template
    // has none); a file without them loads as before. Null: not written, and skipped.
    bool (*saveEvents)(std::FILE* file);
    bool (*loadEvents)(std::FILE* file);
};
extern CityFileHooks TheCityFileHooks;

class GameFile {
public:
    static constexpr int kMaxKinds = 2000;
    static constexpr int kMaxCustom = 8000;
    static constexpr int kNameSize = 64;
    static constexpr uint16_t kNone = 0xFFFF;
    enum IndexType : int {
        kCode = 0,
        kBuilding = 2,
        kStation = 3,
        kSection = 4,
        kConnection = 5,
        kPort = 6,
        kTrack = 17,
        kRailRoad = 18,
        kCustomBuilding = 19,
        kKind = 33,
    };
    enum List : int {
        kTracks,
        kRailRoads,
        kBuildings,
        kStations,
        kPorts,
        kSections,
        kConnections,
        kListCount
    };

    GameFile();

    // "SaveGame\\<name>.zvs", or "maps\\<name>.map" with the template flag: 1 written, 0 refused.
    int SaveGame(const char* name, int templateFlag);
    // The errno that made the last SaveGame fail (ENOSPC on a full disk); 0 after a save that
    // succeeded or failed for a reason of its own (no map, a table too large).
    int LastSaveError() const { return saveError_; }
    // 1 read; 0 when the file cannot be opened or is refused, leaving an empty city.
    int LoadGameFile(const char* name, int templateFlag);
    // The same on an open stream (the path is for the log).
    int SaveTo(std::FILE* file, int templateFlag);
    int LoadFrom(std::FILE* file, int templateFlag, const char* path);
    // A read for a picture of the city, released right after (the title's preview, which has no
    // catalogue): kinds the program lacks are expected, so they are neither logged nor dropped, and
    // the census keeps its stored figures. The cells keep naming the units they held.
    int LoadPreview(const char* name, int templateFlag);
    int LoadPreviewFrom(std::FILE* file, int templateFlag, const char* path);
    // False during a preview read: a record whose kind is missing says nothing.
    bool KindsNeeded() const { return !preview_; }

    // The name the kind table gives a bus-stop entry: "公車終點站" for the grade-3 stop (category 2),
    // else "公車停靠站1" when it is square and "公車停靠站2" when it is not.
    static const char* BusStopKindName(const StationTypeBase* type);

    // Valid only inside a save or a load. 0xFFFF is none both ways.
    uint16_t ObjectToIndex(int type, const void* object) const;
    void* IndexToObject(int type, uint16_t index);
    // The kind at a saved index when it is of the family asked for; none (logged once) otherwise.
    void* KindAt(int family, uint16_t index);
    // The map size of the file in hand.
    int FileWidth() const { return width_; }
    int FileHeight() const { return height_; }
    // The saved name at a kind index, for the logs; "?" when there is none.
    const char* SavedKindName(uint16_t index) const;

    // Lets a unit's record be written and read outside a whole file (record tests): kinds and custom
    // types by their file position, as a load would have them; EndRecordTables goes back to none.
    void UseRecordTables(const std::vector<const void*>& kinds, const std::vector<std::string>& names,
                         const std::vector<const void*>& custom);
    void EndRecordTables();

    // Destroys every object of the city: units, tracks, rail roads, custom types, the map; pools reset.
    static void ReleaseCity();

private:
    struct Pair {
        const void* object;
        uint16_t index;
    };
    bool WriteAll(std::FILE* file);
    bool ReadAll(std::FILE* file, const char* path);
    void CreateKindTable();
    void FreeTables();
    static uint16_t FindPair(const std::vector<Pair>& pairs, const void* object);
    const std::vector<Pair>* TableOf(int type) const;

    bool SaveKindTable(std::FILE* f);
    bool SaveCB(std::FILE* f);
    bool SaveObjectTable(std::FILE* f);
    bool SaveMap(std::FILE* f);
    bool SaveUnit(std::FILE* f);
    bool SaveInfo(std::FILE* f);
    bool SaveOther(std::FILE* f);
    bool LoadHeader(std::FILE* f);
    bool LoadKindTable(std::FILE* f);
    bool LoadCB(std::FILE* f);
    bool LoadObjectTable(std::FILE* f);
    bool LoadMap(std::FILE* f);
    bool LoadUnit(std::FILE* f);
    bool LoadInfo(std::FILE* f);
    bool LoadOther(std::FILE* f);
    void DropKindless();
    int Load(std::FILE* file, int templateFlag, const char* path, bool preview);

    int width_ = 0, height_ = 0, cellCount_ = 0;
    int templateFlag_ = 0;
    bool active_ = false;
    bool badIndex_ = false;
    int saveError_ = 0;
    int writeError_ = 0; // errno of SaveTo's failed write
    bool preview_ = false;
    std::vector<CityFileKind> kinds_;     // the running program's kinds, by address
    std::vector<Pair> kindPairs_;         // kind object -> position in the file's table
    std::vector<const void*> savedKinds_; // loading: object (or none) by file position
    std::vector<int> savedFamilies_;      // loading: the family of each of those
    // loading: per file position, the first kind of each family with the saved name (a station entry
    // carries its building type's name)
    std::vector<std::vector<const void*>> savedByFamily_;
    std::vector<std::vector<char>> savedNames_; // loading: the names read
    std::vector<Pair> tables_[kListCount];      // saving: objects by address
    std::vector<Pair> customPairs_;             // saving: custom types by address
    std::vector<const void*> customLoaded_;     // loading: custom types in file order
    int fileCounts_[kListCount] = {};           // loading: the counts read so far
    std::vector<UnitBaseClass*> kindless_;      // loading: units to drop after the cells
};

extern GameFile TheGameFile;
