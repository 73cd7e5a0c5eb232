// The development manager's state, the table reading and the pass over the tiles.
#include "simulation/development/DevelopManager.h"

#include "host/Random.h"
#include "platform/memory/PointBag.h"
#include "simulation/CityLevel.h"
#include "simulation/development/DevelopTables.h"
#include "simulation/economy/CensusSeries.h"
#include "simulation/economy/MapAction.h"
#include "simulation/economy/TileTally.h"
#include "world/CensusData.h"
#include "world/CityState.h"
#include "world/mapview/MapView.h"
#include "world/mapview/SpiralTable.h"
#include "world/units/MapUnit.h"

#include <algorithm>
#include <array>

int32_t DevelopManager::DevelopLevel[3] = {2, 2, 2};
int32_t DevelopManager::DevelopBias[3] = {0, 0, 0};
int32_t DevelopManager::PassCursor = 0;
void (*DevelopManager::TileStep)(_MapUnit*, int, int, int) = DevelopManager::TileDevelop;
uint32_t DevelopManager::PassCount = 0;
int32_t DevelopManager::AccessDirty = 0;
RECT DevelopManager::MapRect{0, 0, 0, 0};
RECT DevelopManager::WindowRect{0, 0, 20, 20};

const char* const DevelopManager::StateNames[5] = {"NULL", "UPDATE", "DENSITY", "CONSTRUCT", "CONSTRUCTING"};

namespace {

constexpr int kWaterTerrain = 3;
constexpr uint16_t kBlockedBit = 0x0080;
constexpr uint16_t kBlockMarks = 0x0380;

// Land value bonus per zone kind index and service bit 1..7.
constexpr int kServiceBonus[3][8] = {
    {0, 0, 0, 0, 10, 10, 40, 0},
    {0, 10, 20, 40, 10, 1, 40, 20},
    {0, 30, 20, 20, 10, 10, 40, 20},
};

// The bonuses summed for every set of service bits 1..7 (the byte shifted right by one).
constexpr auto kServiceBonusSums = [] {
    std::array<std::array<int, 128>, 3> sums{};
    for (int k = 0; k < 3; ++k)
        for (int bits = 0; bits < 128; ++bits)
            for (int bit = 1; bit <= 7; ++bit)
                if (bits & (1 << (bit - 1)))
                    sums[k][bits] += kServiceBonus[k][bit];
    return sums;
}();

} // namespace

void DevelopManager::Init() {
    for (int k = 0; k < 3; ++k) {
        DevelopLevel[k] = 2;
        DevelopBias[k] = 0;
    }
    PassCursor = 0;
    PassCount = 0;
    AccessDirty = 1;
    MapRect = RECT{0, 0, TheMapView.width - 1, TheMapView.height - 1};
    WindowRect = RECT{0, 0, 20, 20};
    TileRequestBag.Clear();
    TheDevelopTables.Read("SingleUnits\\Table.dat");
    TheMapAction.CopyServiceMasks();
}

void DevelopManager::SetDevelopBias(int value, int index) {
    if (index >= 0 && index < 3) {
        DevelopBias[index] = value;
        return;
    }
    if (index < 0)
        for (int32_t& b : DevelopBias)
            b = value;
}

int DevelopManager::ZoneKindIndex(int landUse) {
    switch (landUse) {
    case 1:
        return 2;
    case 2:
        return 1;
    case 3:
        return 0;
    default:
        return -1;
    }
}

