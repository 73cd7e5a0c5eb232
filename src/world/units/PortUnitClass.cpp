/*
 * Keeps an airport on the map: building or loading one ties it to a catalogue kind, which supplies
 * the footprint, the drawing and the building type. The routes are made through ThePortHooks from
 * the kind, position and direction, so these must be set before MakeRoutes runs. SpawnPlane then
 * asks the routes for an entry node, has PickSpawnPoint choose where the aircraft appears, and
 * hands both to the new aircraft.
 */
#include "world/units/PortUnitClass.h"

#include "host/Random.h"
#include "host/StringTable.h"
#include "platform/DebugLog.h"
#include "world/DevelopSeams.h"
#include "world/GameFile.h"
#include "world/buildings/BuildingType.h"
#include "world/mapview/MapView.h"
#include "world/units/StationTypes.h"

#include <cmath>
#include <cstring>

Pool PortUnitPool(20, sizeof(PortUnitClass), alignof(PortUnitClass));

PortHooks ThePortHooks = {nullptr, nullptr, nullptr, nullptr};

namespace {

constexpr UINT kAirportNameId = 1024;

void PutU16(uint8_t* p, unsigned v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
unsigned GetU16(const uint8_t* p) {
    return p[0] | p[1] << 8;
}

void ProximityOver(const PortUnitClass* port) {
    TilePoint16 a{}, b{};
    const_cast<PortUnitClass*>(port)->GetArea(&a, &b);
    if (TheDevelopSeams.calcProximityKind)
        TheDevelopSeams.calcProximityKind(3, a.x, a.y, b.x, b.y);
}

} // namespace

PortUnitClass::PortUnitClass(int x, int y, int atLevel, int dir, StationTypeBase* entry)
    : UnitBaseClass(Port, x, y), kind(entry) {
    level = static_cast<int8_t>(atLevel);
    if (kind && kind->GetCategory() == StationTypeBase::kTrain) {
        direction = static_cast<uint8_t>(dir & 3);
        MakeRoutes();
        char format[64] = {};
        // A missing string, or one without %d, gives way to the built-in format, since the port's
        // number has to appear in the name.
        if (LoadStringA(nullptr, kAirportNameId, format, sizeof format) <= 0 || !std::strstr(format, "%d"))
            std::snprintf(format, sizeof format, "%s", "第%d機場");
        char text[64];
        std::snprintf(text, sizeof text, format, static_cast<int>(Pool::IndexOf(this)));
        CopyBig5Name(name, kNameSize, text);
    }
    if (kind) {
        kind->PlaceOnMap(x, y, dir, this);
        AppendBuilding(kind->GetBuildingType());
    }
    ProximityOver(this);
}

PortUnitClass::PortUnitClass(int x, int y, int atLevel) : UnitBaseClass(Port, x, y) {
    level = static_cast<int8_t>(atLevel);
}

PortUnitClass::PortUnitClass(std::FILE* file, int version) : UnitBaseClass(Port, 0, 0) {
    Load(file, version);
    // A failed load leaves kind null and appends no building; the destructor tests the same field
    // before removing one.
    if (kind)
        AppendBuilding(kind->GetBuildingType());
}

PortUnitClass::~PortUnitClass() {
    if (routes && ThePortHooks.freeRoutes)
        ThePortHooks.freeRoutes(routes);
    routes = nullptr;
    if (!kind)
        return;
    ProximityOver(this);
    RemoveBuilding(kind->GetBuildingType());
}

void* PortUnitClass::operator new(std::size_t) noexcept {
    return PortUnitPool.New();
}

void PortUnitClass::operator delete(void* record) noexcept {
    PortUnitPool.Delete(record);
}

void PortUnitClass::MakeRoutes() {
    if (!kind || !ThePortHooks.loadRoutes)
        return;
    // Tile x = 5 gives 20 * 5 - 20 = 80 world units. The size is that of direction 0, with the
    // direction passed on separately.
    routes = ThePortHooks.loadRoutes(kind->GetName(), 20.0f * x - 20, 20.0f * y - 20,
                                     20.0f * kind->GetXSize(0), 20.0f * kind->GetYSize(0), direction);
}

// The name takes bytes 6 to 20 and the direction byte 21. The level is not written; loading sets
// it to 0.
void PortUnitClass::SaveRecord(uint8_t* r) const {
    std::memset(r, 0, kRecordSize);
    PutU16(r + 0, static_cast<uint16_t>(x));
    PutU16(r + 2, static_cast<uint16_t>(y));
    PutU16(r + 4, TheGameFile.ObjectToIndex(GameFile::kKind, kind));
    CopyBig5Name(reinterpret_cast<char*>(r + 6), kNameSize, name);
    r[21] = direction;
}

bool PortUnitClass::LoadRecord(const uint8_t* r, size_t size) {
    DebugLog(".PUI");
    if (size < kRecordSize) {
        DebugLog("LoadPort: record cut short\n");
        return false;
    }
    x = static_cast<int16_t>(GetU16(r + 0));
    y = static_cast<int16_t>(GetU16(r + 2));
    level = 0;
    const uint16_t index = static_cast<uint16_t>(GetU16(r + 4));
    auto* found = static_cast<StationTypeBase*>(TheGameFile.KindAt(CityFileKind::kStation, index));
    kind = nullptr;
    // The pointer found becomes the kind only if it is in the list of station types; otherwise
    // kind stays null and no routes are made.
    for (StationTypeBase* t : AllStationTypes())
        if (t == found)
            kind = found;
    if (kind)
        DebugLog(".lpPort[%X],%s", static_cast<unsigned>(reinterpret_cast<uintptr_t>(kind)), kind->GetName());
    else
        DebugLog(".lpPort[%d] == NULL", index);
    // All 15 stored bytes may be text, so the extra zero byte ends the string for the copy.
    char stored[kNameSize + 1] = {};
    std::memcpy(stored, r + 6, kNameSize);
    CopyBig5Name(name, kNameSize, stored);
    direction = static_cast<uint8_t>(r[21] & 3);
    // Without its kind a port has no route list to rebuild.
    if (kind) {
        DebugLog(".NAP");
        MakeRoutes();
        DebugLog(".ART.");
    }
    return true;
}

void PortUnitClass::Load(std::FILE* file, int) {
    uint8_t r[kRecordSize];
    if (!file || std::fread(r, 1, sizeof r, file) != sizeof r) {
        DebugLog("LoadPort: record cut short\n");
        return;
    }
    LoadRecord(r, sizeof r);
}

void PortUnitClass::Save(std::FILE* file, int) {
    uint8_t r[kRecordSize];
    SaveRecord(r);
    std::fwrite(r, 1, sizeof r, file);
}

int32_t PortUnitClass::Draw(int cx, int cy, int height) {
    if (!kind)
        return -1;
    return kind->Draw(cx, cy, height, x, y, 28, direction);
}

void PortUnitClass::GetArea(TilePoint16* first, TilePoint16* last) {
    if (first)
        *first = {x, y};
    const int w = kind ? kind->GetXSize(direction) : 1, h = kind ? kind->GetYSize(direction) : 1;
    // The last corner is inclusive: x = 10 with width 3 ends at 12. Without a kind the port counts
    // as one cell.
    if (last)
        *last = {static_cast<int16_t>(x + w - 1), static_cast<int16_t>(y + h - 1)};
}

// The unit leaves the map first, while it still exists. It may be this very port, so no member may
// be touched after the delete.
void PortUnitClass::Remove(UnitBaseClass* unit) {
    if (kind)
        kind->RemoveFromMap(x, y, unit);
    if (unit && unit->type == Port)
        delete static_cast<PortUnitClass*>(unit);
}

void PortUnitClass::RemoveFlagged(UnitBaseClass* unit) {
    Remove(unit);
}

int32_t PortUnitClass::CanShareCell(int cx, int cy, int atLevel) {
    BuildingType* type = kind ? kind->GetBuildingType() : nullptr;
    // The type is asked in cells counted from the port's corner: cell 12 of a port at 10 is 2.
    // Without a type the answer is 0, a refusal.
    return type ? type->IsEmptyAt(cx - x, cy - y, atLevel, direction) : 0;
}

int32_t PortUnitClass::GetState() {
    return 0;
}

// The longer axis of the way from P to Q decides, with ties going to y, and the three candidates
// lie on the side the aircraft comes from. With P = (400, 600), Q = (200, 600) and a map 100 cells
// wide, w is 2000 and the flight goes towards lower x: r = 0 gives (700, 0), r = 1 gives (2000,
// 600) and r = 2 gives (700, h). Edge code 0 is y = h, 1 is x = 0, 2 is y = 0 and 3 is x = w.
SpawnPoint PortUnitClass::PickSpawnPoint(float px, float py, float qx, float qy, int r, int mapWidth,
                                         int mapHeight) {
    const float w = 20.0f * mapWidth, h = 20.0f * mapHeight;
    float sx = 0, sy = 0;
    int edge = 0;
    auto pick = [&](float x0, float y0, int e0, float x1, float y1, int e1, float x2, float y2, int e2) {
        const float xs[3] = {x0, x1, x2}, ys[3] = {y0, y1, y2};
        const int es[3] = {e0, e1, e2};
        sx = xs[r], sy = ys[r], edge = es[r];
    };
    // Brings r into 0..2 even when negative (-1 becomes 2). The lambda holds r by reference, so
    // this must come before it is called as an array index.
    r = ((r % 3) + 3) % 3;
    if (std::fabs(qy - py) < std::fabs(qx - px)) {
        if (px > qx)
            pick(px + 300, 0, 2, w, py, 3, px + 300, h, 0);
        else
            pick(px - 300, 0, 2, 0, py, 1, px - 300, h, 0);
    } else if (py > qy) {
        pick(0, py + 300, 1, px, h, 0, w, py + 300, 3);
    } else {
        pick(0, py - 300, 1, px, 0, 2, w, py - 300, 3);
    }
    return {static_cast<int32_t>(sx), static_cast<int32_t>(sy), edge};
}

void* PortUnitClass::SpawnPlane(int planeKind) {
    float px, py, qx, qy;
    void* node = nullptr;
    // The hooks are tested before entryOf runs, and the coordinates are used only after it answers
    // true, as they start out uninitialised.
    if (!routes || !ThePortHooks.entryOf || !ThePortHooks.newPlane ||
        !ThePortHooks.entryOf(routes, &px, &py, &qx, &qy, &node))
        return nullptr;
    const SpawnPoint s =
        PickSpawnPoint(px, py, qx, qy, host::rand() % 3, TheMapView.width, TheMapView.height);
    return ThePortHooks.newPlane(s.x, s.y, node, planeKind, s.edge);
}
