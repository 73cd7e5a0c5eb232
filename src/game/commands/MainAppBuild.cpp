// The build command processor: the release action the mouse left is carried out on the next frame
// with the chosen tool, the units are made through their pools, the cost is booked and the network
// refreshed. A refused action (a blocked preview, a full pool) books nothing.
#include "game/GameWorldSetup.h"
#include "game/MainApp.h"
#include "game/commands/NetworkRefresh.h"
#include "game/commands/RoadLaying.h"
#include "game/commands/ToolState.h"
#include "game/dialogs/NameInputDialog.h"
#include "game/overview/PanelMap.h"
#include "game/panel/CommandPanel.h"
#include "platform/DebugLog.h"
#include "platform/MsgPool.h"
#include "platform/graphics/Draw.h"
#include "simulation/events/EventManager.h"
#include "simulation/mood/CitizenMood.h"
#include "transport/network/Bridge.h"
#include "transport/network/ConnectionKinds.h"
#include "transport/transit/DispatchList.h"
#include "transport/transit/RebuildMemo.h"
#include "transport/transit/StationCatalogue.h"
#include "transport/transit/TransPath.h"
#include "ui/controls/TextLabel.h"
#include "world/CensusData.h"
#include "world/buildings/BuildingCatalogue.h"
#include "world/buildings/BuildingType.h"
#include "world/buildings/BuildingUnitClass.h"
#include "world/buildings/ModuleBuilding.h"
#include "world/buildings/ShellBuilding.h"
#include "world/buildings/SiteEditorSeams.h"
#include "world/mapview/MapView.h"
#include "world/units/ConnectionUnitClass.h"
#include "world/units/NodeUnitClass.h"
#include "world/units/PortUnitClass.h"
#include "world/units/SectionUnitClass.h"
#include "world/units/StationTypes.h"
#include "world/units/StationUnitClass.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int kConstructionSeries = 41;
constexpr int kTransitSpendingSeries = 40;
constexpr uint8_t kZoneCodes[10] = {0, 1, 2, 3, 9, 7, 8, 13, 12, 4};
constexpr int kTerrainKinds[3] = {2, 1, 3};
constexpr int kNameLength = 15;

// Books whatever BuildCost.cost holds at the moment of the call, so its place in each action
// matters: the area tools charge before they paint, removal charges after RemoveNode.
void ChargeCost() {
    Census.values[kConstructionSeries][0] += static_cast<float>(BuildCost.cost);
}

// The overview painted again at once: what was just built shows there without waiting for a move.
void RedrawOverview() {
    if (GamePanelMap)
        GamePanelMap->Draw();
}

// The end of an action whose tool does not stay on. Stops and road kind 4 return before it,
// because going idle here would end their continuous preview.
void CommonEnd() {
    RedrawOverview();
    PendingScroll = POINT{0, 0};
    FootprintWidth = FootprintHeight = 1;
    MouseAction = kMouseIdle;
}

// The object a naming click names: the unit of the cell, or for a node chain its station.
UnitBaseClass* UnitOnCell(POINT cell) {
    return UnitOfWord(TheMapView.GetUnit(cell.x, cell.y));
}

// A building is named only when the editor made it.
bool IsEditorBuilding(UnitBaseClass* unit) {
    // The cast is unchecked, so the caller must already know that the unit is a building.
    auto* building = static_cast<BuildingUnitClass*>(unit);
    return building->buildingType && building->buildingType->kind == BuildingType::Module;
}

} // namespace

