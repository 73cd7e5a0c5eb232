/*
 * Keeps one building standing on the map and ties it to its type, to the census and to the land
 * development hooks. A new building writes itself into the map cells through its type, is counted
 * in, and then gets its development marks; one read from a city record is only counted in. From
 * then on most calls turn the stored position, direction and stage into arguments for the type.
 * Taking a building away has a fixed order: the cells first, then the unit, whose destructor
 * counts it out, and last a custom type. A building without a type answers with neutral values.
 */
#include "world/buildings/BuildingUnitClass.h"

#include "platform/DebugLog.h"
#include "platform/StartupObjects.h"
#include "platform/graphics/Projection.h"
#include "world/CensusData.h"
#include "world/DevelopSeams.h"
#include "world/GameFile.h"
#include "world/buildings/BuildingType.h"
#include "world/mapview/MapView.h"
#include "world/units/NodeUnitClass.h"

#include <algorithm>

// The game speed chosen at the start of a city; 0 while the map is only being laid out.

Pool BuildingUnitPool(25000, sizeof(BuildingUnitClass), alignof(BuildingUnitClass));

// The direction is masked to 0 to 3 before the body runs, so a dir of 5 is stored as 1. PlaceOnMap
// gets that stored value, which later lets removal walk the same turned footprint.
BuildingUnitClass::BuildingUnitClass(int x, int y, int level, int dir, BuildingType* type, int buildStage)
    : UnitBaseClass(Building, x, y), direction(static_cast<uint8_t>(dir & 3)), buildingType(type) {
    this->level = static_cast<int8_t>(level);
    if (type)
        type->PlaceOnMap(x, y, direction, this);
    state = 0;
    // Stage 0 means finished, so a negative buildStage makes a finished building.
    stage = static_cast<uint32_t>(std::max(0, buildStage));
    completionDate = GameDate;
    AppendBuilding(type);
    if (TheDevelopSeams.addServiceCoverage)
        TheDevelopSeams.addServiceCoverage(this);
    // The record starts zeroed. Without a type it therefore has zone 0 and category 0, and the
    // code below takes the zone 0 branch.
    BuildingInfo record{};
    if (type)
        type->GetInfo(&record, kInfoAll);
    infoType = record.type;
    InitVehicles(record);
    if (record.zone == 0) {
        // Zone 0 buildings mark their area at once. Others get development states only while a
        // game is running and the building is still rising: state 3 with wait 60 on the anchor
        // cell, state 4 with wait 0 on the rest.
        if (TheDevelopSeams.markObjectArea)
            TheDevelopSeams.markObjectArea(this);
    } else if (StartGameSpeed != 0 && stage != 0)
        SetDevelopState(3, 4, 60, 0);
}

// Nothing is placed or counted here, and buildingType stays null, so the destructor has nothing to
// undo.
BuildingUnitClass::BuildingUnitClass(int x, int y, int level) : UnitBaseClass(Building, x, y) {
    this->level = static_cast<int8_t>(level);
    completionDate = GameDate;
}

BuildingUnitClass::BuildingUnitClass(std::FILE* file, int version) : UnitBaseClass(Building, 0, 0) {
    // Load overwrites the 0, 0 position given to the base and sets buildingType, so it must run
    // before the census call and the vehicle count.
    Load(file, version);
    AppendBuilding(buildingType);
    BuildingInfo record{};
    if (buildingType)
        buildingType->GetInfo(&record, kInfoAll);
    infoType = record.type;
    InitVehicles(record);
}

void BuildingUnitClass::InitVehicles(const BuildingInfo& record) {
    const bool service = record.category == kCategoryHospital || record.category == kCategoryPolice ||
                         record.category == kCategoryFire;
    vehiclesAvailable = service ? kServiceVehicles : 0;
}

// The map cells are not cleared here. Remove and RemoveFlagged detach the unit first; deleting a
// placed building directly would leave cells that still name it.
BuildingUnitClass::~BuildingUnitClass() {
    // A building whose type was never found was never counted in.
    if (!buildingType)
        return;
    if (TheDevelopSeams.removeServiceCoverage)
        TheDevelopSeams.removeServiceCoverage(this);
    if (TheDevelopSeams.recalcObjectArea)
        TheDevelopSeams.recalcObjectArea(this);
    RemoveBuilding(buildingType);
}

// Because this is noexcept, a new expression tests the pointer before constructing. Callers must
// test it as well.
void* BuildingUnitClass::operator new(std::size_t) noexcept {
    return BuildingUnitPool.New();
}

void BuildingUnitClass::operator delete(void* record) noexcept {
    BuildingUnitPool.Delete(record);
}

