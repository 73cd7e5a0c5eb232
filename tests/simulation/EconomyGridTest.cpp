// The economy grid: what a tile tallies into its cell, the period step, the city-wide passes and the
// bounds of the 50 x 50 grid on maps up to 1000 x 1000.
#include "EconomyFixture.h"

#include "simulation/economy/ZoneHistograms.h"
#include "world/units/UnitBaseClass.h"

#include <utility>

namespace {

TEST_F(EconomyTest, ATileTalliesItsKindsRatesIntoItsCell) {
    struct Case {
        int landUse, density;
        float outstanding[2], capacity[4], population;
        uint16_t flag;
    };
    // Density 64 is band 2 of every curve.
    const Case cases[] = {
        {1, 64, {22.4f, 5.6f}, {0, 0, 1, 0}, 32.0f, 3},
        {2, 64, {0, 0}, {7.2f, 16.8f, 0, 1}, 0.0f, 0},
        {3, 64, {0, 0}, {36.0f, 0, 0, 1}, 0.0f, 0},
        // An empty home plot offers room for immigrants and sends nobody.
        {1, 0, {0, 0}, {0, 0, 1, 0}, 0.0f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.landUse * 1000 + c.density);
        MakeMap(20, 20);
        Zone(3, 4, c.landUse, c.density, 200);
        TheMapAction.TallyTileAt(3, 4, DevelopManager::ZoneKindIndex(c.landUse));
        const MapActionCell& cell = CellAt(0, 0);
        EXPECT_NEAR(c.outstanding[0], cell.outstanding[kWorker], 1e-4);
        EXPECT_NEAR(c.outstanding[1], cell.outstanding[kConsumer], 1e-4);
        // The growth step is the land value copy's high four bits: 200 gives 12.
        for (int k = 0; k < 4; ++k)
            EXPECT_NEAR(c.capacity[k] * (k >= 2 ? 12.0f : 1.0f), cell.capacity[k], 1e-4) << k;
        EXPECT_FLOAT_EQ(c.population, Series(1, 1));
        EXPECT_EQ(c.flag, cell.flags);
        EXPECT_EQ(200, cell.Value);
        EXPECT_FLOAT_EQ(1.0f, Series(48, c.landUse));
        TheMapView.Release();
    }
}

TEST_F(EconomyTest, ATileUnderAnotherObjectOrAGrownPlotOffersNoRoomButRaisesTheValue) {
    MakeMap(20, 20);
    // A station word: not a building, so the tile is not active.
    struct Fake : UnitBaseClass {
        Fake() : UnitBaseClass(Station, 0, 0) {}
    } station;
    _MapUnit& covered = Zone(1, 1, 1, 64, 90);
    covered.unit = reinterpret_cast<uintptr_t>(&station);
    _MapUnit& grown = Zone(2, 1, 2, 0, 40);
    grown.At(21) = 1;
    TheMapAction.TallyTileAt(1, 1, 2);
    TheMapAction.TallyTileAt(2, 1, 1);
    const MapActionCell& cell = CellAt(0, 0);
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(0.0f, cell.capacity[k]);
        EXPECT_EQ(0.0f, cell.outstanding[k]);
    }
    EXPECT_EQ(0, cell.flags);
    EXPECT_EQ(90, cell.Value);
    EXPECT_FLOAT_EQ(0.0f, Series(48, 1));
    EXPECT_FLOAT_EQ(1.0f, Series(48, 2));
    covered.unit = 0;
}

