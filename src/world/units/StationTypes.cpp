/*
 * Keeps the catalogue of station, airport and bus stop entries and puts their footprints into map
 * cells. Entries add themselves to one shared list when constructed and leave it when destroyed,
 * so the list order is the order of making. Placing, removing and drawing go to the building type
 * when there is one; otherwise a plain rectangle of cells or a cell outline stands in. Bus stops
 * can also probe for the single road beside them and turn that road towards the stop. The city
 * file's kind list is gathered from the same shared list.
 */
#include "world/units/StationTypes.h"

#include "world/buildings/BuildingType.h"
#include "world/buildings/ModuleBuilding.h"
#include "world/mapview/MapView.h"
#include "world/units/NodeUnitClass.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// Never destroyed: an entry held by an object of static storage (a catalogue alive when the process
// ends) erases itself after every function-local static made later is gone.
std::vector<StationTypeBase*>& Registry() {
    static auto* entries = new std::vector<StationTypeBase*>();
    return *entries;
}

constexpr int kStopOutlineColour = 137;

// The node of `word`'s chain that holds the unit, with the one before it.
bool FindInChain(uintptr_t word, uintptr_t unit, NodeUnitClass** node, NodeUnitClass** previous) {
    NodeUnitClass* before = nullptr;
    for (NodeUnitClass* n = NodeOfWord(word); n; before = n, n = n->next)
        if (n->held == unit) {
            *node = n;
            *previous = before;
            return true;
        }
    return false;
}

} // namespace

int CopyBig5Name(char* out, int size, const char* name) {
    if (!out || size <= 0)
        return 0;
    int n = 0;
    if (name)
        while (name[n] != 0) {
            // A byte above 160 starts a two-byte character unless the text ends right after it.
            // Stepping by whole characters means the cut never falls inside a pair: with size 4,
            // two letters and a pair keep only the 2 letters, as 2 + 2 exceeds 3.
            const int step = static_cast<uint8_t>(name[n]) > 160 && name[n + 1] != 0 ? 2 : 1;
            if (n + step > size - 1)
                break;
            n += step;
        }
    if (n > 0)
        std::memcpy(out, name, static_cast<size_t>(n));
    out[n] = 0;
    return n;
}

// Registration happens while the derived part is still unbuilt, so names and sizes can be read
// through the list only after construction ends.
StationTypeBase::StationTypeBase(uint8_t cat, BuildingType* type) : category(cat), buildingType(type) {
    Registry().push_back(this);
}

StationTypeBase::~StationTypeBase() {
    auto& r = Registry();
    // Removal keeps the order of the remaining entries, on which GatherStationKinds depends.
    r.erase(std::remove(r.begin(), r.end(), this), r.end());
}

int StationTypeBase::Draw(int, int, int, int, int, int, int) {
    return 0;
}
void StationTypeBase::PlaceOnMap(int, int, int, UnitBaseClass*) {}
void StationTypeBase::RemoveFromMap(int, int, UnitBaseClass*) {}
uint8_t* StationTypeBase::BuildTrackMask(int) {
    return nullptr;
}
const char* StationTypeBase::GetName() const {
    return "";
}
const char* StationTypeBase::GetLayoutName() const {
    return "";
}

// Cells off the map are skipped. An entry whose sizes are still 0 writes nothing.
void StationTypeBase::PlaceRectangle(int x, int y, UnitBaseClass* unit) const {
    for (int cy = y; cy < y + YSize; ++cy)
        for (int cx = x; cx < x + XSize; ++cx)
            if (_MapUnit* cell = TheMapView.Cell(cx, cy)) {
                cell->unit = WordOfUnit(unit);
                TheMapView.NoteUnitAt(cell);
            }
}

// Undoes a placement even if other units have since joined the cell. A cell that holds the unit
// directly is emptied; where the unit sits in a chain of nodes, only its node is taken out. Cells
// without the unit stay as they are.
void StationTypeBase::ClearRectangle(int x, int y, UnitBaseClass* unit) const {
    const uintptr_t word = WordOfUnit(unit);
    for (int cy = y; cy < y + YSize; ++cy)
        for (int cx = x; cx < x + XSize; ++cx) {
            _MapUnit* cell = TheMapView.Cell(cx, cy);
            if (!cell)
                continue;
            NodeUnitClass *node = nullptr, *previous = nullptr;
            if (cell->unit == word) {
                cell->unit = 0;
                TheMapView.NoteUnitAt(cell);
            } else if (FindInChain(cell->unit, word, &node, &previous)) {
                // The node is unlinked before it is deleted, so the chain does not keep a pointer
                // to freed memory.
                node->RemoveUnit(previous, NodeOfWord(cell->unit));
                delete node;
            }
        }
}

