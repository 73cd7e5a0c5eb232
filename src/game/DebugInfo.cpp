/*
 * Prints rows of white text on black from the top-left of the device context, reading the game's
 * globals afresh on each call. Each row is formatted into one shared buffer and handed to a small
 * lambda that prints it and moves down, so the order of the calls is the order on screen. Where
 * the mouse has no map cell or demand cell, a blank or a NULL row takes the place, and the rows
 * below do not shift. The font, colours and alignment set on the context are left in place for the
 * caller.
 */
#include "game/DebugInfo.h"

#include "game/MainApp.h"
#include "game/commands/ToolState.h"
#include "platform/MsgPool.h"
#include "platform/graphics/Display.h"
#include "platform/memory/Pool.h"
#include "simulation/CityLevel.h"
#include "simulation/development/DevelopManager.h"
#include "simulation/economy/CensusSeries.h"
#include "simulation/economy/MapAction.h"
#include "simulation/events/EventManager.h"
#include "transport/transit/TransPath.h"
#include "transport/vehicles/AirDUnitClass.h"
#include "transport/vehicles/CarDUnitClass.h"
#include "transport/vehicles/EffectDUnitClass.h"
#include "transport/vehicles/TrainDUnitClass.h"
#include "world/CensusData.h"
#include "world/CityState.h"
#include "world/buildings/BuildingUnitClass.h"
#include "world/mapview/MapView.h"
#include "world/units/ConnectionUnitClass.h"
#include "world/units/MapUnit.h"
#include "world/units/NodeUnitClass.h"
#include "world/units/SectionUnitClass.h"
#include "world/units/StationUnitClass.h"

#include <cstdio>
#include <cstring>

namespace {

// Pixels from one row's top to the next: the third row starts at y = 26.
constexpr int kLineGap = 13;
const char* const kMonths[12] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                 "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};

// The pool stores its free count, so the number in use is the capacity less that: 1000 slots with
// 990 free give 10.
int Used(const Pool& p) {
    return static_cast<int>(p.capacity - p.freeCount);
}
int Free(const Pool& p) {
    return static_cast<int>(p.freeCount);
}

// The current figure of a census series. Column 0 serves the plain series; kCounts is read with
// explicit columns further down.
float Series(int s, int column = 0) {
    return Census.values[s][column];
}

} // namespace

