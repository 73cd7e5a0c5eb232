// The matching: every active cell hands its outstanding amounts to the cells around it, nearest ring
// first, and each delivered packet changes tiles.
#include "host/Random.h"
#include "platform/DebugLog.h"
#include "simulation/economy/DemandCurves.h"
#include "simulation/economy/EconomySeams.h"
#include "simulation/economy/MapAction.h"
#include "world/mapview/MapView.h"
#include "world/mapview/SpiralTable.h"
#include "world/mapview/ZoneMarks.h"
#include "world/units/MapUnit.h"

#include <algorithm>
#include <cassert>
#include <cstdlib>
#include <iterator>
#include <span>
#include <type_traits>

namespace {

// The sweep's offsets: the spiral inside -20..20 and nearer than three cells.
constexpr RECT kRingClip{-20, -20, 20, 20};
constexpr float kRingDistance = 3.0f;
constexpr float kFirstRing = 1.5f;
// Offsets are kept in the bag's unsigned words, shifted by this much.
constexpr int kBagBias = 100;
constexpr int kFreeLevel = 5;

int32_t Whole(float amount) {
    return static_cast<int32_t>(amount);
}

} // namespace

// What the sweep needs to know of a cell to pass over a pair that a match would leave as it is, a
// byte or two a cell instead of the cell records: the kinds with room (capacity not at or below 0),
// the kinds with an amount to send (bits 0-3) and of those the ones that are not already the whole
// number of at least one that a match leaves (bits 4-7).
struct MapAction::MatchSummary {
    uint8_t room[MapAction::kCells];
    uint8_t send[MapAction::kCells];

    void Take(const MapActionCell& c, int i) {
        uint8_t r = 0, sb = 0;
        for (int k = 0; k < 4; ++k) {
            const float amount = c.outstanding[k];
            r |= static_cast<uint8_t>(!(c.capacity[k] <= 0.0f)) << k;
            if (!(amount > 0.0f))
                continue;
            sb |= static_cast<uint8_t>(1u << k);
            if (!(amount >= 1.0f && amount < 2147483648.0f) || static_cast<float>(Whole(amount)) != amount)
                sb |= static_cast<uint8_t>(0x10u << k);
        }
        room[i] = r;
        send[i] = sb;
        const int w = i >> 6;
        const uint64_t bit = uint64_t{1} << (i & 63);
        for (int k = 0; k < 4; ++k) {
            Put(roomBits[k][kPad + w], bit, (r >> k) & 1);
            Put(sendBits[k][w], bit, (sb >> k) & 1);
        }
        Put(brokenBits[w], bit, (sb & 0xF0) != 0);
    }
    static void Put(uint64_t& word, uint64_t bit, bool on) { word = on ? word | bit : word & ~bit; }

    // The same as bits, 64 cells a word: the kinds with room (kept with kPad empty words either side,
    // more than any offset reaches on the widest grid), the kinds to send, and the cells with an amount
    // that is not whole.
    static constexpr int kWords = (MapAction::kCells + 63) / 64;
    static constexpr int kPad = 4;
    uint64_t roomBits[4][kWords + 2 * kPad];
    uint64_t sendBits[4][kWords];
    uint64_t brokenBits[kWords];

    // The 64 bits of a padded row from cell index first (at least -64 kPad) on.
    static uint64_t BitsFrom(const uint64_t* padded, int first) {
        const int q = first + 64 * kPad;
        const int word = q >> 6, shift = q & 63;
        return shift == 0 ? padded[word] : (padded[word] >> shift) | (padded[word + 1] << (64 - shift));
    }
    // Of the 64 sources from word w on, those whose target delta cells on has room for a kind they
    // send, or that send an amount that is not whole: every pair a match would change, and maybe more.
    uint64_t Matched(int w, int delta) const {
        uint64_t m = brokenBits[w];
        for (int k = 0; k < 4; ++k)
            m |= sendBits[k][w] & BitsFrom(roomBits[k], 64 * w + delta);
        return m;
    }
    // True when matching the source with the target would change nothing: every kind the source still
    // has to send finds no room there, and its amount is already what a match leaves. Most pairs of a
    // sweep are of this kind once the first rings have filled the room around them.
    bool Unmatched(int source, int target) const { return (send[source] & (room[target] | 0xF0)) == 0; }
};