StationType::StationType(const char* entryName, BuildingType* type) : StationType(kTrain, entryName, type) {}

StationType::StationType(uint8_t cat, const char* entryName, BuildingType* type)
    : StationTypeBase(cat, type) {
    CopyBig5Name(name, kNameSize, entryName);
    // The layout name keeps its ".rut" whole: the stem is cut first when the two do not fit.
    char stem[kNameSize];
    // The stem gets at most 25 bytes, and 25 + 4 for the extension + 1 for the terminator is
    // exactly the 30 of kNameSize. A 29-byte name is cut here, at a character boundary.
    CopyBig5Name(stem, kNameSize - 4, name);
    std::snprintf(layoutName, sizeof layoutName, "%.25s.rut", stem);
    if (!buildingType) {
        buildingType = ModuleBuilding::New(name);
        // Ownership is taken only of a type made here; one passed in stays with its owner. If none
        // could be made, the sizes remain 0.
        ownsType = buildingType ? 1 : 0;
    }
    if (buildingType) {
        XSize = buildingType->GetXSize(0);
        YSize = buildingType->GetYSize(0);
    }
}

// `ownsType` is set only when the constructor made the type itself, so a type passed in by the
// caller is not deleted here.
StationType::~StationType() {
    if (ownsType)
        delete buildingType;
}

int StationType::Draw(int x, int y, int level, int anchorX, int anchorY, int colour, int direction) {
    if (buildingType)
        return buildingType->DrawCell(x, y, level, anchorX, anchorY, 0, direction, 0);
    TheMapView.DrawCellOutline(nullptr, x, y, colour);
    return 0;
}

void StationType::PlaceOnMap(int x, int y, int direction, UnitBaseClass* unit) {
    if (buildingType)
        buildingType->PlaceOnMap(x, y, direction, unit);
    else
        PlaceRectangle(x, y, unit);
}

void StationType::RemoveFromMap(int x, int y, UnitBaseClass* unit) {
    if (buildingType)
        buildingType->RemoveFromMap(x, y, unit, 0);
    else
        ClearRectangle(x, y, unit);
}

// The side of 1 or 2 is a fallback that the building type's own footprint replaces.
StopType::StopType(BuildingType* type, uint8_t cat) : StationTypeBase(cat, type) {
    const int side = cat == kBusStop ? 1 : 2;
    XSize = YSize = side;
    if (buildingType) {
        XSize = buildingType->GetXSize(0);
        YSize = buildingType->GetYSize(0);
    }
}

int StopType::Draw(int x, int y, int level, int anchorX, int anchorY, int, int direction) {
    if (buildingType)
        return buildingType->DrawCell(x, y, level, anchorX, anchorY, 0, direction, 0);
    TheMapView.DrawCellOutline(nullptr, x, y, kStopOutlineColour);
    return 0;
}

// The clicked cell must be empty and becomes the footprint cell that touches the road. Only this
// cell and its four neighbours are looked at.
int StopType::ProbeEntrance(int x, int y, StationCorner* first, StationCorner* second,
                            uint16_t* direction) const {
    if (TheMapView.GetCode(x, y, nullptr) != 0)
        return 0;
    static constexpr int kNeighbour[4][2] = {{-1, 0}, {0, -1}, {1, 0}, {0, 1}};
    int found = -1;
    for (int d = 0; d < 4; ++d)
        if (TheMapView.GetCode(x + kNeighbour[d][0], y + kNeighbour[d][1], nullptr) == 3) {
            // A second road makes the direction ambiguous, so the probe gives up.
            if (found >= 0)
                return 0;
            found = d;
        }
    if (found < 0)
        return 0;
    // The footprint grows away from the road. For a 2 x 2 stop clicked at (10,10) with the road at
    // (11,10), direction 2 gives the corners (9,10) and (10,11); directions 0 and 1 grow towards
    // larger x and y.
    StationCorner a{x, y}, b{x, y};
    switch (found) {
    case 2:
        a.x += 1 - XSize;
        b.y += YSize - 1;
        break;
    case 3:
        b.x += XSize - 1;
        a.y += 1 - YSize;
        break;
    default:
        b.x += XSize - 1;
        b.y += YSize - 1;
        break;
    }
    if (first)
        *first = a;
    if (second)
        *second = b;
    if (direction)
        *direction = static_cast<uint16_t>(found);
    return 1;
}

