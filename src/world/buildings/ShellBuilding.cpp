/*
 * Wraps another building type and passes drawing, map placement and height questions on to it,
 * while keeping a building record of its own. One constructor derives that record from the wrapped
 * type; the other reads it through Load and then finds the wrapped type by its kind-table index.
 * Save writes the same layout that Load reads. The wrapped pointer may be null, and each
 * forwarding call then returns 0 or null or does nothing.
 */
#include "world/buildings/ShellBuilding.h"

#include "platform/DebugLog.h"
#include "world/GameFile.h"

#include <algorithm>
#include <cstring>

namespace {

struct AreaRecord {
    const char* name;
    uint8_t category;
};

// Area types outside 7 to 13 get an empty name and the general category, so the caller needs no
// range check.
AreaRecord AreaOf(int areaType) {
    switch (areaType) {
    case 7:
        return {"大學建築", kCategoryUniversity};
    case 8:
        return {"醫學中心建築", kCategoryMedicalCentre};
    case 9:
    case 10:
    case 11:
        return {"休閒建築", kCategoryLeisure};
    case 12:
        return {"首都特區建築", kCategoryCapital};
    case 13:
        return {"市政中心建築", kCategoryCivicCentre};
    default:
        return {"", kCategoryOther};
    }
}

// Each threshold reached adds one grade, the bound itself included: a cost of 25000 passes two of
// them and gives grade 2.
constexpr int kGradeThresholds[] = {10000, 20000, 30000};

} // namespace

ShellBuilding::ShellBuilding(BuildingType* innerType, int areaType, int copy) : BuildingType(Shell) {
    DebugLog("new ShellBuilding[%p] AREATYPE(%hd)\n", static_cast<void*>(innerType),
             static_cast<short>(areaType));
    // Must be set before the height sum below, because GetCellHeight answers from the inner type
    // and gives 0 without one.
    inner = innerType;
    if (!inner)
        return;
    readOk = true;
    XSize = inner->GetXSize(0);
    YSize = inner->GetYSize(0);
    DebugLog("XSize=%d,YSize=%d\n", XSize, YSize);
    if (copy == 1) {
        inner->GetInfo(&info, kInfoAll);
        info.name[0] = 0;
        DebugLog("LoadOrgInfo OK\n");
        return;
    }
    const AreaRecord area = AreaOf(areaType);
    std::snprintf(info.name, sizeof(info.name), "%s", area.name);
    info.category = area.category;
    long sum = 0;
    // A cell of height 0 still counts as 1, so a wrapped type without heights is rated by its
    // ground area: 3 x 3 such cells give a sum of 9 and a cost of 90.
    for (int y = 0; y < YSize; ++y)
        for (int x = 0; x < XSize; ++x)
            sum += std::max(1, GetCellHeight(x, y, 0));
    // The limits are applied before narrowing to 16 bits; a sum of 70000 would otherwise wrap
    // round to 4464.
    info.capacity = static_cast<uint16_t>(std::min<long>(sum, 65535));
    info.cost = static_cast<uint16_t>(std::min<long>(kCostFactor * sum, 65000));
    info.upkeep = static_cast<uint16_t>(std::min<long>(kUpkeepFactor * sum, 65535));
    info.grade = 0;
    for (int threshold : kGradeThresholds)
        info.grade += info.cost >= threshold ? 1 : 0;
    info.zone = 4;
    DebugLog("OK\n");
}

ShellBuilding::ShellBuilding(std::FILE* file, int, int noResolve) : BuildingType(Shell) {
    // With noResolve the inner type stays null and only innerIndex is known; the size is not taken
    // over either.
    if (!Load(file) || noResolve)
        return;
    inner = static_cast<BuildingType*>(TheGameFile.KindAt(CityFileKind::kBuilding, innerIndex));
    if (inner) {
        XSize = inner->GetXSize(0);
        YSize = inner->GetYSize(0);
    } else {
        DebugLog("LoadShellBuilding: no type at index %u\n", innerIndex);
    }
}

int ShellBuilding::Load(std::FILE* file) {
    uint8_t lead[4];
    if (std::fread(lead, 1, 4, file) != 4) {
        DebugLog("LoadShellBuilding: record cut short\n");
        return 0;
    }
    if (lead[0] != 0xFF || lead[1] != 0xFF || lead[2] != 0xFF || lead[3] != 0xFF)
        DebugLog("LoadShellBuilding error!!\n");
    uint8_t index[2];
    if (!ReadBuildingInfo(file, &info) || std::fread(index, 1, 2, file) != 2) {
        DebugLog("LoadShellBuilding: record cut short\n");
        return 0;
    }
    // The index is stored low byte first, and is kept here even when it is not resolved.
    innerIndex = static_cast<uint16_t>(index[0] | (index[1] << 8));
    readOk = true;
    return 1;
}

int ShellBuilding::Save(std::FILE* file) {
    const uint8_t lead[4] = {0xFF, 0xFF, 0xFF, 0xFF};
    // The index is looked up from the pointer at each save, so innerIndex, the number from the
    // file that was loaded, plays no part.
    const uint16_t i = TheGameFile.ObjectToIndex(GameFile::kKind, inner);
    const uint8_t index[2] = {static_cast<uint8_t>(i), static_cast<uint8_t>(i >> 8)};
    return std::fwrite(lead, 1, 4, file) == 4 && WriteBuildingInfo(file, info) &&
                   std::fwrite(index, 1, 2, file) == 2
               ? 1
               : 0;
}

int ShellBuilding::DrawCell(int cellX, int cellY, int cellLevel, int anchorX, int anchorY, int unitLevel,
                            int direction, int stage) {
    return inner ? inner->DrawCell(cellX, cellY, cellLevel, anchorX, anchorY, unitLevel, direction, stage)
                 : 0;
}
void ShellBuilding::PlaceOnMap(int x, int y, int direction, UnitBaseClass* unit) {
    if (inner)
        inner->PlaceOnMap(x, y, direction, unit);
}
void ShellBuilding::RemoveFromMap(int x, int y, UnitBaseClass* unit, int rubble) {
    if (inner)
        inner->RemoveFromMap(x, y, unit, rubble);
}
LPDIRECTDRAWSURFACE ShellBuilding::Draw2Surface(int direction) {
    return inner ? inner->Draw2Surface(direction) : nullptr;
}
int ShellBuilding::GetSpriteRect(RECT* rect, int stage, int viewDirection, int zoomLevel) {
    return inner ? inner->GetSpriteRect(rect, stage, viewDirection, zoomLevel) : 0;
}
int ShellBuilding::GetCellHeight(int x, int y, int flag) {
    return inner ? inner->GetCellHeight(x, y, flag) : 0;
}
int ShellBuilding::GetTopHeight() {
    return inner ? inner->GetTopHeight() : 0;
}
int ShellBuilding::IsEmptyAt(int x, int y, int height, int direction) {
    return inner ? inner->IsEmptyAt(x, y, height, direction) : 0;
}
int ShellBuilding::IsCustomBuilding() {
    return 1;
}