// The pass one tile at a time through TileStep: the step a test put in its place, or the plain
// reference for the slice below.
int DevelopManager::UpdateTilesPlain(int n) {
    const int width = TheMapView.width;
    const int64_t tiles = TheMapView.cells ? static_cast<int64_t>(width) * TheMapView.height : 0;
    _MapUnit* const cells = TheMapView.cells;
    int x = width > 0 ? PassCursor % width : 0, y = width > 0 ? PassCursor / width : 0;
    TheMapAction.GatherCounts();
    for (int step = 0; step < n; ++step) {
        if (PassCursor >= tiles) {
            PassCursor = 0;
            ++PassCount;
            TheMapAction.AddGatheredCounts();
            return 1;
        }
        _MapUnit& tile = cells[PassCursor];
        if (tile.TerrainKind() != kWaterTerrain)
            TheMapAction.Count(series::kCityArea);
        if (const int use = tile.LandUse(); use != 0) {
            const int k = ZoneKindIndex(use);
            TileStep(&tile, x, y, k);
            if (MapActionCell* cell = TheMapAction.CellAtTile(x, y))
                TheMapAction.TallyTile(cell, &tile);
        }
        ++PassCursor;
        if (++x == width) {
            x = 0;
            ++y;
        }
    }
    TheMapAction.AddGatheredCounts();
    return 0;
}

namespace {

// Zone kind index by land use 0..15.
constexpr int8_t kKindOfUse[16] = {-1, 2, 1, 0, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};

// Per service byte, which of the economy's four service masks it holds in full (bit i mask i).
std::array<uint8_t, 256> ServiceHits() {
    std::array<uint8_t, 256> hits{};
    for (int b = 0; b < 256; ++b)
        for (int i = 0; i < 4; ++i)
            if ((b & TheMapAction.ServiceMasks[i]) == TheMapAction.ServiceMasks[i])
                hits[b] |= static_cast<uint8_t>(1 << i);
    return hits;
}

} // namespace

// The slice as TileDevelop and the economy's tally would run it tile by tile, with what stays the
// same for the whole slice taken once and the counts kept apart until the end. Most tiles only have
// their land value refreshed and are tallied: the wait and the growth test are taken only where they
// can change something.
int DevelopManager::UpdateTiles(int n) {
    if (TileStep != TileDevelop)
        return UpdateTilesPlain(n);
    const int width = TheMapView.width;
    const int64_t tiles = TheMapView.cells ? static_cast<int64_t>(width) * TheMapView.height : 0;
    if (n <= 0)
        return 0;
    // The pass ends inside this slice when fewer than n tiles are left: those are done, then the
    // step that finds the cursor past the last tile closes the pass.
    const bool closes = PassCursor + static_cast<int64_t>(n) > tiles;
    const int64_t end = closes ? tiles : PassCursor + static_cast<int64_t>(n);
    _MapUnit* const cells = TheMapView.cells;
    int x = width > 0 ? PassCursor % width : 0, y = width > 0 ? PassCursor / width : 0;
    const uint8_t stamp = static_cast<uint8_t>((GameDate / 2) % 256);
    const bool testIdle = PassCount % 2 == 0;
    // The economy cell changes every ten columns and where its grid ends: looked up only there.
    const int cellWidth = TheMapAction.mapWidth;
    const auto nextEdge = [cellWidth](int column) {
        const int edge = (column / MapAction::kCellTiles + 1) * MapAction::kCellTiles;
        return column < cellWidth ? std::min(edge, cellWidth) : edge;
    };
    MapActionCell* cell = TheMapAction.CellAtTile(x, y);
    int edge = nextEdge(x);
    // The zoned tiles counted by their service byte; the four service counts follow at the end.
    int byServices[256] = {};
    int area = 0;
    TheMapAction.GatherCounts();
    for (int64_t cursor = PassCursor; cursor < end; ++cursor) {
        _MapUnit& tile = cells[cursor];
        area += tile.TerrainKind() != kWaterTerrain;
        if (const int use = tile.LandUse(); use != 0) {
            const int k = kKindOfUse[use];
            ++byServices[tile.At(21)];
            const uint8_t last = tile.At(20);
            tile.At(20) = stamp;
            const int state = tile.At(18);
            if (last != stamp && (state == kDensity || state == kConstruct))
                RunDownWait(&tile, x, y, (stamp - last) & 255);
            if (testIdle && k >= 0 && tile.At(18) == kNull && tile.At(14) > 0)
                TestIdleTile(&tile, k);
            StoreLandValue(&tile, x, y, k);
            if (cell)
                TheMapAction.TallyTile(cell, &tile);
        }
        if (++x == width) {
            x = 0;
            ++y;
            cell = TheMapAction.CellAtTile(x, y);
            edge = nextEdge(x);
        } else if (x == edge) {
            cell = TheMapAction.CellAtTile(x, y);
            edge = nextEdge(x);
        }
    }
    const std::array<uint8_t, 256> hits = ServiceHits();
    int zoned = 0;
    int served[4] = {};
    for (int b = 0; b < 256; ++b) {
        zoned += byServices[b];
        for (int i = 0; i < 4; ++i)
            if (hits[static_cast<size_t>(b)] & (1 << i))
                served[i] += byServices[b];
    }
    TheMapAction.Count(series::kCityArea, area);
    TheMapAction.Count(series::kZoned, zoned);
    for (int i = 0; i < 4; ++i)
        TheMapAction.Count(series::kZoned + 1 + i, served[i]);
    TheMapAction.AddGatheredCounts();
    if (closes) {
        PassCursor = 0;
        ++PassCount;
        return 1;
    }
    PassCursor = static_cast<int32_t>(end);
    return 0;
}