// The ten bytes are x and y (two each, low byte first), level, direction, stage with the custom
// flag, the type index (two bytes) and state. Save writes the same layout.
void BuildingUnitClass::Load(std::FILE* file, int) {
    uint8_t b[kRecordBytes];
    // Cleared before reading, so a record cut short leaves a building without a type, which the
    // destructor does not count out.
    buildingType = nullptr;
    if (!file || std::fread(b, 1, sizeof(b), file) != sizeof(b)) {
        DebugLog("LoadBuilding: record cut short\n");
        loaded = false;
        return;
    }
    loaded = true;
    x = static_cast<int16_t>(b[0] | (b[1] << 8));
    y = static_cast<int16_t>(b[2] | (b[3] << 8));
    level = static_cast<int8_t>(b[4]);
    direction = static_cast<uint8_t>(b[5] & 3);
    // The low seven bits are the stage and the top bit picks the list the index belongs to: 0x83
    // is stage 3 of a custom building, 0x03 is stage 3 of a catalogue kind.
    stage = b[6] & 0x7F;
    const int list = b[6] & 0x80 ? GameFile::kCustomBuilding : GameFile::kKind;
    const uint16_t index = static_cast<uint16_t>(b[7] | (b[8] << 8));
    // A kind index must name a building type, not whatever other kind stands at that index.
    buildingType = static_cast<BuildingType*>(list == GameFile::kKind
                                                  ? TheGameFile.KindAt(CityFileKind::kBuilding, index)
                                                  : TheGameFile.IndexToObject(list, index));
    // An unknown type is not a failed load: the record was read whole, so loaded stays true and
    // the building goes on without a type.
    if (!buildingType && TheGameFile.KindsNeeded())
        DebugLog("LoadCB Error![%d:%d %s]\n", list, index,
                 list == GameFile::kKind ? TheGameFile.SavedKindName(index) : "");
    state = b[9];
    completionDate = GameDate;
}

void BuildingUnitClass::Save(std::FILE* file, int) {
    const bool custom = buildingType && buildingType->IsCustomBuilding();
    const uint16_t index =
        TheGameFile.ObjectToIndex(custom ? GameFile::kCustomBuilding : GameFile::kKind, buildingType);
    // A stage the byte cannot hold is kept as the highest it can: the building is still rising.
    const uint8_t stageBits = static_cast<uint8_t>(std::min<uint32_t>(stage, 0x7F));
    // Coordinates are made unsigned before the shift, so negative ones keep their bit pattern: 300
    // is written as 0x2C 0x01 and -1 as 0xFF 0xFF. Only the low byte of state is kept.
    const uint8_t b[kRecordBytes] = {static_cast<uint8_t>(x),
                                     static_cast<uint8_t>(static_cast<uint16_t>(x) >> 8),
                                     static_cast<uint8_t>(y),
                                     static_cast<uint8_t>(static_cast<uint16_t>(y) >> 8),
                                     static_cast<uint8_t>(level),
                                     direction,
                                     static_cast<uint8_t>((custom ? 0x80 : 0) | stageBits),
                                     static_cast<uint8_t>(index),
                                     static_cast<uint8_t>(index >> 8),
                                     static_cast<uint8_t>(state)};
    std::fwrite(b, 1, sizeof(b), file);
}

int32_t BuildingUnitClass::Draw(int cx, int cy, int height) {
    if (!buildingType)
        return -1;
    return buildingType->DrawCell(cx, cy, height, x, y, level, direction, static_cast<int>(stage));
}

bool BuildingUnitClass::CellReach(int, int, int height, const POINT& ground, RECT* out) {
    // A building under construction draws its site, which is not bounded here.
    return buildingType && stage == 0 && buildingType->CellReach(ground, height, level, direction, out);
}

// Both corners are inclusive. A building at (10, 20) whose turned footprint is 3 by 2 ends at (12,
// 21). Without a type, last is left as it was.
void BuildingUnitClass::GetArea(TilePoint16* first, TilePoint16* last) {
    if (first)
        *first = {x, y};
    if (buildingType && last)
        *last = {static_cast<int16_t>(x + buildingType->GetXSize(direction) - 1),
                 static_cast<int16_t>(y + buildingType->GetYSize(direction) - 1)};
}

// A building without a type has no footprint to take away: any cell that still names it lets it go.
void BuildingUnitClass::Detach(UnitBaseClass* unit, int rubble) {
    if (buildingType) {
        buildingType->RemoveFromMap(x, y, unit, rubble);
        return;
    }
    // With no type there is no size to go by, so the whole map is searched. A cell either holds
    // the unit's word directly or leads to a list of nodes, one of which may hold it.
    const uintptr_t word = WordOfUnit(unit);
    for (int cy = 0; cy < TheMapView.height; ++cy)
        for (int cx = 0; cx < TheMapView.width; ++cx) {
            _MapUnit* cell = TheMapView.Cell(cx, cy);
            if (cell->unit == word) {
                cell->unit = 0;
                TheMapView.NoteUnitAt(cell);
            } else if (NodeUnitClass* first = NodeOfWord(cell->unit)) {
                NodeUnitClass* previous = nullptr;
                for (NodeUnitClass* node = first; node; previous = node, node = node->next)
                    if (node->held == word) {
                        node->RemoveUnit(previous, first);
                        delete node;
                        // The node has just been deleted, so the loop must not go on to read its
                        // next pointer.
                        break;
                    }
            }
        }
}