// One of the four vitality fills: the field it lowers, the cursor it turns, the tiles it reaches.
struct MapAction::FillMember {
    bool capacity; // lowers Capacity, else Outstanding
    int kind;
    bool homeCursor;
    int landUse, otherLandUse; // otherLandUse 0: none
    int step, otherStep;
    int takes; // the row of takes_
};

int MapAction::NextRingOffset(int* dx, int* dy) {
    PointBagRecord r;
    if (ringBag.DrawRandom(&r) == 0) {
        SpiralScan scan;
        scan.next = static_cast<uint16_t>(ringIndex);
        if (SpiralScan::Next(&scan, 0, 0, &kRingClip, kRingDistance) == 0) {
            ringIndex = 0;
            return 0;
        }
        const float limit = std::max(scan.distance, kFirstRing);
        int kept = scan.next;
        do {
            ringBag.Add(static_cast<uint16_t>(scan.x + kBagBias), static_cast<uint16_t>(scan.y + kBagBias),
                        0);
            kept = scan.next;
        } while (SpiralScan::Next(&scan, 0, 0, &kRingClip, kRingDistance) == 1 && scan.distance <= limit);
        ringIndex = kept;
        ringBag.DrawRandom(&r);
    }
    *dx = r.x - kBagBias;
    *dy = r.y - kBagBias;
    return 1;
}

int MapAction::MovePackets(int n) {
    ringBag.Clear();
    // A match changes its source and its target only: those two are taken again after it, once when
    // they are one cell.
    static MatchSummary summary;
    for (int i = 0; i < CellCount(); ++i)
        summary.Take(cells[i], i);
    // The list as RebuildActiveList lays it, in cell order, is walked as the bits of its cells.
    bool inCellOrder = true;
    std::fill(std::begin(listed_), std::end(listed_), 0);
    for (int i = 0, last = -1; i < activeList.count; ++i) {
        const POINT p = activeList.data[i];
        const int cell = p.x + side * p.y;
        if (p.x < 0 || p.y < 0 || p.x >= side || p.y >= side || cell <= last) {
            inCellOrder = false;
            break;
        }
        listed_[cell >> 6] |= uint64_t{1} << (cell & 63);
        last = cell;
    }
    for (int step = 0; step < n; ++step) {
        int dx = 0, dy = 0;
        if (NextRingOffset(&dx, &dy) == 0) {
            // One pass over the cells for the four kinds, each summed in cell order.
            float sum[4] = {};
            for (const MapActionCell& cell : std::span(cells, static_cast<size_t>(CellCount())))
                for (int k = 0; k < 4; ++k)
                    sum[k] += static_cast<float>(Whole(cell.outstanding[k] - cell.capacity[k]));
            std::copy(sum, sum + 4, NetDemand);
            return 1;
        }
        // The ring's offsets reach two cells at most: the bits' padding and the table hold no more.
        if (inCellOrder && std::abs(dx) <= 2 && std::abs(dy) <= 2) {
            MatchInCellOrder(summary, dx, dy);
            continue;
        }
        for (int i = 0; i < activeList.count;) {
            const POINT p = activeList.data[i];
            const int tx = p.x + dx, ty = p.y + dy;
            if (tx < 0 || ty < 0 || tx >= side || ty >= side) {
                ++i;
                continue;
            }
            const int source = p.x + side * p.y, target = tx + side * ty;
            if (summary.Unmatched(source, target)) {
                ++i;
                continue;
            }
            const int removed = MatchCell(p.x, p.y, tx, ty);
            summary.Take(cells[source], source);
            if (target != source)
                summary.Take(cells[target], target);
            if (removed != 1)
                ++i; // else the list moved up: this position holds the next cell
        }
    }
    return 0;
}