// Steps from the footprint's first corner to the road side, and so finds the cell ProbeEntrance
// matched: a 2 x 2 stop at (9,10) with direction 2 gives (11,10). The width is the side that faces
// the road, and only the low two bits of the direction count.
void StopType::EntranceCell(int x, int y, int direction, int* ex, int* ey, int* axis, int* width) const {
    switch (direction & 3) {
    case 0:
        *ex = x - 1, *ey = y, *width = YSize, *axis = 2;
        break;
    case 1:
        *ex = x, *ey = y - 1, *width = XSize, *axis = 1;
        break;
    case 2:
        *ex = x + XSize, *ey = y, *width = YSize, *axis = 2;
        break;
    default:
        *ex = x, *ey = y + YSize, *width = XSize, *axis = 1;
        break;
    }
}

void StopType::PlaceOnMap(int x, int y, int direction, UnitBaseClass* unit) {
    if (buildingType)
        buildingType->PlaceOnMap(x, y, direction, unit);
    else
        PlaceRectangle(x, y, unit);
    // The footprint is already down when the road is examined. A road that already runs on the
    // wanted axis (bits 12-13 of its code) is left alone, and the width is held to 1..3, so a stop
    // with a 4-cell side asks for 3.
    int ex, ey, axis, width;
    EntranceCell(x, y, direction, &ex, &ey, &axis, &width);
    uint32_t code = 0;
    // The road in front turns towards the stop with the stop's width. Laid by the road rules, a
    // road passing the stop's face becomes a junction there rather than being cut.
    if (TheMapView.GetCode(ex, ey, &code) == 3 && static_cast<int>((code >> 12) & 3) != axis &&
        TheMapView.IsCellCode(TheMapView.GetUnit(ex, ey)))
        TheMapView.PlaceRoadCell(ex, ey, axis, std::clamp(width, 1, 3), 0, 1);
}

// Only the footprint is taken back; the road cell that placing turned is not touched.
void StopType::RemoveFromMap(int x, int y, UnitBaseClass* unit) {
    if (buildingType)
        buildingType->RemoveFromMap(x, y, unit, 0);
    else
        ClearRectangle(x, y, unit);
}

StopType2::StopType2(BuildingType* type) : StopType(type, kBusStop) {}

// Overrides the base to leave out its last step: the road in front keeps its axis and width.
void StopType2::PlaceOnMap(int x, int y, int direction, UnitBaseClass* unit) {
    if (buildingType)
        buildingType->PlaceOnMap(x, y, direction, unit);
    else
        PlaceRectangle(x, y, unit);
}

void StopType2::RemoveFromMap(int x, int y, UnitBaseClass* unit) {
    if (buildingType)
        buildingType->RemoveFromMap(x, y, unit, 0);
    else
        ClearRectangle(x, y, unit);
}

// This is the live list, so making or destroying an entry while walking it invalidates the walk.
const std::vector<StationTypeBase*>& AllStationTypes() {
    return Registry();
}

void GatherStationKinds(std::vector<CityFileKind>* kinds) {
    constexpr int kStopKinds = 3;
    int stops = 0;
    for (StationTypeBase* t : Registry()) {
        const char* name = nullptr;
        // The cast also matches StopType2, which derives from StopType. Stops are tested first
        // because their own GetName is empty and they would otherwise be left out.
        if (dynamic_cast<StopType*>(t)) {
            // The count goes on past three, but later stops get no name and are not added. Which
            // stops are listed therefore depends on the order in which they were made.
            if (stops++ < kStopKinds)
                name = GameFile::BusStopKindName(t);
        } else if (t->GetName()[0]) {
            name = t->GetName();
        }
        if (name)
            kinds->push_back({t, name, CityFileKind::kStation});
    }
}
