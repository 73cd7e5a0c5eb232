// The city's economy grid: the map cut into cells of 10 x 10 tiles, each tallying, for four demand
// kinds, what its tiles offer (Capacity) and still have to send (Outstanding). The development pass
// tallies every zoned tile; the matching moves the outstanding amounts between cells as packets; the
// period step folds each cycle into running averages; the monthly close books the city's finances
// into the census. One global object for the whole program; a new or loaded city resets it.
//
// The grid is 50 x 50 cells for a map up to 500 x 500 tiles; a larger map gets a square grid that
// covers its longer side (up to 100 x 100 cells for the largest map, 1000 x 1000), so every tile
// belongs to a cell.
#pragma once

#include "platform/memory/PointBag.h"
#include "platform/memory/PointSlot.h"
#include "transport/transit/StopPackets.h"

#include <cstdint>

struct _MapUnit;

enum DemandKind { kWorker = 0, kConsumer = 1, kImmigrant = 2, kInvest = 3 };
extern const char* const DemandKindNames[4];
extern const uint8_t DemandKindFlags[4];

// One economy cell. From the exchange's record: capacity (Capacity), outstanding (Outstanding) and
// flags (Flag: the kinds still outstanding, and 0x10 while a stop holds the cell's amount).
struct MapActionCell : DemandCell {
    float Delta[4] = {};           // Outstanding - Capacity at the last period step
    float Average[4] = {};         // running average of Delta over up to 10 cycles
    float PrevCapacity[4] = {};    // kinds 0 and 1 as at the last city-wide total
    float PrevOutstanding[4] = {}; // likewise
    uint8_t FillCursor[4] = {};    // start tile (0..99) of the job and shop fills
    uint8_t HomeCursor[4] = {};    // start tile of the worker and consumer home fills
    uint16_t Value = 0;            // highest land value of the period's tiles, 0 without any
};

class MapAction : public DemandGrid {
public:
    // The grid's side for a map up to 500 x 500, and for the largest map.
    static constexpr int kGridSide = 50;
    static constexpr int kMaxSide = 100;
    static constexpr int kCellTiles = 10;
    static constexpr int kCells = kMaxSide * kMaxSide;

    MapAction();

    // The cell record, or none outside the map's whole cells.
    MapActionCell* Cell(int cx, int cy) override;
    // The cell holding tile (x, y), or none outside the map.
    MapActionCell* CellAtTile(int x, int y) {
        if (x < 0 || y < 0 || x >= mapWidth || y >= mapHeight)
            return nullptr;
        const int cx = x / kCellTiles, cy = y / kCellTiles;
        if (cx >= side || cy >= side)
            return nullptr;
        return &cells[cx + side * cy];
    }
    // The cells of the current grid, side x side of them, row-major.
    int CellCount() const { return side * side; }
    void TallyTileAt(int x, int y, int kindIndex);
    // Defined in TileTally.h.
    inline void TallyTile(MapActionCell* cell, _MapUnit* tile);
    void TallyServices(_MapUnit* tile, int serviceBits);
    // The period step; reset 1 starts a new city.
    void Step(int reset);
    // The city-wide passes 1..5; any other n does nothing.
    void Aggregate(int n);
    void RebuildActiveList();
    // 1 when the cell was in the active list.
    int RemoveActive(int cx, int cy);
    void CopyMapSize();
    // The service masks of the development tables: education, health, fire and police.
    void CopyServiceMasks();

    // The end of a development pass (totals, active list, emission) and the close of a whole cycle
    // (indicators and the period step), as the simulation cycle runs them.
    void CompleteDevelopPass();
    void CloseCycle();

    // Matching.
    int MovePackets(int n);
    int NextRingOffset(int* dx, int* dy);
    int MatchCell(int sx, int sy, int tx, int ty);
    int32_t SendPacket(int sx, int sy, int tx, int ty, int kind, float amount);
    int32_t DeliverPacket(int sx, int sy, int tx, int ty, int kind, float amount);
    float PacketArrive(int sx, int sy, int tx, int ty, int kind, float amount);
    int32_t FillJobs(int cx, int cy, float amount, int flag) override;
    int32_t FillShops(int cx, int cy, float amount, int flag) override;
    int32_t FillWorkerHomes(int cx, int cy, float amount, int flag) override;
    int32_t FillConsumerHomes(int cx, int cy, float amount, int flag) override;
    int32_t SettleImmigrants(int cx, int cy, float amount, int flag) override;
    int32_t PlaceInvestment(int cx, int cy, float amount, int flag) override;
    void EmitPackets();