// One offset's walk over a list in cell order: the pairs the walk over the list would match, in its
// order, found from the summary's bits instead of pair by pair.
void MapAction::MatchInCellOrder(MatchSummary& summary, int dx, int dy) {
    // By offset, per word of sources, those whose target lies inside the grid of the side made for.
    static uint64_t inside[5][5][MatchSummary::kWords];
    static int madeFor = 0;
    const int count = CellCount();
    if (madeFor != side) {
        std::fill(&inside[0][0][0], &inside[0][0][0] + sizeof inside / sizeof inside[0][0][0], 0);
        for (int ox = 0; ox < 5; ++ox)
            for (int oy = 0; oy < 5; ++oy)
                for (int cell = 0; cell < count; ++cell) {
                    const int tx = cell % side + ox - 2, ty = cell / side + oy - 2;
                    if (tx >= 0 && ty >= 0 && tx < side && ty < side)
                        inside[ox][oy][cell >> 6] |= uint64_t{1} << (cell & 63);
                }
        madeFor = side;
    }
    const uint64_t* const targetInside = inside[dx + 2][dy + 2];
    const int delta = dx + side * dy;
    for (int w = 0, words = (count + 63) / 64; w < words; ++w) {
        // A match changes its source and its target only: the word's bits are taken again after it.
        for (uint64_t after = ~uint64_t{0};;) {
            const uint64_t pairs = listed_[w] & targetInside[w] & after & summary.Matched(w, delta);
            if (pairs == 0)
                break;
            const int bit = __builtin_ctzll(pairs);
            const int source = 64 * w + bit, target = source + delta;
            after = bit == 63 ? 0 : ~uint64_t{0} << (bit + 1);
            if (summary.Unmatched(source, target))
                continue;
            const int sx = source % side, sy = source / side;
            if (MatchCell(sx, sy, sx + dx, sy + dy) == 1)
                listed_[w] &= ~(uint64_t{1} << bit);
            summary.Take(cells[source], source);
            if (target != source)
                summary.Take(cells[target], target);
        }
    }
}

int MapAction::MatchCell(int sx, int sy, int tx, int ty) {
    MapActionCell& source = cells[sx + side * sy];
    int removed = 0;
    for (int k = 0; k < 4; ++k) {
        if (!(source.outstanding[k] > 0.0f))
            continue;
        const int32_t left = SendPacket(sx, sy, tx, ty, k, source.outstanding[k]);
        if (left <= 0) {
            const uint16_t before = source.flags;
            source.flags = static_cast<uint16_t>(source.flags & ~DemandKindFlags[k]);
            if (before != 0 && source.flags == 0) {
                if (RemoveActive(sx, sy) == 1)
                    removed = 1;
                else
                    DebugLog("Remove Error!! [%d:%d]\n", sx, sy);
            }
        }
        source.outstanding[k] = static_cast<float>(left);
    }
    return removed;
}

int32_t MapAction::SendPacket(int sx, int sy, int tx, int ty, int kind, float amount) {
    MapActionCell& target = cells[tx + side * ty];
    const float c = target.capacity[kind];
    if (c <= 0.0f)
        return Whole(amount);
    float sent, spare, left;
    if (amount < c) {
        sent = amount;
        spare = c - amount;
        left = 0.0f;
    } else {
        sent = c;
        spare = 0.0f;
        left = amount - c;
    }
    const auto u = static_cast<float>(DeliverPacket(sx, sy, tx, ty, kind, sent));
    target.capacity[kind] = u + spare;
    return Whole(u + left);
}

int32_t MapAction::DeliverPacket(int sx, int sy, int tx, int ty, int kind, float amount) {
    return Whole(PacketArrive(sx, sy, tx, ty, kind, amount));
}

