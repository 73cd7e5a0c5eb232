/*
 * Turns a drag of the road tool into pieces on the map and refreshes the network afterwards.
 * SetRoads corrects the drag's end through AdjustRoadEnd, lays what SelectedRoadKind asks for and
 * then runs the refresh passes for that kind. CheckBulletStation works apart from the drag: it
 * searches the station pool and, when no high-speed station is found, has LayBulletTracks lay two
 * rails and refresh in the same way.
 */
#include "game/commands/RoadLaying.h"

#include "game/SimulationCycle.h"
#include "game/commands/NetworkRefresh.h"
#include "game/commands/ToolState.h"
#include "game/overview/PanelMap.h"
#include "platform/DebugLog.h"
#include "transport/network/ConnectionKinds.h"
#include "transport/network/Expressway.h"
#include "transport/network/Railway.h"
#include "ui/controls/TextLabel.h"
#include "world/buildings/BuildingType.h"
#include "world/mapview/MapView.h"
#include "world/units/ConnectionUnitClass.h"
#include "world/units/SectionUnitClass.h"
#include "world/units/StationTypes.h"
#include "world/units/StationUnitClass.h"

#include <cstdlib>
#include <cstring>

namespace {

constexpr const char* kBulletStationName = "高速鐵路車站";
// Counted in bytes, not characters: the whole name in a two-byte encoding such as Big5, its first
// four characters in UTF-8.
constexpr size_t kBulletNameBytes = 12;
constexpr int kBulletLevel = 2;

// With equal ends the result steps backwards: from 10 to 10 by 1 gives 9.
int32_t Toward(int32_t from, int32_t to, int32_t by) {
    // As the preview does: an end level with the start counts as lying before it.
    return to > from ? from + by : from - by;
}

void Trace(const char* text) {
    if (TraceLabel)
        TraceLabel->Printf("%s", text);
    DebugLog("%s", text);
}

} // namespace

void AdjustRoadEnd(uint32_t roadKind, int32_t* x1, int32_t* y1, int32_t* x2, int32_t* y2) {
    // Cells the piece takes beyond its first across its width: 0 for kinds 0 and 2, 1 for kinds 1
    // and 3.
    const int32_t o = RoadWidthClass(roadKind) - 1;
    const int32_t dx = std::abs(*x2 - *x1), dy = std::abs(*y2 - *y1);
    if (dx >= dy) {
        // Kind 0 dragged from (10, 10) to (16, 14) has dx 6 and dy 4; 3 < 4, so x2 becomes 14 and
        // the piece is a diagonal. Dragged to (16, 12) it fails the test, y2 falls back to 10 and
        // the piece is a straight row.
        if (dy > o && dx / 2 < dy)
            *x2 = Toward(*x1, *x2, o + dy);
        else
            *y2 = Toward(*y1, *y2, o);
        return;
    }
    if (dx > o && dy / 2 < dx) {
        *y2 = Toward(*y1, *y2, o + dx);
        // Kind 1 from (10, 10) to (14, 16) has dx 4, so y2 becomes 15, x1 moves out to 9 and x2 to
        // 15. The start changes here too, which is why it is passed by pointer.
        if (*x1 <= *x2)
            *x1 -= o, *x2 += o;
        else
            *x1 += o, *x2 -= o;
    } else {
        *x2 = Toward(*x1, *x2, o);
    }
}

