// The land development on a blank map: the tile pass, the growth test, the location fields and the
// building growth of a lone tile, and the catalogue index.
#include "EconomyFixture.h"

#include "platform/StartupObjects.h"
#include "platform/memory/PointBag.h"
#include "simulation/development/BuildingIndex.h"
#include "simulation/development/DevelopSeamsSetup.h"
#include "simulation/development/DevelopTables.h"
#include "simulation/development/DirectReach.h"
#include "simulation/economy/CensusSeries.h"
#include "simulation/economy/ZoneHistograms.h"
#include "world/buildings/BuildingInfo.h"
#include "world/buildings/BuildingType.h"
#include "world/buildings/BuildingUnitClass.h"
#include "world/mapview/PreviewSeams.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <iterator>
#include <memory>
#include <utility>
#include <vector>

namespace {

// Lays small maps by hand, runs the land development on them and checks the raw tile bytes, the
// city counts and the growth requests it leaves. The tile step, the rule tables, the request bag
// and the pass count are globals, so SetUp puts them in a known state before each test. Tests of
// one rule set the bytes of a tile and call a single step. Tests of a whole pass lay a repeatable
// map with LayMixed and compare what Seen gathers from it. Growth takes two stages: a tile puts a
// request in the bag, and GrowBuildings later empties the bag and builds.
class DevelopmentTest : public EconomyTest {
protected:
    void SetUp() override {
        EconomyTest::SetUp();
        // Some tests put their own function here and leave it in place, so the real step has to be
        // set again for every test.
        DevelopManager::TileStep = DevelopManager::TileDevelop;
        // At density 64, for example, the rules below ask for assembly 2 and, for homes and shops,
        // land value 32. Kind 0 needs no land value, and no rule asks for a service.
        TheDevelopTables.Clear();
        // Homes and shops need half their density in land value, one assembly step every 32.
        for (int k = 0; k < 3; ++k)
            for (int d = 0; d < DevelopTables::kDensities; ++d)
                TheDevelopTables.density[k][d] = DensityRule{d / 32, -60, k == 0 ? 0 : d / 2, d / 32, 0};
        TileRequestBag.Clear();
        DevelopManager::PassCount = 0;
    }
    void TearDown() override {
        TheDevelopTables.Clear();
        TileRequestBag.Clear();
        EconomyTest::TearDown();
    }
    // A ground road code of a width class at a cell.
    static void Road(int x, int y, int widthClass) {
        uint32_t code = 0;
        // The last argument is the cell's index, row times width plus column: cell (4, 3) of a map
        // ten wide is 34.
        TheMapView.SetFamily4000Code(&code, 1, 1, widthClass, 0, y * TheMapView.width + x);
        TheMapView.Cell(x, y)->SetZoning(4, 0);
    }
    // A 57 x 43 map of every land use, water, units, random development fields and service bits,
    // with the economy's counts cleared.
    static constexpr int kW = 57, kH = 43;
    static void LayMixed(int width = kW, int height = kH) {
        TheMapView.Release();
        MakeMap(width, height);
        // The fixed seed makes two calls of the same size lay the same map. Every comparison of
        // passes rests on this.
        uint32_t state = 11;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                // One draw decides terrain, land use, state and unit through different bits of r,
                // while the byte fields take further draws from the same local state. Adding or
                // moving a draw changes every tile after it.
                const uint32_t r = host::rand(state);
                _MapUnit& t = *TheMapView.Cell(x, y);
                static constexpr int kUses[] = {0, 1, 2, 3, 1, 2, 3, 4, 7, 9, 13};
                t.SetTerrain(r % 9 == 0 ? 3 : 2, 0);
                t.SetZoning(kUses[(r >> 4) % 11], 0);
                // The low two bits are the road proximity and the six above them the access, so a
                // random byte covers both.
                t.At(12) = static_cast<uint8_t>(host::rand(state));
                t.At(14) = static_cast<uint8_t>((r >> 8) % 5 == 0 ? 0 : host::rand(state) % 120);
                TheMapView.Vitality(&t) = static_cast<uint8_t>(host::rand(state));
                // The mask keeps the four assembly bits and the lowest of the marks above them.
                t.At(17) = static_cast<uint8_t>(host::rand(state) & 0x1F);
                // State 2 is a tile waiting out its count. State 1, a tile already asking to grow,
                // is never laid, because the bag starts empty and would hold no request for it.
                t.At(18) = static_cast<uint8_t>((r >> 12) % 4 == 0 ? 2 : (r >> 12) % 7 == 0 ? 3 : 0);
                // Short waits of 0 to 3 half-days can run out within the few passes a test makes.
                t.At(19) = static_cast<uint8_t>(host::rand(state) % 4);
                t.At(21) = static_cast<uint8_t>(host::rand(state));
                if ((r >> 16) % 13 == 0)
                    t.unit = 0x0400;
            }
        // Cells, counts and histograms live outside the map and go into Seen, so what an earlier
        // run left there would look like a difference between two passes.
        std::fill(std::begin(TheMapAction.cells), std::end(TheMapAction.cells), MapActionCell{});
        std::fill(std::begin(Census.values[series::kRunningCounts]),
                  std::end(Census.values[series::kRunningCounts]), 0.0f);
        ZoneHistograms::ClearCurrent();
        TileRequestBag.Clear();
        // The cursor keeps the place between slices. Left in the middle of a map, it would make
        // the next pass start there.
        DevelopManager::PassCursor = 0;
        DevelopManager::PassCount = 0;
        GameDate = 37;
        // This is the shared stream that Seen samples, separate from the local state used to lay
        // the tiles. Both runs of a comparison have to start it at the same point.
        host::srand(3);
        // Masks that a service byte meets in part as well as in full.
        const uint16_t masks[4] = {0x02, 0x06, 0x30, 0x48};
        std::copy(std::begin(masks), std::end(masks), TheMapAction.ServiceMasks);
    }
    // Everything a pass writes: the tiles and their vitality, the economy cells, the counts, the histograms,
    // the request bag and the random stream.
    static std::vector<uint8_t> Seen() {
        std::vector<uint8_t> bytes;
        for (int i = 0; i < TheMapView.width * TheMapView.height; ++i) {
            bytes.insert(bytes.end(), TheMapView.cells[i].bytes, TheMapView.cells[i].bytes + 14);
            // Vitality is kept in an array of its own beside the tiles, so it has to be added
            // separately.
            bytes.push_back(TheMapView.vitality[i]);
        }
        for (const MapActionCell& c : TheMapAction.cells) {
            // The fields are copied one by one, so that just the named ones are compared and not
            // the whole of the cell's memory.
            const auto* p = reinterpret_cast<const uint8_t*>(&c.capacity);
            bytes.insert(bytes.end(), p, p + sizeof c.capacity);
            p = reinterpret_cast<const uint8_t*>(&c.outstanding);
            bytes.insert(bytes.end(), p, p + sizeof c.outstanding);
            bytes.push_back(static_cast<uint8_t>(c.flags));
            bytes.push_back(static_cast<uint8_t>(c.Value));
        }
        const auto* counts = reinterpret_cast<const uint8_t*>(Census.values[series::kRunningCounts]);
        // The counts are floats compared byte for byte. Two passes must therefore add up to
        // exactly the same value, not merely a close one.
        bytes.insert(bytes.end(), counts, counts + sizeof Census.values[series::kRunningCounts]);
        const auto* bins = reinterpret_cast<const uint8_t*>(&ZoneHistograms::Current);
        bytes.insert(bytes.end(), bins, bins + sizeof ZoneHistograms::Current);
        bytes.push_back(static_cast<uint8_t>(TileRequestBag.Count()));
        // The next draw shows whether two passes used the random stream equally. Taking it moves
        // the stream on, so both sides of a comparison must call Seen the same number of times.
        bytes.push_back(static_cast<uint8_t>(host::rand()));
        return bytes;
    }
    // The 1 x 1 kinds of the terrain catalogue: one kind for every density of every zone.
    static void OneSmallKind() {
        // Entry 0 holds the first kind and entry d the last kind for density d. Equal numbers make
        // a range of exactly one kind, so the choice does not depend on a random draw.
        for (auto& row : TheMapView.variantTable) {
            row[0] = 1100;
            for (int d = 1; d < 256; ++d)
                row[d] = 1100;
        }
    }
};