// Beside its callers, the prefetch and the fills, so that each has it inline.
MapAction::TileBlock MapAction::BlockOf(int cx, int cy) const {
    TileBlock b{nullptr, 0, 0, 0};
    const int x0 = cx * kCellTiles, y0 = cy * kCellTiles;
    if (!TheMapView.cells || x0 >= TheMapView.width || y0 >= TheMapView.height)
        return b;
    b.first = TheMapView.cells + static_cast<ptrdiff_t>(y0) * TheMapView.width + x0;
    b.pitch = TheMapView.width;
    b.columns = std::min(kCellTiles, TheMapView.width - x0);
    b.rows = std::min(kCellTiles, TheMapView.height - y0);
    return b;
}

// The home fill's takes and tiles, asked for while the job or shop fill walks: its cell is seldom near.
void MapAction::Prefetch(int cx, int cy, int row) const {
    if (cx < 0 || cy < 0 || cx >= side || cy >= side)
        return;
    const int index = cx + side * cy;
    const auto* takes = reinterpret_cast<const char*>(takes_[index][row]);
    for (int b = 0; b < static_cast<int>(sizeof takes_[index][row]); b += 64)
        __builtin_prefetch(takes + b);
    __builtin_prefetch(&reach_[index]);
    const TileBlock block = BlockOf(cx, cy);
    if (block.first == nullptr)
        return;
    const uint8_t* v = TheMapView.vitality + (block.first - TheMapView.cells);
    for (int r = 0; r < block.rows; ++r, v += block.pitch) {
        __builtin_prefetch(v);
        __builtin_prefetch(v + block.columns - 1);
    }
}

float MapAction::PacketArrive(int sx, int sy, int tx, int ty, int kind, float amount) {
    switch (kind) {
    case kWorker:
        Prefetch(sx, sy, 0);
        FillJobs(tx, ty, amount, 0);
        if (amount < 0.0f)
            DebugLog("PacketArrive MatchError[%.2f]\n", amount);
        FillWorkerHomes(sx, sy, amount, 0);
        return 0.0f;
    case kConsumer:
        Prefetch(sx, sy, 1);
        FillShops(tx, ty, amount, 0);
        FillConsumerHomes(sx, sy, amount, 0);
        return 0.0f;
    case kImmigrant:
        return static_cast<float>(SettleImmigrants(tx, ty, amount, 1));
    case kInvest:
        return static_cast<float>(PlaceInvestment(tx, ty, amount, 1));
    default:
        return amount;
    }
}

MapAction::FillReach MapAction::ReadReach(int cx, int cy, float (*takes)[100]) const {
    // By land use 1, 2 and 3, the curves of takes_ rows 0 and 1.
    const float* const curves[3][2] = {{DemandCurves::WorkersPerResident, DemandCurves::ConsumersPerResident},
                                       {DemandCurves::JobsPerCommercial, DemandCurves::ShopsPerCommercial},
                                       {DemandCurves::JobsPerIndustrial, nullptr}};
    FillReach r{};
    std::fill(takes[0], takes[0] + 100, 0.0f);
    std::fill(takes[1], takes[1] + 100, 0.0f);
    const TileBlock block = BlockOf(cx, cy);
    for (int row = 0; row < block.rows; ++row)
        for (int column = 0; column < block.columns; ++column) {
            const _MapUnit& tile = block.first[row * block.pitch + column];
            const int use = tile.LandUse();
            if (use < 1 || use > 3 || tile.At(18) != 0 || tile.At(16) == 0 || tile.At(14) == 0)
                continue;
            const int i = row * kCellTiles + column;
            r.use[use - 1][i >> 6] |= uint64_t{1} << (i & 63);
            const int d = tile.At(14);
            for (int t = 0; t < 2; ++t)
                if (const float* curve = curves[use - 1][t])
                    takes[t][i] = static_cast<float>(d) * curve[DemandCurves::Band(d)];
        }
    return r;
}

