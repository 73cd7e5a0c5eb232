// Port units: an airport standing on the map, placed from its catalogue entry. It owns the route
// graph of its aircraft (rebuilt from its kind, never stored) and spawns the arriving aircraft.
#pragma once

#include "platform/memory/Pool.h"
#include "world/units/UnitBaseClass.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>

class StationTypeBase;

// Where an arriving aircraft enters the map: a point in world units and the edge code it comes from.
struct SpawnPoint {
    int32_t x = 0, y = 0;
    int edge = 0;
};

// The route graphs and the aircraft, which the airport cannot reach yet: none until they are built,
// and an airport then has no routes and spawns nothing.
struct PortHooks {
    // A new route graph read from the kind's file at the footprint (world units), or none.
    void* (*loadRoutes)(const char* name, float x, float y, float width, float height, int direction);
    void (*freeRoutes)(void* routes);
    // The entry node's position and that of the node it first links to; false without a free entry.
    bool (*entryOf)(void* routes, float* px, float* py, float* qx, float* qy, void** node);
    // A new arriving aircraft (altitude 100) or none when the aircraft pool is full.
    void* (*newPlane)(int x, int y, void* node, int planeKind, int edge);
};
extern PortHooks ThePortHooks;

class PortUnitClass final : public UnitBaseClass {
public:
    static constexpr size_t kRecordSize = 22;
    static constexpr int kNameSize = 15;

    PortUnitClass(int x, int y, int level, int direction, StationTypeBase* kind);
    PortUnitClass(int x, int y, int level = 0);
    PortUnitClass(std::FILE* file, int version);
    ~PortUnitClass();

    // A full pool answers none and no constructor runs.
    static void* operator new(std::size_t size) noexcept;
    static void operator delete(void* record) noexcept;

    void Load(std::FILE* file, int version) override;
    void Save(std::FILE* file, int flag) override;
    int32_t Draw(int x, int y, int height) override;
    void GetArea(TilePoint16* first, TilePoint16* last) override;
    void Remove(UnitBaseClass* unit) override;
    void RemoveFlagged(UnitBaseClass* unit) override;
    int32_t CanShareCell(int x, int y, int level) override;
    // A port never gives way to a new way.
    int32_t GetState() override;

    // The 22-byte record: x, y, kind index, name, direction. A kind the program no longer knows is
    // logged and leaves the port without kind or routes; a short record answers false.
    void SaveRecord(uint8_t* out) const;
    bool LoadRecord(const uint8_t* in, size_t size);

    // A new arriving aircraft, or none (no routes, no free entry, a full aircraft pool).
    void* SpawnPlane(int planeKind);
    // The entry point for an aircraft heading for P whose route continues to Q; r is 0..2.
    static SpawnPoint PickSpawnPoint(float px, float py, float qx, float qy, int r, int mapWidth,
                                     int mapHeight);

    StationTypeBase* kind = nullptr;
    void* routes = nullptr; // owned, through ThePortHooks
    char name[kNameSize] = {};
    uint8_t direction = 0;

private:
    void MakeRoutes();
};

extern Pool PortUnitPool;
