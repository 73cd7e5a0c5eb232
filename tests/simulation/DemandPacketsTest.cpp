// The matching: the ring offsets of a sweep, sending and delivering packets, the vitality fills and
// the plot growth of immigrants and investment.
#include "EconomyFixture.h"

#include <map>
#include <set>
#include <utility>

namespace {

// A seed whose first two draws are `first` and `second` modulo their bounds.
unsigned SeedFor(int firstBound, int firstBelowOrAt, int secondBound, int second) {
    for (unsigned seed = 1; seed < 1000000; ++seed) {
        uint32_t state = seed;
        const int a = host::rand(state) % firstBound;
        const int b = host::rand(state) % secondBound;
        if (a <= firstBelowOrAt && b == second)
            return seed;
    }
    ADD_FAILURE() << "no seed";
    return 1;
}

TEST_F(EconomyTest, ASweepVisitsTwentyFiveOffsetsNearestRingFirst) {
    MakeMap(20, 20);
    std::vector<std::pair<int, int>> seen;
    int dx = 0, dy = 0;
    while (TheMapAction.NextRingOffset(&dx, &dy) == 1)
        seen.emplace_back(dx, dy);
    ASSERT_EQ(25u, seen.size());
    EXPECT_EQ(0, TheMapAction.ringIndex);
    const std::set<std::pair<int, int>> distinct(seen.begin(), seen.end());
    EXPECT_EQ(25u, distinct.size());
    // Rings of 9 (up to 1.5), 4 (2), 8 (2.24) and 4 (2.83): each ring's offsets come before the next.
    const auto ring = [](std::pair<int, int> o) {
        const int d2 = o.first * o.first + o.second * o.second;
        return d2 <= 2 ? 0 : d2 == 4 ? 1 : d2 == 5 ? 2 : 3;
    };
    std::map<int, int> sizes;
    for (size_t i = 0; i < seen.size(); ++i) {
        ++sizes[ring(seen[i])];
        if (i > 0) {
            EXPECT_LE(ring(seen[i - 1]), ring(seen[i]));
        }
    }
    EXPECT_EQ((std::map<int, int>{{0, 9}, {1, 4}, {2, 8}, {3, 4}}), sizes);
    // The same seed gives the same order.
    host::srand(1);
    std::vector<std::pair<int, int>> again;
    while (TheMapAction.NextRingOffset(&dx, &dy) == 1)
        again.emplace_back(dx, dy);
    host::srand(1);
    std::vector<std::pair<int, int>> third;
    while (TheMapAction.NextRingOffset(&dx, &dy) == 1)
        third.emplace_back(dx, dy);
    EXPECT_EQ(again, third);
}

TEST_F(EconomyTest, SendingHandsOverWhatTheTargetCanTake) {
    struct Case {
        float capacity, amount;
        int32_t left;
        float capacityAfter;
    };
    const Case cases[] = {
        {0.0f, 30.5f, 30, 0.0f},   // nothing to take: the source keeps it all
        {-4.0f, 30.0f, 30, -4.0f}, // nor below nothing
        {100.0f, 30.0f, 0, 70.0f}, // all sent, the rest of the room stays
        {20.0f, 30.7f, 10, 0.0f},  // the room filled, the rest left
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.capacity);
        MakeMap(20, 20);
        CellAt(1, 0).capacity[kConsumer] = c.capacity;
        CellAt(0, 0).outstanding[kConsumer] = c.amount;
        EXPECT_EQ(c.left, TheMapAction.SendPacket(0, 0, 1, 0, kConsumer, c.amount));
        EXPECT_NEAR(c.capacityAfter, CellAt(1, 0).capacity[kConsumer], 1e-4);
        TheMapView.Release();
    }
}

TEST_F(EconomyTest, DeliveredWorkersRaiseTheVitalityAtBothEnds) {
    MakeMap(40, 40);
    _MapUnit& home = Zone(2, 2, 1, 64);
    _MapUnit& shop = Zone(12, 2, 2, 64);
    _MapUnit& works = Zone(13, 2, 3, 64);
    TheMapView.Vitality(&works) = 126;
    Pass();
    ASSERT_EQ(1, TheMapAction.activeList.count);
    EXPECT_EQ(1, TheMapAction.MovePackets(60)); // one call: 25 offsets
    // 22.4 workers found 7.2 + 36 jobs; 5.6 consumers found 16.8 shop room.
    EXPECT_EQ(0.0f, CellAt(0, 0).outstanding[kWorker]);
    EXPECT_EQ(0.0f, CellAt(0, 0).outstanding[kConsumer]);
    EXPECT_EQ(0, TheMapAction.activeList.count);
    EXPECT_EQ(0, CellAt(0, 0).flags);
    EXPECT_EQ(2, static_cast<int8_t>(TheMapView.Vitality(&home))); // a worker and a consumer home fill
    EXPECT_GE(static_cast<int8_t>(TheMapView.Vitality(&shop)), 1);
    EXPECT_EQ(127, static_cast<int8_t>(TheMapView.Vitality(&works))); // +2 capped at 127
    EXPECT_NEAR(7.2f + 36.0f - 22.4f, CellAt(1, 0).capacity[kWorker], 1e-3);
    // Per cell the whole part of what is left over: 0 at the homes, 0 - 20.8 at the jobs.
    EXPECT_FLOAT_EQ(-20.0f, TheMapAction.NetDemand[kWorker]);
}

