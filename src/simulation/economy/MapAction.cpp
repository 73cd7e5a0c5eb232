/*
 * Carries the economy grid through its cycle. Step empties the cells' tallies, the tile tallies
 * fill them again, and CompleteDevelopPass turns them into city totals, the active list and
 * packets. CloseCycle then computes the indicators and calls Step, which folds the cycle into the
 * running averages before emptying the cells. The census array is the shared state: the passes of
 * Aggregate write the totals there that the monthly code reads.
 */
#include "simulation/economy/MapAction.h"
#include "simulation/economy/TileTally.h"

#include "simulation/development/DevelopTables.h"
#include "simulation/economy/CensusSeries.h"
#include "simulation/economy/DemandCurves.h"
#include "simulation/economy/ZoneHistograms.h"
#include "world/CensusData.h"
#include "world/mapview/MapView.h"
#include "world/units/MapUnit.h"
#include "world/units/UnitBaseClass.h"

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <span>

const char* const DemandKindNames[4] = {"WORKER", "CONSUMER", "IMMIGRANT", "INVEST"};
// Bit 1 << kind, in the order of DemandKind.
const uint8_t DemandKindFlags[4] = {1, 2, 4, 8};
int32_t OutsideFlows[10] = {};

namespace {

constexpr int kActiveCapacity = 2510;
constexpr int kActiveGrowth = 10;
constexpr int kRingBagCapacity = 20;
// Running averages span at most this many cycles.
constexpr uint32_t kAverageCycles = 10;

} // namespace

MapAction TheMapAction;

void MapAction::CountInCensus(int column) {
    Census.values[series::kRunningCounts][column] += 1.0f;
}

// Each call must be paired with AddGatheredCounts: a second call before it drops what was
// gathered. Columns counted in between must be below kGatheredColumns.
void MapAction::GatherCounts() {
    std::fill(std::begin(gathered_), std::end(gathered_), 0);
    gathering_ = true;
}

void MapAction::AddGatheredCounts() {
    // Whole counts well below 2^24: adding them at once gives the float the one-by-one sum gives.
    for (int c = 0; c < kGatheredColumns; ++c)
        if (gathered_[c] != 0)
            Census.values[series::kRunningCounts][c] += static_cast<float>(gathered_[c]);
    gathering_ = false;
}

MapAction::MapAction() : activeList(kActiveCapacity, kActiveGrowth), ringBag(kRingBagCapacity) {}

// Counts whole cells only, unlike CellAtTile: on a map 505 tiles wide, column 50 gives null here,
// while CellAtTile(503, 0) returns its cell.
MapActionCell* MapAction::Cell(int cx, int cy) {
    const int columns = std::min(side, mapWidth / kCellTiles);
    const int rows = std::min(side, mapHeight / kCellTiles);
    if (cx < 0 || cy < 0 || cx >= columns || cy >= rows)
        return nullptr;
    // The row pitch is side even where the map has fewer columns, so every index into cells must
    // use it.
    return &cells[cx + side * cy];
}

void MapAction::TallyTileAt(int x, int y, int) {
    _MapUnit* tile = TheMapView.Cell(x, y);
    MapActionCell* cell = CellAtTile(x, y);
    if (tile && cell)
        TallyTile(cell, tile);
}

// A service counts only when all the bits of its mask are set, so a mask of 0 matches every tile.
// The zoned count is the denominator of the coverage shares.
void MapAction::TallyServices(_MapUnit*, int serviceBits) {
    Count(series::kZoned);
    for (int i = 0; i < 4; ++i)
        if ((serviceBits & ServiceMasks[i]) == ServiceMasks[i])
            Count(series::kZoned + 1 + i);
}

void MapAction::CopyServiceMasks() {
    // Public-building kinds 1 school, 3 hospital, 5 fire brigade, 4 police.
    static constexpr int kKinds[4] = {1, 3, 5, 4};
    // The order of kKinds fixes the meaning of count columns 11 to 14, which CalcCityIndexes reads
    // as education, health, fire and police.
    for (int i = 0; i < 4; ++i)
        ServiceMasks[i] = TheDevelopTables.service[kKinds[i]].mask;
}

void MapAction::CopyMapSize() {
    mapWidth = TheMapView.width;
    mapHeight = TheMapView.height;
    const int longer = std::max(mapWidth, mapHeight);
    // Rounded up so that a part cell at the edge is covered: 505 tiles need 51 cells. A 300-tile
    // map still gets side 50, with the cells past its edge unused.
    const int covering = (longer + kCellTiles - 1) / kCellTiles;
    side = longer <= kGridSide * kCellTiles ? kGridSide : std::min(kMaxSide, covering);
}

