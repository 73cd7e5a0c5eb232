// Another building type wrapped under an area type (university, medical centre, leisure, capital
// district, civic centre): it draws and stands exactly as the wrapped type and carries a record of its
// own, derived from the wrapped type's size and heights. Always a custom building of the city file.
#pragma once

#include "world/buildings/BuildingType.h"

class ShellBuilding : public BuildingType {
public:
    static constexpr int kCostFactor = 10;
    static constexpr int kUpkeepFactor = 1;

    // copy 1 takes the inner type's record (without its name).
    ShellBuilding(BuildingType* inner, int areaType, int copy);
    // The city file's record; unless told not to, the inner type is resolved from the kind table.
    ShellBuilding(std::FILE* file, int version, int noResolve);

    int Load(std::FILE* file) override;
    int Save(std::FILE* file) override;
    int DrawCell(int cellX, int cellY, int cellLevel, int anchorX, int anchorY, int unitLevel, int direction,
                 int stage) override;
    void PlaceOnMap(int x, int y, int direction, UnitBaseClass* unit) override;
    void RemoveFromMap(int x, int y, UnitBaseClass* unit, int rubble) override;
    LPDIRECTDRAWSURFACE Draw2Surface(int direction) override;
    int GetSpriteRect(RECT* rect, int stage, int viewDirection, int zoomLevel) override;
    int GetCellHeight(int x, int y, int flag) override;
    int GetTopHeight() override;
    int IsEmptyAt(int x, int y, int height, int direction) override;
    int IsCustomBuilding() override;

    BuildingType* inner = nullptr; // not owned
    uint16_t innerIndex = 0xFFFF;  // the inner type's kind-table index as read from a file
};