// The expected calls are the tile count divided by 5000, rounded down, plus one: 256 x 256 is
// 65536 tiles, which gives 13 + 1 = 14. An exact multiple takes the extra call too, so the 5000
// tiles of 100 x 50 need 2.
TEST_F(DevelopmentTest, APassTakesTheTilesOverFiveThousandPlusOneCalls) {
    struct Case {
        int w, h, calls;
    } cases[] = {{64, 64, 1}, {100, 50, 2}, {256, 256, 14}, {1000, 5, 2}, {99, 101, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
        TheMapView.Release();
        MakeMap(c.w, c.h);
        int calls = 1;
        // UpdateTiles returns 0 while the pass is unfinished, so the call that ends the pass is
        // counted by the starting value of 1.
        while (DevelopManager::UpdateTiles(5000) == 0)
            ++calls;
        EXPECT_EQ(c.calls, calls);
        // A finished pass leaves the cursor at the first tile, ready for the next one.
        EXPECT_EQ(0, DevelopManager::PassCursor);
    }
}

// A pass cut into slices of any size, resumed inside a row or a cell, leaves the map, the cells and
// the running counts as one slice over the whole map leaves them, and every tile step is told the
// column and row of the tile it is given.
TEST_F(DevelopmentTest, SlicesOfAnySizeLeaveWhatOneWholeSliceLeaves) {
    // Goes through the sizes again and again until a slice ends the pass. It returns the rounds
    // through the list, not the slices, and the two agree for a list of one size.
    const auto run = [](std::initializer_list<int> sizes) {
        int calls = 0;
        for (bool done = false; !done; ++calls)
            for (int n : sizes)
                if (DevelopManager::UpdateTiles(n) == 1) {
                    done = true;
                    break;
                }
        return calls;
    };

    LayMixed();
    // Counted before the pass runs, so that the expected numbers come from the map as it was laid.
    int land = 0, zoned = 0;
    for (int i = 0; i < kW * kH; ++i) {
        land += TheMapView.cells[i].TerrainKind() != 3;
        zoned += TheMapView.cells[i].LandUse() != 0;
    }
    // The map has 57 x 43 = 2451 tiles, far fewer than this slice allows, so a single call must
    // end the pass.
    EXPECT_EQ(1, run({1 << 30}));
    EXPECT_EQ(1u, DevelopManager::PassCount);
    EXPECT_FLOAT_EQ(static_cast<float>(land), Series(series::kRunningCounts, series::kCityArea));
    EXPECT_FLOAT_EQ(static_cast<float>(zoned), Series(series::kRunningCounts, series::kZoned));
    const std::vector<uint8_t> whole = Seen();
    // The sizes are chosen against the row of 57: single tiles, one short of a row, a full row and
    // one over, and a slice of many rows. The breaks between slices so fall at shifting columns.
    for (const auto& sizes : {std::initializer_list<int>{1}, {7, 56, 3}, {57, 58}, {9, 500, 1, 130}}) {
        SCOPED_TRACE(testing::Message() << "first slice " << *sizes.begin());
        // A pass writes to the map and the counts, so each set of slices needs a fresh start.
        LayMixed();
        run(sizes);
        EXPECT_EQ(0, DevelopManager::PassCursor);
        // Comparing inside EXPECT_TRUE makes a failure print this message instead of thousands of
        // bytes.
        EXPECT_TRUE(whole == Seen()) << "the slices left another map";
    }

    LayMixed();
    // The step is a plain function pointer, so the lambda cannot capture, and its counters have to
    // be static. They are zeroed by a separate statement because an initializer would run just
    // once if the test is repeated in one process.
    static int stepped, misplaced;
    stepped = misplaced = 0;
    DevelopManager::TileStep = [](_MapUnit* tile, int x, int y, int) {
        ++stepped;
        misplaced += tile != TheMapView.Cell(x, y);
    };
    run({13, 100, 5});
    // The step is called for tiles with a land use and for no others, and every one of them gets
    // its call.
    EXPECT_EQ(zoned, stepped);
    EXPECT_EQ(0, misplaced);
}

// The slice's own loop against the plain one that calls the tile step for each zoned tile: over
// passes on even and odd cycles, with the date moving on and standing still, both leave the same map,
// cells, counts, requests and random stream.
TEST_F(DevelopmentTest, TheSliceLeavesWhatThePlainTileStepsLeave) {
    // What every pass leaves, one after the other.
    const auto passes = [] {
        std::vector<uint8_t> seen;
        // The repeated 37 is the date standing still, and 520 and 521 share half-day 260. The jump
        // from 40 to 520 carries the half-day past 255, where the 8-bit stamp of a tile wraps.
        for (int day : {37, 37, 40, 520, 521, 600}) {
            GameDate = day;
            // The small map of 2451 tiles takes four slices of 700, so each pass also stops and
            // resumes inside rows.
            while (DevelopManager::UpdateTiles(700) == 0) {
            }
            const std::vector<uint8_t> now = Seen();
            seen.insert(seen.end(), now.begin(), now.end());
        }
        return seen;
    };
    // The second map reaches past the economy grid's last column, and its width is no multiple of a cell.
    for (const auto& [w, h] : {std::pair{kW, kH}, std::pair{997, 4}}) {
        SCOPED_TRACE(testing::Message() << w << "x" << h);
        DevelopManager::TileStep = DevelopManager::TileDevelop;
        LayMixed(w, h);
        const std::vector<uint8_t> sliced = passes();
        // One count for each finished pass. Six passes cover both even and odd counts, which
        // matters because idle tiles are tested on even ones.
        EXPECT_EQ(6u, DevelopManager::PassCount);
        LayMixed(w, h);
        // The wrapper does the same work as TileDevelop but is a different function, so the pass
        // has to call it tile by tile.
        DevelopManager::TileStep = [](_MapUnit* tile, int x, int y, int k) {
            DevelopManager::TileDevelop(tile, x, y, k);
        };
        const std::vector<uint8_t> plain = passes();
        ASSERT_EQ(plain.size(), sliced.size());
        EXPECT_TRUE(plain == sliced) << "the slice left another map than the plain steps";
    }
}

// The loss is density / 16 rounded down, but at least 1: 40 loses 2, 255 loses 15, and 2 loses 1
// although 2 / 16 is 0. Density 1 is the floor. It stays at 1, and the tile goes to state 0 with
// no wait.
TEST_F(DevelopmentTest, DeclineTakesASixteenthOfTheDensity) {
    MakeMap(10, 10);
    struct Case {
        int density, after, state;
    } cases[] = {{40, 38, 2}, {16, 15, 2}, {255, 240, 2}, {2, 1, 2}, {1, 1, 0}};
    for (const Case& c : cases) {
        _MapUnit& t = Zone(1, 1, 1, c.density);
        // A vitality other than 0 and a cleared mark bit let the checks below show that the
        // decline itself resets the one and sets the other.
        TheMapView.Vitality(&t) = 9;
        t.At(21) = 0;
        DevelopManager::DeclineTile(&t);
        EXPECT_EQ(c.after, t.At(14)) << c.density;
        EXPECT_EQ(c.state, t.At(18)) << c.density;
        EXPECT_EQ(0, TheMapView.Vitality(&t));
        EXPECT_EQ(1, t.At(21) & 1);
        if (c.state == 2) {
            // The new wait may be anything from 10 to 19, so the test checks the range and not a
            // value.
            EXPECT_GE(t.At(19), 10);
            EXPECT_LT(t.At(19), 20);
        } else {
            EXPECT_EQ(0, t.At(19));
        }
    }
}

TEST_F(DevelopmentTest, TheGrowthTestOpensKeepsOrDeclines) {
    MakeMap(10, 10);
    // The fields are the vitality to open, the vitality floor, the land value, the assembly and
    // the service mask. The vitality to open comes from the present step: 3 is enough against the
    // 2 here, although the next rule has 4. The needs of the next step come from the next rule.
    const DensityRule here{2, -10, 20, 1, 0}, next{4, -10, 30, 2, 1u << 1};
    struct Case {
        const char* name;
        int landValue, assembly, services, vitality, result, vitalityAfter;
    } cases[] = {
        {"everything for the next step", 30, 2, 2, 3, 1, 3},
        {"the next step lacks its service", 30, 2, 0, 3, 0, 0},
        {"too little vitality to open", 30, 2, 2, 1, 0, 1},
        {"land value below this step", 19, 2, 2, 3, -1, 3},
        {"assembly below this step", 30, 0, 2, 3, -1, 3},
        {"vitality at the floor", 30, 2, 2, -8, -1, -8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        _MapUnit& t = Zone(2, 2, 1, 10, c.landValue);
        t.At(17) = static_cast<uint8_t>(c.assembly);
        t.At(21) = static_cast<uint8_t>(c.services);
        // Vitality is a signed number kept in an unsigned byte, so -8 is stored as 0xF8 and has to
        // be read back through int8_t.
        TheMapView.Vitality(&t) = static_cast<uint8_t>(static_cast<int8_t>(c.vitality));
        EXPECT_EQ(c.result, DevelopManager::GrowthTest(&t, here, next, 2));
        // A tile with vitality enough but a next step not allowed loses it, here from 3 to 0, and
        // must gather it again. A tile merely short of vitality keeps what it has, and a declining
        // one is left unchanged here too, since this test only reports the decline.
        EXPECT_EQ(c.vitalityAfter, static_cast<int8_t>(TheMapView.Vitality(&t)));
        // The blocked mark says whether the next step is allowed.
        const bool met = c.landValue >= 30 && c.assembly >= 2 && (c.services & 2);
        // The mark looks at land value, assembly and service and not at vitality: the tile with
        // vitality 1 stays at its step with the mark clear.
        EXPECT_EQ(met ? 0 : 0x80, t.Ground() & 0x80);
    }
}

TEST_F(DevelopmentTest, IdleTilesAreTestedOnEvenPassesOnly) {
    MakeMap(10, 10);
    _MapUnit& t = Zone(5, 5, 1, 40, 1);
    TheMapView.Vitality(&t) = 50;
    // On an odd pass count neither density nor vitality may change, although this tile is due to
    // decline.
    DevelopManager::PassCount = 1;
    DevelopManager::TileDevelop(&t, 5, 5, 2);
    EXPECT_EQ(50, TheMapView.Vitality(&t));
    EXPECT_EQ(40, t.At(14));
    // Density 40 needs land value 20 and the tile has 1, so the even pass declines it by 40 / 16 =
    // 2.
    DevelopManager::PassCount = 2;
    DevelopManager::TileDevelop(&t, 5, 5, 2);
    EXPECT_EQ(38, t.At(14)) << "land value 1 cannot hold density 40";
}

// Proximity 1 gives 5 and proximity 2 gives 10, and each step of access adds 4: proximity 2 with
// access 5 is 10 + 20 = 30. A mark brings the value down to 1, the least a used tile has, while
// land of no use has 0. Service bit 3 adds 40 in use 2 and nothing in use 3. The last case would
// pass 255 and is held there.
TEST_F(DevelopmentTest, LandValueComesFromRoadsAccessMarksAndServices) {
    MakeMap(10, 10);
    struct Case {
        int landUse, proximity, access, marks, services, value;
    } cases[] = {
        {0, 3, 10, 0, 0, 0},    {1, 0, 0, 0, 0, 1},    {1, 2, 0, 0, 0, 10},
        {1, 2, 5, 0, 0, 30},    {1, 3, 0, 1, 0, 1},    {1, 1, 0, 0, 0x02 | 0x40, 75},
        {2, 1, 0, 0, 0x08, 45}, {3, 1, 0, 0, 0x08, 5}, {1, 3, 63, 0, 0xFE, 255},
    };
    for (const Case& c : cases) {
        _MapUnit& t = *TheMapView.Cell(3, 3);
        t.SetZoning(c.landUse, 0);
        // Proximity 2 with access 5, for example, is packed as 2 + 5 * 4 = 22. The access has six
        // bits, so 63 is its largest value.
        t.At(12) = static_cast<uint8_t>(c.proximity | (c.access << 2));
        t.At(17) = static_cast<uint8_t>(c.marks << 4);
        t.At(21) = static_cast<uint8_t>(c.services);
        DevelopManager::TileDevelop(&t, 3, 3, DevelopManager::ZoneKindIndex(c.landUse));
        EXPECT_EQ(c.value, t.At(16)) << c.landUse << " " << c.proximity << " " << c.access;
        // The same value is written to two bytes of the tile, and they must not drift apart.
        EXPECT_EQ(c.value, t.At(13));
    }
}

TEST_F(DevelopmentTest, WaitsCountHalfDaysModulo256AndOnlyBesideAUnit) {
    MakeMap(10, 10);
    _MapUnit& t = Zone(4, 4, 1, 5);
    t.At(18) = 2;
    t.At(19) = 9;
    // Day 20 is half-day 10, the same as the stamp set below.
    GameDate = 20;
    t.At(20) = 10;
    DevelopManager::TileDevelop(&t, 4, 4, 2);
    EXPECT_EQ(9, t.At(19)) << "no unit beside it";
    Road(4, 3, 1);
    // Day 22 is half-day 11, one after the stamp of 10, so the wait drops from 9 to 8. The stamp
    // moves along with it, which is why the second call on this day takes nothing more.
    GameDate = 22;
    DevelopManager::TileDevelop(&t, 4, 4, 2);
    EXPECT_EQ(8, t.At(19));
    DevelopManager::TileDevelop(&t, 4, 4, 2);
    EXPECT_EQ(8, t.At(19)) << "the same half-day again";
    // The stamp holds 8 bits: from half-day 255 to day 516, half-day 258 = 2, is three half-days.
    t.At(20) = 255;
    t.At(19) = 9;
    GameDate = 516;
    DevelopManager::TileDevelop(&t, 4, 4, 2);
    EXPECT_EQ(6, t.At(19));
    // The wait runs out: the tile asks to grow.
    GameDate = 530;
    DevelopManager::TileDevelop(&t, 4, 4, 2);
    EXPECT_EQ(1, t.At(18));
    EXPECT_EQ(1, TileRequestBag.Count());
}

TEST_F(DevelopmentTest, AFullRequestBagKeepsTheTileWaiting) {
    MakeMap(10, 10);
    _MapUnit& t = Zone(4, 4, 1, 5);
    t.At(18) = 2;
    // Add returns 0 once the bag has no room, which ends the loop.
    while (TileRequestBag.Add(1, 1, 2)) {
    }
    DevelopManager::AdvanceState(4, 4, &t);
    // Going to state 1 without a request in the bag would leave the tile asking for something
    // nobody handles. It stays in state 2 with a new wait of 10 and tries again later.
    EXPECT_EQ(2, t.At(18));
    EXPECT_EQ(10, t.At(19));
}

// Class 1 reaches three tiles and class 2 six, with the value falling as the distance grows. The
// road's own cell gets 0, and class 0 gives nothing even next to it.
TEST_F(DevelopmentTest, RoadProximityByWidthAndDistance) {
    struct Case {
        int widthClass, distance, proximity;
    } cases[] = {{1, 0, 0}, {1, 1, 2}, {1, 2, 1}, {1, 3, 1}, {1, 4, 0}, {2, 1, 3},
                 {2, 2, 2}, {2, 3, 1}, {2, 6, 1}, {2, 7, 0}, {3, 1, 3}, {0, 1, 0}};
    for (const Case& c : cases) {
        TheMapView.Release();
        MakeMap(20, 20);
        Road(10, 5, c.widthClass);
        DevelopManager::CalcRoadProximity(-1, -1, -1, -1);
        // The mask drops the access, which shares the byte with the proximity.
        EXPECT_EQ(c.proximity, TheMapView.Cell(10, 5 + c.distance)->At(12) & 3)
            << "class " << c.widthClass << " at " << c.distance;
    }
}

TEST_F(DevelopmentTest, RoadProximityFollowsARoadLaidAndRemoved) {
    InstallDevelopSeams();
    MakeMap(30, 30);
    Zone(10, 12, 1, 0, 0, 0);
    // The test never calls CalcRoadProximity: the installed hooks have to update the tiles when a
    // road is laid or removed. The values 2 and 1 at distances 1 and 2 are those of a class 1
    // road.
    TheMapView.PlacePiece(5, 10, 15, 10, 2);
    EXPECT_EQ(1, TheMapView.Cell(10, 12)->At(12) & 3);
    EXPECT_EQ(2, TheMapView.Cell(10, 11)->At(12) & 3);
    RemoveNode(5, 10, 15, 10, 1, 0);
    EXPECT_EQ(0, TheMapView.Cell(10, 12)->At(12) & 3);
    EXPECT_EQ(0, TheMapView.Cell(10, 11)->At(12) & 3);
    // These hooks are globals that would otherwise stay installed for the tests that follow.
    MapPreviewSeams = PreviewSeams{};
    TheRemovalSeams = RemovalSeams{};
}

TEST_F(DevelopmentTest, AssemblyGrowsWithTheZoneUpToFifteen) {
    MakeMap(40, 40);
    for (int y = 10; y < 20; ++y)
        for (int x = 10; x < 20; ++x)
            Zone(x, y, 1, 0);
    // Land of no use is a blocker one ring beyond the block's edge.
    EXPECT_EQ(0, DevelopManager::AssemblyOf(0, 0));
    // The corner of the block has unused land close by and the inner tile does not, so the corner
    // cannot score higher.
    const int edge = DevelopManager::AssemblyOf(10, 10), middle = DevelopManager::AssemblyOf(14, 14);
    EXPECT_GE(middle, edge);
    EXPECT_GT(middle, 1);
    // Residential bonuses of bits 1, 6 and 7: 2 + 2 + 1.
    TheMapView.Cell(14, 14)->At(21) = 0xFE;
    EXPECT_EQ(middle + 5, DevelopManager::AssemblyOf(14, 14));
    // A zone wider than the scan, with every bonus: still 15.
    TheMapView.Release();
    MakeMap(80, 80);
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 80; ++x)
            Zone(x, y, 2, 0);
    // Assembly shares its byte with the marks, which begin at bit 4. A value of 16 would spill
    // into them, so the cap has to hold with and without bonuses.
    EXPECT_EQ(15, DevelopManager::AssemblyOf(40, 40));
    TheMapView.Cell(40, 40)->At(21) = 0xFE;
    EXPECT_EQ(15, DevelopManager::AssemblyOf(40, 40));
}

// A lone residential tile at rank 0 beside a narrow road, with the month closes and the cycle's passes
// as the game runs them.
TEST_F(DevelopmentTest, ALoneTileGrowsAfterTheSixthMonthIntoASmallBuilding) {
    OneSmallKind();
    StartCity(40, 40);
    Road(10, 9, 1);
    Zone(10, 10, 1, 0, 0, 0);
    DevelopManager::CalcRoadProximity(-1, -1, -1, -1);
    ASSERT_EQ(2, TheMapView.Cell(10, 10)->At(12) & 3);
    _MapUnit& t = *TheMapView.Cell(10, 10);
    enum Step { kWaiting, kDensity, kUpdate, kBuilt } step = kWaiting;
    uint32_t densityDay = 0;
    // Two days a cycle is one half-day, the unit in which waits are counted.
    for (GameDate = 0; GameDate < 400 && step != kBuilt; GameDate += 2) {
        TheMapAction.MonthlyUpdate();
        // Read before the pass, so that the check below speaks of the months closed when this pass
        // ran.
        const bool closedSixth = TheMapAction.monthMarker >= 6;
        Pass();
        TheMapAction.CloseCycle();
        switch (step) {
        case kWaiting:
            if (t.At(14) == 0)
                break;
            ASSERT_TRUE(closedSixth) << "day " << GameDate;
            EXPECT_GE(GameDate, 180u);
            EXPECT_EQ(1, t.At(14));
            EXPECT_EQ(2, t.At(18));
            // The first wait is checked as a range of 6 to 10 half-days.
            EXPECT_GE(t.At(19), 6);
            EXPECT_LE(t.At(19), 10);
            densityDay = GameDate;
            step = kDensity;
            break;
        case kDensity:
            if (t.At(18) == 1) {
                EXPECT_EQ(1, TileRequestBag.Count());
                step = kUpdate;
            }
            break;
        default:
            break;
        }
        // Tested after the switch and not as a case of it, so the building is raised in the same
        // cycle in which the tile asked.
        if (step == kUpdate) {
            RECT changed;
            DevelopManager::GrowBuildings(&changed);
            EXPECT_EQ(0, t.At(18));
            EXPECT_TRUE(MapView::IsCellCode(t.unit));
            // The low 12 bits of the unit word hold the kind, here the single one that
            // OneSmallKind allows.
            EXPECT_EQ(1100u, t.unit & 0xFFF);
            step = kBuilt;
        }
    }
    EXPECT_EQ(kBuilt, step);
    EXPECT_GT(GameDate, densityDay);
}

TEST_F(DevelopmentTest, GrowRequestsForTilesNoLongerWaitingAreDropped) {
    OneSmallKind();
    MakeMap(20, 20);
    Road(5, 4, 1);
    _MapUnit& t = Zone(5, 5, 1, 3, 10, 2);
    // A request counts only while its tile is in state 1. At 0 it is out of date, and the second
    // request below also names kind 7, beyond the three kinds that have rules.
    t.At(18) = 0;
    TileRequestBag.Add(5, 5, 2);
    TileRequestBag.Add(5, 5, 7);
    EXPECT_EQ(0, DevelopManager::GrowBuildings(nullptr));
    EXPECT_EQ(0u, t.unit);
    // The bag is emptied even when nothing is built, so old requests do not come back in the next
    // cycle.
    EXPECT_EQ(0, TileRequestBag.Count());
}

TEST_F(DevelopmentTest, AnIncidentOnThePlotBuildsNothing) {
    OneSmallKind();
    MakeMap(20, 20);
    Road(5, 4, 1);
    _MapUnit& t = Zone(5, 5, 1, 3, 10, 2);
    t.At(18) = 1;
    t.SetGround(static_cast<uint16_t>(t.Ground() | _MapUnit::IncidentBit));
    TileRequestBag.Add(5, 5, 2);
    DevelopManager::GrowBuildings(nullptr);
    EXPECT_EQ(0u, t.unit);
    // The tile goes back to state 0 and not to a new wait, unlike a tile that was refused because
    // the building pool was full.
    EXPECT_EQ(0, t.At(18));
}

TEST_F(DevelopmentTest, AnEmptyKindRangeGrowsNothingAndDrawsNothing) {
    MakeMap(20, 20);
    Road(5, 4, 1);
    _MapUnit& t = Zone(5, 5, 1, 3, 10, 2);
    t.At(18) = 1;
    // A kind range of no kinds: the last kind before the first one.
    for (auto& row : TheMapView.variantTable) {
        // The range holds 1099 - 1100 + 1 = 0 kinds, so there is nothing to choose from, and the
        // request must end with the tile empty and idle.
        row[0] = 1100;
        for (int d = 1; d < 256; ++d)
            row[d] = 1099;
    }
    TileRequestBag.Add(5, 5, 2);
    DevelopManager::GrowBuildings(nullptr);
    EXPECT_EQ(0u, t.unit);
    EXPECT_EQ(0, t.At(18));
}

TEST_F(DevelopmentTest, TheDirectReachCachesAreBounded) {
    DirectReach reach;
    reach.AllocCache(3);
    std::vector<uintptr_t> ids(1);
    // Ids run from 1 to 250 and each score is its id less one, so a hit also proves which entry
    // was found.
    for (int i = 0; i < 250; ++i) {
        ids[0] = static_cast<uintptr_t>(i + 1);
        reach.stopCache->Append(ids.data(), 1, static_cast<float>(i));
    }
    EXPECT_EQ(DirectReach::kCacheEntries, reach.stopCache->count);
    ids[0] = 250;
    // An ASSERT, because the next check reads through the pointer.
    ASSERT_NE(nullptr, reach.stopCache->Find(ids.data(), 1));
    EXPECT_EQ(249.0f, reach.stopCache->Find(ids.data(), 1)->score);
    ids[0] = 1;
    EXPECT_EQ(nullptr, reach.stopCache->Find(ids.data(), 1)) << "the oldest gave way";
    // Sets of more than ten are never kept.
    std::vector<uintptr_t> eleven(11, 7);
    reach.ClearCache(1);
    // A set that is too large is dropped without an error, so the count stays at 0 after the
    // clear.
    reach.stopCache->Append(eleven.data(), 11, 1.0f);
    EXPECT_EQ(0, reach.stopCache->count);
    // The same stops in another order are the same entry.
    const uintptr_t ab[2] = {3, 4}, ba[2] = {4, 3};
    reach.stopCache->Append(ab, 2, 0.5f);
    ASSERT_NE(nullptr, reach.stopCache->Find(ba, 2));
    reach.FreeCache(3);
    EXPECT_EQ(nullptr, reach.stopCache);
}

} // namespace