// Works through MouseAction once per call. The release states are set by OnLButtonUp, and each
// release handler has to leave its state again before it returns, or the same action would be
// carried out once more on the next frame.
void MainApp::CommandProcessor() {
    switch (MouseAction) {
    case kMouseIdle:
    case kMouseLine:
    case kMouseArea:
    case kMouseObject:
    case kMouseContinuous:
        EdgeScroll();
        break;
    case kReleaseLine:
        ReleaseLineAction();
        break;
    case kReleaseArea:
        ReleaseAreaAction();
        break;
    case kReleaseObject:
        ReleaseObjectAction();
        break;
    case kMouseIncident:
        // The incident starts at the pressed cell while the button is still down: its release
        // leaves nothing to do.
        MouseAction = kMouseIdle;
        // A refused incident keeps the tool, so the player can press on another cell. Only a
        // started one drops back to state 1 and resets the panel.
        if (TheEventManager.CreateAccident(DownCell.x, DownCell.y, static_cast<int>(SelectedIncident)) == 1) {
            CommandState = 1;
            if (GameCommandPanel)
                GameCommandPanel->Reset();
            SetCursor(9, 0);
        }
        break;
    default:
        break;
    }
}

void MainApp::ReleaseLineAction() {
    PendingScroll = POINT{0, 0};
    switch (CommandState) {
    case 6: {
        // The stop tool stays on after each stop.
        MouseAction = kMouseContinuous;
        auto* stop = static_cast<StopType*>(SelectedStopType());
        if (!stop || !TheEventManager.CheckStationLimit(stop->GetCategory()))
            return;
        // The release cell is probed afresh, and its answer replaces the preview's PlacementOk.
        // The probe also fills the corner and PlaceDirection that the station is built with.
        StationCorner first, second;
        PlacementOk =
            static_cast<uint32_t>(stop->ProbeEntrance(UpCell.x, UpCell.y, &first, &second, &PlaceDirection));
        if (PlacementOk != 1)
            return;
        auto* station = new StationUnitClass(first.x, first.y, 0, PlaceDirection, stop);
        PendingScroll = POINT{0, 0};
        // Units come from a pool, so new can give null here when the pool is full.
        if (!station) {
            PlacementOk = 0;
            DebugLog("Stop[%d,%d]: no station unit left\n", static_cast<int>(first.x),
                     static_cast<int>(first.y));
            return;
        }
        RedrawOverview();
        // A station that matches the memo of a removed one opens the name dialog with the offer to
        // restore it. Otherwise only stops of category 2 ask for a name. The memo is cleared in
        // both cases, so it can serve just the next station built.
        if (TheRebuildMemo.Matches(station))
            CreateNamedObject(station, 1);
        else if (stop->GetCategory() == 2)
            CreateNamedObject(station, 0);
        TheRebuildMemo.Clear();
        return;
    }
    case 8:
        // A blocked preview never reaches SetRoads. Its answer then overwrites PlacementOk, and
        // the cost is booked only when the road was really laid.
        if (PlacementOk == 1) {
            PlacementOk = static_cast<uint32_t>(SetRoads(cycle, DownCell.x, DownCell.y, UpCell.x, UpCell.y));
            if (PlacementOk == 1)
                ChargeCost();
        }
        if (SelectedRoadKind == 4) {
            MouseAction = kMouseContinuous;
            return;
        }
        break;
    case 15:
        if (PlacementOk == 1)
            BuildBridge();
        break;
    default:
        break;
    }
    CommonEnd();
}