void MapAction::Step(int reset) {
    if (reset == 1) {
        TheZoneMarks.NoteAll();
        CopyMapSize();
        monthMarker = GameDate / 30;
        yearMarker = GameDate / 360;
        calendarPending = true;
        emissionFlag = 0;
        completedCycles = 0;
        ringIndex = 0;
        ringBag.Clear();
        activeList.count = 0;
        // The start values below must follow this reset, which works on the same array.
        Census.Reset();
        ZoneHistograms::Clear();
        DemandCurves::Init();
        // At 7 % income tax and 5 % business tax the tax terms in CalcCityIndexes and
        // CalcIndicators are zero.
        Census.values[series::kIncomeTaxRate][0] = 0.07f;
        Census.values[series::kBusinessTaxRate][0] = 0.05f;
        for (int s = series::kEducationBudget; s <= series::kPoliceBudget; ++s)
            Census.values[s][0] = 1.0f;
        Census.values[series::kMood][0] = 0.6f;
    }
    // The next pass sums into column 1 from zero; column 0 keeps the last pass's figures until
    // Aggregate(3).
    Census.values[series::kPopulation][1] = 0.0f;
    Census.values[series::kCommerce][1] = Census.values[series::kCommerce][39] = 0.0f;
    Census.values[series::kIndustry][1] = Census.values[series::kIndustry][39] = 0.0f;
    // The first close has one completed cycle, so the average is simply that cycle's Delta. From
    // the tenth on, each cycle weighs a tenth and the older average nine tenths.
    const float n = static_cast<float>(std::clamp(completedCycles, 1u, kAverageCycles));
    // A new city begins with empty cells: what the last city left in them is not its cycle.
    if (reset == 1)
        std::fill(std::begin(cells), std::end(cells), MapActionCell{});
    // For a new city the span is empty, as the cells have just been blanked.
    for (MapActionCell& cell : std::span(cells, static_cast<size_t>(reset == 1 ? 0 : CellCount()))) {
        for (int k = 0; k < 4; ++k) {
            // Must be read before the next line zeroes both tallies. Positive means more left to
            // send than was offered.
            cell.Delta[k] = cell.outstanding[k] - cell.capacity[k];
            cell.capacity[k] = cell.outstanding[k] = 0.0f;
            // With n = 4, an average of 20 and a Delta of 40 give (3 x 20 + 40) / 4 = 25.
            cell.Average[k] = ((n - 1.0f) * cell.Average[k] + cell.Delta[k]) / n;
        }
        cell.flags = 0;
        cell.Value = 0;
    }
    // Follows the loop because it sums the averages just updated.
    Aggregate(2);
}

// Pass 1 totals what the cells offer and send, 2 their averaged surpluses, 3 publishes population
// and business, 4 clears the running counts and 5 publishes them.
void MapAction::Aggregate(int n) {
    float(&v)[CensusData::kSeries][CensusData::kColumns] = Census.values;
    switch (n) {
    case 1: {
        float workers = 0, consumers = 0, jobs = 0, shops = 0;
        for (MapActionCell& cell : std::span(cells, static_cast<size_t>(CellCount()))) {
            workers += cell.outstanding[kWorker];
            consumers += cell.outstanding[kConsumer];
            jobs += cell.capacity[kWorker];
            shops += cell.capacity[kConsumer];
            for (int k = kWorker; k <= kConsumer; ++k) {
                // Kept because Step zeroes the live tallies at the close of the cycle.
                cell.PrevCapacity[k] = cell.capacity[k];
                cell.PrevOutstanding[k] = cell.outstanding[k];
            }
        }
        v[series::kWorkersToPlace][0] = workers;
        v[series::kConsumersToPlace][0] = consumers;
        v[series::kJobsOffered][0] = jobs;
        v[series::kShopCapacity][0] = shops;
        break;
    }
    case 2: {
        float workers = 0, consumers = 0, jobs = 0, shops = 0;
        for (const MapActionCell& cell : std::span(cells, static_cast<size_t>(CellCount()))) {
            // The cast drops the fraction toward zero, so averages between -1 and 1 add nothing.
            // An average of -3.7 adds 3 to the job surplus, 3.7 adds 3 to the worker surplus.
            const int a = static_cast<int>(cell.Average[kWorker]);
            const int c = static_cast<int>(cell.Average[kConsumer]);
            if (a >= 1)
                workers += static_cast<float>(a);
            else
                jobs -= static_cast<float>(a);
            if (c >= 1)
                consumers += static_cast<float>(c);
            else
                shops -= static_cast<float>(c);
        }
        v[series::kWorkerSurplus][0] = workers;
        v[series::kConsumerSurplus][0] = consumers;
        v[series::kJobSurplus][0] = jobs;
        v[series::kShopSurplus][0] = shops;
        break;
    }
    case 3:
        for (int s = series::kPopulation; s <= series::kIndustry; ++s)
            v[s][0] = v[s][1];
        v[series::kSchoolPlacesNeeded][0] = 0.2f * v[series::kPopulation][1];
        v[series::kHospitalPlacesNeeded][0] = 0.05f * v[series::kPopulation][1];
        break;
    case 4:
        std::fill(v[series::kRunningCounts], v[series::kRunningCounts] + series::kCountColumns, 0.0f);
        ZoneHistograms::ClearCurrent();
        break;
    case 5:
        std::copy(v[series::kRunningCounts], v[series::kRunningCounts] + series::kCountColumns,
                  v[series::kCounts]);
        ZoneHistograms::Publish();
        break;
    default:
        break;
    }
}

// Row-major order, and any flag lists a cell, including 0x10 for an amount held by a stop.
void MapAction::RebuildActiveList() {
    activeList.count = 0;
    for (int cy = 0; cy < side; ++cy)
        for (int cx = 0; cx < side; ++cx)
            if (cells[cx + side * cy].flags != 0)
                activeList.Add(cx, cy);
}

int MapAction::RemoveActive(int cx, int cy) {
    return activeList.Remove(cx, cy);
}

// The totals are taken before EmitPackets starts moving amounts. The cycle is counted before
// CloseCycle runs, so Step's average includes it.
void MapAction::CompleteDevelopPass() {
    Aggregate(1);
    Aggregate(3);
    Aggregate(5);
    RebuildActiveList();
    EmitPackets();
    ++completedCycles;
}

// Clearing the running counts first does not disturb the indicators, which use the totals already
// published in column 0.
void MapAction::CloseCycle() {
    Aggregate(4);
    CalcIndicators();
    Step(0);
}

// i runs row by row within the cell: 37 is row 3, column 7.
_MapUnit* MapAction::TileOf(int cx, int cy, int i) const {
    return TheMapView.Cell(cx * kCellTiles + i % kCellTiles, cy * kCellTiles + i / kCellTiles);
}
