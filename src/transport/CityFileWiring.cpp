/*
 * Gives the city file the functions that save, load and destroy its records, handed over by
 * InstallCityFileRecords. They keep their shared state in file-level variables: the catalogue, the
 * kind names and the claims on tracks and custom types. Objects refer to one another by index into
 * the file's tables, so tracks have to be loaded before the layouts, sections and connections that
 * claim them. A loader returns null to refuse a record, after deleting what it made; a record
 * whose kind is absent is returned with *kindMissing set.
 */
#include "transport/CityFileWiring.h"

#include "platform/DebugLog.h"
#include "transport/network/Bridge.h"
#include "transport/network/Expressway.h"
#include "transport/network/RailRoad.h"
#include "transport/network/Railway.h"
#include "transport/network/Track.h"
#include "transport/network/TrackFileRecords.h"
#include "transport/transit/BusPath.h"
#include "transport/transit/RebuildMemo.h"
#include "transport/transit/TransPath.h"
#include "transport/vehicles/CarBaseClass.h"
#include "transport/vehicles/TrainBaseClass.h"
#include "world/CensusData.h"
#include "world/GameFile.h"
#include "world/buildings/BuildingCatalogue.h"
#include "world/buildings/BuildingType.h"
#include "world/buildings/BuildingUnitClass.h"
#include "world/buildings/ModuleBuilding.h"
#include "world/buildings/ShellBuilding.h"
#include "world/units/ConnectionUnitClass.h"
#include "world/units/SectionUnitClass.h"
#include "world/units/StationUnitClass.h"
#include "world/units/UnitFileIndex.h"

#include <cstring>
#include <deque>
#include <string>
#include <unordered_set>
#include <vector>

