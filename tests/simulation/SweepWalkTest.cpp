// The matching's fast paths against the plain walks they replace: the vitality fills that visit only
// the tiles a cell's summary says they reach, and the sweep that passes over pairs a match would leave as
// they are. Both must leave every tile and cell byte for byte as the plain forms do.
#include "EconomyFixture.h"
#include "simulation/economy/DemandCurves.h"
#include "transport/network/WayType.h"
#include "world/buildings/BuildingType.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <vector>

namespace {

struct PlainFill {
    bool capacity;
    int kind;
    bool homeCursor;
    int landUse, otherLandUse, step, otherStep;
    const float* curve;
    const float* otherCurve;
};

// The fill as one walk over the 100 positions from the cursor, each looked up on its own.
void FillPlain(int cx, int cy, float amount, const PlainFill& m) {
    MapActionCell& cell = TheMapAction.cells[cx + MapAction::kGridSide * cy];
    (m.capacity ? cell.capacity : cell.outstanding)[m.kind] -= amount;
    uint8_t& cursor = (m.homeCursor ? cell.HomeCursor : cell.FillCursor)[m.kind];
    int i = cursor % 100;
    for (int visited = 0; visited < 100; ++visited, i = (i + 1) % 100) {
        _MapUnit* tile = TheMapView.Cell(cx * 10 + i % 10, cy * 10 + i / 10);
        if (!tile)
            continue;
        const int use = tile->LandUse();
        const bool first = use == m.landUse;
        if (!first && (m.otherLandUse == 0 || use != m.otherLandUse))
            continue;
        if (tile->At(18) != 0 || tile->At(16) == 0 || tile->At(14) == 0)
            continue;
        uint8_t& byte = TheMapView.Vitality(tile);
        const int vitality = static_cast<int8_t>(byte) + (first ? m.step : m.otherStep);
        byte = static_cast<uint8_t>(static_cast<int8_t>(std::min(127, vitality)));
        const int d = tile->At(14);
        amount -= static_cast<float>(d) * (first ? m.curve : m.otherCurve)[d / 32];
        if (amount <= 0.0f) {
            i = (i + 1) % 100;
            break;
        }
    }
    cursor = static_cast<uint8_t>(i);
}

class SweepWalkTest : public EconomyTest {
protected:
    // Every field of the city the matching may touch, as bytes.
    template <typename T> static void Put(std::vector<uint8_t>& bytes, const T& field) {
        const auto* p = reinterpret_cast<const uint8_t*>(&field);
        bytes.insert(bytes.end(), p, p + sizeof field);
    }
    // One cell's fields, without the padding between them.
    static std::vector<uint8_t> Bytes(const MapActionCell& c) {
        std::vector<uint8_t> bytes;
        const auto put = [&bytes](const auto& field) { Put(bytes, field); };
        put(c.capacity), put(c.outstanding), put(c.flags), put(c.Delta), put(c.Average);
        put(c.PrevCapacity), put(c.PrevOutstanding), put(c.FillCursor), put(c.HomeCursor), put(c.Value);
        return bytes;
    }
    // Every tile's bytes and its vitality from the map's plane.
    static std::vector<uint8_t> TileBytes() {
        std::vector<uint8_t> bytes;
        for (int i = 0; i < TheMapView.width * TheMapView.height; ++i) {
            bytes.insert(bytes.end(), TheMapView.cells[i].bytes, TheMapView.cells[i].bytes + 14);
            bytes.push_back(TheMapView.vitality[i]);
        }
        return bytes;
    }
    // The map's tiles and vitality plane, to be put back by Restore.
    struct Tiles {
        std::vector<_MapUnit> cells;
        std::vector<uint8_t> vitality;
    };
    static Tiles Keep() {
        const size_t n = static_cast<size_t>(TheMapView.width) * TheMapView.height;
        return Tiles{std::vector<_MapUnit>(TheMapView.cells, TheMapView.cells + n),
                     std::vector<uint8_t>(TheMapView.vitality, TheMapView.vitality + n)};
    }
    static void Restore(const Tiles& t) {
        std::copy(t.cells.begin(), t.cells.end(), TheMapView.cells);
        std::copy(t.vitality.begin(), t.vitality.end(), TheMapView.vitality);
    }
    static std::vector<uint8_t> Snapshot() {
        std::vector<uint8_t> bytes;
        const auto put = [&bytes](const auto& field) { Put(bytes, field); };
        for (const MapActionCell& c : TheMapAction.cells) {
            const std::vector<uint8_t> cell = Bytes(c);
            bytes.insert(bytes.end(), cell.begin(), cell.end());
        }
        const std::vector<uint8_t> tiles = TileBytes();
        bytes.insert(bytes.end(), tiles.begin(), tiles.end());
        for (int i = 0; i < TheMapAction.activeList.count; ++i)
            put(TheMapAction.activeList.data[i]);
        put(TheMapAction.NetDemand);
        return bytes;
    }

