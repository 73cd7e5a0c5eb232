/*
 * Writes a running city or a map template to one file and reads it back, for play or for a
 * preview. Pointers travel as table indices: a save numbers the kinds, custom types and pool
 * objects, and a load rebuilds the objects in that order, so that an index is also a pool slot.
 * The sections have a fixed order, each behind a keyword, and the hooks write and read what other
 * classes own. The conversion tables exist only while a save or load or a caller's record tables
 * are active. A refused load leaves no city behind.
 */
#include "world/GameFile.h"

#include "host/FileSystem.h"
#include "host/Win32.h"
#include "host/ZeroedBlock.h"
#include "platform/DebugLog.h"
#include "platform/graphics/Cursor.h"
#include "platform/graphics/Projection.h"
#include "world/CensusData.h"
#include "world/CityState.h"
#include "world/PlaneRuns.h"
#include "world/buildings/BuildingType.h"
#include "world/buildings/BuildingUnitClass.h"
#include "world/buildings/ModuleBuilding.h"
#include "world/buildings/ShellBuilding.h"
#include "world/mapview/MapView.h"
#include "world/units/NodeUnitClass.h"
#include "world/units/PortUnitClass.h"
#include "world/units/StationTypes.h"
#include "world/units/StationUnitClass.h"

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

GameFile TheGameFile;