namespace {

constexpr size_t kMaxKindName = 29;
// A custom record that starts with these four bytes is read as a shell building, any other as a
// module building.
constexpr uint32_t kShellLead = 0xFFFFFFFFu;

const BuildingCatalogue* Buildings = nullptr;
std::deque<std::string> KindNames; // the names handed to the kind table, stable while it lives

// The defaults the world side had before this installer ran, for what this file does not replace.
void (*WorldResetOther)() = nullptr;

bool Write(std::FILE* f, const void* data, size_t n) {
    return std::fwrite(data, 1, n, f) == n;
}

// ---------------------------------------------------------------------------------------------
// Kinds

bool StorableName(const std::string& name) {
    if (name.empty() || name.size() > kMaxKindName)
        return false;
    for (char c : name)
        if (c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r')
            return false;
    return true;
}

// Starting a new table frees the names of the last one, so the CityFileKind entries of an earlier
// call must not be used after this begins.
void GatherKinds(std::vector<CityFileKind>* kinds) {
    KindNames.clear();
    std::unordered_set<const void*> objects;
    std::unordered_set<std::string> names; // by family: a station entry shares its type's name
    auto add = [&](const void* object, std::string name, int family) {
        // The object is entered before its name is checked, so one left out for its name is passed
        // over silently if met again.
        if (!object || !objects.insert(object).second)
            return; // the high-speed kinds are in both train tables
        if (!StorableName(name)) {
            DebugLog("CreateKindTable: kind name \"%s\" cannot be stored, left out\n", name.c_str());
            return;
        }
        // The same name may stand once in each family; within a family the first one added wins,
        // so the order of the calls below matters.
        if (!names.insert(std::to_string(family) + ":" + name).second) {
            DebugLog("CreateKindTable: a second kind named \"%s\" is left out\n", name.c_str());
            return;
        }
        // A deque does not move its elements on push_back, so the c_str() pointers already handed
        // out hold; a growing vector would move short strings along with their characters.
        KindNames.push_back(std::move(name));
        kinds->push_back(CityFileKind{object, KindNames.back().c_str(), family});
    };
    // Ways are entered by the address of their WayTypeBase part, which may differ from that of the
    // whole object. WayToIndex looks up that same address and IndexToWay casts back from it, so
    // the cast must stay.
    add(static_cast<const WayTypeBase*>(&ExpresswayInstance), kExpresswayKindName, CityFileKind::kWay);
    add(static_cast<const WayTypeBase*>(&RailwayInstance), kRailwayKindName, CityFileKind::kWay);
    add(static_cast<const WayTypeBase*>(&HighSpeedRailwayInstance), kHighSpeedRailwayKindName,
        CityFileKind::kWay);
    for (const Bridge* bridge : BridgeTypes)
        add(static_cast<const WayTypeBase*>(bridge), bridge->Name(), CityFileKind::kWay);
    auto addTrains = [&](TrainBaseClass* const* table, int count) {
        // The table ends at its count, its capacity or its first empty entry, whichever comes
        // first. strnlen stops at the array's size, as a name that fills it has no terminator.
        for (int i = 0; i < count && i < kTrainKindCapacity && table[i]; ++i)
            add(table[i], std::string(table[i]->name, strnlen(table[i]->name, sizeof table[i]->name)),
                CityFileKind::kVehicle);
    };
    addTrains(TrainKinds, TrainKindCount);
    addTrains(HighSpeedTrainKinds, HighSpeedTrainKindCount);
    for (int i = 0; i < CarKindCount && CarKinds[i]; ++i)
        add(CarKinds[i], std::string(CarKinds[i]->name, strnlen(CarKinds[i]->name, sizeof CarKinds[i]->name)),
            CityFileKind::kVehicle);
    if (Buildings)
        for (const BuildingType* type : Buildings->types) {
            if (!type)
                break;
            add(type, std::string(type->kindName, strnlen(type->kindName, sizeof type->kindName)),
                CityFileKind::kBuilding);
        }
}

uint16_t WayToIndex(const WayTypeBase* way) {
    return TheGameFile.ObjectToIndex(GameFile::kKind, way);
}
WayTypeBase* IndexToWay(uint16_t index) {
    return static_cast<WayTypeBase*>(TheGameFile.KindAt(CityFileKind::kWay, index));
}
uint16_t TrackToIndex(const Track* t) {
    return TheGameFile.ObjectToIndex(GameFile::kTrack, t);
}
Track* IndexToTrack(uint16_t index) {
    return static_cast<Track*>(TheGameFile.IndexToObject(GameFile::kTrack, index));
}

// ---------------------------------------------------------------------------------------------
// Track owners: every track belongs to one section, connection piece or station layout, which deletes
// it. A file that gives one track two owners is refused before anything could delete it twice.

std::vector<uint8_t> TrackClaims(kTrackPoolSize, 0);

// Marks a track as owned and fails if it already is; null needs no owner and succeeds. If two
// sections name track 7, the first sets TrackClaims[7] and the second is refused.
bool Claim(const Track* t, const char* who, int x, int y) {
    if (!t)
        return true;
    const uint16_t slot = Pool::IndexOf(t);
    if (slot >= TrackClaims.size() || TrackClaims[slot]) {
        DebugLog("%s[%d,%d] claims track %u, which has an owner\n", who, x, y, slot);
        return false;
    }
    TrackClaims[slot] = 1;
    return true;
}

bool SaveTrack(const void* o, std::FILE* f) {
    return static_cast<const Track*>(o)->Save(f);
}
void* LoadTrack(std::FILE* f, bool*) {
    auto* t = new Track();
    if (!t)
        return nullptr;
    // The claims are cleared only when a track lands in slot 0, so the pool has to be empty when a
    // load starts.
    if (Pool::IndexOf(t) == 0) // the first track of a file: no claims yet
        std::fill(TrackClaims.begin(), TrackClaims.end(), 0);
    if (!t->Load(f)) {
        delete t;
        return nullptr;
    }
    return t;
}
void DestroyTrack(void* o) {
    delete static_cast<Track*>(o);
}

bool SaveRailRoad(const void* o, std::FILE* f) {
    return static_cast<const RailRoad*>(o)->Save(f);
}
void* LoadRailRoad(std::FILE* f, bool*) {
    auto* r = new RailRoad();
    if (!r)
        return nullptr;
    bool ok = r->Load(f);
    // Stops at the first track refused. A layout that names one track twice is refused too, since
    // its second claim meets its own mark.
    for (int i = 0; ok && i < r->trackCount; ++i)
        ok = Claim(r->tracks[i], "Rail", 0, 0);
    if (!ok) {
        // Whatever it names stays with its owner; the tracks list deletes the rest.
        for (int i = 0; i < r->trackCount; ++i)
            r->tracks[i] = nullptr;
        delete r;
        return nullptr;
    }
    return r;
}
void DestroyRailRoad(void* o) {
    delete static_cast<RailRoad*>(o);
}

// ---------------------------------------------------------------------------------------------
// Units

bool InFileMap(int x, int y) {
    // Bounds come from the file's own map size: with a width of 128, x may be 0 to 127.
    return x >= 0 && y >= 0 && x < TheGameFile.FileWidth() && y < TheGameFile.FileHeight();
}

std::unordered_set<const BuildingType*> CustomClaims; // the custom types the buildings read so far name

bool SaveBuilding(const void* o, std::FILE* f) {
    // Success is read from the stream's error flag, which stays set until cleared, so an earlier
    // failed write on this stream is reported here as well.
    const_cast<BuildingUnitClass*>(static_cast<const BuildingUnitClass*>(o))->Save(f, 0);
    return !std::ferror(f);
}
void* LoadBuilding(std::FILE* f, bool* kindMissing) {
    auto* b = new BuildingUnitClass(f, 0);
    if (!b)
        return nullptr;
    if (!b->loaded || !InFileMap(b->x, b->y)) {
        if (b->loaded)
            DebugLog("Building at (%d, %d) lies off the map\n", b->x, b->y);
        delete b;
        return nullptr;
    }
    // This has to come before the return for a missing kind, or a first building without its kind
    // would leave the last file's claims standing.
    if (Pool::IndexOf(b) == 0) // the first building of a file: no claims yet
        CustomClaims.clear();
    BuildingType* type = b->buildingType;
    // A type counts as missing when there is none, when its own data failed to read, or when it is
    // a shell without an inner type. The cast is valid only after the test for Shell.
    if (!type || !type->readOk ||
        (type->kind == BuildingType::Shell && !static_cast<const ShellBuilding*>(type)->inner)) {
        *kindMissing = true;
        return b;
    }
    // A custom type goes with the one building that stands for it: removing that building deletes it.
    if (type->IsCustomBuilding()) {
        if (!CustomClaims.insert(type).second) {
            DebugLog("Building at (%d, %d) names a custom type another building has\n", b->x, b->y);
            delete b;
            return nullptr;
        }
    }
    return b;
}
void DestroyBuilding(void* o) {
    delete static_cast<BuildingUnitClass*>(o);
}

bool SaveSection(const void* o, std::FILE* f) {
    uint8_t r[SectionUnitClass::kRecordSize];
    static_cast<const SectionUnitClass*>(o)->SaveRecord(r);
    return Write(f, r, sizeof r);
}
void* LoadSection(std::FILE* f, bool* kindMissing) {
    uint8_t r[SectionUnitClass::kRecordSize];
    // Taken before the read, so that it is the offset at which the record begins.
    const long position = std::ftell(f);
    const size_t got = std::fread(r, 1, sizeof r, f);
    auto* s = new SectionUnitClass(0, 0);
    if (!s)
        return nullptr;
    const bool ok = s->LoadRecord(r, got, position);
    const bool placed = InFileMap(s->x, s->y) && InFileMap(s->x2, s->y2);
    // A whole record on the map that lacks only its way is kept, whatever LoadRecord returned. Its
    // track is not claimed, so another owner can still take it.
    if (got == sizeof r && !s->way && placed) {
        *kindMissing = true; // logged by the record; dropped once the cells are read
        return s;
    }
    // Claim comes last, so that a section refused for another reason leaves no mark on its track.
    if (!ok || !placed || !Claim(s->track, "Section", s->x, s->y)) {
        if (ok && !placed)
            DebugLog("Section[%d,%d]-[%d,%d] lies off the map\n", s->x, s->y, s->x2, s->y2);
        s->track = nullptr; // never its own: it belongs to the tracks list or to another owner
        s->way = nullptr;
        delete s;
        return nullptr;
    }
    return s;
}
void DestroySection(void* o) {
    delete static_cast<SectionUnitClass*>(o);
}

bool SaveConnection(const void* o, std::FILE* f) {
    uint8_t r[ConnectionUnitClass::kRecordSize];
    static_cast<const ConnectionUnitClass*>(o)->SaveRecord(r);
    return Write(f, r, sizeof r);
}
void* LoadConnection(std::FILE* f, bool* kindMissing) {
    uint8_t r[ConnectionUnitClass::kRecordSize];
    const size_t got = std::fread(r, 1, sizeof r, f);
    auto* c = new ConnectionUnitClass(0, 0);
    if (!c)
        return nullptr;
    const bool ok = c->LoadRecord(r, got);
    const bool placed = InFileMap(c->x, c->y) && InFileMap(c->x2, c->y2);
    if (got == sizeof r && !c->kind && placed) {
        *kindMissing = true;
        return c;
    }
    bool claimed = ok && placed;
    if (claimed) {
        claimed = Claim(c->GetTrack(0), "Connection", c->x, c->y);
        // Both ends may share one track, which is then claimed once; without the comparison the
        // piece would be refused because of its own mark.
        if (claimed && c->GetTrack(1) != c->GetTrack(0))
            claimed = Claim(c->GetTrack(1), "Connection", c->x, c->y);
    }
    if (!claimed) {
        if (ok && !placed)
            DebugLog("Connection[%d,%d]-[%d,%d] lies off the map\n", c->x, c->y, c->x2, c->y2);
        // The links are cut before the delete, so that the piece cannot take down tracks that the
        // tracks list or another owner holds.
        c->link[0] = c->link[1] = nullptr;
        c->kind = nullptr;
        delete c;
        return nullptr;
    }
    return c;
}
void DestroyConnection(void* o) {
    delete static_cast<ConnectionUnitClass*>(o);
}

// ---------------------------------------------------------------------------------------------
// Custom buildings

void GatherCustom(std::vector<const void*>* types) {
    // Empty slots are skipped, and LoadCustom fills the first free one: types saved from slots 0
    // and 3 come back into an empty table as 0 and 1.
    for (BuildingType* t : CustomBuildingTable)
        if (t)
            types->push_back(t);
}
bool SaveCustom(const void* type, std::FILE* f) {
    return const_cast<BuildingType*>(static_cast<const BuildingType*>(type))->Save(f) == 1;
}
void* LoadCustom(std::FILE* f) {
    int slot = 0;
    while (slot < kCustomBuildingSlots && CustomBuildingTable[slot])
        ++slot;
    uint8_t lead[4];
    // The four bytes are only looked at: the seek back lets the constructor read the record from
    // its start. A full table is refused before anything is read.
    if (slot == kCustomBuildingSlots || std::fread(lead, 1, 4, f) != 4 || std::fseek(f, -4, SEEK_CUR) != 0)
        return nullptr;
    // Low byte first: 01 00 00 00 gives 1 and so a module building. The top byte is cast before
    // its shift because a value of 0x80 or more would overflow a signed int.
    const uint32_t first = lead[0] | lead[1] << 8 | lead[2] << 16 | static_cast<uint32_t>(lead[3]) << 24;
    BuildingType* type = nullptr;
    if (first == kShellLead)
        type = new ShellBuilding(f, 0, 0);
    else
        type = new ModuleBuilding(f, 0, 1);
    if (!type)
        return nullptr;
    if (!type->readOk) {
        delete type;
        return nullptr;
    }
    // The slot is filled only once the type has read well, so the table never holds one that was
    // deleted.
    CustomBuildingTable[slot] = type;
    return type;
}
void ReleaseCustom() {
    // Taken by reference so that the slot itself is emptied, which is what LoadCustom looks for;
    // deleting an empty slot does nothing.
    for (BuildingType*& t : CustomBuildingTable) {
        delete t;
        t = nullptr;
    }
}

// ---------------------------------------------------------------------------------------------
// PATHDATA: the lines, then the bus routes.

// While PATHDATA is written or read, stations and tracks are named by the file's tables and train
// kinds by the kind table.
struct FileNaming {
    // These initialisers run before the constructor's body replaces the tables, so they hold the
    // previous functions, which the destructor puts back.
    PathFileIndex saved = ThePathFileIndex;
    BusFileIndex savedBus = TheBusFileIndex;
    FileNaming() {
        ThePathFileIndex = PathFileIndex{
            [](const UnitBaseClass* s) { return TheGameFile.ObjectToIndex(GameFile::kStation, s); },
            [](uint16_t i) {
                return static_cast<UnitBaseClass*>(TheGameFile.IndexToObject(GameFile::kStation, i));
            },
            [](const TrainBaseClass* k) { return TheGameFile.ObjectToIndex(GameFile::kKind, k); },
            [](uint16_t i) {
                return static_cast<TrainBaseClass*>(TheGameFile.KindAt(CityFileKind::kVehicle, i));
            }};
        // Reuses the station functions set just above, so ThePathFileIndex must be assigned first.
        TheBusFileIndex =
            BusFileIndex{ThePathFileIndex.stationToIndex, ThePathFileIndex.indexToStation,
                         [](const CarBaseClass* k) { return TheGameFile.ObjectToIndex(GameFile::kKind, k); },
                         [](uint16_t i) {
                             return static_cast<CarBaseClass*>(TheGameFile.KindAt(CityFileKind::kVehicle, i));
                         }};
    }
    ~FileNaming() {
        ThePathFileIndex = saved;
        TheBusFileIndex = savedBus;
    }
    // A copy would put the old tables back at its own end, while the first object still needs the
    // file's.
    FileNaming(const FileNaming&) = delete;
    FileNaming& operator=(const FileNaming&) = delete;
};

bool SavePaths(std::FILE* f) {
    ByteWriter out;
    {
        // The scope ends before the write, so the file's naming is in force only while the records
        // are built in memory.
        FileNaming naming;
        TheTransPathManager.Save(out);
        TheBusPathManager.Save(out);
    }
    return Write(f, out.bytes.data(), out.bytes.size());
}

bool LoadPaths(std::FILE* f) {
    // The records have no length of their own: the rest of the file is read and the part used is
    // stepped over.
    const long start = std::ftell(f);
    std::vector<uint8_t> rest;
    uint8_t chunk[4096];
    for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, f)) > 0;)
        rest.insert(rest.end(), chunk, chunk + n);
    ByteReader in(rest.data(), rest.size());
    // Cleared before the branch, so stepping over the records also leaves no lines or routes of
    // the previous city.
    TheTransPathManager.Clear();
    TheBusPathManager.Clear();
    bool ok;
    if (!TheGameFile.KindsNeeded()) {
        // A picture of the city has no vehicle kinds and no station kinds: the records are stepped over.
        ok = TransPathManager::Skip(in) && BusPathManager::Skip(in);
    } else {
        FileNaming naming;
        // The bus routes follow the lines directly, so they are not tried when the lines fail:
        // their start would be unknown.
        ok = TheTransPathManager.Load(in) && TheBusPathManager.Load(in);
    }
    if (!ok)
        return false;
    // Steps back from the end of the file to the first unused byte: with a start of 1000 and 1200
    // bytes used, reading goes on at 2200. The seek also clears the end-of-file mark the loop
    // above left.
    return std::fseek(f, start + static_cast<long>(in.Position()), SEEK_SET) == 0;
}

