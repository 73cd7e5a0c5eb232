/*
 * Carries a station from its slot in the pool, through placing or loading, to its removal. The
 * kind supplies the drawing, footprint, map cells and building type, and a station without one
 * answers with fallback values. Work of other systems, such as track layouts, land marks and
 * transport lines, goes through the function pointers in TheStationHooks, each tested before it is
 * called. Placing obtains the layout first, then writes the map and counts the building; the
 * destructor releases the layout and takes the count back, while the map cells are cleared by
 * Remove, before it deletes.
 */
#include "world/units/StationUnitClass.h"

#include "host/StringTable.h"
#include "platform/DebugLog.h"
#include "world/GameFile.h"
#include "world/buildings/BuildingType.h"
#include "world/mapview/MapView.h"
#include "world/units/StationTypes.h"

#include <cstring>

Pool StationUnitPool(1000, sizeof(StationUnitClass), alignof(StationUnitClass));

int32_t StationCoverageTable[3][3] = {{8, 10, 4}, {10, 12, 5}, {12, 15, 6}};

StationHooks TheStationHooks{};

namespace {

constexpr UINT kTrainNameId = 1021;
constexpr UINT kRapidNameId = 1022;
constexpr UINT kBusNameId = 1023;

// The text of the string table, or the same text built in when the table lacks it.
void NameBySlot(char* out, UINT id, const void* record) {
    char format[64] = {};
    // A table text without %d would give stations of one category the same name, so it is passed
    // over as if it were missing. Slot 7 with the built-in train text gives 火車7站.
    if (LoadStringA(nullptr, id, format, sizeof format) <= 0 || !std::strstr(format, "%d")) {
        const char* builtIn = id == kTrainNameId ? "火車%d站" : id == kRapidNameId ? "捷運%d站" : "公車%d站";
        std::snprintf(format, sizeof format, "%s", builtIn);
    }
    char text[64];
    std::snprintf(text, sizeof text, format, static_cast<int>(Pool::IndexOf(record)));
    CopyBig5Name(out, StationUnitClass::kNameSize, text);
}

// Low byte first whatever the host's own order: 0x0102 is stored as 02 01.
void PutU16(uint8_t* p, unsigned v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
unsigned GetU16(const uint8_t* p) {
    // The result is 0 to 65535. Signed fields need a cast to int16_t at the caller, which turns
    // the bytes FF FF back into -1.
    return p[0] | p[1] << 8;
}

bool IsRailCategory(int category) {
    return category == StationTypeBase::kTrain || category == StationTypeBase::kRapidTransit;
}

} // namespace

StationUnitClass::StationUnitClass(int x, int y, int atLevel, int dir, StationTypeBase* entry)
    : UnitBaseClass(Station, x, y), kind(entry), direction(static_cast<uint8_t>(dir & 3)) {
    level = static_cast<int8_t>(atLevel);
    const int category = GetCategory();
    if (IsRailCategory(category)) {
        // The hook is handed the station itself, so position, level, kind and direction have to be
        // set before this call.
        if (TheStationHooks.newLayout)
            layout = TheStationHooks.newLayout(this);
        NameBySlot(name, category == StationTypeBase::kTrain ? kTrainNameId : kRapidNameId, this);
    } else {
        NameBySlot(name, kBusNameId, this);
        uint32_t code = 0;
        // When the map has a code for the cell, its bits 12 and 13 replace the direction argument:
        // 0x2000 >> 12 gives 2. Otherwise the masked argument stays.
        if (TheMapView.GetCode(x, y, &code) != 0)
            direction = static_cast<uint8_t>((code >> 12) & 3);
    }
    // Counted in only with a kind, and Detach counts out under the same condition, so the two have
    // to change together.
    if (kind) {
        kind->PlaceOnMap(x, y, dir, this);
        AppendBuilding(kind->GetBuildingType());
    }
    if (category != StationTypeBase::kBusStop && TheStationHooks.markArea)
        TheStationHooks.markArea(this);
    if (TheStationHooks.placed)
        TheStationHooks.placed(this);
}

StationUnitClass::StationUnitClass(int x, int y, int atLevel) : UnitBaseClass(Station, x, y) {
    level = static_cast<int8_t>(atLevel);
}

StationUnitClass::StationUnitClass(std::FILE* file, int version) : UnitBaseClass(Station, 0, 0) {
    Load(file, version);
    // The kind is known only once Load has run. The building is counted again here, but neither
    // markArea nor placed runs for a loaded station.
    if (kind)
        AppendBuilding(kind->GetBuildingType());
}

StationUnitClass::~StationUnitClass() {
    Detach();
}

// The order matters: lines and routes let go of the station while its layout still exists, then
// the layout is released and its pointer cleared. The building is taken out last, because the
// category and the building type both come from the kind.
void StationUnitClass::Detach() {
    const int category = GetCategory();
    if (IsRailCategory(category)) {
        if (TheStationHooks.leaveRailLines)
            TheStationHooks.leaveRailLines(this);
    } else if (TheStationHooks.leaveBusRoutes) {
        TheStationHooks.leaveBusRoutes(this);
    }
    if (layout && TheStationHooks.deleteLayout)
        TheStationHooks.deleteLayout(layout);
    layout = nullptr;
    if (!kind)
        return;
    if (category != StationTypeBase::kBusStop && TheStationHooks.recalcArea)
        TheStationHooks.recalcArea(this);
    RemoveBuilding(kind->GetBuildingType());
}

void* StationUnitClass::operator new(std::size_t) noexcept {
    return StationUnitPool.New();
}

void StationUnitClass::operator delete(void* record) noexcept {
    StationUnitPool.Delete(record);
}

void StationUnitClass::SaveRecord(uint8_t* r) const {
    // Bytes that no field writes are stored as zero rather than as leftovers of the caller's
    // buffer.
    std::memset(r, 0, kRecordSize);
    PutU16(r + 0, static_cast<uint16_t>(x));
    PutU16(r + 2, static_cast<uint16_t>(y));
    PutU16(r + 4, TheGameFile.ObjectToIndex(GameFile::kKind, kind));
    PutU16(r + 6, layout ? TheGameFile.ObjectToIndex(GameFile::kRailRoad, layout) : GameFile::kNone);
    // The name takes bytes 8 to 22, which leaves byte 23, the last of the record, for the
    // direction.
    CopyBig5Name(reinterpret_cast<char*>(r + 8), kNameSize, name);
    r[23] = direction;
}

bool StationUnitClass::LoadRecord(const uint8_t* r, size_t size) {
    if (size < kRecordSize) {
        DebugLog("LoadStation: record cut short\n");
        return false;
    }
    x = static_cast<int16_t>(GetU16(r + 0));
    y = static_cast<int16_t>(GetU16(r + 2));
    // The record has no field for the level, so a loaded station stands at level 0.
    level = 0;
    const uint16_t kindIndex = static_cast<uint16_t>(GetU16(r + 4));
    kind = kindIndex == GameFile::kNone
               ? nullptr
               : static_cast<StationTypeBase*>(TheGameFile.KindAt(CityFileKind::kStation, kindIndex));
    // Only station entries may stand behind a station's kind index.
    bool known = false;
    // The pointer is only compared here, not followed, since the cast above proves nothing about
    // the entry's real type. A null kind that matches no entry is logged only if the index was not
    // kNone.
    for (StationTypeBase* t : AllStationTypes())
        known = known || t == kind;
    if (!known) {
        if (kindIndex != GameFile::kNone && TheGameFile.KindsNeeded())
            DebugLog("LoadCB Error![Station:%u %s]\n", kindIndex, TheGameFile.SavedKindName(kindIndex));
        kind = nullptr;
    }
    const uint16_t layoutIndex = static_cast<uint16_t>(GetU16(r + 6));
    layout = nullptr;
    if (layoutIndex != GameFile::kNone) {
        // An index that finds nothing ends the load before the name and direction are read;
        // position and kind are already replaced by then.
        layout = static_cast<RailRoad*>(TheGameFile.IndexToObject(GameFile::kRailRoad, layoutIndex));
        if (!layout) {
            DebugLog("LoadStation: layout %u is not in the file\n", layoutIndex);
            return false;
        }
    }
    // The stored name is 15 bytes that need not end in a terminator.
    char stored[kNameSize + 1] = {};
    std::memcpy(stored, r + 8, kNameSize);
    CopyBig5Name(name, kNameSize, stored);
    direction = static_cast<uint8_t>(r[23] & 3);
    return true;
}

void StationUnitClass::Load(std::FILE* file, int) {
    uint8_t r[kRecordSize];
    // On a short read no field is touched, so a station under construction stays without a kind at
    // 0, 0.
    if (!file || std::fread(r, 1, sizeof r, file) != sizeof r) {
        DebugLog("LoadStation: record cut short\n");
        return;
    }
    LoadRecord(r, sizeof r);
}

void StationUnitClass::Save(std::FILE* file, int) {
    uint8_t r[kRecordSize];
    SaveRecord(r);
    std::fwrite(r, 1, sizeof r, file);
}

int32_t StationUnitClass::Draw(int cx, int cy, int height) {
    if (!kind)
        return -1;
    int v = 0;
    // Stays 0 unless there is both a layout and a hook that can be asked about this cell.
    if (layout && TheStationHooks.layoutEntryAt)
        v = TheStationHooks.layoutEntryAt(layout, cx, cy) ? 28 : 225;
    return kind->Draw(cx, cy, height, x, y, v, direction);
}

int StationUnitClass::GetCategory() const {
    return kind ? kind->GetCategory() : 0;
}

int StationUnitClass::GetXSize() const {
    return kind ? kind->GetXSize(direction) : 1;
}

int StationUnitClass::GetYSize() const {
    return kind ? kind->GetYSize(direction) : 1;
}

void StationUnitClass::GetArea(TilePoint16* first, TilePoint16* last) {
    if (first)
        *first = {x, y};
    // The last tile is inclusive: x 10 with a width of 3 gives 12.
    if (last)
        *last = {static_cast<int16_t>(x + GetXSize() - 1), static_cast<int16_t>(y + GetYSize() - 1)};
}

void StationUnitClass::Remove(UnitBaseClass* unit) {
    // Has to come first, while the station and its cells are still there to be remembered.
    if (TheStationHooks.remember)
        TheStationHooks.remember(this);
    if (kind)
        kind->RemoveFromMap(x, y, unit);
    // The unit may be this very station, so no member can be used after the delete. The type test
    // guards the cast, and the cast picks the destructor, which is not virtual.
    if (unit && unit->type == Station)
        delete static_cast<StationUnitClass*>(unit);
}

void StationUnitClass::RemoveFlagged(UnitBaseClass* unit) {
    Remove(unit);
}

int32_t StationUnitClass::CanShareCell(int cx, int cy, int atLevel) {
    BuildingType* type = kind ? kind->GetBuildingType() : nullptr;
    // The building type is asked in tiles counted from the station's own corner: cell 12 of a
    // station at x 10 is column 2.
    return type ? type->IsEmptyAt(cx - x, cy - y, atLevel, direction) : 0;
}

int32_t StationUnitClass::GetState() {
    return 0;
}

int StationUnitClass::ContainsTile(int tx, int ty) const {
    // The far edges are excluded, which agrees with the inclusive corners of GetArea.
    return tx >= x && ty >= y && tx < x + GetXSize() && ty < y + GetYSize() ? 1 : 0;
}

int StationUnitClass::GetServiceRadius(int force) const {
    int grade = 0;
    if (kind && kind->GetBuildingType()) {
        BuildingInfo info{};
        kind->GetBuildingType()->GetInfo(&info, kInfoGrade);
        // Building grades count from 1 and table rows from 0. A train station of grade 2 reads row
        // 1, column 0, which is 10 in the initial table; force 1 would read row 2. Bus stops use
        // fixed rows, so neither grade nor force changes their radius.
        grade = info.grade > 0 ? info.grade - 1 : 0;
    }
    if (force == 1)
        grade = 2;
    grade = grade < 0 ? 0 : grade > 2 ? 2 : grade;
    switch (GetCategory()) {
    case StationTypeBase::kTrain:
        return StationCoverageTable[grade][0];
    case StationTypeBase::kRapidTransit:
        return StationCoverageTable[grade][1];
    case StationTypeBase::kBusStopGrade3:
        return StationCoverageTable[2][2];
    case StationTypeBase::kBusStop:
        return StationCoverageTable[1][2];
    default:
        return 1;
    }
}

int StationUnitClass::IsHighSpeedStation() const {
    BuildingType* type = kind ? kind->GetBuildingType() : nullptr;
    if (!type)
        return 0;
    BuildingInfo info{};
    type->GetInfo(&info, kInfoName);
    static const char kHighSpeed[] = "高速鐵路車站";
    // Only the first 12 bytes are compared, so a name that goes on after them still matches.
    return std::memcmp(info.name, kHighSpeed, 12) == 0 ? 1 : 0;
}

uint16_t StationPoolIndex(const UnitBaseClass* station) {
    return station ? Pool::IndexOf(station) : Pool::None;
}

UnitBaseClass* StationAtPoolIndex(uint16_t index) {
    // The range is tested first, so GetAt is asked only for slots below the capacity. A free slot
    // holds no station and answers none.
    if (index >= StationUnitPool.capacity || StationUnitPool.IsFree(StationUnitPool.GetAt(index)))
        return nullptr;
    return static_cast<StationUnitClass*>(StationUnitPool.GetAt(index));
}