    // A map whose size cuts the edge cells short, tiles of every use with some fields 0, vitality of
    // either sign, and a development state now and then.
    static void MixedTown(int width, int height, unsigned seed) {
        TheMapView.Release();
        MakeMap(width, height);
        uint32_t state = seed;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                _MapUnit& t = *TheMapView.Cell(x, y);
                // Thirty random bits: the fields below are cut from its upper ones too.
                const auto high = static_cast<uint32_t>(host::rand(state));
                const uint32_t r = high << 15 | static_cast<uint32_t>(host::rand(state));
                t.SetZoning(static_cast<int>(r % 5), static_cast<int>(r >> 4) % 16);
                t.At(12) = static_cast<uint8_t>(1 + (r >> 8) % 3);
                t.At(13) = static_cast<uint8_t>(host::rand(state));
                t.At(14) = static_cast<uint8_t>((r >> 10) % 7 == 0 ? 0 : host::rand(state));
                TheMapView.Vitality(&t) = static_cast<uint8_t>(host::rand(state));
                t.At(16) = static_cast<uint8_t>((r >> 13) % 9 == 0 ? 0 : 1 + host::rand(state) % 255);
                t.At(18) = static_cast<uint8_t>((r >> 16) % 11 == 0 ? 2 : 0);
            }
    }
};

} // namespace

