/*
 * Puts railway sections into the map's cells. PlaceOnMap walks the section's rectangle or diagonal
 * band and hands each cell to PlaceCell, which writes the section's word there. The high-speed
 * railway shares this placing and differs in what IsHighSpeed answers.
 */
#include "transport/Railway.h"

#include "platform/DebugLog.h"
#include "transport/Expressway.h"
#include "world/MapView.h"
#include "world/SectionUnitClass.h"

Railway RailwayInstance;
HighSpeedRailway HighSpeedRailwayInstance;

const char* const kExpresswayKindName = "快速道路";
const char* const kRailwayKindName = "鐵路";
const char* const kHighSpeedRailwayKindName = "高速鐵路";

Railway::Railway() : WayType(kRailway) {}

int Railway::IsRail() {
    return 1;
}

int HighSpeedRailway::IsHighSpeed() {
    return 1;
}

void Railway::PlaceOnMap(uint32_t first, uint32_t last, SectionUnitClass* s, SectionUnitClass* mark,
                         uintptr_t) {
    if (!s)
        return;
    const int dir = s->GetDirType();
    if (dir == 1 || dir == 2) {
        for (int y = TileY(first); y <= TileY(last); ++y)
            for (int x = TileX(first); x <= TileX(last); ++x)
                PlaceCell(x, y, s, mark);
    } else if (dir == 3 || dir == 4) {
        Expressway::ForBandCells(TileX(first), TileY(first), TileX(last), TileY(last), 1, 0, dir,
                                 [&](int x, int y) { PlaceCell(x, y, s, mark); });
    } else {
        DebugLog("fail direction\n");
    }
}

int Railway::PlaceCell(int x, int y, SectionUnitClass* s, SectionUnitClass*) {
    _MapUnit* cell = TheMapView.Cell(x, y);
    if (!cell)
        return 0;
    const uintptr_t word = cell->unit;
    // A cell that already holds this section is left alone, so a second visit does not chain it
    // twice.
    if (word == WordOfUnit(s))
        return 0;
    // An empty cell, or a cell code without bit 0x4000, is overwritten; whatever else is there
    // stays and the section is chained to it.
    if (word == 0 || (MapView::IsCellCode(word) && (word & 0x4000) == 0))
        cell->unit = WordOfUnit(s);
    else
        ChainIntoCell(x, y, s);
    MarkWayCell(x, y);
    return 0;
}