int DevelopManager::HasAdjacentUnit(int x, int y) {
    const int width = TheMapView.width, height = TheMapView.height;
    const _MapUnit* const cells = TheMapView.cells;
    if (!cells)
        return 0;
    for (int i = 1; i <= 4; ++i) {
        const SpiralEntry& e = TheSpiralTable.At(i);
        const int nx = x + e.dx, ny = y + e.dy;
        if (nx >= 0 && ny >= 0 && nx < width && ny < height && cells[ny * width + nx].unit != 0)
            return 1;
    }
    return 0;
}

int DevelopManager::LandValueOf(const _MapUnit* tile, int k) {
    if (tile->LandUse() == 0)
        return 0;
    const int proximity = tile->At(12) & 3, access = tile->At(12) >> 2;
    int v = 5 * proximity + 4 * access - 32 * (tile->At(17) >> 4);
    if (k >= 0 && k < 3)
        v += kServiceBonusSums[k][tile->At(21) >> 1];
    return std::clamp(v, 1, 255);
}

// The last part of every tile's step, in the slice and in TileDevelop alike: the land value and its copy.
void DevelopManager::StoreLandValue(_MapUnit* tile, int x, int y, int k) {
    const int value = LandValueOf(tile, k);
    if ((tile->At(16) == 0) != (value == 0))
        TheZoneMarks.Note(x, y); // the vitality fills take only valued land
    tile->At(16) = static_cast<uint8_t>(value);
    tile->At(13) = tile->At(16);
}

void DevelopManager::TileDevelop(_MapUnit* tile, int x, int y, int k) {
    TheMapAction.TallyServices(tile, tile->At(21));
    const int s = static_cast<int>((GameDate / 2) % 256);
    int elapsed = s - tile->At(20);
    if (elapsed < 0)
        elapsed += 256;
    if (s != tile->At(20))
        tile->At(20) = static_cast<uint8_t>(s);
    const int state = tile->At(18);
    if (elapsed > 0 && (state == kDensity || state == kConstruct))
        RunDownWait(tile, x, y, elapsed);
    if (tile->At(18) == kNull && tile->At(14) > 0 && PassCount % 2 == 0 && k >= 0)
        TestIdleTile(tile, k);
    StoreLandValue(tile, x, y, k);
}