TEST_F(SweepWalkTest, TheRowWiseFillsLeaveWhatThePlainWalkLeaves) {
    const PlainFill jobs{
        true, kWorker, false, 3, 2, 2, 1, DemandCurves::JobsPerIndustrial, DemandCurves::JobsPerCommercial};
    const PlainFill shops{true, kConsumer, false, 2, 0, 1, 0, DemandCurves::ShopsPerCommercial, nullptr};
    const PlainFill workers{false, kWorker, true, 1, 0, 1, 0, DemandCurves::WorkersPerResident, nullptr};
    const PlainFill consumers{false,  kConsumer, true, 1, 0, 1, 0, DemandCurves::ConsumersPerResident,
                              nullptr};
    using Fast = int32_t (MapAction::*)(int, int, float, int);
    const struct {
        const PlainFill* plain;
        Fast fast;
    } fills[] = {{&jobs, &MapAction::FillJobs},
                 {&shops, &MapAction::FillShops},
                 {&workers, &MapAction::FillWorkerHomes},
                 {&consumers, &MapAction::FillConsumerHomes}};
    // Cells inside, at the cut edges and the corner of a 57 x 43 map; cursors at a row's start, inside
    // a row, at the last tile and past 100; amounts from none to more than any cell holds.
    const int cellsAt[][2] = {{0, 0}, {2, 1}, {5, 0}, {0, 4}, {5, 4}};
    const int cursors[] = {0, 7, 40, 99, 100, 163, 255};
    const float amounts[] = {0.0f, 0.5f, 17.0f, 90.0f, 400.0f, 1e6f, -3.0f};
    // The town as made, then with every tile's vitality at or next to the cap of 127 and the lowest
    // value past it, so that a step that overshoots the cap or wraps shows.
    int compared = 0;
    for (const bool nearCap : {false, true}) {
        MixedTown(57, 43, 5);
        if (nearCap)
            for (int i = 0; i < TheMapView.width * TheMapView.height; ++i)
                TheMapView.vitality[i] = static_cast<uint8_t>(124 + i % 5);
        const std::vector<MapActionCell> cells(std::begin(TheMapAction.cells), std::end(TheMapAction.cells));
        const Tiles tiles = Keep();
        const auto start = [&](const PlainFill& fill, const int* at, int cursor) -> MapActionCell& {
            std::copy(cells.begin(), cells.end(), TheMapAction.cells);
            Restore(tiles);
            MapActionCell& cell = TheMapAction.cells[at[0] + MapAction::kGridSide * at[1]];
            (fill.homeCursor ? cell.HomeCursor : cell.FillCursor)[fill.kind] = static_cast<uint8_t>(cursor);
            // The cell's last tile taken by the fill, so that a walk can end on it and wrap its cursor.
            if (_MapUnit* last = TheMapView.Cell(at[0] * 10 + 9, at[1] * 10 + 9)) {
                last->SetZoning(fill.landUse, 0);
                last->At(14) = 200, last->At(16) = 40, last->At(18) = 0;
            }
            return cell;
        };
        // The cell filled and every tile of the map.
        const auto seen = [](const MapActionCell& cell) {
            std::vector<uint8_t> bytes = Bytes(cell);
            const std::vector<uint8_t> tiles = TileBytes();
            bytes.insert(bytes.end(), tiles.begin(), tiles.end());
            return bytes;
        };
        for (const auto& fill : fills)
            for (const auto& at : cellsAt)
                for (int cursor : cursors)
                    for (float amount : amounts) {
                        SCOPED_TRACE(testing::Message()
                                     << "near cap " << nearCap << " kind " << fill.plain->kind << " home "
                                     << fill.plain->homeCursor << " cell " << at[0] << "," << at[1]
                                     << " cursor " << cursor << " amount " << amount);
                        MapActionCell& cell = start(*fill.plain, at, cursor);
                        FillPlain(at[0], at[1], amount, *fill.plain);
                        const std::vector<uint8_t> plain = seen(cell);
                        start(*fill.plain, at, cursor);
                        EXPECT_EQ(0, (TheMapAction.*fill.fast)(at[0], at[1], amount, 0));
                        ASSERT_EQ(plain, seen(cell));
                        ++compared;
                    }
    }
    EXPECT_EQ(2 * 4 * 5 * 7 * 7, compared);
}