// ---------------------------------------------------------------------------------------------
// CENSUSDATA: the census keeps its own record.

bool SaveCensus(std::FILE* f) {
    return Census.Save(f);
}

bool LoadCensus(std::FILE* f) {
    return Census.Load(f);
}

// Empties what this file wires in, then passes on to the reset that was installed before it, if
// there was one.
void ResetOther() {
    TheTransPathManager.Clear();
    TheBusPathManager.Clear();
    TheRebuildMemo.Clear();
    Census.Reset();
    if (WorldResetOther)
        WorldResetOther();
}

} // namespace

void InstallCityFileRecords(const BuildingCatalogue* buildings) {
    Buildings = buildings;
    CityFileHooks& h = TheCityFileHooks;
    // On a second call the hook already holds ResetOther; saving that as the earlier reset would
    // make it call itself without end.
    if (h.resetOther != ResetOther)
        WorldResetOther = h.resetOther;
    h.gatherKinds = GatherKinds;
    InstallTrackFileRecords();
    // The functions cast from void* unchecked, so each list must pair a pool with the functions
    // for that pool's own type.
    h.lists[GameFile::kTracks] =
        CityFileList{&TrackPool, SaveTrack, LoadTrack, DestroyTrack, TrackLinksReturned};
    h.lists[GameFile::kRailRoads] = CityFileList{&RailRoadPool, SaveRailRoad, LoadRailRoad, DestroyRailRoad};
    h.lists[GameFile::kBuildings] =
        CityFileList{&BuildingUnitPool, SaveBuilding, LoadBuilding, DestroyBuilding};
    h.lists[GameFile::kSections] = CityFileList{&SectionUnitPool, SaveSection, LoadSection, DestroySection};
    h.lists[GameFile::kConnections] =
        CityFileList{&ConnectionUnitPool, SaveConnection, LoadConnection, DestroyConnection};
    h.gatherCustom = GatherCustom;
    h.saveCustom = SaveCustom;
    h.loadCustom = LoadCustom;
    h.releaseCustom = ReleaseCustom;
    h.savePaths = SavePaths;
    h.loadPaths = LoadPaths;
    h.saveCensus = SaveCensus;
    h.loadCensus = LoadCensus;
    h.resetOther = ResetOther;
    // These stay installed, unlike the tables for PATHDATA, which FileNaming swaps in and out.
    TheUnitFileIndex.wayToIndex = WayToIndex;
    TheUnitFileIndex.indexToWay = IndexToWay;
    TheUnitFileIndex.trackToIndex = TrackToIndex;
    TheUnitFileIndex.indexToTrack = IndexToTrack;
}