int SetRoads(SimulationCycle& cycle, int downX, int downY, int upX, int upY) {
    int32_t x1 = downX, y1 = downY, x2 = upX, y2 = upY;
    // A ramp uses only the release cell, so its drag needs no correction.
    if (SelectedRoadKind != 4)
        AdjustRoadEnd(SelectedRoadKind, &x1, &y1, &x2, &y2);
    switch (SelectedRoadKind) {
    case 0:
    case 1:
        if (RoadElevation == 0)
            TheMapView.PlacePiece(x1, y1, x2, y2, -1);
        else if (!SectionUnitClass::Create(x1, y1, RoadElevation, x2, y2, &ExpresswayInstance, -1, 0))
            return 0;
        TerminalResearch(cycle);
        PruneEdgeTracks(cycle);
        break;
    case 2: {
        SectionUnitClass* rail =
            SectionUnitClass::Create(x1, y1, RoadElevation, x2, y2, &RailwayInstance, -1, 0);
        // Leaving here skips the crossings, which need the new rail, and the refresh.
        if (!rail)
            return 0;
        if (RoadElevation == 0)
            Railway::MakeLevelCrossings(rail);
        // Rails prune the edge tracks but, unlike the road kinds, do not retrace terminals.
        PruneEdgeTracks(cycle);
        break;
    }
    case 3:
        TheMapView.PlacePiece(x1, y1, x2, y2, -1);
        TerminalResearch(cycle);
        PruneEdgeTracks(cycle);
        break;
    case 4: {
        uint32_t first = PackTile(upX, upY), last = first;
        // The span starts as the release tile alone; FindJoint gets pointers to both ends and can
        // change them.
        UnitBaseClass* joined = RampKindInstance.FindJoint(upX, upY, &first, &last);
        if (joined && joined->type == UnitBaseClass::Section) {
            auto* section = static_cast<SectionUnitClass*>(joined);
            SectionUnitClass* rest = section->Split(first, last);
            // When Split hands back the section itself, that section is deleted before the ramp is
            // created on the span.
            if (rest == section)
                delete section;
            ConnectionUnitClass::Create(TileX(first), TileY(first), TileX(last), TileY(last), nullptr,
                                        nullptr, &RampKindInstance);
            TerminalResearch(cycle);
        }
        if (GamePanelMap)
            GamePanelMap->Draw();
        PendingScroll = POINT{0, 0};
        MouseAction = kMouseContinuous;
        Trace("CreateRampOK[SetRoads()]\n");
        break;
    }
    default:
        return 0;
    }
    return 1;
}

bool IsBulletStationName(const char* name) {
    return name && std::strncmp(name, kBulletStationName, kBulletNameBytes) == 0;
}

int HasBulletStation() {
    for (void* p = StationUnitPool.First(); p; p = StationUnitPool.Next()) {
        auto* station = static_cast<StationUnitClass*>(p);
        // Stations without a type, or whose type has no building, are passed over.
        if (station->kind && station->kind->GetBuildingType() &&
            IsBulletStationName(station->kind->GetBuildingType()->info.name))
            return 1;
    }
    return 0;
}

int CheckBulletStation(SimulationCycle& cycle, POINT cell, int direction) {
    // Call this before the new station enters the pool, or the search finds that station and no
    // tracks are laid.
    if (HasBulletStation())
        return 0;
    // Even directions give axis 0 (columns), directions 1 and 3 give axis 1 (rows).
    LayBulletTracks(cycle, cell, 2, direction % 2);
    return 1;
}

void LayBulletTracks(SimulationCycle& cycle, POINT cell, int offset, int axis) {
    const int w = TheMapView.width, h = TheMapView.height;
    // For cell (40, 50) and offset 2, axis 1 lays rows 52 and 53, and axis 0 lays columns 37 and
    // 38. The lines run from 1 to the size less 2, one cell short of each border.
    if (axis == 1)
        for (int row : {cell.y + offset, cell.y + offset + 1})
            SectionUnitClass::Create(1, row, kBulletLevel, w - 2, row, &HighSpeedRailwayInstance, -1, 0);
    else
        for (int column : {cell.x - offset - 1, cell.x - offset})
            SectionUnitClass::Create(column, 1, kBulletLevel, column, h - 2, &HighSpeedRailwayInstance, -1,
                                     0);
    if (TraceLabel)
        TraceLabel->Printf("TestBulletSection2 %d\n", axis);
    TerminalResearch(cycle);
    PruneEdgeTracks(cycle);
    if (GamePanelMap)
        GamePanelMap->Draw();
    PendingScroll = POINT{0, 0};
}
