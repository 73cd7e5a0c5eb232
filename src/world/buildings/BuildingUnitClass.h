// One building standing on the map: a placed instance of a building type at a tile, level and
// direction, possibly still under construction. It counts itself into the city statistics and the
// land development for as long as it exists.
#pragma once

#include "host/DDraw.h"
#include "platform/memory/Pool.h"
#include "world/buildings/BuildingInfo.h"
#include "world/units/UnitBaseClass.h"

#include <cstddef>

class BuildingType;

class BuildingUnitClass final : public UnitBaseClass {
public:
    static constexpr int kRecordBytes = 10;
    static constexpr int kStageHeight = 40;
    // Vehicles a hospital, police station or fire brigade has at home when it is created.
    static constexpr uint8_t kServiceVehicles = 3;

    // Places the building and counts it in.
    BuildingUnitClass(int x, int y, int level, int direction, BuildingType* type, int stage);
    // A building without a type, as a city-file record whose type was not found leaves it.
    BuildingUnitClass(int x, int y, int level = 0);
    // The city file's record; neither placed (the file restores the cells) nor given to the
    // development model (it is rebuilt after loading).
    BuildingUnitClass(std::FILE* file, int version);
    ~BuildingUnitClass();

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
    int32_t GetState() override;
    bool CellReach(int x, int y, int height, const POINT& ground, RECT* out) override;

    int GetScreenRect(RECT* rect, int flag);
    // 1 while still building, 0 once complete.
    int StepConstruction();
    void GetInfo(BuildingInfo* out, int mask);
    void SetDevelopState(int anchorState, int cellState, int anchorWait, int cellWait);
    void GetAnchor(TilePoint16* out);
    // Lays the building type's ground surface again at a cell.
    void ApplySurfaceAt(int x, int y);
    int IsCustomBuilding();
    const char* GetName();
    // False when the last Load found a record it could not read whole.
    bool loaded = true;

    uint8_t direction = 0;
    uint32_t stage = 0;
    BuildingType* buildingType = nullptr;
    uint32_t state = 0; // 1: the building may give way to a new way and is laid again after a load
    uint32_t completionDate = 0;
    uint8_t infoType = 0;
    // Service vehicles at home, taken by each one sent out and given back when it is put away. Not
    // part of the city record: a loaded building starts with its full count again.
    uint8_t vehiclesAvailable = 0;

private:
    void InitVehicles(const BuildingInfo& record);
    void Detach(UnitBaseClass* unit, int rubble);
};

// Deletes a custom building type and clears its entry in the custom-building table; logged.
void DeleteCustomBuilding(BuildingType* type);

extern Pool BuildingUnitPool;