namespace {

// The window is the upper half, rounded up, of the row's entries from the lowest to the match,
// which is the highest value not above the density. In the row 10, 20, 30, 40, density 35 matches
// 30 and gets 20 and 30, density 40 gets 30 and 40, and density 9 has no match.
TEST(BuildingIndexTest, AWindowReachesHalfTheRowBelowTheMatch) {
    std::vector<std::unique_ptr<BuildingType>> owned;
    std::vector<BuildingType*> table;
    // The table and the index hold plain pointers. The types belong to the owned list, which is
    // declared before the index and so outlives it.
    auto add = [&](int zone, int grade, int value) {
        owned.push_back(std::make_unique<BuildingType>(BuildingType::Block));
        BuildingInfo info{};
        info.zone = static_cast<uint8_t>(zone);
        info.grade = static_cast<uint8_t>(grade);
        info.capacity = static_cast<uint16_t>(value);
        owned.back()->SetInfo(&info, kInfoAll);
        table.push_back(owned.back().get());
    };
    // Out of order, with entries that never grow: value 0 or above 255, zone or level outside 1..3.
    add(3, 1, 30);
    add(3, 1, 0);
    add(3, 1, 10);
    add(3, 1, 256);
    add(4, 1, 20);
    add(3, 0, 20);
    add(3, 1, 40);
    add(3, 1, 20);
    add(1, 1, 5);
    BuildingIndex index;
    index.Build(table);
    // Nine entries go in and four are refused: the values 0 and 256, zone 4 and grade 0.
    ASSERT_EQ(5u, index.SortedTypes.size());
    _MapUnit tile{};
    // Tiles and buildings number the zones in opposite order: a tile of use 1 takes buildings of
    // zone 3, and a tile of use 3 takes those of zone 1.
    tile.SetZoning(1, 0);
    struct Case {
        int density, start, count;
    } cases[] = {{35, 1, 2}, {40, 2, 2}, {10, 0, 1}, {255, 2, 2}, {9, -1, 0}, {0, -1, 0}};
    for (const Case& c : cases) {
        tile.At(14) = static_cast<uint8_t>(c.density);
        int start = -1, count = 0;
        EXPECT_EQ(c.count > 0 ? 1 : 0, index.CandidateRange(&tile, &start, &count)) << c.density;
        if (c.count == 0)
            continue;
        EXPECT_EQ(c.start, start - 1) << c.density; // position 0 is the industrial building
        EXPECT_EQ(c.count, count) << c.density;
        BuildingInfo info{};
        index.SortedTypes[static_cast<size_t>(start)]->GetInfo(&info, kInfoCapacity);
        EXPECT_EQ(c.density == 35 ? 20 : info.capacity, info.capacity);
    }
    // This row holds the single building of value 5, so density 9 gets a window of one at the very
    // start of the sorted list.
    tile.SetZoning(3, 0);
    tile.At(14) = 9;
    int start = -1, count = 0;
    ASSERT_EQ(1, index.CandidateRange(&tile, &start, &count));
    EXPECT_EQ(0, start);
    EXPECT_EQ(1, count);
}

} // namespace