// A tile waiting to grow or to be rebuilt, some half-days later: a growing one waits only while a unit
// stands next to it.
void DevelopManager::RunDownWait(_MapUnit* tile, int x, int y, int elapsed) {
    if (tile->At(18) != kConstruct && !HasAdjacentUnit(x, y))
        return;
    const int wait = std::max(0, tile->At(19) - elapsed);
    tile->At(19) = static_cast<uint8_t>(wait);
    if (wait == 0)
        AdvanceState(x, y, tile);
}

void DevelopManager::TestIdleTile(_MapUnit* tile, int k) {
    const int density = tile->At(14);
    const DevelopTables& t = TheDevelopTables;
    const int r = GrowthTest(tile, t.density[k][density], t.density[k][density + 1], k);
    if (r > 0) {
        OpenTile(tile);
    } else if (r == 0) {
        // The vitality is a signed byte: the decay stops at its floor instead of wrapping round.
        uint8_t& vitality = TheMapView.Vitality(tile);
        const int w = static_cast<int8_t>(vitality) - DevelopLevel[k];
        vitality = static_cast<uint8_t>(static_cast<int8_t>(std::clamp(w, -128, 127)));
    } else {
        DeclineTile(tile);
    }
}

int DevelopManager::GrowthTest(_MapUnit* tile, const DensityRule& here, const DensityRule& next, int k) {
    tile->SetGround(static_cast<uint16_t>((tile->Ground() & ~kBlockMarks) | kBlockedBit));
    const int q = tile->LandUse() == 3 ? BuildingLimit : tile->At(13);
    const int assembly = tile->At(17) & 15;
    const uint32_t services = tile->At(21);
    const bool nextMet =
        q >= next.landValue && assembly >= next.assembly && (services & next.serviceBits) == next.serviceBits;
    if (nextMet)
        tile->SetGround(static_cast<uint16_t>(tile->Ground() & ~kBlockedBit));
    if ((services & here.serviceBits) != here.serviceBits || q < here.landValue)
        return -1;
    if (assembly < here.assembly)
        return -1;
    const int w = static_cast<int8_t>(TheMapView.Vitality(tile));
    if (w - DevelopLevel[k] <= here.vitalityFloor)
        return -1;
    if (w < here.vitalityToOpen)
        return 0;
    if (nextMet)
        return 1;
    TheMapView.Vitality(tile) = 0;
    return 0;
}

void DevelopManager::OpenTile(_MapUnit* tile) {
    TheMapView.Vitality(tile) = 0;
    tile->At(21) &= static_cast<uint8_t>(~1);
}

void DevelopManager::DeclineTile(_MapUnit* tile) {
    TheZoneMarks.NoteCell(tile);
    TheMapView.Vitality(tile) = 0;
    tile->At(21) |= 1;
    const int density = tile->At(14);
    const int step = density / 16 ? density / 16 : 1;
    if (density - step < 1) {
        tile->At(14) = 1;
        tile->At(18) = kNull;
        tile->At(19) = 0;
        return;
    }
    tile->At(14) = static_cast<uint8_t>(density - step);
    tile->At(18) = kDensity;
    tile->At(19) = static_cast<uint8_t>(10 + host::rand() % 10);
}

void DevelopManager::AdvanceState(int x, int y, _MapUnit* tile) {
    switch (tile->At(18)) {
    case kUpdate:
    case kConstructing:
        return;
    case kDensity:
        if (TileRequestBag.Add(static_cast<uint16_t>(x), static_cast<uint16_t>(y), 2))
            tile->At(18) = kUpdate;
        else
            tile->At(19) = 10;
        return;
    case kConstruct:
        if (TileRequestBag.Add(static_cast<uint16_t>(x), static_cast<uint16_t>(y), 3)) {
            tile->At(18) = kConstructing;
            tile->At(19) = 255;
        } else {
            tile->At(19) = 10;
        }
        return;
    default:
        if (tile->At(18) != kNull)
            TheZoneMarks.Note(x, y);
        tile->At(18) = kNull;
        return;
    }
}