const MapAction::FillReach& MapAction::ReachOf(int cx, int cy) {
    const int index = cx + side * cy;
    if (TheZoneMarks.Take(cx + ZoneMarks::kSide * cy))
        reach_[index] = ReadReach(cx, cy, takes_[index]);
#ifndef NDEBUG
    // A writer of land use, density, land value or state that did not note the tile leaves the fills
    // walking a stale set or taking stale amounts: a debug build stops here.
    float takes[2][100];
    const FillReach fresh = ReadReach(cx, cy, takes);
    for (int u = 0; u < 3; ++u)
        for (int w = 0; w < 2; ++w)
            assert(fresh.use[u][w] == reach_[index].use[u][w] && "a tile changed without TheZoneMarks.Note");
    for (int i = 0; i < 100; ++i)
        if (((fresh.use[0][i >> 6] | fresh.use[1][i >> 6] | fresh.use[2][i >> 6]) >> (i & 63)) & 1)
            for (int t = 0; t < 2; ++t)
                assert(takes[t][i] == takes_[index][t][i] && "a density changed without TheZoneMarks.Note");
#endif
    return reach_[index];
}

int32_t MapAction::Fill(int cx, int cy, float amount, const FillMember& m) {
    if (cx < 0 || cy < 0 || cx >= side || cy >= side)
        return 0;
    MapActionCell& cell = cells[cx + side * cy];
    (m.capacity ? cell.capacity : cell.outstanding)[m.kind] -= amount;
    uint8_t& cursor = (m.homeCursor ? cell.HomeCursor : cell.FillCursor)[m.kind];
    const int from = cursor % 100;
    const FillReach& reach = ReachOf(cx, cy);
    const TileBlock block = BlockOf(cx, cy);
    if (block.pitch != tileOffsetsPitch_) {
        for (int i = 0; i < 100; ++i)
            tileOffsets_[i] = (i / kCellTiles) * block.pitch + i % kCellTiles;
        tileOffsetsPitch_ = block.pitch;
    }
    const int32_t* const offsets = tileOffsets_;
    // The fills change only the vitality, which lives in the map's plane beside the tiles: the tile
    // records themselves are never read here.
    uint8_t* const vitalities = TheMapView.vitality + (block.first - TheMapView.cells);
    const float* const takes = takes_[cx + side * cy][m.takes];
    const uint64_t* const firstUse = reach.use[m.landUse - 1];
    uint64_t any[2] = {firstUse[0], firstUse[1]};
    if (m.otherLandUse != 0) {
        any[0] |= reach.use[m.otherLandUse - 1][0];
        any[1] |= reach.use[m.otherLandUse - 1][1];
    }
    // The reachable tiles from the cursor on, then those before it: the whole walk's order, as four
    // runs of bits, of words 0, 1, 0 and 1.
    uint64_t runs[4];
    for (int word = 0; word < 2; ++word) {
        const int base = word * 64;
        const uint64_t fromOn = from <= base        ? ~uint64_t{0}
                                : from >= base + 64 ? 0
                                                    : ~uint64_t{0} << (from - base);
        runs[word] = any[word] & fromOn;
        runs[word + 2] = any[word] & ~fromOn;
    }
    // The walk for a member of one land use, whose step is the same on every tile, and for one of two,
    // whose step goes by the tile's use. The steps and masks are held apart from the member and the
    // summary: a byte written to a tile could, to the compiler, be any of them.
    const auto walk = [&](auto mixed) {
        const int steps[2] = {m.otherStep, m.step};
        const uint64_t first[2] = {firstUse[0], firstUse[1]};
        for (int run = 0; run < 4; ++run) {
            const int base = (run & 1) * 64;
            for (uint64_t bits = runs[run]; bits != 0; bits &= bits - 1) {
                const int bit = __builtin_ctzll(bits);
                const int i = base + bit;
                uint8_t& byte = vitalities[offsets[i]];
                int step = steps[1];
                if constexpr (decltype(mixed)::value)
                    step = steps[(first[run & 1] >> bit) & 1];
                // The steps are 0, 1 or 2: a tile at the cap keeps it.
                byte = static_cast<uint8_t>(
                    static_cast<int8_t>(std::min(127, static_cast<int8_t>(byte) + step)));
                amount -= takes[i];
                if (amount <= 0.0f)
                    return i + 1 == 100 ? 0 : i + 1;
            }
        }
        return from;
    };
    cursor = static_cast<uint8_t>(m.otherLandUse != 0 ? walk(std::true_type{}) : walk(std::false_type{}));
    return 0;
}