// The sweep over a developed town, against one that matches every pair inside the grid: the same
// cells, tiles, active list and city-wide totals, cycle after cycle, with amounts below one, whole
// and broken, and room of either sign.
TEST_F(SweepWalkTest, TheSweepLeavesWhatMatchingEveryPairLeaves) {
    const auto run = [](bool plain) {
        MixedTown(230, 170, 9);
        // A new map keeps the last city's differences in its cells' averages: both runs start bare.
        std::fill(std::begin(TheMapAction.cells), std::end(TheMapAction.cells), MapActionCell{});
        // Homes only on the left: workers and consumers there find no room within the sweep's reach.
        for (int y = 0; y < 170; ++y)
            for (int x = 0; x < 80; ++x)
                if (TheMapView.Cell(x, y)->LandUse() != 0)
                    TheMapView.Cell(x, y)->SetZoning(1, 0);
        host::srand(4);
        std::vector<uint8_t> seen;
        for (int cycle = 0; cycle < 3; ++cycle) {
            TheMapAction.emissionFlag = 1;
            TheMapAction.ImmigrationRate = TheMapAction.InvestmentRate = 1.0f;
            Pass();
            for (int i = 0; i < TheMapAction.CellCount(); i += 13) {
                MapActionCell& c = TheMapAction.cells[i];
                c.outstanding[i % 4] = i % 3 == 0 ? 0.5f : c.outstanding[i % 4] + 0.25f * (i % 5);
                c.capacity[(i + 1) % 4] = i % 7 == 0 ? -2.0f : c.capacity[(i + 1) % 4];
            }
            if (!plain) {
                while (TheMapAction.MovePackets(60) == 0) {
                }
            } else {
                TheMapAction.ringBag.Clear();
                int dx = 0, dy = 0;
                while (TheMapAction.NextRingOffset(&dx, &dy) == 1)
                    for (int i = 0; i < TheMapAction.activeList.count;) {
                        const POINT p = TheMapAction.activeList.data[i];
                        const int tx = p.x + dx, ty = p.y + dy;
                        if (tx >= 0 && ty >= 0 && tx < MapAction::kGridSide && ty < MapAction::kGridSide &&
                            TheMapAction.MatchCell(p.x, p.y, tx, ty) == 1)
                            continue;
                        ++i;
                    }
                for (int k = 0; k < 4; ++k) {
                    float sum = 0.0f;
                    for (int i = 0; i < TheMapAction.CellCount(); ++i) {
                        const MapActionCell& cell = TheMapAction.cells[i];
                        sum +=
                            static_cast<float>(static_cast<int32_t>(cell.outstanding[k] - cell.capacity[k]));
                    }
                    TheMapAction.NetDemand[k] = sum;
                }
            }
            const std::vector<uint8_t> now = Snapshot();
            seen.insert(seen.end(), now.begin(), now.end());
            TheMapAction.CloseCycle();
        }
        TheMapView.Release();
        return seen;
    };
    const std::vector<uint8_t> plain = run(true);
    EXPECT_EQ(plain, run(false));
}