// Builds the selected bridge across the span found at the release cell, then joins both ends to
// what lies there. Nothing is booked until the section exists, so an exhausted pool costs the
// player nothing.
void MainApp::BuildBridge() {
    Bridge* bridge = SelectedBridgeType();
    if (!bridge)
        return;
    MouseAction = kMouseIdle;
    DebugLog("COMMAND_BRIDGE..");
    POINT a, b;
    TheMapView.FindBridgeSpan(UpCell.x, UpCell.y, bridge->width, &a, &b);
    // The two ends of the span can come in either order, so they are sorted before the margin is
    // cut. With direction type 2 a span from (10, 4) to (20, 8) keeps rows 5 to 7; otherwise the
    // outer columns go instead.
    POINT low{std::min(a.x, b.x), std::min(a.y, b.y)}, high{std::max(a.x, b.x), std::max(a.y, b.y)};
    // The span holds a margin lane on either side of the deck: the bridge is the lanes between.
    if (CalcDirTypeXY(a.x, a.y, b.x, b.y, nullptr) == 2)
        ++low.y, --high.y;
    else
        ++low.x, --high.x;
    TheMapView.ClipRect(&low, &high);
    DebugLog("NewSection..");
    SectionUnitClass* section = SectionUnitClass::Create(low.x, low.y, 0, high.x, high.y, bridge, -1, 0);
    if (!section) {
        DebugLog("no section left\n");
        return;
    }
    ChargeCost();
    // The running cost goes into transit spending as well. Removal takes its own running figure
    // off the same series.
    Census.values[kTransitSpendingSeries][0] += static_cast<float>(BuildCost.running);
    DebugLog("NewConnection..");
    // Each end starts as a joint of one tile, which FindJoint may move or widen through the two
    // pointers. An end with nothing to join gets no connection, and the bridge still stands.
    for (POINT end : {low, high}) {
        uint32_t first = PackTile(end.x, end.y), last = first;
        if (UnitBaseClass* joined = TerminalKindInstance.FindJoint(end.x, end.y, &first, &last))
            ConnectionUnitClass::Create(TileX(first), TileY(first), TileX(last), TileY(last), joined, section,
                                        &TerminalKindInstance);
    }
    DebugLog("CheckType..");
    // Only the network the bridge belongs to is refreshed; a bridge of another kind needs neither
    // pass here.
    if (bridge->kind == WayTypeBase::kRoadBridge)
        TerminalResearch(cycle);
    else if (bridge->kind == WayTypeBase::kRailBridge)
        PruneEdgeTracks(cycle);
    AddMood(0.05f);
    DebugLog("OK\n");
}

// Applies the area tools to the rectangle between the pressed and the released cell. PlacementOk
// is not consulted, since the area preview does not set it.
void MainApp::ReleaseAreaAction() {
    PendingScroll = POINT{0, 0};
    const int x1 = DownCell.x, y1 = DownCell.y, x2 = UpCell.x, y2 = UpCell.y;
    switch (CommandState) {
    case 9:
        ChargeCost();
        // Zero is taken out first because the other branch subtracts one. A value such as 0x0305
        // is split in two: (773 - 1) % 16 gives 4 and the high byte gives 3.
        if (SelectedLayer == 0)
            TheMapView.SetLayerRect(3, x1, y1, x2, y2, 0, 0);
        else
            TheMapView.SetLayerRect(1, x1, y1, x2, y2, static_cast<int>((SelectedLayer - 1) % 16),
                                    static_cast<int>(SelectedLayer >> 8));
        break;
    case 11:
        // The bound protects the ten-entry table, and a selection beyond it is neither charged nor
        // painted. Selection 5, for example, writes code 7.
        if (SelectedZone <= 9) {
            ChargeCost();
            TheMapView.SetInfoRect(x1, y1, x2, y2, kZoneCodes[SelectedZone], 0);
        }
        break;
    case 12:
        // Selections 0, 1 and 2 become terrain kinds 2, 1 and 3; a larger one costs nothing and
        // changes nothing.
        if (SelectedTerrain <= 2) {
            ChargeCost();
            TheMapView.SetTerrainRect(kTerrainKinds[SelectedTerrain], x1, y1, x2, y2, 0);
        }
        break;
    case 13:
        if (TraceLabel)
            TraceLabel->Printf("RemoveType=%d", static_cast<int>(RemoveType));
        // The removal comes before the booking and before both network passes, which have to see
        // the map without the removed pieces. The rectangle is not tied to one network, so roads
        // and tracks are both gone over.
        RemoveNode(x1, y1, x2, y2, static_cast<int>(RemoveType), 0);
        ChargeCost();
        Census.values[kTransitSpendingSeries][0] -= static_cast<float>(BuildCost.running);
        TerminalResearch(cycle);
        PruneEdgeTracks(cycle);
        break;
    case 19:
        // Naming uses the release cell alone, however far the mouse was dragged. It builds nothing
        // and so returns without CommonEnd.
        MouseAction = kMouseIdle;
        if (UnitBaseClass* unit = UnitOnCell(UpCell))
            CreateNamedObject(unit, 0);
        return;
    default:
        break;
    }
    CommonEnd();
}