    // Monthly economy.
    void MonthlyUpdate();
    void CalcCityIndexes();
    void CalcIndicators();
    double CalcCommerceTaxBase() const;
    double CalcIndustryTaxBase() const;

    float NetDemand[4] = {};
    float ImmigrationRate = 0.0f;
    float InvestmentRate = 0.0f;
    float CommerceBalance = 0.0f;
    float JobBalance = 0.0f;
    float TaxEffect = 0.0f;
    MapActionCell cells[kCells];
    PointSlot activeList;
    int32_t mapWidth = 0;
    int32_t mapHeight = 0;
    // The grid's side (and row pitch) for this map, set with the map's size.
    int side = kGridSide;
    uint32_t monthMarker = 0;
    uint32_t yearMarker = 0;
    // Set by Step(1): the markers are taken from the day at the first monthly update, once the
    // loader has set the day, so loading a city closes no month of its own.
    bool calendarPending = false;
    uint8_t emissionFlag = 0;
    uint16_t ServiceMasks[4] = {}; // education, health, fire, police
    float lastMoodTick = 0.0f;
    // Completed development passes since the city began: the running averages count up to 10.
    uint32_t completedCycles = 0;
    // The spiral index where the sweep's next ring begins.
    int32_t ringIndex = 0;
    PointBag ringBag;

    // One running count (series 48) up by one. Between GatherCounts and AddGatheredCounts, as while a
    // development slice runs, the counts gather apart and reach the census together.
    void Count(int column) {
        if (gathering_)
            ++gathered_[column];
        else
            CountInCensus(column);
    }
    // The same count up by times at once.
    void Count(int column, int times) {
        if (gathering_)
            gathered_[column] += times;
        else
            for (int i = 0; i < times; ++i)
                CountInCensus(column);
    }
    void GatherCounts();
    void AddGatheredCounts();

private:
    // The area, the zones, the other uses, the zoned tiles and their four services.
    static constexpr int kGatheredColumns = 15;
    int32_t gathered_[kGatheredColumns] = {};
    void CountInCensus(int column);
    bool gathering_ = false;

    struct FillMember;
    struct MatchSummary;
    void MatchInCellOrder(MatchSummary& summary, int dx, int dy);
    // The cells of the active list, as bits, while a sweep walks a list in cell order.
    uint64_t listed_[(kCells + 63) / 64] = {};
    // Per cell, the tiles a vitality fill can reach, one bit a tile (bit i: tile 10 row + column), for
    // each of land uses 1, 2 and 3: an undeveloped tile (state 0) with land value and density. Read
    // again from the tiles when TheZoneMarks marks the cell, so a fill visits only the tiles it can
    // change, in the order of the whole walk.
    struct FillReach {
        uint64_t use[3][2];
    };
    FillReach reach_[kCells] = {};
    // Beside the summary, what each tile it reaches takes off a fill's amount (density x the member's
    // curve at the density's band): row 0 for the jobs and worker-home fills, row 1 for the shop and
    // consumer-home fills, by the tile's land use; 0 where the summary reaches no tile.
    float takes_[kCells][2][100] = {};
    // Tile i of a cell, from the cell's first tile, on a map of pitch tileOffsetsPitch_.
    int32_t tileOffsets_[100] = {};
    int tileOffsetsPitch_ = -1;
    const FillReach& ReachOf(int cx, int cy);
    FillReach ReadReach(int cx, int cy, float (*takes)[100]) const;
    // A cell's tiles inside the map: the first, the map's row pitch, and how many columns and rows.
    struct TileBlock {
        _MapUnit* first;
        int pitch, columns, rows;
    };
    TileBlock BlockOf(int cx, int cy) const;
    int32_t Fill(int cx, int cy, float amount, const FillMember& member);
    void Prefetch(int cx, int cy, int row) const;
    int32_t GrowPlots(int cx, int cy, float amount, bool investment);
    _MapUnit* TileOf(int cx, int cy, int i) const;
};

extern MapAction TheMapAction;

// Ten words the transit's outer nodes read: 0-3 immigration x 10000 at the north, east, south and
// west edges, 4 the same again, 5-8 investment x 10000 at the edges, 9 investment x 250000.
extern int32_t OutsideFlows[10];