// The type and its custom flag are copied first because unit may be this very object, gone after
// the delete. The custom type goes last, since the unit's destructor still uses it. It dies with
// this building, so no second building may share it.
void BuildingUnitClass::Remove(UnitBaseClass* unit) {
    BuildingType* type = buildingType;
    const bool custom = type && type->IsCustomBuilding();
    Detach(unit, 0);
    if (unit && unit->type == Building)
        delete static_cast<BuildingUnitClass*>(unit);
    if (custom)
        DeleteCustomBuilding(type);
}

// Follows the same order as Remove, but asks the type to leave rubble. A building without a type
// ignores that request.
void BuildingUnitClass::RemoveFlagged(UnitBaseClass* unit) {
    BuildingType* type = buildingType;
    const bool custom = type && type->IsCustomBuilding();
    Detach(unit, 1);
    if (unit && unit->type == Building)
        delete static_cast<BuildingUnitClass*>(unit);
    if (custom)
        DeleteCustomBuilding(type);
}

int32_t BuildingUnitClass::CanShareCell(int cx, int cy, int atLevel) {
    if (!buildingType)
        return 0;
    return buildingType->IsEmptyAt(cx - x, cy - y, atLevel, direction);
}

int32_t BuildingUnitClass::GetState() {
    return static_cast<int32_t>(state);
}

// A flag of 1 measures the finished building whatever its stage. GetSpriteRect fills the rectangle
// from the combined turn, for example view 3 and direction 2 give 1, and GetScreenRect then works
// on that same rectangle. Without a type it is left untouched.
int BuildingUnitClass::GetScreenRect(RECT* rect, int flag) {
    if (!buildingType || !rect)
        return 0;
    buildingType->GetSpriteRect(rect, flag == 1 ? 0 : static_cast<int>(stage), (ViewRotation + direction) % 4,
                                ZoomLevel);
    buildingType->GetScreenRect(rect, x, y, direction, ViewRotation, ZoomScale);
    return 0;
}

int BuildingUnitClass::StepConstruction() {
    // With a top height of 100, stage 1 (40) and stage 2 (80) move on, while stage 3 (120) ends
    // the work and drops to 0. A call at stage 0 also falls through and sets the completion date
    // again.
    if (buildingType && stage != 0 && static_cast<int>(stage * kStageHeight) < buildingType->GetTopHeight()) {
        ++stage;
        return 1;
    }
    stage = 0;
    completionDate = GameDate;
    return 0;
}

void BuildingUnitClass::GetInfo(BuildingInfo* out, int mask) {
    if (buildingType)
        buildingType->GetInfo(out, mask);
}

void BuildingUnitClass::SetDevelopState(int anchorState, int cellState, int anchorWait, int cellWait) {
    if (!buildingType)
        return;
    const int w = buildingType->GetXSize(direction), h = buildingType->GetYSize(direction);
    for (int cy = y; cy < y + h; ++cy)
        for (int cx = x; cx < x + w; ++cx) {
            TilePointU16 b;
            buildingType->RotatePoint(&b, cx - x, cy - y, direction);
            // A negative height marks a hole in the footprint, whose cell keeps its own state.
            // Flag 1 lets a cell with nothing but ground count too.
            if (buildingType->GetCellHeight(b.x, b.y, 1) >= 0)
                TheMapView.SetDevelopState(cx, cy, cellState, cellWait);
        }
    // The anchor lies inside the footprint, so its state is written after the loop, which would
    // otherwise overwrite it.
    TilePoint16 a;
    GetAnchor(&a);
    TheMapView.SetDevelopState(a.x, a.y, anchorState, anchorWait);
}

void BuildingUnitClass::GetAnchor(TilePoint16* out) {
    TilePointU16 p{static_cast<uint16_t>(x), static_cast<uint16_t>(y)};
    if (buildingType)
        buildingType->AddAnchorOffset(&p, direction);
    *out = {static_cast<int16_t>(p.x), static_cast<int16_t>(p.y)};
}

void BuildingUnitClass::ApplySurfaceAt(int a, int b) {
    if (buildingType)
        buildingType->ApplySurfaceAt(a, b, x, y, direction);
}

int BuildingUnitClass::IsCustomBuilding() {
    return buildingType ? buildingType->IsCustomBuilding() : 0;
}

const char* BuildingUnitClass::GetName() {
    return buildingType ? buildingType->info.name : "";
}

// Only a type found in the table is deleted. A null or unlisted one is just logged, and the
// emptied slot can be told from a used one by its null.
void DeleteCustomBuilding(BuildingType* type) {
    DebugLog("DeleteCustomBuilding[%p]...", static_cast<void*>(type));
    for (int i = 0; i < kCustomBuildingSlots; ++i)
        if (type && CustomBuildingTable[i] == type) {
            delete type;
            CustomBuildingTable[i] = nullptr;
            DebugLog("[Index:%d]OK\n", i);
            return;
        }
    DebugLog("Not Found\n");
}