namespace {

constexpr const char* kHeaderWords = "ZORVA DESCRIPTION 101 TYPE: CITYMAP-02 ";
constexpr const char* kFormatWord = "CITYMAP-02";
constexpr uint16_t kListTags[GameFile::kListCount] = {35, 6, 10, 24, 22, 14, 16};
constexpr const char* kListLogs[GameFile::kListCount] = {"Track", "Rail",    "Building",  "Station",
                                                         "Port",  "Section", "Connection"};
// The longest run or chain one record can state: the length takes the low six bits of the flag
// byte, and the top two give the record's kind.
constexpr int kUnitRun = 63;

int ListOfType(int type) {
    switch (type) {
    case GameFile::kTrack:
        return GameFile::kTracks;
    case GameFile::kRailRoad:
        return GameFile::kRailRoads;
    case GameFile::kBuilding:
        return GameFile::kBuildings;
    case GameFile::kStation:
        return GameFile::kStations;
    case GameFile::kPort:
        return GameFile::kPorts;
    case GameFile::kSection:
        return GameFile::kSections;
    case GameFile::kConnection:
        return GameFile::kConnections;
    default:
        return -1;
    }
}

// Writes little-endian to a file it does not own. A failed write clears ok and nothing sets it
// again, so a caller may write a whole group and test once. The unlocked byte calls need the file
// to be used by this thread alone.
struct Out {
    std::FILE* f;
    bool ok = true;
    void U8(unsigned v) {
        if (putc_unlocked(static_cast<int>(v & 0xFF), f) == EOF)
            ok = false;
    }
    void U16(unsigned v) {
        U8(v);
        U8(v >> 8);
    }
    void U32(uint32_t v) {
        U16(v);
        U16(v >> 16);
    }
    void Text(const char* s) {
        if (std::fputs(s, f) == EOF)
            ok = false;
    }
    void Bytes(const uint8_t* p, size_t n) {
        if (n > 0 && std::fwrite(p, 1, n, f) != n)
            ok = false;
    }
};

// Reads what Out writes. At the end of the file U8 gives 0 and clears ok for good, so test ok
// before using a value: a count that was cut off would otherwise look like a real 0.
struct In {
    std::FILE* f;
    bool ok = true;
    unsigned U8() {
        const int c = getc_unlocked(f);
        if (c == EOF) {
            ok = false;
            return 0;
        }
        return static_cast<unsigned>(c);
    }
    // The low byte is read in a statement of its own because C++ leaves the evaluation order of
    // the operands of | open; the bytes 0x34, 0x12 give 0x1234.
    unsigned U16() {
        const unsigned lo = U8();
        return lo | U8() << 8;
    }
    uint32_t U32() {
        const uint32_t lo = U16();
        return lo | static_cast<uint32_t>(U16()) << 16;
    }
};

long FilePos(std::FILE* f) {
    return std::ftell(f);
}

// Logs why a file is turned down and gives false in every case, so a reader can return the call
// itself. Text past 255 characters is cut.
bool Refuse(const char* format, ...) __attribute__((format(printf, 1, 2)));
bool Refuse(const char* format, ...) {
    char line[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    DebugLog("LoadGameFile refused: %s\n", line);
    return false;
}

// Each section opens with its keyword; other bytes there mean a damaged or shifted file.
bool Keyword(In& in, const char* word) {
    // Takes exactly as many bytes as the word has, so the stream then stands right behind it. A
    // word may have at most 15 characters, which keeps a zero at the end of got for the log;
    // CUSTOMBUILDING: has just that many.
    char got[16] = {};
    const size_t n = std::strlen(word);
    for (size_t i = 0; i < n && in.ok; ++i)
        got[i] = static_cast<char>(in.U8());
    if (!in.ok)
        return Refuse("cut short where %s begins", word);
    if (std::memcmp(got, word, n) != 0) {
        for (size_t i = 0; i < n; ++i)
            if (static_cast<unsigned char>(got[i]) < 32 || static_cast<unsigned char>(got[i]) > 126)
                got[i] = '?';
        return Refuse("\"%s\" where %s begins", got, word);
    }
    return true;
}

// A bit field of a map cell: the byte it lies in, its lowest bit and its width. {2, 3, 5} has the
// mask 31 << 3 = 0xF8, so the three low bits of byte 2, which belong to another plane, stay as
// they are.
struct Field {
    int offset, shift, bits;
    void Set(_MapUnit& c, unsigned v) const {
        const unsigned mask = ((1u << bits) - 1) << shift;
        c.At(offset) = static_cast<uint8_t>((c.At(offset) & ~mask) | ((v << shift) & mask));
    }
};

// The values of a section's planes, read plane after plane and then set into the cells in one walk
// over the map (cell by cell, in plane order), where setting each plane as it is read walks the whole
// map once for every plane. What was read of a plane cut short is set too, as a plane-by-plane read
// would have left it.
class PlaneValues {
public:
    // The values live in memory the map's own cells come from: a first load in a fresh process faults
    // it in once, not page by page.
    PlaneValues(const Field* fields, int planes, int cells)
        : fields_(fields), planes_(planes), cells_(cells),
          values_(static_cast<uint8_t*>(
              host::AllocateZeroed(static_cast<size_t>(planes) * static_cast<size_t>(cells)))) {}
    ~PlaneValues() { host::FreeZeroed(values_); }
    PlaneValues(const PlaneValues&) = delete;
    PlaneValues& operator=(const PlaneValues&) = delete;
    // False when there was no memory for the values.
    bool Ok() const { return values_ != nullptr; }
    uint8_t* Plane(int p) { return values_ + static_cast<size_t>(p) * cells_; }
    // Every value of the planes before `plane` and the first `index` of `plane`; a plane of the
    // vitality goes into the map's vitality plane, not into the cells (its place in the cells' loop
    // keeps every bit of the byte it names, so the loop stays the one for all planes).
    void SetInto(_MapUnit* cells, uint8_t* vitality, int plane, int index) const {
        struct Place {
            int byte;
            unsigned mask, shift;
        } places[8];
        const int placed = std::min(planes_, 8), whole = std::min(plane, placed);
        // An offset below 4 is the index into bytes itself and a later one is 8 too high for it,
        // so 21 becomes 13. The mask 0 given to a vitality plane makes the shared loop write the
        // cell's byte back unchanged.
        for (int p = 0; p < placed; ++p) {
            const Field& f = fields_[p];
            const bool inPlane = f.offset == _MapUnit::kVitalityByte;
            places[p] = Place{f.offset < 4 ? f.offset : f.offset - 8,
                              inPlane ? 0u : ((1u << f.bits) - 1) << f.shift, static_cast<unsigned>(f.shift)};
            if (inPlane) {
                const size_t count = p < plane    ? static_cast<size_t>(cells_)
                                     : p == plane ? static_cast<size_t>(index)
                                                  : 0;
                std::copy_n(values_ + static_cast<size_t>(p) * cells_, count, vitality);
            }
        }
        // Only the field's own bits change, which lets two planes share a byte: assembly 5 and
        // pollution 9 both go to offset 17 and leave 0x95 there.
        const auto set = [&](int p, int i) {
            uint8_t& b = cells[i].bytes[places[p].byte];
            const unsigned v = values_[static_cast<size_t>(p) * cells_ + i];
            b = static_cast<uint8_t>((b & ~places[p].mask) | ((v << places[p].shift) & places[p].mask));
        };
        for (int i = 0; i < cells_; ++i)
            for (int p = 0; p < whole; ++p)
                set(p, i);
        if (plane < placed)
            for (int i = 0; i < index; ++i)
                set(plane, i);
    }

private:
    const Field* fields_;
    int planes_, cells_;
    uint8_t* values_;
};

// MAPDATA: terrain kind (bits 10-12 of the ground word = byte 1 bits 2-4), layer value, layer sub-field,
// land use, resource byte.
constexpr Field kMapPlanes[5] = {{1, 2, 3}, {2, 0, 3}, {2, 3, 5}, {3, 0, 4}, {21, 0, 8}};
// INFODATA: development, density, vitality, development state, development wait, connection,
// assembly, pollution.
constexpr Field kInfoPlanes[8] = {{13, 0, 8}, {14, 0, 8}, {15, 0, 8}, {18, 0, 8},
                                  {19, 0, 8}, {12, 0, 2}, {17, 0, 4}, {17, 4, 4}};

// Each plane of a section: the values of all its planes gathered a byte a cell in one walk over the
// cells, then each plane encoded in memory and written at once.
template <size_t N>
void PutPlanes(Out& out, const _MapUnit* cells, const uint8_t* vitality, int cellCount,
               const Field (&fields)[N], void (*encode)(const uint8_t*, size_t, std::vector<uint8_t>*)) {
    const size_t n = cellCount > 0 ? static_cast<size_t>(cellCount) : 0;
    // Kept from save to save: fresh pages for every save cost more than the encoding.
    static thread_local std::vector<uint8_t> values, encoded;
    values.resize(N * n);
    // The vitality is a plane already: it is encoded from the map's own, the other fields gathered.
    int bytes[N];
    unsigned shifts[N], masks[N];
    // gathered tells where a plane's values are: its position among the collected ones, or N for
    // the vitality. With the vitality third of eight planes it reads 0, 1, 8, 2, 3, 4, 5, 6, and m
    // ends at 7.
    size_t gathered[N], m = 0;
    for (size_t p = 0; p < N; ++p) {
        gathered[p] = fields[p].offset == _MapUnit::kVitalityByte ? N : m;
        if (gathered[p] == N)
            continue;
        bytes[m] = fields[p].offset < 4 ? fields[p].offset : fields[p].offset - 8;
        shifts[m] = static_cast<unsigned>(fields[p].shift);
        masks[m++] = (1u << fields[p].bits) - 1;
    }
    // The walk goes cell by cell but the values end up plane by plane: field q of cell i lands at
    // q * n + i, so encode gets each plane as n bytes in a row.
    for (size_t i = 0; i < n; ++i)
        for (size_t q = 0; q < m; ++q)
            values[q * n + i] = static_cast<uint8_t>((cells[i].bytes[bytes[q]] >> shifts[q]) & masks[q]);
    // Each plane is encoded apart, so no run crosses into the next plane and the reader can start
    // again at cell 0 for each.
    for (size_t p = 0; p < N; ++p) {
        encoded.clear();
        encode(gathered[p] == N ? vitality : values.data() + gathered[p] * n, n, &encoded);
        out.Bytes(encoded.data(), encoded.size());
    }
}

// A kind name is stored bare with a space behind it, so an empty name or one with a blank inside
// would shift the entries after it. The length limit matches LoadKindTable, which takes at most
// kNameSize - 1 bytes.
bool ValidName(const char* name) {
    const size_t n = std::strlen(name);
    if (n == 0 || n >= GameFile::kNameSize)
        return false;
    for (size_t i = 0; i < n; ++i)
        if (std::strchr(" \t\n\v\f\r", name[i]))
            return false;
    return true;
}

bool IsBlank(unsigned c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

} // namespace

GameFile::GameFile() = default;

// The name follows from grade and shape alone, so different stops can share one; LoadKindTable
// tells such stops apart by their order. A null type gets the name of a stop with unequal sides.
const char* GameFile::BusStopKindName(const StationTypeBase* type) {
    if (type && type->GetCategory() == StationTypeBase::kBusStopGrade3)
        return "公車終點站";
    return type && type->XSize == type->YSize ? "公車停靠站1" : "公車停靠站2";
}

// ---------------------------------------------------------------------------------------------
// Index conversion

uint16_t GameFile::FindPair(const std::vector<Pair>& pairs, const void* object) {
    // The pairs must already be sorted by address, which each builder of a table does before the
    // first look-up. The comparison goes through uintptr_t because C++ does not specify < for
    // unrelated pointers.
    const auto at = std::lower_bound(pairs.begin(), pairs.end(), object, [](const Pair& p, const void* o) {
        return reinterpret_cast<uintptr_t>(p.object) < reinterpret_cast<uintptr_t>(o);
    });
    return at != pairs.end() && at->object == object ? at->index : kNone;
}

// Apart from codes, null and an object absent from its table give kNone; inactive tables give it
// for everything. A code is no pointer: its value travels in the pointer argument, and only the
// low 16 bits are kept.
uint16_t GameFile::ObjectToIndex(int type, const void* object) const {
    if (!active_)
        return kNone;
    if (type == kCode)
        return static_cast<uint16_t>(reinterpret_cast<uintptr_t>(object));
    if (!object)
        return kNone;
    if (type == kKind)
        return FindPair(kindPairs_, object);
    if (type == kCustomBuilding)
        return FindPair(customPairs_, object);
    const int list = ListOfType(type);
    return list < 0 ? kNone : FindPair(tables_[list], object);
}

// Turns a stored index back into a pointer. kNone is a legal empty reference and gives null
// quietly, while an index at or past the count sets badIndex_, which stays set until FreeTables
// and which the readers test to refuse the file. Null for a kind can also mean a saved name that
// no present kind has.
void* GameFile::IndexToObject(int type, uint16_t index) {
    if (!active_)
        return nullptr;
    if (type == kCode)
        return reinterpret_cast<void*>(static_cast<uintptr_t>(index));
    if (index == kNone)
        return nullptr;
    // A list's count stays 0 until its own turn in LoadObjectTable, so a record can name objects
    // of its own list or an earlier one, but not of a later one.
    size_t count = 0;
    const int list = ListOfType(type);
    if (type == kKind)
        count = savedKinds_.size();
    else if (type == kCustomBuilding)
        count = customLoaded_.size();
    else if (list >= 0)
        count = static_cast<size_t>(fileCounts_[list]);
    if (index >= count) {
        if (!badIndex_)
            DebugLog("IndexToObject: index %u of type %d past the %zu read\n", index, type, count);
        badIndex_ = true;
        return nullptr;
    }
    if (type == kKind)
        return const_cast<void*>(savedKinds_[index]);
    if (type == kCustomBuilding)
        return const_cast<void*>(customLoaded_[index]);
    // Object indices are slot numbers, which holds because LoadObjectTable refuses a record that
    // did not land in the slot of its index.
    return TheCityFileHooks.lists[list].pool->GetAt(index);
}

// Narrows a saved name to the kind of one family. The match in that family wins; without one, a
// match of family kAny lets the first kind of the name through, and otherwise the answer is null.
// Tables from UseRecordTables have no family lists, so the plain object is returned.
void* GameFile::KindAt(int family, uint16_t index) {
    void* object = IndexToObject(kKind, index);
    if (!object || family == CityFileKind::kAny || family >= CityFileKind::kFamilyCount ||
        index >= savedByFamily_.size())
        return object;
    const std::vector<const void*>& byFamily = savedByFamily_[index];
    if (const void* found = byFamily[static_cast<size_t>(family)])
        return const_cast<void*>(found);
    if (byFamily[CityFileKind::kAny])
        return object;
    if (!preview_)
        DebugLog("KindAt: kind %u (%s) is of family %d, not %d\n", index, SavedKindName(index),
                 savedFamilies_[index], family);
    return nullptr;
}

// Makes the tables active without a city file, from kinds and custom types listed in index order.
// A null entry keeps its index for reading but gets no pair for writing. The tables hold bare
// pointers, so EndRecordTables has to come before the objects go.
void GameFile::UseRecordTables(const std::vector<const void*>& kinds, const std::vector<std::string>& names,
                               const std::vector<const void*>& custom) {
    FreeTables();
    savedKinds_ = kinds;
    savedFamilies_.assign(kinds.size(), CityFileKind::kAny);
    for (const std::string& name : names)
        savedNames_.emplace_back(name.c_str(), name.c_str() + name.size() + 1);
    customLoaded_ = custom;
    auto pairsOf = [](const std::vector<const void*>& objects, std::vector<Pair>& pairs) {
        for (size_t i = 0; i < objects.size(); ++i)
            if (objects[i])
                pairs.push_back(Pair{objects[i], static_cast<uint16_t>(i)});
        std::sort(pairs.begin(), pairs.end(), [](const Pair& a, const Pair& b) {
            return reinterpret_cast<uintptr_t>(a.object) < reinterpret_cast<uintptr_t>(b.object);
        });
    };
    pairsOf(savedKinds_, kindPairs_);
    pairsOf(customLoaded_, customPairs_);
    active_ = true;
}

void GameFile::EndRecordTables() {
    FreeTables();
}

const char* GameFile::SavedKindName(uint16_t index) const {
    return index < savedNames_.size() ? savedNames_[index].data() : "?";
}

const std::vector<GameFile::Pair>* GameFile::TableOf(int type) const {
    const int list = ListOfType(type);
    return list < 0 ? nullptr : &tables_[list];
}

// Both directions need it: a save writes these kinds and finds their indices by pointer, and a
// load matches the saved names against them. The pairs stop at kMaxKinds; a longer list is refused
// by SaveKindTable.
void GameFile::CreateKindTable() {
    kinds_.clear();
    if (TheCityFileHooks.gatherKinds)
        TheCityFileHooks.gatherKinds(&kinds_);
    // The table keeps the gathered order, so that the same kinds give the same file wherever the
    // allocator put them; only the look-up pairs are ordered by address.
    kindPairs_.clear();
    for (size_t i = 0; i < kinds_.size() && i < kMaxKinds; ++i)
        kindPairs_.push_back(Pair{kinds_[i].object, static_cast<uint16_t>(i)});
    std::sort(kindPairs_.begin(), kindPairs_.end(), [](const Pair& a, const Pair& b) {
        return reinterpret_cast<uintptr_t>(a.object) < reinterpret_cast<uintptr_t>(b.object);
    });
}

// Also switches the conversion off and clears the bad-index and preview marks, so SaveTo and Load
// must set their state after this call. No object is freed: the tables only point at kinds, types
// and units.
void GameFile::FreeTables() {
    kinds_.clear();
    kindPairs_.clear();
    savedKinds_.clear();
    savedFamilies_.clear();
    savedByFamily_.clear();
    savedNames_.clear();
    for (auto& t : tables_)
        t.clear();
    customPairs_.clear();
    customLoaded_.clear();
    std::fill(std::begin(fileCounts_), std::end(fileCounts_), 0);
    kindless_.clear();
    active_ = false;
    badIndex_ = false;
    preview_ = false;
}

// ---------------------------------------------------------------------------------------------
// Saving

int GameFile::SaveGame(const char* name, int templateFlag) {
    // The name "a" gives SaveGame\a.zvs for a city and maps\a.map for a template. The result is 1
    // or 0; saveError_ holds the system's error number and stays 0 when the save stopped for a
    // reason of its own, such as no map.
    if (!name)
        return 0;
    const std::string path =
        std::string(templateFlag ? "maps" : "SaveGame") + "\\" + name + (templateFlag ? ".map" : ".zvs");
    saveError_ = 0;
    host::ReplacingFile out(path.c_str(), "wb");
    if (!out.file()) {
        saveError_ = out.error();
        DebugLog("SaveGame: cannot create %s: %s\n", path.c_str(), std::strerror(saveError_));
        return 0;
    }
    errno = 0;
    if (!SaveTo(out.file(), templateFlag)) {
        // writeError_ can be 0 if the failing call left errno alone; EIO then takes its place, so
        // a stream error is not reported as no error.
        if (std::ferror(out.file()))
            saveError_ = writeError_ ? writeError_ : EIO;
        return 0; // the temporary file goes; the old city stays as it was
    }
    if (!out.Commit()) {
        saveError_ = out.error();
        DebugLog("SaveGame: writing %s failed: %s\n", path.c_str(), std::strerror(saveError_));
        return 0;
    }
    return 1;
}

// FreeTables comes first because it clears active_, and the object hooks need active_ set to turn
// pointers into indices. The map's size is taken from the view here, and the plane and unit
// writers rely on cellCount_.
int GameFile::SaveTo(std::FILE* file, int templateFlag) {
    FreeTables();
    templateFlag_ = templateFlag ? 1 : 0;
    width_ = TheMapView.width;
    height_ = TheMapView.height;
    cellCount_ = width_ * height_;
    if (!TheMapView.cells || cellCount_ <= 0) {
        DebugLog("SaveGame: no map\n");
        return 0;
    }
    active_ = true;
    errno = 0;
    // The flush brings out errors of bytes still in the buffer before errno is read; without it a
    // full disk might show only when the file is closed.
    const bool ok = WriteAll(file) && std::fflush(file) == 0 && !std::ferror(file);
    writeError_ = ok ? 0 : errno;
    FreeTables();
    if (!ok)
        DebugLog("SaveGame: write failed%s%s\n", writeError_ ? ": " : "",
                 writeError_ ? std::strerror(writeError_) : "");
    return ok ? 1 : 0;
}

bool GameFile::WriteAll(std::FILE* f) {
    // The tables must be complete before the first section is written, as the records name kinds,
    // types and other objects by index. The && chain at the end fixes the section order that
    // ReadAll follows, and stops at the first failure.
    Out out{f};
    char size[32];
    std::snprintf(size, sizeof size, "%04d %04d ", width_, height_);
    out.Text(kHeaderWords);
    out.Text(size);
    CreateKindTable();
    // The custom types by address.
    std::vector<const void*> custom;
    if (TheCityFileHooks.gatherCustom)
        TheCityFileHooks.gatherCustom(&custom);
    if (custom.size() > kMaxCustom) {
        DebugLog("SaveGame: %zu custom building types, more than %d\n", custom.size(), kMaxCustom);
        return false;
    }
    for (const void* t : custom)
        customPairs_.push_back(Pair{t, 0});
    std::sort(customPairs_.begin(), customPairs_.end(), [](const Pair& a, const Pair& b) {
        return reinterpret_cast<uintptr_t>(a.object) < reinterpret_cast<uintptr_t>(b.object);
    });
    for (size_t i = 0; i < customPairs_.size(); ++i)
        customPairs_[i].index = static_cast<uint16_t>(i);
    DebugLog("CreateCBTable[%d]\n", static_cast<int>(customPairs_.size()));
    // The object tables by address.
    for (int l = 0; l < kListCount; ++l) {
        // An object's index is its rank by address, not its slot: three units in slots 0, 2 and 5
        // become records 0, 1 and 2 and take the slots 0, 1 and 2 when loaded. A list without a
        // pool is written with the count 0.
        Pool* pool = TheCityFileHooks.lists[l].pool;
        if (!pool)
            continue;
        for (void* p = pool->First(); p; p = pool->Next())
            tables_[l].push_back(Pair{p, 0});
        std::sort(tables_[l].begin(), tables_[l].end(), [](const Pair& a, const Pair& b) {
            return reinterpret_cast<uintptr_t>(a.object) < reinterpret_cast<uintptr_t>(b.object);
        });
        for (size_t i = 0; i < tables_[l].size(); ++i)
            tables_[l][i].index = static_cast<uint16_t>(i);
    }
    return out.ok && SaveKindTable(f) && SaveCB(f) && SaveObjectTable(f) && SaveMap(f) && SaveUnit(f) &&
           SaveInfo(f) && SaveOther(f);
}

// No index is stored: the position of a name is its index. One name that cannot be stored
// therefore fails the whole save, as leaving it out would shift the kinds behind it.
bool GameFile::SaveKindTable(std::FILE* f) {
    Out out{f};
    if (kinds_.size() > kMaxKinds) {
        DebugLog("SaveGame: %zu kinds, more than %d\n", kinds_.size(), kMaxKinds);
        return false;
    }
    out.Text("KINDTABLE:");
    out.U16(static_cast<unsigned>(kinds_.size()));
    for (const CityFileKind& k : kinds_) {
        if (!k.name || !ValidName(k.name)) {
            DebugLog("SaveGame: kind name \"%s\" cannot be stored\n", k.name ? k.name : "");
            return false;
        }
        out.Text(k.name);
        out.U8(' ');
    }
    return out.ok;
}

// Writes the types in the order of customPairs_, so the n-th record is the one that a saved index
// n means. An empty table needs no hook; types without a hook fail the save.
bool GameFile::SaveCB(std::FILE* f) {
    Out out{f};
    out.Text("CUSTOMBUILDING:");
    out.U16(static_cast<unsigned>(customPairs_.size()));
    DebugLog("SaveCB[%d]\n", static_cast<int>(customPairs_.size()));
    for (const Pair& p : customPairs_)
        if (!TheCityFileHooks.saveCustom || !TheCityFileHooks.saveCustom(p.object, f))
            return false;
    return out.ok;
}

bool GameFile::SaveObjectTable(std::FILE* f) {
    Out out{f};
    out.Text("OBJECTTABLE:");
    for (int l = 0; l < kListCount; ++l) {
        if (tables_[l].size() > Pool::MaxSlots)
            return false;
        out.U16(static_cast<unsigned>(tables_[l].size()));
        out.U16(kListTags[l]);
        if (!out.ok)
            return false;
        for (const Pair& p : tables_[l])
            if (!TheCityFileHooks.lists[l].save(p.object, f))
                return false;
    }
    return out.ok;
}

bool GameFile::SaveMap(std::FILE* f) {
    Out out{f};
    out.Text("MAPDATA:");
    PutPlanes(out, TheMapView.cells, TheMapView.vitality, cellCount_, kMapPlanes, AppendValueRuns);
    return out.ok;
}

// Stores the cells' unit words behind a flag byte. Its top two bits are 0 for empty cells, 1 for a
// cell code, 2 for a unit and 3 for a chain; the low six hold a length. A hundred empty cells
// become the bytes 63 and 37, and five cells of one unit begin with 0x85.
bool GameFile::SaveUnit(std::FILE* f) {
    Out out{f};
    out.Text("UNITDATA:");
    const _MapUnit* cells = TheMapView.cells;
    // One held thing is a type byte and a 16-bit value: the table index of a unit, or the code
    // itself behind type 0.
    auto writeHeld = [&](uintptr_t word) {
        if (UnitBaseClass* u = UnitOfWord(word)) {
            out.U8(u->type);
            out.U16(ObjectToIndex(u->type, u));
        } else {
            out.U8(0);
            out.U16(static_cast<unsigned>(word));
        }
    };
    for (int i = 0; i < cellCount_;) {
        const uintptr_t word = cells[i].unit;
        // A chain belongs to one cell, so here the six bits count its links and not cells. More
        // than 63 would spill into the two kind bits, hence the failed save.
        if (NodeUnitClass* node = NodeOfWord(word)) {
            const int m = NodeUnitClass::CountChain(node);
            if (m > kUnitRun) {
                DebugLog("SaveGame: a chain of %d at cell %d\n", m, i);
                return false;
            }
            out.U8(0xC0 | m);
            for (NodeUnitClass* n = node; n; n = n->next)
                writeHeld(n->held);
            ++i;
            continue;
        }
        int n = 1;
        // Row ends do not matter: equal words at the end of one row and the start of the next
        // share a run. LoadUnit counts through the map in the same way.
        while (i + n < cellCount_ && n < kUnitRun && cells[i + n].unit == word)
            ++n;
        if (word == 0) {
            out.U8(n);
        } else if (MapView::IsCellCode(word)) {
            out.U8(0x40 | n);
            out.U16(static_cast<unsigned>(word));
        } else {
            out.U8(0x80 | n);
            writeHeld(word);
        }
        i += n;
    }
    return out.ok;
}

bool GameFile::SaveInfo(std::FILE* f) {
    Out out{f};
    out.Text("INFODATA:");
    PutPlanes(out, TheMapView.cells, TheMapView.vitality, cellCount_, kInfoPlanes, AppendZeroRuns);
    return out.ok;
}

bool GameFile::SaveOther(std::FILE* f) {
    Out out{f};
    // A template writes no key and uses 0, which leaves the day as it is. With the key 0x00010002,
    // day 5 is stored as 0x00020004, and the same MixKey in LoadOther gives 5 back.
    const uint32_t key = templateFlag_ ? 0 : static_cast<uint32_t>(GetTickCount());
    if (!templateFlag_)
        out.U32(key);
    const CityFileHooks& h = TheCityFileHooks;
    out.Text("PATHDATA:");
    if (!out.ok || !h.savePaths(f))
        return false;
    out.Text("CENSUSDATA:");
    if (!out.ok || !h.saveCensus(f))
        return false;
    out.Text("LEVELDATA:");
    if (!out.ok || !h.saveLevel(f))
        return false;
    out.Text("GLOBALDATA:");
    // Eleven words in the order LoadOther reads them: day, view centre, zoom, rotation, toolbar,
    // cursor tip and four option flags. A template gets all eleven too, though loading one uses
    // just the first six.
    out.U32(MixKey(GameDate, key));
    out.U32(static_cast<uint32_t>(TheMapView.centerX));
    out.U32(static_cast<uint32_t>(TheMapView.centerY));
    out.U32(static_cast<uint32_t>(ZoomLevel));
    out.U32(static_cast<uint32_t>(ViewRotation));
    out.U32(MapToolbarState);
    out.U32(CursorTipSwitch);
    for (int32_t* flag : CityOptionFlags)
        out.U32(static_cast<uint32_t>(*flag));
    if (!templateFlag_ && out.ok && h.saveEvents) {
        out.Text("EVENTDATA:");
        if (!out.ok || !h.saveEvents(f))
            return false;
    }
    return out.ok;
}

// ---------------------------------------------------------------------------------------------
// Loading

namespace {

// Reads a saved city or a template by name, whole or for its preview.
int LoadNamed(GameFile& file, const char* name, int templateFlag, bool preview) {
    if (!name)
        return 0;
    const std::string path =
        std::string(templateFlag ? "maps" : "SaveGame") + "\\" + name + (templateFlag ? ".map" : ".zvs");
    // The file is opened before Load releases anything, so a file that cannot be opened leaves the
    // running city as it is. Once Load begins the old city is gone, even if the file is refused.
    std::FILE* f = host::OpenFile(path.c_str(), "rb");
    if (!f) {
        DebugLog("LoadGameFile: cannot open %s\n", path.c_str());
        return 0;
    }
    const int result = preview ? file.LoadPreviewFrom(f, templateFlag, path.c_str())
                               : file.LoadFrom(f, templateFlag, path.c_str());
    std::fclose(f);
    return result;
}

} // namespace

int GameFile::LoadGameFile(const char* name, int templateFlag) {
    return LoadNamed(*this, name, templateFlag, false);
}

int GameFile::LoadFrom(std::FILE* file, int templateFlag, const char* path) {
    return Load(file, templateFlag, path, false);
}

// A preview goes through the same sections, but keeps units whose kind is gone, shows the stored
// census figures and skips the events.
int GameFile::LoadPreview(const char* name, int templateFlag) {
    return LoadNamed(*this, name, templateFlag, true);
}

int GameFile::LoadPreviewFrom(std::FILE* file, int templateFlag, const char* path) {
    return Load(file, templateFlag, path, true);
}

int GameFile::Load(std::FILE* file, int templateFlag, const char* path, bool preview) {
    // Objects are read back into their slots by position, which needs empty pools.
    ReleaseCity();
    FreeTables();
    templateFlag_ = templateFlag ? 1 : 0;
    // Both are set after FreeTables, which clears them. DropKindless in turn has to run before the
    // second FreeTables, which empties the list of kindless units.
    active_ = true;
    preview_ = preview;
    const bool ok = ReadAll(file, path ? path : "");
    if (ok && !preview)
        DropKindless();
    FreeTables();
    if (!ok) {
        ReleaseCity(); // nothing of a refused file stays
        return 0;
    }
    DebugLog("LoadFile OK\n");
    return 1;
}

bool GameFile::ReadAll(std::FILE* f, const char* path) {
    // The order is fixed by the file and by need: kinds and custom types must be known before
    // records name them, the objects before cells name them, and LoadMap must build the blank map
    // before units and information go into it.
    if (!LoadHeader(f))
        return false;
    DebugLog("LoadGameFile %s\n", path);
    // The loaded buildings count themselves into the census; those current values outlive the stored
    // record, which is read later.
    Census.Reset();
    CreateKindTable();
    if (!LoadKindTable(f) || !LoadCB(f) || !LoadObjectTable(f))
        return false;
    // A preview counts none of the buildings it cannot type: it shows the stored figures.
    if (!preview_)
        Census.KeepCurrent();
    if (!LoadMap(f) || !LoadUnit(f) || !LoadInfo(f) || !LoadOther(f))
        return false;
    // Reading the stored census replaced the current values; those counted while the buildings
    // were loaded are put back for a city that will run.
    if (!preview_) {
        Census.RestoreCurrent();
        DebugLog("RestoreCensus OK\n");
    }
    return true;
}

bool GameFile::LoadHeader(std::FILE* f) {
    char words[5][32];
    for (auto& w : words)
        if (std::fscanf(f, "%31s", w) != 1)
            return Refuse("header cut short");
    if (std::strcmp(words[4], kFormatWord) != 0)
        return Refuse("not a %s file", kFormatWord);
    char size[2][8];
    if (std::fscanf(f, "%7s %7s", size[0], size[1]) != 2)
        return Refuse("no map size");
    char* end = nullptr;
    const long w = std::strtol(size[0], &end, 10);
    // Both texts must be numbers to their end, so 12x is refused, and base 10 keeps the leading
    // zero of 0128 from meaning octal. The range test comes before the product, so cellCount_ is
    // at least 1 and at most MaxSize squared.
    const bool wOk = *end == 0;
    const long h = std::strtol(size[1], &end, 10);
    if (!wOk || *end != 0 || w < 1 || h < 1 || w > MapView::MaxSize || h > MapView::MaxSize)
        return Refuse("map size %s x %s", size[0], size[1]);
    width_ = static_cast<int>(w);
    height_ = static_cast<int>(h);
    cellCount_ = width_ * height_;
    // fscanf stops in front of the space behind the height. That byte has to be taken here, or the
    // first keyword would be read one byte off.
    if (std::fgetc(f) == EOF)
        return Refuse("header cut short");
    return true;
}

bool GameFile::LoadKindTable(std::FILE* f) {
    In in{f};
    if (!Keyword(in, "KINDTABLE:"))
        return false;
    const unsigned count = in.U16();
    if (!in.ok)
        return Refuse("kind table cut short");
    DebugLog("LoadKindTable[%u]...\n", count);
    if (count > kMaxKinds)
        return Refuse("%u kinds, more than %d", count, kMaxKinds);
    std::unordered_map<std::string, int> occurrences;
    for (unsigned i = 0; i < count; ++i) {
        std::vector<char> name;
        for (;;) {
            const unsigned c = in.U8();
            if (!in.ok)
                return Refuse("kind %u has no end", i);
            if (IsBlank(c))
                break;
            if (name.size() + 1 >= kNameSize)
                return Refuse("kind %u longer than %d bytes", i, kNameSize - 1);
            name.push_back(static_cast<char>(c));
        }
        if (name.empty())
            return Refuse("kind %u has no name", i);
        name.push_back(0);
        // The n-th entry of a name stands for the n-th kind of that name in a family (bus stops of one
        // shape share their name), else for the first.
        const int occurrence = occurrences[std::string(name.data())]++;
        const void* object = nullptr;
        int family = CityFileKind::kAny;
        std::vector<const void*> byFamily(CityFileKind::kFamilyCount, nullptr);
        std::vector<int> matches(CityFileKind::kFamilyCount, 0);
        // Say the kinds A, B and C share a name and a family. The first saved entry of that name
        // gets A, the second takes A and then B, the third ends with C, and a fourth keeps A.
        // object is the first match of whatever family.
        for (const CityFileKind& k : kinds_) {
            if (std::strcmp(k.name, name.data()) != 0)
                continue;
            if (!object) {
                object = k.object;
                family = k.family;
            }
            const auto f = static_cast<size_t>(k.family);
            if (f >= byFamily.size())
                continue;
            if (!byFamily[f] || matches[f] == occurrence)
                byFamily[f] = k.object;
            ++matches[f];
        }
        // A name without a kind does not refuse the file. The entry stays null with its name kept,
        // so later indices still fit and the records that use it can be marked as kindless.
        if (!object && !preview_)
            DebugLog("[%u] %s,%X SourceFile not Found!!!\n", i, name.data(), 0);
        savedByFamily_.push_back(std::move(byFamily));
        savedKinds_.push_back(object);
        savedFamilies_.push_back(family);
        savedNames_.push_back(std::move(name));
    }
    return true;
}

bool GameFile::LoadCB(std::FILE* f) {
    In in{f};
    if (!Keyword(in, "CUSTOMBUILDING:"))
        return false;
    const unsigned count = in.U16();
    if (!in.ok)
        return Refuse("custom buildings cut short");
    DebugLog("LoadCB[%u]..", count);
    if (count > kMaxCustom)
        return Refuse("%u custom building types, more than %d", count, kMaxCustom);
    // A file without custom types loads even if the hook is null.
    if (count > 0 && !TheCityFileHooks.loadCustom)
        return Refuse("custom building types cannot be read here");
    for (unsigned i = 0; i < count; ++i) {
        void* type = TheCityFileHooks.loadCustom(f);
        if (!type || badIndex_)
            return Refuse("custom building type %u", i);
        customLoaded_.push_back(type);
    }
    DebugLog("OK\n");
    return true;
}

bool GameFile::LoadObjectTable(std::FILE* f) {
    In in{f};
    if (!Keyword(in, "OBJECTTABLE:"))
        return false;
    DebugLog("LoadObjectTable..");
    for (int l = 0; l < kListCount; ++l) {
        const unsigned count = in.U16();
        const unsigned tag = in.U16();
        if (!in.ok)
            return Refuse("object table cut short at list %d", l);
        DebugLog("%s[%u:%u].", kListLogs[l], count, tag);
        const CityFileList& list = TheCityFileHooks.lists[l];
        if (count > 0 && (!list.pool || !list.load))
            return Refuse("%s records cannot be read here", kListLogs[l]);
        if (list.pool && count > list.pool->capacity)
            return Refuse("%u %s records, the pool holds %u", count, kListLogs[l], list.pool->capacity);
        // Set before the records are read, so the index check accepts a record that names a later
        // one of its own list.
        fileCounts_[l] = static_cast<int>(count);
        for (unsigned i = 0; i < count; ++i) {
            bool kindMissing = false;
            void* object = list.load(f, &kindMissing);
            if (!object)
                return Refuse("%s record %u", kListLogs[l], i);
            // Cells and other records mean this object by its number i, so it must sit in slot i.
            // The pools start empty and nothing is freed while the lists are read, which keeps
            // slots and numbers in step.
            if (Pool::IndexOf(object) != i) {
                list.destroy(object);
                return Refuse("%s record %u not in its slot", kListLogs[l], i);
            }
            if (badIndex_)
                return Refuse("%s record %u names an object past its table", kListLogs[l], i);
            // The unit keeps its slot until DropKindless; freed now, the slot could go to the next
            // record and upset the numbering. The cast from void* demands that a loader sets
            // kindMissing only when it returns the address of a UnitBaseClass.
            if (kindMissing)
                kindless_.push_back(static_cast<UnitBaseClass*>(object));
        }
        if (list.check && !list.check())
            return Refuse("%s records do not fit together", kListLogs[l]);
    }
    DebugLog(" OK\n");
    return true;
}

bool GameFile::LoadMap(std::FILE* f) {
    In in{f};
    if (!Keyword(in, "MAPDATA:"))
        return false;
    DebugLog("LoadMap[%ld]...", FilePos(f));
    TheMapView.Release();
    if (!in.ok || !TheMapView.CreateBlank(width_, height_))
        return Refuse("no map of %d x %d", width_, height_);
    _MapUnit* cells = TheMapView.cells;
    PlaneValues planes(kMapPlanes, 5, cellCount_);
    if (!planes.Ok())
        return Refuse("no memory for the map planes");
    int index = 0;
    for (int p = 0; p < 5; ++p) {
        const Field& field = kMapPlanes[p];
        uint8_t* plane = planes.Plane(p);
        for (index = 0; index < cellCount_;) {
            // A plane is stored as pairs of count and value: {4, 2} sets four cells to 2.
            const unsigned count = in.U8();
            const unsigned value = in.U8();
            if (!in.ok) {
                planes.SetInto(cells, TheMapView.vitality, p, index);
                return Refuse("map planes cut short at cell %d", index);
            }
            // A count of 0 would bring index no further, and a value wider than its field would
            // lose bits when set: in a 3-bit plane 8 is refused, as 8 >> 3 is 1.
            if (count == 0 || value >> field.bits) {
                planes.SetInto(cells, TheMapView.vitality, p, index);
                return Refuse("map run {%u, %u} at cell %d", count, value, index);
            }
            // A run past the last cell is clipped; its rest is not carried into the next plane.
            const int end = std::min(cellCount_, index + static_cast<int>(count));
            std::memset(plane + index, static_cast<int>(value), static_cast<size_t>(end - index));
            index = end;
        }
    }
    planes.SetInto(cells, TheMapView.vitality, 5, 0);
    DebugLog("Index:%d...OK\n", index);
    return true;
}

namespace {

// The word a cell holds after a chain of things was read for it: nothing, the one thing, or a chain.
bool PutChain(int x, int y, const std::vector<uintptr_t>& held) {
    // An empty list clears the cell and a single thing is stored without a node, so nodes are made
    // only for two or more. False means that no further node could be had.
    if (held.empty()) {
        TheMapView.SetUnit(x, y, 0);
        return true;
    }
    if (held.size() == 1) {
        TheMapView.SetUnit(x, y, held[0]);
        return true;
    }
    NodeUnitClass* previous = nullptr;
    for (uintptr_t h : held) {
        auto* node = new NodeUnitClass(previous, x, y, h);
        if (!node)
            return Refuse("node pool full at (%d, %d)", x, y);
        previous = node;
    }
    return true;
}

// The cells a unit's own removal clears, by its type, direction and footprint mask.
class UnitFootprints {
public:
    // Whether the unit has the type or kind that gives it a footprint; one without is dropped after
    // the cells (or, in records without kinds, never has one).
    static bool Typed(UnitBaseClass* u) {
        switch (u->type) {
        case UnitBaseClass::Building:
            return static_cast<BuildingUnitClass*>(u)->buildingType != nullptr;
        case UnitBaseClass::Station:
            return static_cast<StationUnitClass*>(u)->kind != nullptr;
        case UnitBaseClass::Port:
            return static_cast<PortUnitClass*>(u)->kind != nullptr;
        case UnitBaseClass::Section:
        case UnitBaseClass::Connection:
            return true; // their area is their own, kind or not
        default:
            return false;
        }
    }
    // The mask is made once for each unit and reused for its other cells. That holds only while
    // units keep their place, type and direction, so an instance must not outlive the reading of
    // the cells.
    bool Covers(UnitBaseClass* u, int x, int y) {
        auto at = masks_.find(u);
        if (at == masks_.end())
            at = masks_.emplace(u, Make(u)).first;
        const Mask& m = at->second;
        const int dx = x - m.x, dy = y - m.y;
        // The bounds are tested before the mask is indexed, since the cell may lie left of or
        // above the unit. A 0 in the mask is a hole.
        return dx >= 0 && dy >= 0 && dx < m.w && dy < m.h && m.cells[static_cast<size_t>(dy * m.w + dx)];
    }

private:
    struct Mask {
        int x = 0, y = 0, w = 0, h = 0;
        std::vector<uint8_t> cells;
    };
    static Mask OfType(BuildingType* type, int x, int y, int direction) {
        // A shell takes the footprint of the innermost type it wraps. If there is none, the mask
        // stays 0 by 0 and covers no cell.
        while (type && type->kind == BuildingType::Shell)
            type = static_cast<ShellBuilding*>(type)->inner;
        Mask m{x, y, 0, 0, {}};
        if (!type)
            return m;
        m.w = std::max(0, type->GetXSize(direction));
        m.h = std::max(0, type->GetYSize(direction));
        if (type->kind == BuildingType::Module) {
            // What a module building writes and clears: a cell with a module (a shifted floor's
            // included) or a ground tile.
            auto* module = static_cast<ModuleBuilding*>(type);
            m.cells.assign(static_cast<size_t>(m.w) * m.h, 0);
            for (int dy = 0; module->cells && module->ground && dy < m.h; ++dy)
                for (int dx = 0; dx < m.w; ++dx) {
                    // dx and dy run over the turned footprint, while b is the same cell in the
                    // module's unturned plan, where ModuleAt and GroundAt look. That is why b is
                    // tested against XSize and YSize and not against the mask's size.
                    TilePointU16 b{};
                    module->RotatePoint(&b, dx, dy, direction);
                    if (b.x < module->XSize && b.y < module->YSize)
                        m.cells[static_cast<size_t>(dy * m.w + dx)] =
                            module->ModuleAt(b.x, b.y) != 0 || module->GroundAt(b.x, b.y) != 0;
                }
            return m;
        }
        uint8_t* mask = type->CreateMask(direction);
        m.cells.assign(mask, mask + static_cast<size_t>(m.w) * m.h);
        delete[] mask;
        return m;
    }
    static Mask Rectangle(UnitBaseClass* u) {
        // The two corners may come in either order: (7, 3) and (5, 3) give x 5, width 3 and height
        // 1.
        TilePoint16 a{u->x, u->y}, b{u->x, u->y};
        u->GetArea(&a, &b);
        Mask m{std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x) + 1, std::abs(b.y - a.y) + 1, {}};
        m.cells.assign(static_cast<size_t>(m.w) * m.h, 1);
        return m;
    }
    static Mask Make(UnitBaseClass* u) {
        switch (u->type) {
        case UnitBaseClass::Building: {
            auto* b = static_cast<BuildingUnitClass*>(u);
            return OfType(b->buildingType, b->x, b->y, b->direction);
        }
        case UnitBaseClass::Station:
        case UnitBaseClass::Port: {
            StationTypeBase* kind = u->type == UnitBaseClass::Station
                                        ? static_cast<StationUnitClass*>(u)->kind
                                        : static_cast<PortUnitClass*>(u)->kind;
            const int direction = u->type == UnitBaseClass::Station
                                      ? static_cast<StationUnitClass*>(u)->direction
                                      : static_cast<PortUnitClass*>(u)->direction;
            if (!kind)
                return Mask{};
            // A kind with a building type takes that type's mask, holes and turning included.
            if (kind->GetBuildingType())
                return OfType(kind->GetBuildingType(), u->x, u->y, direction);
            // An entry without a type places its plain rectangle, not turned.
            Mask m{u->x, u->y, std::max(0, kind->XSize), std::max(0, kind->YSize), {}};
            m.cells.assign(static_cast<size_t>(m.w) * m.h, 1);
            return m;
        }
        default:
            return Rectangle(u);
        }
    }
    std::unordered_map<const UnitBaseClass*, Mask> masks_;
};

} // namespace

bool GameFile::LoadUnit(std::FILE* f) {
    In in{f};
    if (!Keyword(in, "UNITDATA:"))
        return false;
    DebugLog("LoadUnit[%ld]...", FilePos(f));
    const int w = width_;
    // Reads a 16-bit value and makes a cell word of it. A unit index of kNone gives word 0 without
    // an error, while an index past its table gives false.
    auto readHeld = [&](unsigned type, uintptr_t* out) -> bool {
        const unsigned index = in.U16();
        if (!in.ok)
            return false;
        if (type == kCode) {
            *out = index;
            return true;
        }
        if (type < kBuilding || type > kPort)
            return Refuse("unit type %u", type);
        *out =
            reinterpret_cast<uintptr_t>(IndexToObject(static_cast<int>(type), static_cast<uint16_t>(index)));
        return !badIndex_;
    };
    // A cell may name only a unit whose own removal clears it: the unit's footprint, holes of a module
    // building's mask left out. Any other cell would keep naming the unit once it is gone.
    UnitFootprints footprints;
    auto covers = [&](uintptr_t word, int cell) {
        UnitBaseClass* u = UnitOfWord(word);
        // Units marked as kindless pass whatever their footprint, because DropKindless later goes
        // over the whole map and clears the cells that name them.
        if (!u || u->type == UnitBaseClass::Node || !UnitFootprints::Typed(u) ||
            std::find(kindless_.begin(), kindless_.end(), u) != kindless_.end())
            return true;
        const int x = cell % w, y = cell / w;
        if (footprints.Covers(u, x, y))
            return true;
        return Refuse("cell (%d, %d) names a unit %d of (%d, %d) outside its footprint", x, y, u->type, u->x,
                      u->y);
    };
    for (int index = 0; index < cellCount_;) {
        const unsigned flag = in.U8();
        if (!in.ok)
            return Refuse("unit records cut short at cell %d", index);
        const unsigned kind = flag >> 6, n = flag & 63;
        if (kind == 3) {
            std::vector<uintptr_t> held;
            for (unsigned k = 0; k < n; ++k) {
                const unsigned type = in.U8();
                uintptr_t word = 0;
                if (!in.ok || !readHeld(type, &word))
                    return Refuse("chain at cell %d", index);
                if (!covers(word, index))
                    return false;
                // Removing a unit takes one node of the chain away; a second would go on naming it.
                if (UnitOfWord(word) && std::find(held.begin(), held.end(), word) != held.end())
                    return Refuse("chain at cell %d names one unit twice", index);
                // Empty references are left out, so a chain of two with one of them empty ends as
                // a plain word without nodes.
                if (word)
                    held.push_back(word);
            }
            if (!PutChain(index % w, index / w, held))
                return false;
            ++index;
            continue;
        }
        if (n == 0)
            return Refuse("empty run at cell %d", index);
        uintptr_t word = 0;
        if (kind == 1) {
            word = in.U16();
        } else if (kind == 2) {
            // Codes have a record kind of their own, so a unit run of type kCode is refused.
            const unsigned type = in.U8();
            if (!in.ok || type == kCode || !readHeld(type, &word))
                return Refuse("unit run at cell %d", index);
        }
        if (!in.ok)
            return Refuse("unit records cut short at cell %d", index);
        const int end = std::min(cellCount_, index + static_cast<int>(n));
        for (; index < end; ++index) {
            if (kind == 2 && !covers(word, index))
                return false;
            // The word is set directly and not through SetUnit, so NoteUnit has to follow, as it
            // does after the direct writes in DropKindless.
            TheMapView.cells[index].unit = word;
            TheMapView.NoteUnit(index);
        }
    }
    DebugLog("NullSectionNum:%d...OK\n", 0);
    return true;
}

bool GameFile::LoadInfo(std::FILE* f) {
    In in{f};
    if (!Keyword(in, "INFODATA:"))
        return false;
    DebugLog("LoadInfo[%ld]...", FilePos(f));
    _MapUnit* cells = TheMapView.cells;
    TheZoneMarks.NoteAll(); // the planes write the cells' zoning and development bytes directly
    PlaneValues planes(kInfoPlanes, 8, cellCount_);
    if (!planes.Ok())
        return Refuse("no memory for the information planes");
    for (int p = 0; p < 8; ++p) {
        const Field& field = kInfoPlanes[p];
        uint8_t* plane = planes.Plane(p);
        for (int index = 0; index < cellCount_;) {
            // A value other than 0 fills one cell; a 0 is followed by the number of cells that are
            // 0. The bytes 5, 0, 3, 7 fill five cells with 5, 0, 0, 0, 7.
            const unsigned v = in.U8();
            if (!in.ok) {
                planes.SetInto(cells, TheMapView.vitality, p, index);
                return Refuse("information planes cut short at cell %d", index);
            }
            if (v == 0) {
                const unsigned count = in.U8();
                if (!in.ok || count == 0) {
                    planes.SetInto(cells, TheMapView.vitality, p, index);
                    return Refuse("zero run at cell %d", index);
                }
                const int end = std::min(cellCount_, index + static_cast<int>(count));
                std::memset(plane + index, 0, static_cast<size_t>(end - index));
                index = end;
                continue;
            }
            if (v >> field.bits) {
                planes.SetInto(cells, TheMapView.vitality, p, index);
                return Refuse("information value %u at cell %d", v, index);
            }
            plane[index++] = static_cast<uint8_t>(v);
        }
    }
    planes.SetInto(cells, TheMapView.vitality, 8, 0);
    DebugLog("OK\n");
    return true;
}

bool GameFile::LoadOther(std::FILE* f) {
    In in{f};
    // A template has no key in front of the first keyword, so templateFlag_ must match the one
    // used for saving; otherwise the stream is four bytes off and Keyword refuses the file.
    const uint32_t key = templateFlag_ ? 0 : in.U32();
    DebugLog("LoadOther[%ld]...", FilePos(f));
    const CityFileHooks& h = TheCityFileHooks;
    if (!Keyword(in, "PATHDATA:"))
        return false;
    DebugLog("TransPathManager...");
    // badIndex_ is asked as well, since a path may have looked up an object past its table without
    // reporting a failure.
    if (!h.loadPaths(f) || badIndex_)
        return Refuse("lines and routes");
    DebugLog("BusPathManager...");
    if (!Keyword(in, "CENSUSDATA:"))
        return false;
    DebugLog("MapAction...");
    if (!h.loadCensus(f))
        return Refuse("census");
    if (!Keyword(in, "LEVELDATA:"))
        return false;
    DebugLog("CityLevel...");
    if (!h.loadLevel(f))
        return Refuse("city level");
    if (!Keyword(in, "GLOBALDATA:"))
        return false;
    // Cleared first, so a file that ends before the toolbar word leaves 0 and not the state of the
    // last city.
    MapToolbarState = 0;
    CityKey = key;
    // The words are read one by one; a file that ends early keeps the rest as they are.
    uint32_t words[11];
    // got counts the words read whole. If the file ends inside the third word, got stays 2 and the
    // view centre is not set from half a pair.
    int got = 0;
    for (; got < 11; ++got) {
        words[got] = in.U32();
        if (!in.ok)
            break;
    }
    if (got >= 1)
        GameDate = MixKey(words[0], key);
    if (got >= 3) {
        // Taken as signed, so a stored 0xFFFFFFFF is -1 and fails the range test; the view centre
        // is then not moved.
        const auto cx = static_cast<int32_t>(words[1]), cy = static_cast<int32_t>(words[2]);
        if (cx >= 0 && cy >= 0 && cx < width_ && cy < height_)
            TheMapView.SetViewCenter(cx, cy);
        else
            DebugLog("LoadOther: view centre (%d, %d) outside the map\n", cx, cy);
    }
    if (got >= 4)
        MapView::SetZoomLevel(static_cast<int32_t>(words[3]));
    if (got >= 5)
        MapView::SetRotation(static_cast<int32_t>(words[4]));
    if (got >= 6)
        MapToolbarState = words[5];
    // The cursor tip and the option flags are taken from saved cities only; a template leaves the
    // present settings alone.
    if (!templateFlag_) {
        if (got >= 7) {
            CursorTipSwitch = words[6] ? 1 : 0;
            TheCursor.EnableTip(CursorTipSwitch);
        }
        // The city's switches are on or off: another value keeps the switch as it is.
        for (int i = 0; i < 4 && 7 + i < got; ++i) {
            if (words[7 + i] <= 1)
                *CityOptionFlags[i] = static_cast<int32_t>(words[7 + i]);
            else
                DebugLog("LoadOther: city switch %d is %u, kept at %d\n", i, words[7 + i],
                         *CityOptionFlags[i]);
        }
        // The running city's incidents and events follow in a city saved with them.
        char tag[10];
        // Nothing behind the eleven words is required: a missing or different tag passes quietly,
        // and refused events are logged while the city still loads.
        if (got == 11 && !preview_ && h.loadEvents && std::fread(tag, 1, sizeof tag, f) == sizeof tag &&
            std::memcmp(tag, "EVENTDATA:", sizeof tag) == 0 && !h.loadEvents(f))
            DebugLog("LoadOther: the incidents and events were refused\n");
    }
    DebugLog("OK\n");
    return true;
}

void GameFile::DropKindless() {
    if (kindless_.empty())
        return;
    // kindless_ holds no null, so a code or an empty word, for which UnitOfWord gives no unit, is
    // not dropped.
    auto dropped = [&](uintptr_t word) {
        return std::find(kindless_.begin(), kindless_.end(), UnitOfWord(word)) != kindless_.end();
    };
    for (int i = 0; i < cellCount_; ++i) {
        _MapUnit& c = TheMapView.cells[i];
        if (NodeUnitClass* node = NodeOfWord(c.unit)) {
            std::vector<uintptr_t> held;
            bool any = false;
            for (NodeUnitClass* n = node; n; n = n->next) {
                if (dropped(n->held))
                    any = true;
                else
                    held.push_back(n->held);
            }
            if (!any)
                continue;
            // The old nodes go first, with next read before each delete. At least one thing was
            // dropped, so PutChain needs fewer nodes than were just given back.
            for (NodeUnitClass* n = node; n;) {
                NodeUnitClass* next = n->next;
                delete n;
                n = next;
            }
            c.unit = 0;
            TheMapView.NoteUnit(i);
            PutChain(i % width_, i / width_, held);
        } else if (dropped(c.unit)) {
            c.unit = 0;
            TheMapView.NoteUnit(i);
        }
    }
    for (UnitBaseClass* u : kindless_) {
        DebugLog("LoadGameFile: unit %d at (%d, %d) dropped, its kind is gone\n", u->type, u->x, u->y);
        // The owning list is found by address: a pool owns the unit if its slot of that number is
        // this very address. The break stops the search once the unit is destroyed.
        for (const CityFileList& list : TheCityFileHooks.lists)
            if (list.pool && !list.pool->IsFree(u) && list.destroy &&
                Pool::IndexOf(u) < list.pool->capacity && list.pool->GetAt(Pool::IndexOf(u)) == u) {
                list.destroy(u);
                break;
            }
    }
    kindless_.clear();
}

void GameFile::ReleaseCity() {
    // Load calls this before reading and again after a refusal, so it has to cope with a
    // half-built city as well as with pools and hooks that are null.
    const CityFileHooks& h = TheCityFileHooks;
    // The cells go first: a unit then takes nothing off the grid, so a cell that names a unit outside
    // the unit's own area can never be followed to a unit destroyed before it. Then the units, the
    // chains, the layouts with their tracks, the tracks.
    TheMapView.Release();
    for (int l : {kConnections, kSections, kPorts, kStations, kBuildings, kRailRoads, kTracks}) {
        const CityFileList& list = h.lists[l];
        if (!list.pool)
            continue;
        if (list.destroy)
            for (void* p = list.pool->First(); p; p = list.pool->Next())
                list.destroy(p);
        // The nodes go after the units their words may name. A building list without a pool skips
        // this through the continue, which the second pass after the loop makes up for.
        if (l == kBuildings)
            DestroyUnits<NodeUnitClass>(NodeUnitPool);
    }
    // The pools are reset as well as emptied, since the next load expects its first record in slot
    // 0.
    for (const CityFileList& list : h.lists)
        if (list.pool)
            list.pool->Reset();
    DestroyUnits<NodeUnitClass>(NodeUnitPool);
    NodeUnitPool.Reset();
    // Buildings may point at custom types, so the types are released only after the units are
    // gone.
    if (h.releaseCustom)
        h.releaseCustom();
    if (h.resetOther)
        h.resetOther();
}