// Places stations, airports and buildings where the button was let go. The mouse goes idle first,
// so no early exit can leave the release pending, and PlacementOk still holds the answer of the
// last preview.
void MainApp::ReleaseObjectAction() {
    MouseAction = kMouseIdle;
    if (PlacementOk != 1) {
        PendingScroll = POINT{0, 0};
        return;
    }
    POINT cell;
    TheMapView.ScreenToCell(UpPoint.x, UpPoint.y, &cell);
    // The mouse points at the rightmost column of the footprint, while units are placed by their
    // leftmost one. With width 3 and the mouse on column 20 the unit starts at 18, the same column
    // the preview used.
    cell.x += 1 - FootprintWidth;
    switch (CommandState) {
    case 5: {
        StationTypeBase* type = SelectedAirportType();
        if (!type || !TheEventManager.CheckAirportLimit(type->GetCategory()))
            break;
        auto* port = new PortUnitClass(cell.x, cell.y, 0, PlaceDirection, type);
        if (!port)
            break;
        RedrawOverview();
        CreateNamedObject(port, 0);
        // The port only raises the flags here; the transit graph is refreshed when the cycle
        // closes.
        cycle.NetworkChanged = 1;
        cycle.TerminalsChanged = 1;
        AddMood(0.1f);
        break;
    }
    case 4: {
        StationTypeBase* type = SelectedStationType();
        if (!type || !TheEventManager.CheckStationLimit(type->GetCategory()))
            break;
        // A high-speed station is recognised by the name of its building, so a type without a
        // building counts as an ordinary one.
        const bool bullet =
            type->GetBuildingType() && IsBulletStationName(type->GetBuildingType()->info.name);
        // One high-speed station per city; its lines run beside where the player let go.
        if (bullet && !CheckBulletStation(cycle, UpCell, PlaceDirection))
            break;
        auto* station = new StationUnitClass(cell.x, cell.y, 0, PlaceDirection, type);
        if (!station)
            break;
        RedrawOverview();
        CreateNamedObject(station, TheRebuildMemo.Matches(station) ? 1 : 0);
        TheRebuildMemo.Clear();
        // The path needs the finished unit, so it comes last, after the check above has passed and
        // the pool has given a station.
        if (bullet)
            CreateBulletPath(station, PlaceDirection);
        break;
    }
    case 3:
        // Kinds from 0 up are entries of the catalogue, and -1 means the site editor. An index
        // past the catalogue gives no inner type and so no building.
        if (SelectedBuildingKind >= 0) {
            BuildingType* inner = SelectedBuildingKind < static_cast<int32_t>(GameBuildings.types.size())
                                      ? GameBuildings.types[static_cast<size_t>(SelectedBuildingKind)]
                                      : nullptr;
            auto* unit = inner ? static_cast<BuildingUnitClass*>(
                                     CreateShellBuilding(cell.x, cell.y, PlaceDirection, inner))
                               : nullptr;
            if (unit) {
                // The dispatcher gets the middle tile of the building, rounded down: corners (10,
                // 20) and (13, 23) give (11, 21).
                TilePoint16 a{0, 0}, b{0, 0};
                unit->GetArea(&a, &b);
                BuildingInfo info{};
                unit->buildingType->GetInfo(&info, kInfoCategory | kInfoGrade);
                TheDispatchList.DispatchFromBuilding(
                    ServicePost{unit, info.category, info.grade, (a.x + b.x) / 2, (a.y + b.y) / 2});
            }
        } else if (SelectedBuildingKind == -1) {
            EditReservedSite(UpCell.x, UpCell.y);
        }
        break;
    default:
        break;
    }
    PendingScroll = POINT{0, 0};
}