// The fills walk only the tiles a cell's summary says they can reach; every writer of a tile's land
// use, density, land value or development state keeps it true. After each writer, on a cell whose
// summary a fill has just taken, the four fills leave what the plain walks leave.
TEST_F(SweepWalkTest, TheFillsFollowEveryWriterOfTheBytesTheyTest) {
    const PlainFill plains[] = {
        {true, kWorker, false, 3, 2, 2, 1, DemandCurves::JobsPerIndustrial, DemandCurves::JobsPerCommercial},
        {true, kConsumer, false, 2, 0, 1, 0, DemandCurves::ShopsPerCommercial, nullptr},
        {false, kWorker, true, 1, 0, 1, 0, DemandCurves::WorkersPerResident, nullptr},
        {false, kConsumer, true, 1, 0, 1, 0, DemandCurves::ConsumersPerResident, nullptr}};
    using Fast = int32_t (MapAction::*)(int, int, float, int);
    const std::array<Fast, 4> fasts = {&MapAction::FillJobs, &MapAction::FillShops,
                                       &MapAction::FillWorkerHomes, &MapAction::FillConsumerHomes};
    // Tile (13, 14) of cell (1, 1); each writer turns it into, or out of, a tile the fills reach.
    constexpr int kX = 13, kY = 14;
    const auto tile = [] { return TheMapView.Cell(kX, kY); };
    const struct {
        const char* name;
        void (*before)(_MapUnit*);
        void (*write)();
    } writers[] = {
        {"zoning tool", [](_MapUnit* t) { t->SetZoning(0, 0), t->At(14) = 90, t->At(16) = 30; },
         [] { TheMapView.SetInfoRect(kX, kY, kX, kY, 2, 3); }},
        {"bulldozer", [](_MapUnit* t) { t->SetZoning(1, 0), t->At(14) = 90, t->At(16) = 30; },
         [] { TheMapView.SetInfoRect(kX, kY, kX, kY, 0, 0); }},
        {"development state", [](_MapUnit* t) { t->SetZoning(3, 0), t->At(14) = 90, t->At(16) = 30; },
         [] { TheMapView.SetDevelopState(kX, kY, 2, 7); }},
        {"development state back",
         [](_MapUnit* t) { t->SetZoning(1, 0), t->At(14) = 90, t->At(16) = 30, t->At(18) = 2; },
         [] { TheMapView.SetDevelopState(kX, kY, 0, 0); }},
        {"way", [](_MapUnit* t) { t->SetZoning(2, 0), t->At(14) = 90, t->At(16) = 30; },
         [] { WayType::MarkWayCell(kX, kY); }},
        {"public building", [](_MapUnit* t) { t->SetZoning(1, 0), t->At(14) = 90, t->At(16) = 30; },
         [] { MarkPublicCell(TheMapView.Cell(kX, kY)); }},
        // On an odd pass the tiles are not tested for growth: only the land value is new.
        {"land value of the development pass",
         [](_MapUnit* t) { t->SetZoning(1, 0), t->At(12) = 2, t->At(14) = 90, t->At(16) = 0; },
         [] {
             DevelopManager::PassCount = 1;
             DevelopManager::TileStep = DevelopManager::TileDevelop;
             Pass();
         }},
        {"decline of the development pass",
         [](_MapUnit* t) { t->SetZoning(1, 0), t->At(14) = 90, TheMapView.Vitality(t) = 0, t->At(16) = 30; },
         [] {
             DevelopManager::PassCount = 0;
             DevelopManager::TileStep = DevelopManager::TileDevelop;
             Pass();
         }},
        {"settled plot",
         [](_MapUnit* t) { t->SetZoning(1, 0), t->At(12) = 1, t->At(14) = 90, t->At(16) = 255; },
         [] {
             // Only this tile can take newcomers, and its land value is the cell's highest.
             TheMapAction.cells[1 + MapAction::kGridSide].Value = 255;
             EXPECT_LT(TheMapAction.SettleImmigrants(1, 1, 1.0f, 1), 1);
         }},
    };
    for (const auto& writer : writers) {
        SCOPED_TRACE(writer.name);
        MixedTown(40, 40, 3);
        for (int y = 10; y < 20; ++y)
            for (int x = 10; x < 20; ++x) // nothing else in the cell can settle newcomers
                TheMapView.Cell(x, y)->At(21) |= 1;
        _MapUnit* t = tile();
        t->At(21) = 0, t->At(18) = 0;
        writer.before(t);
        // The summary taken with the tile as it was before the writer.
        for (const Fast fast : fasts)
            (TheMapAction.*fast)(1, 1, 1e6f, 0);
        const auto reached = [t] {
            return t->LandUse() >= 1 && t->LandUse() <= 3 && t->At(18) == 0 && t->At(14) != 0 &&
                   t->At(16) != 0;
        };
        const bool wasReached = reached();
        writer.write();
        EXPECT_NE(wasReached, reached()) << "the writer must change whether the tile is reached";
        const std::vector<MapActionCell> cells(std::begin(TheMapAction.cells), std::end(TheMapAction.cells));
        const Tiles tiles = Keep();
        // One fill's cell and every tile, from the state the writer left.
        const auto fill = [&](int f, bool plain) {
            std::copy(cells.begin(), cells.end(), TheMapAction.cells);
            Restore(tiles); // fills write only vitality
            if (plain)
                FillPlain(1, 1, 1e6f, plains[f]);
            else
                (TheMapAction.*fasts.at(static_cast<size_t>(f)))(1, 1, 1e6f, 0);
            std::vector<uint8_t> bytes = Bytes(CellAt(1, 1));
            const std::vector<uint8_t> tiles = TileBytes();
            bytes.insert(bytes.end(), tiles.begin(), tiles.end());
            return bytes;
        };
        for (int f = 0; f < 4; ++f)
            EXPECT_EQ(fill(f, true), fill(f, false)) << "fill " << f;
    }
}
