// The records the city file reads and writes until the classes that own them are built: the unit
// records in their stored layouts with the fields the units have so far, the lines and routes kept
// as the bytes read, the census and the city level as their records. Each class replaces its entry of
// TheCityFileHooks when it writes its own records.
#include "platform/DebugLog.h"
#include "world/GameFile.h"
#include "world/buildings/BuildingUnitClass.h"
#include "world/units/ConnectionUnitClass.h"
#include "world/units/PortUnitClass.h"
#include "world/units/SectionUnitClass.h"
#include "world/units/StationUnitClass.h"

#include <array>
#include <cstring>

namespace {

void PutU16(uint8_t* p, unsigned v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
unsigned GetU16(const uint8_t* p) {
    return p[0] | p[1] << 8;
}
bool Write(std::FILE* f, const uint8_t* r, size_t n) {
    return std::fwrite(r, 1, n, f) == n;
}
bool Read(std::FILE* f, uint8_t* r, size_t n) {
    return std::fread(r, 1, n, f) == n;
}

// A kind index read from a record: none when 0xFFFF; a name the program no longer has is missing.
void CheckKind(unsigned index, const char* what, bool* kindMissing) {
    if (index == GameFile::kNone)
        return;
    if (!TheGameFile.IndexToObject(GameFile::kKind, static_cast<uint16_t>(index))) {
        DebugLog("LoadCB Error![%s:%u %s]\n", what, index,
                 TheGameFile.SavedKindName(static_cast<uint16_t>(index)));
        *kindMissing = true;
    }
}

// Building, 10 bytes: x, y, level, direction, custom bit and stage, type index, state.
bool SaveBuilding(const void* o, std::FILE* f) {
    const auto* b = static_cast<const BuildingUnitClass*>(o);
    uint8_t r[10] = {};
    PutU16(r + 0, static_cast<uint16_t>(b->x));
    PutU16(r + 2, static_cast<uint16_t>(b->y));
    r[4] = static_cast<uint8_t>(b->level);
    PutU16(r + 7, GameFile::kNone); // no building type yet
    r[9] = static_cast<uint8_t>(b->state);
    return Write(f, r, sizeof r);
}
void* LoadBuilding(std::FILE* f, bool* kindMissing) {
    auto* b = new BuildingUnitClass(0, 0);
    uint8_t r[10];
    if (!b || !Read(f, r, sizeof r)) {
        delete b;
        return nullptr;
    }
    b->x = static_cast<int16_t>(GetU16(r + 0));
    b->y = static_cast<int16_t>(GetU16(r + 2));
    b->level = static_cast<int8_t>(r[4]);
    b->state = r[9];
    if (r[6] & 0x80) {
        if (!TheGameFile.IndexToObject(GameFile::kCustomBuilding, static_cast<uint16_t>(GetU16(r + 7))))
            *kindMissing = true;
    } else {
        CheckKind(GetU16(r + 7), "Building", kindMissing);
    }
    return b;
}

// Section, 15 bytes: both ends, level, way type index, track index twice (or flag words).
bool SaveSection(const void* o, std::FILE* f) {
    const auto* s = static_cast<const SectionUnitClass*>(o);
    uint8_t r[15] = {};
    PutU16(r + 0, static_cast<uint16_t>(s->x));
    PutU16(r + 2, static_cast<uint16_t>(s->y));
    PutU16(r + 4, static_cast<uint16_t>(s->x));
    PutU16(r + 6, static_cast<uint16_t>(s->y));
    r[8] = static_cast<uint8_t>(s->level);
    PutU16(r + 9, GameFile::kNone);
    return Write(f, r, sizeof r);
}
void* LoadSection(std::FILE* f, bool* kindMissing) {
    auto* s = new SectionUnitClass(0, 0);
    uint8_t r[15];
    if (!s || !Read(f, r, sizeof r)) {
        delete s;
        return nullptr;
    }
    s->x = static_cast<int16_t>(GetU16(r + 0));
    s->y = static_cast<int16_t>(GetU16(r + 2));
    s->level = static_cast<int8_t>(r[8]);
    CheckKind(GetU16(r + 9), "Section", kindMissing);
    return s;
}

// Connection, 16 bytes: both corners, level, kind byte, direction type, slope, two track links.
bool SaveConnection(const void* o, std::FILE* f) {
    const auto* c = static_cast<const ConnectionUnitClass*>(o);
    uint8_t r[16] = {};
    PutU16(r + 0, static_cast<uint16_t>(c->x));
    PutU16(r + 2, static_cast<uint16_t>(c->y));
    PutU16(r + 4, static_cast<uint16_t>(c->x));
    PutU16(r + 6, static_cast<uint16_t>(c->y));
    r[8] = static_cast<uint8_t>(c->level);
    PutU16(r + 12, GameFile::kNone);
    PutU16(r + 14, GameFile::kNone);
    return Write(f, r, sizeof r);
}
void* LoadConnection(std::FILE* f, bool*) {
    auto* c = new ConnectionUnitClass(0, 0);
    uint8_t r[16];
    if (!c || !Read(f, r, sizeof r)) {
        delete c;
        return nullptr;
    }
    c->x = static_cast<int16_t>(GetU16(r + 0));
    c->y = static_cast<int16_t>(GetU16(r + 2));
    c->level = static_cast<int8_t>(r[8]);
    // The links must name tracks of the file, though the piece keeps none yet.
    TheGameFile.IndexToObject(GameFile::kTrack, static_cast<uint16_t>(GetU16(r + 12)));
    TheGameFile.IndexToObject(GameFile::kTrack, static_cast<uint16_t>(GetU16(r + 14)));
    return c;
}

// Station, 24 bytes: x, y, kind index, layout index, name (15), direction. Port, 22 bytes: x, y, kind
// index, name (15), direction. Neither stores its level.
template <class Unit, size_t Size> bool SaveStop(const void* o, std::FILE* f) {
    const auto* u = static_cast<const Unit*>(o);
    uint8_t r[Size] = {};
    PutU16(r + 0, static_cast<uint16_t>(u->x));
    PutU16(r + 2, static_cast<uint16_t>(u->y));
    PutU16(r + 4, GameFile::kNone);
    if (Size == 24)
        PutU16(r + 6, GameFile::kNone);
    return Write(f, r, Size);
}
template <class Unit, size_t Size> void* LoadStop(std::FILE* f, bool* kindMissing) {
    auto* u = new Unit(0, 0);
    uint8_t r[Size];
    if (!u || !Read(f, r, Size)) {
        delete u;
        return nullptr;
    }
    u->x = static_cast<int16_t>(GetU16(r + 0));
    u->y = static_cast<int16_t>(GetU16(r + 2));
    CheckKind(GetU16(r + 4), Size == 24 ? "Station" : "Port", kindMissing);
    if (Size == 24)
        TheGameFile.IndexToObject(GameFile::kRailRoad, static_cast<uint16_t>(GetU16(r + 6)));
    return u;
}

template <class Unit> void DestroyUnit(void* o) {
    delete static_cast<Unit*>(o);
}

// Lines and routes: two line lists and the bus routes, kept as read until the line managers exist.
std::vector<uint8_t> KeptPaths;
constexpr size_t kCensusSize = 8048;
constexpr size_t kLevelSize = 12;
std::array<uint8_t, kCensusSize> KeptCensus;
std::array<uint8_t, kLevelSize> KeptLevel;

void ResetOther() {
    KeptPaths.assign(6, 0); // no lines of either list, no bus routes
    KeptCensus.fill(0);
    // The three ring headers {divisor, first column, last column, cursor} as after a reset.
    const int32_t rings[12] = {12, 2, 13, 2, 10, 14, 23, 14, 10, 24, 33, 24};
    for (int i = 0; i < 12; ++i)
        for (int b = 0; b < 4; ++b)
            KeptCensus[static_cast<size_t>(i) * 4 + b] =
                static_cast<uint8_t>(static_cast<uint32_t>(rings[i]) >> (8 * b));
    KeptLevel.fill(0);
}

bool SavePaths(std::FILE* f) {
    if (KeptPaths.empty())
        ResetOther();
    return Write(f, KeptPaths.data(), KeptPaths.size());
}

bool LoadPaths(std::FILE* f) {
    std::vector<uint8_t> bytes;
    auto take = [&](size_t n) -> const uint8_t* {
        const size_t at = bytes.size();
        bytes.resize(at + n);
        if (!Read(f, bytes.data() + at, n))
            return nullptr;
        return bytes.data() + at;
    };
    for (int list = 0; list < 2; ++list) {
        const uint8_t* p = take(2);
        if (!p)
            return false;
        for (unsigned n = GetU16(p), i = 0; i < n; ++i) {
            const uint8_t* line = take(30 + 4 + 4 + 2 + 2); // name, trains, carriages, kind, stop count
            if (!line || !take(static_cast<size_t>(GetU16(line + 40)) * 3))
                return false;
        }
    }
    const uint8_t* p = take(2);
    if (!p)
        return false;
    for (unsigned n = GetU16(p), i = 0; i < n; ++i) {
        const uint8_t* route = take(30 + 2 + 4 + 2); // name, kind, buses, station count
        if (!route || !take(static_cast<size_t>(GetU16(route + 36)) * 2))
            return false;
    }
    KeptPaths = std::move(bytes);
    return true;
}

bool SaveCensus(std::FILE* f) {
    if (KeptPaths.empty())
        ResetOther();
    return Write(f, KeptCensus.data(), kCensusSize);
}
bool LoadCensus(std::FILE* f) {
    return Read(f, KeptCensus.data(), kCensusSize);
}
bool SaveLevel(std::FILE* f) {
    return Write(f, KeptLevel.data(), kLevelSize);
}
bool LoadLevel(std::FILE* f) {
    return Read(f, KeptLevel.data(), kLevelSize);
}

} // namespace

CityFileHooks TheCityFileHooks{
    nullptr,
    {
        {nullptr, nullptr, nullptr, nullptr}, // tracks: installed by the tracks
        {nullptr, nullptr, nullptr, nullptr}, // rail roads: installed by the tracks
        {&BuildingUnitPool, SaveBuilding, LoadBuilding, DestroyUnit<BuildingUnitClass>},
        {&StationUnitPool, SaveStop<StationUnitClass, 24>, LoadStop<StationUnitClass, 24>,
         DestroyUnit<StationUnitClass>},
        {&PortUnitPool, SaveStop<PortUnitClass, 22>, LoadStop<PortUnitClass, 22>, DestroyUnit<PortUnitClass>},
        {&SectionUnitPool, SaveSection, LoadSection, DestroyUnit<SectionUnitClass>},
        {&ConnectionUnitPool, SaveConnection, LoadConnection, DestroyUnit<ConnectionUnitClass>},
    },
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    SavePaths,
    LoadPaths,
    SaveCensus,
    LoadCensus,
    SaveLevel,
    LoadLevel,
    ResetOther,
    nullptr,
    nullptr,
};