namespace {

// A 2 x 2 level-1 home of value 5 and a plot of four tiles of density 10 beside a road, the first one
// asking to grow.
class GrowthPlotTest : public DevelopmentTest {
protected:
    void SetUp() override {
        DevelopmentTest::SetUp();
        savedSpeed_ = StartGameSpeed;
        home_.XSize = home_.YSize = 2;
        BuildingInfo info{};
        // Zone 3 on a building matches land use 1 on the tiles of the plot, and value 5 lies
        // within their density of 10.
        info.zone = 3;
        info.grade = 1;
        info.capacity = 5;
        home_.SetInfo(&info, kInfoAll);
        TheBuildingIndex.Build({&home_});
        MakeMap(20, 20);
        for (int x = 4; x <= 7; ++x)
            Road(x, 4, 1);
        for (int y = 5; y <= 6; ++y)
            for (int x = 5; x <= 6; ++x)
                Zone(x, y, 1, 10, 10, 2);
        // The state and the request belong together: GrowBuildings drops a request whose tile is
        // not in state 1.
        TheMapView.Cell(5, 5)->At(18) = 1;
        TileRequestBag.Add(5, 5, 2);
    }
    void TearDown() override {
        // The fillers go first, so the walk through the pool below meets just what is left and
        // deletes nothing twice.
        for (BuildingUnitClass* b : filler_)
            delete b;
        // The buildings are gathered before any is deleted, because deleting one during the walk
        // would change the pool under it.
        std::vector<BuildingUnitClass*> left;
        for (void* p = BuildingUnitPool.First(); p; p = BuildingUnitPool.Next())
            left.push_back(static_cast<BuildingUnitClass*>(p));
        for (BuildingUnitClass* b : left)
            delete b;
        // The index points to home_, a member of this fixture, and must let go of it before the
        // fixture is destroyed.
        TheBuildingIndex.Clear();
        StartGameSpeed = savedSpeed_;
        DevelopmentTest::TearDown();
    }
    BuildingType home_{BuildingType::Block};
    std::vector<BuildingUnitClass*> filler_;
    uint32_t savedSpeed_ = 0;
};

TEST_F(GrowthPlotTest, AFullBuildingPoolKeepsThePlotAndAsksAgain) {
    // Building units come from a pool of fixed size, and their new gives null once it is full,
    // which ends the loop.
    while (auto* b = new BuildingUnitClass(0, 0, 0))
        filler_.push_back(b);
    DevelopManager::GrowBuildings(nullptr);
    const _MapUnit& t = *TheMapView.Cell(5, 5);
    EXPECT_EQ(2, t.At(18)) << "the tile waits to ask again";
    EXPECT_EQ(10, t.At(19));
    EXPECT_EQ(10, t.At(14));
    for (BuildingUnitClass* b : filler_)
        delete b;
    // Without this TearDown would delete the fillers a second time.
    filler_.clear();
    // Once there is room the same tile grows its building.
    for (int half = 0; half < 12 && t.At(18) != 1; ++half) {
        GameDate += 2;
        DevelopManager::TileDevelop(TheMapView.Cell(5, 5), 5, 5, 2);
    }
    ASSERT_EQ(1, t.At(18));
    DevelopManager::GrowBuildings(nullptr);
    int grown = 0;
    // State 1 marks a building grown on the land. The fillers are gone, so exactly one must be
    // found.
    for (void* p = BuildingUnitPool.First(); p; p = BuildingUnitPool.Next())
        grown += static_cast<BuildingUnitClass*>(p)->GetState() == 1;
    EXPECT_EQ(1, grown);
}

TEST_F(GrowthPlotTest, ABuildingGrownInACityStartedPausedIsStillRaised) {
    StartGameSpeed = 0;
    DevelopManager::GrowBuildings(nullptr);
    BuildingUnitClass* b = nullptr;
    // Keeps the last building of the walk. One request was made, so the pool can hold no more than
    // one.
    for (void* p = BuildingUnitPool.First(); p; p = BuildingUnitPool.Next())
        b = static_cast<BuildingUnitClass*>(p);
    ASSERT_NE(nullptr, b);
    EXPECT_EQ(1u, b->GetState());
    EXPECT_EQ(5, b->x);
    EXPECT_EQ(5, b->y);
    // The anchor waits to take its next construction step; no tile of the plot is left asking.
    EXPECT_EQ(3, TheMapView.Cell(5, 5)->At(18));
    EXPECT_EQ(60, TheMapView.Cell(5, 5)->At(19));
    for (int y = 5; y <= 6; ++y)
        for (int x = 5; x <= 6; ++x)
            EXPECT_NE(1, TheMapView.Cell(x, y)->At(18)) << x << "," << y;
}

TEST_F(GrowthPlotTest, CoverageOfEveryBuildingGoesWithIt) {
    // The hooks connect the placing and removal of a building to the service bits of the tiles
    // around it.
    InstallDevelopSeams();
    TheDevelopTables.service[1] = ServiceRule{2, 50, 1}; // schools: bit 1, 10 tiles at grade 0
    BuildingType school{BuildingType::Block};
    school.XSize = school.YSize = 1;
    BuildingInfo info{};
    info.category = 1;
    info.grade = 0;
    school.SetInfo(&info, kInfoAll);
    auto* a = new BuildingUnitClass(10, 10, 0, 0, &school, 0);
    auto* b = new BuildingUnitClass(14, 10, 0, 0, &school, 0);
    EXPECT_EQ(2, TheMapView.Cell(10, 12)->At(21) & 2);
    EXPECT_EQ(2, TheMapView.Cell(17, 10)->At(21) & 2);
    // One of two overlapping schools goes: where the other reaches, the service stays.
    delete a;
    EXPECT_EQ(2, TheMapView.Cell(13, 10)->At(21) & 2);
    // Eight tiles from the removed school and twelve from the other, whose reach is 10, so nothing
    // covers this tile any more.
    EXPECT_EQ(0, TheMapView.Cell(2, 10)->At(21) & 2);
    // A grown one takes its coverage with it as well.
    b->state = 1;
    delete b;
    EXPECT_EQ(0, TheMapView.Cell(14, 10)->At(21) & 2);
    EXPECT_EQ(0, TheMapView.Cell(17, 10)->At(21) & 2);
    // Both schools are gone by now, so no building is left that still needs the hooks.
    TheDevelopSeams = DevelopSeams{};
    MapPreviewSeams = PreviewSeams{};
    TheRemovalSeams = RemovalSeams{};
}

} // namespace