TEST_F(EconomyTest, AFillWalksFromItsCursorAndMovesIt) {
    MakeMap(20, 20);
    // Three shops in cell (0, 0) at tiles 5, 50 and 95; each takes 64 x 0.2625 = 16.8.
    for (int i : {5, 50, 95})
        Zone(i % 10, i / 10, 2, 64);
    MapActionCell& cell = CellAt(0, 0);
    cell.FillCursor[kConsumer] = 60;
    TheMapAction.FillShops(0, 0, 20.0f, 0);
    // From 60: tile 95 (16.8), then wrapped to 5: stops after it.
    EXPECT_EQ(6, cell.FillCursor[kConsumer]);
    EXPECT_EQ(1, TheMapView.Vitality(TheMapView.Cell(5, 9)));
    EXPECT_EQ(1, TheMapView.Vitality(TheMapView.Cell(5, 0)));
    EXPECT_EQ(0, TheMapView.Vitality(TheMapView.Cell(0, 5)));
    EXPECT_FLOAT_EQ(-20.0f, cell.capacity[kConsumer]);
}

TEST_F(EconomyTest, TheWaitOfAGrownPlotKeepsItsLowEightBits) {
    MakeMap(20, 20);
    // Land value 200, proximity 1, the wait's draw 150: (150 + 200) / 1 + 1 = 351, stored 95.
    Zone(4, 4, 1, 0, 200, 1);
    TheMapAction.TallyTileAt(4, 4, 2);
    host::srand(SeedFor(200, 200, 200, 150));
    EXPECT_EQ(-11, TheMapAction.SettleImmigrants(0, 0, 1.0f, 1));
    const _MapUnit& t = *TheMapView.Cell(4, 4);
    EXPECT_EQ(95, t.At(19));
    EXPECT_EQ(12, t.At(14)); // growth step 200 >> 4
    EXPECT_EQ(2, t.At(18));  // DENSITY
    EXPECT_EQ(1, t.At(21) & 1);
}

TEST_F(EconomyTest, PlotGrowthTakesOnlyOpenPlotsOfItsLand) {
    MakeMap(20, 20);
    Zone(0, 0, 1, 0, 50, 0);            // no road
    Zone(1, 0, 1, 0, 50, 1).At(21) = 1; // grown already
    Zone(2, 0, 1, 0, 50, 1).At(18) = 3; // under development
    Zone(3, 0, 2, 0, 50, 1);            // business land
    Zone(4, 0, 3, 0, 50, 1);            // industry: investment grows it by 8
    TheMapAction.TallyTileAt(0, 0, 2);
    EXPECT_EQ(5, TheMapAction.SettleImmigrants(0, 0, 5.0f, 1));
    for (int x = 0; x < 4; ++x)
        EXPECT_EQ(0, TheMapView.Cell(x, 0)->At(14)) << x;
    // Land value 50 against the cell's highest 50: every draw passes.
    EXPECT_EQ(-6, TheMapAction.PlaceInvestment(0, 0, 5.0f, 1));
    EXPECT_EQ(3, TheMapView.Cell(3, 0)->At(14)); // 50 >> 4
    EXPECT_EQ(8, TheMapView.Cell(4, 0)->At(14)); // 2 left, industry grows by 8
}

TEST_F(EconomyTest, ACellWithoutAValueGrowsNothingAndDrawsNothing) {
    MakeMap(20, 20);
    // A plot laid after the cell's tally: the cell's highest land value is still 0.
    Zone(4, 4, 1, 0, 200, 1);
    Zone(5, 4, 2, 0, 200, 1);
    ASSERT_EQ(0, CellAt(0, 0).Value);
    uint32_t before = 7;
    host::srand(7);
    EXPECT_EQ(10, TheMapAction.SettleImmigrants(0, 0, 10.0f, 1));
    EXPECT_EQ(10, TheMapAction.PlaceInvestment(0, 0, 10.5f, 1));
    EXPECT_EQ(0, TheMapView.Cell(4, 4)->At(14));
    EXPECT_EQ(0, TheMapView.Cell(5, 4)->At(18));
    EXPECT_EQ(host::rand(before), host::rand());
}