TEST_F(EconomyTest, CellsStayInsideTheGridOnEveryMapSize) {
    struct Case {
        int width, height;
        int columns, rows; // cells that Cell answers
    };
    const Case cases[] = {{64, 64, 6, 6},     {105, 37, 10, 3},     {500, 500, 50, 50},
                          {505, 200, 50, 20}, {730, 1000, 73, 100}, {1000, 1000, 100, 100}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width * 10000 + c.height);
        MakeMap(c.width, c.height);
        EXPECT_NE(nullptr, TheMapAction.Cell(c.columns - 1, c.rows - 1));
        EXPECT_EQ(nullptr, TheMapAction.Cell(c.columns, 0));
        EXPECT_EQ(nullptr, TheMapAction.Cell(0, c.rows));
        EXPECT_EQ(nullptr, TheMapAction.Cell(-1, 0));
        // The partial last column of tiles still has its cell: the grid covers the whole map.
        EXPECT_NE(nullptr, TheMapAction.CellAtTile(c.width - 1, c.height - 1));
        EXPECT_EQ(nullptr, TheMapAction.CellAtTile(c.width, 0));
        TheMapView.Release();
    }
}

TEST_F(EconomyTest, TilesBeyondTheFiveHundredthRowAndColumnTallyIntoTheirOwnCells) {
    MakeMap(1000, 1000);
    EXPECT_EQ(MapAction::kMaxSide, TheMapAction.side);
    Zone(600, 5, 1, 64);
    Zone(5, 600, 1, 64);
    Zone(999, 999, 2, 64);
    Zone(499, 499, 1, 64);
    EXPECT_EQ(201, Pass());
    float workers = 0;
    for (const MapActionCell& cell : TheMapAction.cells)
        workers += cell.outstanding[kWorker];
    EXPECT_NEAR(3 * 22.4f, workers, 1e-3);
    for (const auto& [cx, cy] : {std::pair{60, 0}, std::pair{0, 60}, std::pair{49, 49}})
        EXPECT_NEAR(22.4f, CellAt(cx, cy).outstanding[kWorker], 1e-3) << cx << "," << cy;
    EXPECT_GT(CellAt(99, 99).capacity[kWorker], 0.0f); // the last cell's commercial tile offers jobs
    // Every tile still counts into the city's figures.
    EXPECT_FLOAT_EQ(1000.0f * 1000.0f, Series(49, 0));
    EXPECT_FLOAT_EQ(4.0f, Series(49, 10));
    EXPECT_EQ(3, TheMapAction.activeList.count);
}

TEST_F(EconomyTest, ThePeriodStepFoldsTheCycleIntoRunningAveragesAndClearsTheCells) {
    MakeMap(40, 40);
    Zone(0, 0, 1, 64);  // 22.4 workers in cell (0, 0)
    Zone(15, 0, 3, 64); // 36 jobs in cell (1, 0)
    for (int cycle = 1; cycle <= 3; ++cycle) {
        Pass();
        TheMapAction.CloseCycle();
    }
    // Averages over 1, 2, 3 cycles of the same delta stay that delta.
    EXPECT_NEAR(22.4f, CellAt(0, 0).Average[kWorker], 1e-3);
    EXPECT_NEAR(-36.0f, CellAt(1, 0).Average[kWorker], 1e-3);
    EXPECT_NEAR(22.4f, CellAt(0, 0).Delta[kWorker], 1e-3);
    for (const MapActionCell& cell : TheMapAction.cells) {
        EXPECT_EQ(0, cell.flags);
        EXPECT_EQ(0, cell.Value);
        EXPECT_EQ(0.0f, cell.capacity[0]);
        EXPECT_EQ(0.0f, cell.outstanding[0]);
    }
    // Aggregate 2: the whole parts of the averages, by sign.
    EXPECT_FLOAT_EQ(22.0f, Series(19));
    EXPECT_FLOAT_EQ(36.0f, Series(21));
    EXPECT_FLOAT_EQ(5.0f, Series(20)); // 5.6 consumers with no shop
    EXPECT_FLOAT_EQ(0.0f, Series(22));
    // A cycle with nothing in it: the average moves a quarter of the way (n = 4).
    TheMapView.Cell(0, 0)->SetZoning(0, 0);
    Pass();
    TheMapAction.CloseCycle();
    EXPECT_NEAR(22.4f * 3.0f / 4.0f, CellAt(0, 0).Average[kWorker], 1e-3);
}