// Opens the site editor on the connected area around a cell and hands its result to
// ModifyBuilding. The area's array belongs to this method from the moment it is selected, so each
// later exit has to free it.
void MainApp::EditReservedSite(int x, int y) {
    // Packs x into the low half and y into the high half: (5, 3) becomes 0x00030005. Passing it as
    // both corners tests this single cell.
    const uint32_t corner = static_cast<uint32_t>(x & 0xFFFF) | static_cast<uint32_t>(y & 0xFFFF) << 16;
    if (TheMapView.HasAccidentInRect(corner, corner))
        return;
    uint8_t* reserve = TheMapView.SelectConnectedArea(x, y);
    if (!reserve) {
        // No area could be selected, so the player gets notice 17 through the message pool and
        // there is no array to free.
        TheMsgPool.Send(MsgPool::kCommand, this, this, kNoticeCommand, 17);
        return;
    }
    const _MapUnit* cell = TheMapView.Cell(x, y);
    UnitBaseClass* object = cell ? UnitOfWord(cell->unit) : nullptr;
    // A building that did not come from the editor cannot be edited, so the array is given back
    // and the site stays as it is.
    if (object && object->type == UnitBaseClass::Building &&
        static_cast<BuildingUnitClass*>(object)->buildingType->kind != BuildingType::Module) {
        delete[] reserve;
        return;
    }
    // Kept for ModifyBuilding, which subtracts it from the coordinates in `site`. The editor
    // receives `site` by pointer and may change it.
    SiteOrigin = POINT{TheAreaSelection.column, TheAreaSelection.row};
    uint32_t result = 0;
    int32_t site[2] = {x, y};
    // Without an editor the result stays 0, and ModifyBuilding then returns at once.
    if (TheSiteEditorSeams.run)
        TheSiteEditorSeams.run(&result, site, reserve, TheAreaSelection.width, TheAreaSelection.height);
    DebugLog("delete ReserveArray[%p] ", static_cast<void*>(reserve));
    delete[] reserve;
    DebugLog("OK!\n");
    ModifyBuilding(result, site[0], site[1], object);
    DebugLog("ReloadBuilding OK!\n");
}

void MainApp::ModifyBuilding(uint32_t result, int x, int y, UnitBaseClass* object) {
    // Both results put up a new building; 2 also removes the one standing on the site. Any other
    // value leaves the map alone.
    if (result != 1 && result != 2)
        return;
    int slot = 0;
    // Finds the first free slot. The bound is tested before the entry is read, so a full table
    // ends with slot equal to kCustomBuildingSlots.
    while (slot < kCustomBuildingSlots && CustomBuildingTable[slot])
        ++slot;
    // The old building stays until its replacement exists: a full table or an unreadable description
    // leaves the site as it was.
    if (slot == kCustomBuildingSlots) {
        DebugLog("ModifyBuilding: no custom building slot left\n");
        return;
    }
    auto* type = ModuleBuilding::New("temp", "Temp", 1);
    if (!type)
        return;
    // The type is not in the table yet, so a failed read can simply delete it.
    if (!type->readOk) {
        DebugLog("ModifyBuilding: Temp\\temp.mdl not read\n");
        delete type;
        return;
    }
    if (result == 2 && object && object->type == UnitBaseClass::Building) {
        object->Remove(object);
        DebugLog("ModifyBuilding(Release) ");
    }
    CustomBuildingTable[slot] = type;
    DebugLog("Create BuildingType-%s [%X] ", type->info.name, slot);
    // Stage 0: the player built it in the editor, so it stands finished (a public building is never
    // handed to the construction growth that would raise a rising one).
    auto* unit = new BuildingUnitClass(x - SiteOrigin.x, y - SiteOrigin.y, 0, 0, type, 0);
    if (!unit) {
        // The type was entered in the table before the unit was made. It has to leave the table
        // before it is deleted, or the slot would keep a dangling pointer and count as taken.
        CustomBuildingTable[slot] = nullptr;
        delete type;
        DebugLog("no building unit left\n");
        return;
    }
    DebugLog("Create BuildingUnit OK! [%X]\n", slot);
    PendingScroll = POINT{0, 0};
}