void DrawDebugInfo(const MainApp& game, HDC dc, float frameRate, float cycleRate) {
    const SimulationCycle& cycle = game.cycle;
    if (!dc)
        return;
    SelectObject(dc, UiFont);
    // Opaque mode fills the box behind each character with the background colour, which keeps the
    // text readable over whatever the screen shows.
    SetBkMode(dc, OPAQUE);
    SetBkColor(dc, 0x000000);
    SetTextColor(dc, 0xFFFFFF);
    SetTextAlign(dc, TA_LEFT | TA_TOP);
    int y = 0;
    char text[512];
    // Takes snprintf's result. That is the length the full text would have had, which can exceed
    // the buffer when a row is cut off, so the printed length is measured with strlen instead.
    // Zero or a negative result prints nothing but still moves down one row.
    const auto line = [&](int n) {
        if (n > 0)
            TextOutA(dc, 0, y, text, static_cast<int>(std::strlen(text)));
        y += kLineGap;
    };
    // The date counts days in years of 360 and months of 30, from 1900. GameDate 1000 gives 1000 /
    // 360 = 2, so 1902, and 1000 / 30 = 33, 33 % 12 = 9, so OCT.
    line(std::snprintf(text, sizeof text,
                       "FrameRate:%2.2f  CycleRate:%2.2f  CycleCount:%d  CycleState:%s  Date:[%d %s]  "
                       "[DataSize:%d]  [MsgPool:%u/%u]  MFLNum:%d  Sound[%d:%.2f]  EventSlot:%d",
                       frameRate, cycleRate, static_cast<int>(cycle.CycleCount),
                       SimulationCycle::StageName(cycle.CycleState), static_cast<int>(GameDate / 360 + 1900),
                       kMonths[(GameDate / 30) % 12], 24, TheMsgPool.GetPendingCount(), MsgPool::kCapacity,
                       static_cast<int>(TheEventManager.noticeBits), static_cast<int>(GameSpeed),
                       static_cast<double>(Series(series::kMood)), TheEventManager.QueuedCount()));
    const POINT cell = MouseCell;
    if (const _MapUnit* c = TheMapView.Cell(cell.x, cell.y)) {
        // The vitality array is stored row by row: on a map 200 wide, cell (5,3) is entry 3 * 200
        // + 5 = 605.
        const int index = cell.y * TheMapView.width + cell.x;
        const int state = c->At(18);
        // The unit and the movers are shown as raw words in two 16-bit halves, so 0x0A1B2C3D
        // prints as 0A1B:2C3D. Bits above the low 32 are not shown.
        const uintptr_t word = c->unit;
        const uintptr_t movers = reinterpret_cast<uintptr_t>(c->movers);
        // Two of the cell's bytes hold a pair of figures each. Byte 12 keeps one in its low two
        // bits and the other above them: 14 prints as 2 and 3. Byte 17 keeps one in each half, the
        // upper in steps of 32: 0x53 prints as 3 and 160. Vitality is read as signed, and a state
        // outside the five names prints as a question mark.
        line(std::snprintf(
            text, sizeof text,
            "MapInfo:連接[%d] 便利[%d] 發展[%d] 密度[%d] 活力[%d] 地價[%d] 聚集[%d] 污染[%d] "
            "Wait[%s:%d] 日期[%d] 資源[%X] UNIT[%04X:%04X] DUnit[%04X:%04X]",
            c->At(12) & 3, c->At(12) >> 2, c->At(13), c->At(14),
            static_cast<int8_t>(TheMapView.vitality[index]), c->At(16), c->At(17) & 15, (c->At(17) >> 4) * 32,
            state >= 0 && state < 5 ? DevelopManager::StateNames[state] : "?", c->At(19), c->At(20), c->At(1),
            static_cast<unsigned>((word >> 16) & 0xFFFF), static_cast<unsigned>(word & 0xFFFF),
            static_cast<unsigned>((movers >> 16) & 0xFFFF), static_cast<unsigned>(movers & 0xFFFF)));
    } else {
        // Keeps the row's place empty while the mouse is off the map.
        line(0);
    }
    // Zeroed first so that the row has defined figures even if the conversion writes none.
    float wx = 0, wy = 0;
    TheMapView.ScreenToWorld(MousePoint.x, MousePoint.y, &wx, &wy);
    line(std::snprintf(
        text, sizeof text,
        "Map:%2d,%2d  LMap:%2d,%2d  Offset:%2d,%2d  MousePos:%d,%d  World:%.2f,%.2f  DrawPos:%d,%d  "
        "BI[%d]=>[%d]",
        static_cast<int>(cell.x), static_cast<int>(cell.y), TheMapView.centerX, TheMapView.centerY,
        static_cast<int>(PendingScroll.x), static_cast<int>(PendingScroll.y), static_cast<int>(MousePoint.x),
        static_cast<int>(MousePoint.y), static_cast<double>(wx), static_cast<double>(wy),
        static_cast<int>(MousePoint.x), static_cast<int>(MousePoint.y), SelectedBuildingKind, CommandState));
    // Each pair is the slots in use, then the free ones in brackets; together they make the pool's
    // capacity. The fixed width of five keeps the columns from jumping as counts change.
    line(std::snprintf(text, sizeof text,
                       "Pool=>%5d[%5d]:Node %5d[%5d]:Building %5d[%5d](%5d):Station %5d[%5d]:Section "
                       "%5d[%5d]:Connection %5d[%5d]:Track",
                       Used(NodeUnitPool), Free(NodeUnitPool), Used(BuildingUnitPool), Free(BuildingUnitPool),
                       Used(StationUnitPool), Free(StationUnitPool), Used(StationUnitPool),
                       Used(SectionUnitPool), Free(SectionUnitPool), Used(ConnectionUnitPool),
                       Free(ConnectionUnitPool), Used(LockDataPool), Free(LockDataPool)));
    line(std::snprintf(text, sizeof text,
                       "Pool=>%5d[%5d]:Effect %5d[%5d]:NullEffect %5d[%5d]:Air %5d[%5d]:Car %5d[%5d]:Train "
                       "%5d[%5d]:Lock %5d[%5d]:Stop",
                       Used(EffectDUnitPool), Free(EffectDUnitPool), Used(NullEffectDUnitPool),
                       Free(NullEffectDUnitPool), Used(AirDUnitPool), Free(AirDUnitPool), Used(CarDUnitPool),
                       Free(CarDUnitPool), Used(TrainDUnitPool), Free(TrainDUnitPool), Used(LockDataPool),
                       Free(LockDataPool), Used(StopDataPool), Free(StopDataPool)));
    const MapAction& a = TheMapAction;
    if (MapActionCell* d = TheMapAction.CellAtTile(cell.x, cell.y)) {
        // Tile coordinates are divided down to demand-cell coordinates. The Index figure counts
        // those cells row by row: with a side of 10, cell (3,2) is 3 + 10 * 2 = 23.
        const int cx = cell.x / MapAction::kCellTiles, cy = cell.y / MapAction::kCellTiles;
        line(std::snprintf(
            text, sizeof text,
            "MapAction[%d:%d]=>%+5.0f:Worker  %+5.0f:Consumer  %+5.0f:Immigrant  %+5.0f:Invest  "
            "%hd:Value  %hd:Flag  %d:Index",
            cx, cy, static_cast<double>(d->Average[0]), static_cast<double>(d->Average[1]),
            static_cast<double>(d->Average[2]), static_cast<double>(d->Average[3]),
            static_cast<short>(d->Value), static_cast<short>(d->flags), cx + a.side * cy));
    } else {
        line(std::snprintf(text, sizeof text, "NULL"));
    }
    // The two rates are scaled by 10000 because the format prints no decimals: 0.0125 shows as
    // 125.
    line(std::snprintf(text, sizeof text,
                       "TotalProduce=>%+7d:Worker %+7d:Consumer %+7d:Immigrant %+7d:Invest (%d,%d,%d) "
                       "繁榮度:%7.0f 工業化:%7.0f",
                       static_cast<int>(a.NetDemand[0]), static_cast<int>(a.NetDemand[1]),
                       static_cast<int>(a.NetDemand[2]), static_cast<int>(a.NetDemand[3]), a.activeList.count,
                       static_cast<int>(a.completedCycles), a.ringIndex,
                       static_cast<double>(a.ImmigrationRate * 10000.0f),
                       static_cast<double>(a.InvestmentRate * 10000.0f)));
    // In the school and hospital pairs, S is the places needed and R the places there are.
    line(std::snprintf(
        text, sizeof text,
        "統計=>總人口數(%7.0f) 工作人口(%7.0f/%7.0f) 工作需求(%7.0f/%7.0f) 消費人口(%7.0f/%7.0f) "
        "消費需求(%7.0f/%7.0f) 就學人口(S%7.0f/R%7.0f) 就醫人口(S%7.0f/R%7.0f)",
        static_cast<double>(Series(series::kPopulation)),
        static_cast<double>(Series(series::kWorkersToPlace)),
        static_cast<double>(Series(series::kWorkerSurplus)),
        static_cast<double>(Series(series::kJobsOffered)), static_cast<double>(Series(series::kJobSurplus)),
        static_cast<double>(Series(series::kConsumersToPlace)),
        static_cast<double>(Series(series::kConsumerSurplus)),
        static_cast<double>(Series(series::kShopCapacity)), static_cast<double>(Series(series::kShopSurplus)),
        static_cast<double>(Series(series::kSchoolPlacesNeeded)),
        static_cast<double>(Series(series::kSchoolPlaces)),
        static_cast<double>(Series(series::kHospitalPlacesNeeded)),
        static_cast<double>(Series(series::kHospitalPlaces))));
    // The counts of the last whole development pass: the area, the three zones, leisure and public land.
    const float area = Series(series::kCounts, series::kCityArea);
    // A part's percentage of the city area, 50 of 250 giving 20.0. Without an area it gives 0
    // instead of dividing by zero.
    const auto share = [area](float part) {
        return static_cast<double>(area > 0 ? 100.0f * part / area : 0.0f);
    };
    const float res = Series(series::kCounts, 1), com = Series(series::kCounts, 2),
                ind = Series(series::kCounts, 3);
    const float leisure = Series(series::kCounts, 4), pub = Series(series::kCounts, 9);
    // The level appears twice, in decimal and in hexadecimal: 26 prints as 26,1A.
    line(std::snprintf(
        text, sizeof text,
        "等級(%d,%lX) 城市總面積(%5.0f/%5.0f)公頃 開發面積(%5.0f:%5.0f:%5.0f)公頃 "
        "開發比例(%.1f%%:%.1f%%:%.1f%%) 休閒面積(%5.0f公頃:%.1f%%) 公共面積(%5.0f公頃:%.1f%%)  "
        "(F%7.0f/P%7.0f)",
        TheCityLevel.level, static_cast<unsigned long>(TheCityLevel.level), static_cast<double>(area),
        static_cast<double>(Series(series::kCounts, series::kZoned)), static_cast<double>(res),
        static_cast<double>(com), static_cast<double>(ind), share(res), share(com), share(ind),
        static_cast<double>(leisure), share(leisure), static_cast<double>(pub), share(pub),
        static_cast<double>(Series(series::kFunds)), static_cast<double>(Series(series::kPopulation))));
    // The name is read up to its terminator and cut to the buffer if too long.
    line(std::snprintf(text, sizeof text, "DebugString : %s", game.CityName));
    line(std::snprintf(text, sizeof text, "DebugValue : %d", static_cast<int>(MoversPaused)));
    line(std::snprintf(text, sizeof text, "Space1 : %u", static_cast<unsigned>(PlaceDirection)));
}