int32_t MapAction::FillJobs(int cx, int cy, float amount, int) {
    static const FillMember m{true, kWorker, false, 3, 2, 2, 1, 0};
    return Fill(cx, cy, amount, m);
}

int32_t MapAction::FillShops(int cx, int cy, float amount, int) {
    static const FillMember m{true, kConsumer, false, 2, 0, 1, 0, 1};
    return Fill(cx, cy, amount, m);
}

int32_t MapAction::FillWorkerHomes(int cx, int cy, float amount, int) {
    static const FillMember m{false, kWorker, true, 1, 0, 1, 0, 0};
    return Fill(cx, cy, amount, m);
}

int32_t MapAction::FillConsumerHomes(int cx, int cy, float amount, int) {
    static const FillMember m{false, kConsumer, true, 1, 0, 1, 0, 1};
    return Fill(cx, cy, amount, m);
}

int32_t MapAction::GrowPlots(int cx, int cy, float amount, bool investment) {
    if (cx < 0 || cy < 0 || cx >= side || cy >= side)
        return Whole(amount);
    const MapActionCell& cell = cells[cx + side * cy];
    // A cell without a tallied tile has no highest land value to draw against: nothing grows there.
    if (cell.Value == 0)
        return Whole(amount);
    for (int i = 0; i < 100 && amount > 0.0f; ++i) {
        _MapUnit* tile = TileOf(cx, cy, i);
        if (!tile || (tile->At(21) & 1) != 0 || tile->At(18) != 0)
            continue;
        const int v = tile->At(16);
        const int p = tile->At(12) & 3;
        const int use = tile->LandUse();
        if (v == 0 || p == 0 || (investment ? use != 2 && use != 3 : use != 1))
            continue;
        if (v < host::rand() % cell.Value)
            continue;
        int g = tile->At(13) >> 4;
        if (investment && use == 3)
            g = 8;
        if (g == 0)
            g = 1;
        tile->At(14) = static_cast<uint8_t>(std::min(255, tile->At(14) + g));
        tile->At(18) = 2; // DENSITY
        tile->At(21) |= 1;
        for (auto& use : reach_[cx + side * cy].use)
            use[i >> 6] &= ~(uint64_t{1} << (i & 63));
        amount -= static_cast<float>(g);
        tile->At(19) = static_cast<uint8_t>(((host::rand() % v + v) / p + 1) & 255);
    }
    return Whole(amount);
}

int32_t MapAction::SettleImmigrants(int cx, int cy, float amount, int) {
    return GrowPlots(cx, cy, amount, false);
}

int32_t MapAction::PlaceInvestment(int cx, int cy, float amount, int) {
    return GrowPlots(cx, cy, amount, true);
}

void MapAction::EmitPackets() {
    if (!emissionFlag)
        return;
    const bool free = TheEconomySeams.cityLevel() == kFreeLevel;
    for (int cy = 0; cy < side; ++cy)
        for (int cx = 0; cx < side; ++cx) {
            const MapActionCell& cell = cells[cx + side * cy];
            const int32_t a = Whole(cell.capacity[kImmigrant]);
            if (a > 0)
                SettleImmigrants(cx, cy, free ? static_cast<float>(a) : ImmigrationRate * 0.5f * a, 0);
            const int32_t b = Whole(cell.capacity[kInvest]);
            if (b > 0)
                PlaceInvestment(cx, cy, free ? static_cast<float>(b) : InvestmentRate * 0.5f * b, 0);
        }
    emissionFlag = 0;
}