// Wraps a catalogue type in a shell type of its own, which takes a custom building slot, and
// stands a unit of it on the map. Null means that the table was full, the cell lay off the map,
// there was no inner type or the unit pool was empty.
UnitBaseClass* MainApp::CreateShellBuilding(int x, int y, int direction, BuildingType* inner) {
    int slot = 0;
    while (slot < kCustomBuildingSlots && CustomBuildingTable[slot])
        ++slot;
    const _MapUnit* cell = TheMapView.Cell(x, y);
    if (slot == kCustomBuildingSlots || !cell || !inner)
        return nullptr;
    // Only the low four bits of the cell's value are passed on: 0x27 gives 7.
    auto* shell = new ShellBuilding(inner, cell->At(3) & 0x0F, 0);
    CustomBuildingTable[slot] = shell;
    DebugLog("Create ShellBuildingType-%s [%X] ", shell->info.name, slot);
    auto* unit = new BuildingUnitClass(x, y, 0, direction, shell, 0);
    if (!unit) {
        // Without a unit the type would be a custom building standing nowhere.
        CustomBuildingTable[slot] = nullptr;
        delete shell;
        DebugLog("no building unit left\n");
        return nullptr;
    }
    DebugLog("Create BuildingUnit OK! [%X]\n", slot);
    PendingScroll = POINT{0, 0};
    CreateNamedObject(unit, 0);
    return unit;
}

// Asks for a name for a station, a port, a node chain's station or an editor building, and returns
// silently for anything else. The dialog is given the buffer to edit: for stations and ports the
// unit's own name, for a building a local copy.
void MainApp::CreateNamedObject(UnitBaseClass* object, int offerRestore) {
    if (!object)
        return;
    char* name = nullptr;
    StationUnitClass* station = nullptr;
    BuildingInfo info{};
    BuildingType* custom = nullptr;
    switch (object->type) {
    case UnitBaseClass::Building:
        if (!IsEditorBuilding(object))
            return;
        custom = static_cast<BuildingUnitClass*>(object)->buildingType;
        custom->GetInfo(&info, kInfoName);
        name = info.name;
        break;
    case UnitBaseClass::Station:
        station = static_cast<StationUnitClass*>(object);
        name = station->name;
        break;
    case UnitBaseClass::Port:
        name = static_cast<PortUnitClass*>(object)->name;
        break;
    case UnitBaseClass::Node:
        // Walks the chain until a node holds a station; the first one found is the one named. A
        // chain that holds none opens no dialog.
        for (NodeUnitClass* n = static_cast<NodeUnitClass*>(object); n && !station; n = n->next)
            if (UnitBaseClass* held = UnitOfWord(n->held); held && held->type == UnitBaseClass::Station)
                station = static_cast<StationUnitClass*>(held);
        if (!station)
            return;
        name = station->name;
        break;
    default:
        return;
    }
    auto* dialog = new NameInputDialog(name, NameInputDialog::kGameResultId, this, kNameLength, offerRestore);
    dialog->Run();
    // Read before the dialog is deleted, since the choice is stored in it.
    const bool restore = dialog->RestoreChosen == 1;
    delete dialog;
    if (restore && station)
        TheRebuildMemo.Restore(station);
    // Puts the copied name back into the building type; without this the edit would be lost with
    // `info`.
    if (custom)
        custom->SetInfo(&info, kInfoName);
    if (TheMapView.UnitNameFlag == 1)
        PendingScroll = POINT{0, 0};
}