TEST_F(EconomyTest, ThePassPublishesTheCityWideTotals) {
    MakeMap(40, 40);
    Zone(0, 0, 1, 64);
    Zone(1, 0, 1, 100);
    Zone(20, 20, 2, 64);
    Zone(30, 30, 3, 64);
    Zone(31, 30, 9, 0);
    TheMapView.Cell(39, 39)->SetTerrain(3, 0);
    EXPECT_EQ(1, Pass()); // 1600 tiles: one call
    EXPECT_FLOAT_EQ(32.0f + 50.0f, Series(1));
    EXPECT_FLOAT_EQ(64.0f, Series(2));
    EXPECT_FLOAT_EQ(64.0f, Series(3));
    EXPECT_NEAR(22.4f + 32.5f, Series(11), 1e-3);
    EXPECT_NEAR(7.2f + 36.0f, Series(15), 1e-3);
    EXPECT_NEAR(16.8f, Series(16), 1e-3);
    EXPECT_FLOAT_EQ(0.2f * 82.0f, Series(13));
    EXPECT_FLOAT_EQ(0.05f * 82.0f, Series(14));
    EXPECT_FLOAT_EQ(1599.0f, Series(49, 0));
    EXPECT_FLOAT_EQ(2.0f, Series(49, 1));
    EXPECT_FLOAT_EQ(1.0f, Series(49, 4));
    EXPECT_FLOAT_EQ(5.0f, Series(49, 10));
    // Density 64 is bin 4, density 100 bin 6.
    EXPECT_EQ(1, ZoneHistograms::Published.bins[ZoneHistograms::kResidential][4]);
    EXPECT_EQ(1, ZoneHistograms::Published.bins[ZoneHistograms::kResidential][6]);
    EXPECT_EQ(1, ZoneHistograms::Published.maximum[ZoneHistograms::kResidential]);
    // The cells with something outstanding, row by row.
    ASSERT_EQ(1, TheMapAction.activeList.count);
    EXPECT_EQ(0, TheMapAction.activeList.data[0].x);
    // The close clears the running counts, not the published ones.
    TheMapAction.CloseCycle();
    EXPECT_FLOAT_EQ(0.0f, Series(48, 0));
    EXPECT_FLOAT_EQ(1599.0f, Series(49, 0));
}

TEST_F(EconomyTest, ANewCityStartsWithItsRatesAndBudgets) {
    Series(33) = 5.0f;
    MakeMap(20, 20);
    EXPECT_FLOAT_EQ(0.0f, Series(33));
    EXPECT_FLOAT_EQ(0.07f, Series(42));
    EXPECT_FLOAT_EQ(0.05f, Series(43));
    for (int s = 44; s <= 47; ++s)
        EXPECT_FLOAT_EQ(1.0f, Series(s));
    EXPECT_FLOAT_EQ(0.6f, Series(25));
    EXPECT_EQ(2, Census.rings[0].cursor);
    EXPECT_EQ(20, TheMapAction.mapWidth);
}

TEST_F(EconomyTest, ANewCityTakesNothingFromTheLastCitysCells) {
    MakeMap(40, 40);
    Zone(0, 0, 1, 64);  // workers and consumers outstanding in cell (0, 0)
    Zone(15, 0, 3, 64); // jobs offered in cell (1, 0)
    Pass();
    ASSERT_GT(CellAt(0, 0).outstanding[kWorker], 0.0f);
    TheMapView.Release();
    MakeMap(40, 40);
    for (const MapActionCell& cell : TheMapAction.cells)
        for (int k = 0; k < 4; ++k) {
            EXPECT_EQ(0.0f, cell.Delta[k]);
            EXPECT_EQ(0.0f, cell.Average[k]);
            EXPECT_EQ(0.0f, cell.outstanding[k]);
            EXPECT_EQ(0.0f, cell.capacity[k]);
        }
    for (int s = 19; s <= 22; ++s)
        EXPECT_FLOAT_EQ(0.0f, Series(s)) << "series " << s;
}

} // namespace