TEST_F(EconomyTest, EmissionSettlesHalfTheRoomAtTheImmigrationRate) {
    MakeMap(20, 20);
    for (int x = 0; x < 10; ++x)
        Zone(x, 0, 1, 0, 32, 1); // growth step 2, every draw passes
    Pass();                      // room 20
    TheMapAction.ImmigrationRate = 0.5f;
    TheMapAction.emissionFlag = 1;
    TheMapAction.EmitPackets();
    EXPECT_EQ(0, TheMapAction.emissionFlag);
    int grown = 0;
    for (int x = 0; x < 10; ++x)
        grown += TheMapView.Cell(x, 0)->At(14) > 0;
    EXPECT_EQ(3, grown); // 20 x 0.5 x 0.5 = 5 settled in steps of 2
    // Without the flag nothing is emitted.
    TheMapAction.EmitPackets();
    grown = 0;
    for (int x = 0; x < 10; ++x)
        grown += TheMapView.Cell(x, 0)->At(14) > 0;
    EXPECT_EQ(3, grown);
}

} // namespace

namespace {

// The largest map: the tally, the sweeps, the emission and the transit's own fills run on cells of
// the whole map, 100 to a side, and whatever lies past them is refused, never indexed.
TEST_F(EconomyTest, AThousandTileMapMatchesInsideTheGrid) {
    MakeMap(1000, 1000);
    int zoned = 0;
    for (int y = 0; y < 1000; y += 7)
        for (int x = 0; x < 1000; x += 7, ++zoned)
            Zone(x, y, 1 + (x + y) % 3, zoned % 3 ? 20 + (x * y) % 200 : 0, 40 + x % 100, 1);
    for (int cycle = 0; cycle < 2; ++cycle) {
        TheMapAction.emissionFlag = 1;
        EXPECT_EQ(201, Pass());
        EXPECT_LE(TheMapAction.activeList.count, MapAction::kCells);
        int calls = 1;
        while (TheMapAction.MovePackets(60) == 0)
            ++calls;
        EXPECT_EQ(1, calls);
        TheMapAction.CloseCycle();
    }
    EXPECT_FLOAT_EQ(static_cast<float>(zoned), Series(49, 10));
    EXPECT_GT(Series(1), 0.0f);
    // The transit exchange names cells by the stop's tile / 10: up to 99 on this map.
    for (int c : {50, 63, 99}) {
        EXPECT_NE(nullptr, TheMapAction.Cell(c, 10)) << c;
        EXPECT_NE(nullptr, TheMapAction.Cell(10, c)) << c;
    }
    for (int c : {100, 101, -1}) {
        EXPECT_EQ(nullptr, TheMapAction.Cell(c, 10)) << c;
        EXPECT_EQ(nullptr, TheMapAction.Cell(10, c)) << c;
        EXPECT_EQ(0, TheMapAction.FillJobs(c, c, 10.0f, 0));
        EXPECT_EQ(0, TheMapAction.FillConsumerHomes(c, 3, 10.0f, 0));
        EXPECT_EQ(5, TheMapAction.SettleImmigrants(c, c, 5.0f, 0));
        EXPECT_EQ(5, TheMapAction.PlaceInvestment(3, c, 5.0f, 0));
    }
}

} // namespace

namespace {

// Every draw of the economy comes from the one generator: the same seed gives the same city.
TEST_F(EconomyTest, ASeededRunIsRepeatable) {
    const auto run = [](unsigned seed) {
        MakeMap(60, 60);
        for (int y = 0; y < 60; y += 2)
            for (int x = 0; x < 60; ++x)
                Zone(x, y, 1 + (x / 7 + y) % 3, (x * 7 + y) % 5 ? 0 : 30, 20 + (x * y) % 90, 1 + x % 3);
        host::srand(seed);
        for (int cycle = 0; cycle < 4; ++cycle) {
            TheMapAction.emissionFlag = 1;
            TheMapAction.ImmigrationRate = TheMapAction.InvestmentRate = 1.0f;
            Pass();
            TheMapAction.MovePackets(60);
            TheMapAction.CloseCycle();
        }
        std::vector<uint8_t> tiles;
        for (int i = 0; i < 60 * 60; ++i)
            for (int b : {14, 15, 18, 19, 21})
                tiles.push_back(b == 15 ? TheMapView.vitality[i] : TheMapView.cells[i].At(b));
        TheMapView.Release();
        return tiles;
    };
    const std::vector<uint8_t> first = run(3);
    EXPECT_EQ(first, run(3));
    EXPECT_NE(first, run(4));
}

} // namespace
