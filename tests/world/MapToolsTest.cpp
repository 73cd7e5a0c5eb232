#include "WorldTestSupport.h"
#include "host/Random.h"
#include "world/CityState.h"

#include <memory>

namespace {

class MapToolsTest : public MapTest {
protected:
    void SetUp() override {
        MapTest::SetUp();
        host::srand(3);
        ASSERT_EQ(1, TheMapView.CreateBlank(12, 10));
    }
    _MapUnit& At(int x, int y) { return *TheMapView.Cell(x, y); }
    void Water(int x1, int y1, int x2, int y2) { TheMapView.SetTerrainRect(3, x1, y1, x2, y2, 1); }
};

// A unit that may or may not give way to a new zoning.
class Yielding : public UnitBaseClass {
public:
    Yielding(int state) : UnitBaseClass(Building, 0, 0), state(state) {}
    int32_t GetState() override { return state; }
    void Remove(UnitBaseClass*) override { ++removed; }
    int state;
    int removed = 0;
};

TEST_F(MapToolsTest, ClipRectOrdersAndClampsTheCorners) {
    POINT a{1200, 5}, b{-3, 40};
    TheMapView.ClipRect(&a, &b);
    EXPECT_EQ(0, a.x);
    EXPECT_EQ(5, a.y);
    EXPECT_EQ(11, b.x);
    EXPECT_EQ(9, b.y);
}

TEST_F(MapToolsTest, ZoningOnlyClaimsEmptyUnzonedLandUnlessClearingOrWay) {
    GameDate = 30 * 17; // month 17: the date field keeps 1
    struct Case {
        int landUse0;
        uintptr_t word;
        bool water;
        int landUse, zone;
        int landUse1;
        uintptr_t word1;
    } cases[] = {
        {0, 0, false, 2, 5, 2, 0},           // plain zoning
        {1, 0, false, 2, 5, 1, 0},           // already zoned: unchanged
        {0, 0x0012, false, 2, 5, 0, 0x0012}, // holds a tree: unchanged
        {2, 0x0012, false, 0, 0, 0, 0},      // clearing removes a tree
        {2, 0x8003, false, 0, 0, 0, 0x8003}, // a ruin stays
        {3, 0x0012, false, 4, 0, 4, 0},      // a way claims the cell
        {5, 0x0012, false, 0, 0, 5, 0x0012}, // land use 4 and above with contents: unchanged
        {0, 0, true, 2, 5, 0, 0},            // water is never zoned
    };
    for (const Case& c : cases) {
        _MapUnit& cell = At(4, 4);
        cell.SetTerrain(c.water ? 3 : 2, 0);
        cell.bytes[3] = static_cast<uint8_t>(c.landUse0);
        cell.unit = c.word;
        cell.At(13) = 9;
        TheMapView.SetCellInfo(4, 4, c.landUse, c.zone);
        EXPECT_EQ(c.landUse1, cell.LandUse()) << c.landUse0 << " -> " << c.landUse;
        EXPECT_EQ(c.word1, cell.unit) << c.landUse0 << " -> " << c.landUse;
        if (cell.LandUse() != c.landUse0 || c.word1 != c.word) {
            EXPECT_EQ(c.zone, cell.ZoneValue());
            EXPECT_EQ(1, cell.At(20));
            EXPECT_EQ(c.landUse == 0 || c.landUse == 4 ? 0 : 9, cell.At(13));
        }
        cell.unit = 0;
    }
    GameDate = 0;
    TheMapView.SetCellInfo(-1, 0, 2, 1); // outside: nothing, no crash
    TheMapView.SetCellInfo(12, 0, 2, 1);
}

TEST_F(MapToolsTest, ClearingAskesAUnitToGoOnlyWhenItMayGiveWay) {
    auto stays = std::make_unique<Yielding>(0), goes = std::make_unique<Yielding>(1);
    At(1, 1).unit = WordOfUnit(stays.get());
    At(2, 1).unit = WordOfUnit(goes.get());
    TheMapView.SetCellInfo(1, 1, 0, 0);
    TheMapView.SetCellInfo(2, 1, 0, 0);
    EXPECT_EQ(0, stays->removed);
    EXPECT_EQ(1, goes->removed);
    At(1, 1).unit = At(2, 1).unit = 0;
}

TEST_F(MapToolsTest, TerrainWithoutForceChangesOnlyEmptyCells) {
    At(3, 3).unit = 0x0012;
    At(3, 3).bytes[3] = 2;
    At(4, 3).bytes[3] = 2;
    At(4, 3).At(14) = 7;
    At(4, 3).bytes[2] = 1 | (5 << 3);
    TheMapView.SetTerrainRect(3, 4, 3, 3, 3, 0); // corners in either order
    EXPECT_EQ(2, At(3, 3).TerrainKind());
    EXPECT_EQ(2, At(3, 3).LandUse());
    EXPECT_EQ(3, At(4, 3).TerrainKind());
    EXPECT_EQ(0, At(4, 3).LandUse());
    EXPECT_EQ(0, At(4, 3).At(14));
    EXPECT_EQ(0, At(4, 3).LayerValue());
    TheMapView.SetTerrainRect(5, 3, 3, 3, 3, 1); // forced: the tree's cell too, and no water rules
    EXPECT_EQ(5, At(3, 3).TerrainKind());
    EXPECT_EQ(2, At(3, 3).LandUse());
    At(3, 3).unit = 0;
}

TEST_F(MapToolsTest, LayersSkipWaterAndRandomLayersKeepLaidOnes) {
    Water(0, 0, 0, 0);
    TheMapView.SetLayerRect(2, 0, 0, 2, 0, 33, 2); // sub 33 & 31 = 1, extra 2 << 3 = 16
    EXPECT_EQ(0, At(0, 0).LayerValue());
    EXPECT_EQ(2, At(1, 0).LayerValue());
    EXPECT_EQ(17, At(1, 0).LayerSub());
    At(2, 0).bytes[2] = 4;
    At(3, 0).bytes[2] = 1;
    TheMapView.SetLayerRect(3, 1, 0, 4, 0, 0, 0);
    EXPECT_EQ(2, At(1, 0).LayerValue());
    EXPECT_EQ(17, At(1, 0).LayerSub());
    EXPECT_EQ(4, At(2, 0).LayerValue());
    EXPECT_EQ(1, At(3, 0).LayerValue());
    EXPECT_EQ(3, At(4, 0).LayerValue());
    EXPECT_LT(At(4, 0).LayerSub(), 13);
    for (int kind : {5, 6, 0, 8}) {
        TheMapView.SetLayerRect(kind, 5, 0, 5, 0, 1, 0);
        EXPECT_EQ(0, At(5, 0).LayerValue()) << kind;
    }
}

TEST_F(MapToolsTest, ConnectedAreaOfALoneCell) {
    At(5, 5).bytes[3] = 6;
    std::unique_ptr<uint8_t[]> mask(TheMapView.SelectConnectedArea(5, 5));
    ASSERT_TRUE(mask);
    EXPECT_EQ(1, TheAreaSelection.width);
    EXPECT_EQ(1, TheAreaSelection.height);
    EXPECT_EQ(0, TheAreaSelection.column);
    EXPECT_EQ(0, TheAreaSelection.row);
    EXPECT_EQ(0x11, mask[0]);
    EXPECT_EQ(1, mask[1]);
    EXPECT_EQ(1, mask[99]);
    EXPECT_EQ(1, mask[100]);                                  // the ring's cell below
    EXPECT_EQ(1, mask[99 * 100]);                             // and above, wrapped
    EXPECT_EQ(nullptr, TheMapView.SelectConnectedArea(0, 0)); // land use 0
    At(1, 1).bytes[3] = 4;
    EXPECT_EQ(nullptr, TheMapView.SelectConnectedArea(1, 1));
    EXPECT_EQ(nullptr, TheMapView.SelectConnectedArea(-1, 1));
}

TEST_F(MapToolsTest, ConnectedAreaStopsAtWaterAndOtherContents) {
    // Zone 5 over columns 2..8 of rows 2..4; a water column at 5 cuts it; a tree at (3, 3).
    for (int y = 2; y <= 4; ++y)
        for (int x = 2; x <= 8; ++x)
            At(x, y).bytes[3] = 5;
    Water(5, 0, 5, 9);
    At(3, 3).unit = 0x0012;
    std::unique_ptr<uint8_t[]> mask(TheMapView.SelectConnectedArea(2, 3));
    ASSERT_TRUE(mask);
    EXPECT_EQ(3, TheAreaSelection.width); // columns 2..4
    EXPECT_EQ(3, TheAreaSelection.height);
    EXPECT_EQ(0, TheAreaSelection.column);
    EXPECT_EQ(1, TheAreaSelection.row);
    int members = 0;
    for (int i = 0; i < 100 * 100; ++i)
        members += (mask[i] & 0x10) != 0;
    EXPECT_EQ(8, members);           // nine cells less the tree
    EXPECT_EQ(1, mask[1 * 100 + 1]); // the tree's cell is a ring mark
    EXPECT_EQ(0x11, mask[2 * 100 + 2]);
    EXPECT_EQ(0, mask[1 * 100 + 3] & 0x10); // the water column
    At(3, 3).unit = 0;
}

TEST_F(MapToolsTest, ConnectedAreaStopsAHundredCellsOut) {
    TheMapView.Release();
    ASSERT_EQ(1, TheMapView.CreateBlank(250, 3));
    for (int x = 0; x < 250; ++x)
        At(x, 1).bytes[3] = 7;
    std::unique_ptr<uint8_t[]> mask(TheMapView.SelectConnectedArea(120, 1));
    ASSERT_TRUE(mask);
    // Grown to the right first, it stops where the area and its ring fill the mask's 100 columns.
    EXPECT_EQ(98, TheAreaSelection.width);
    EXPECT_EQ(1, TheAreaSelection.height);
    EXPECT_EQ(0, TheAreaSelection.column);
    EXPECT_EQ(0x11, mask[100 * 0 + 97]);
    EXPECT_EQ(1, mask[100 * 0 + 98]);
    EXPECT_EQ(1, mask[100 * 0 + 99]);
    int members = 0;
    for (int i = 0; i < 100 * 100; ++i)
        members += (mask[i] & 0x10) != 0;
    EXPECT_EQ(TheAreaSelection.width, members);
}

TEST_F(MapToolsTest, BridgeSpans) {
    POINT s, e;
    TheMapView.FindBridgeSpan(2, 2, 1, &s, &e); // on land
    EXPECT_EQ(2, s.x);
    EXPECT_EQ(2, s.y);
    EXPECT_EQ(2, e.x);
    EXPECT_EQ(2, e.y);
    // A river over columns 4..6: across it east-west is 3 cells, north-south leaves the map.
    Water(4, 0, 6, 9);
    TheMapView.FindBridgeSpan(5, 5, 1, &s, &e);
    // The west bank (direction (-1, 0)) is the first of the two equal counts; the corners take in
    // the bridge's lane and a margin row on either side of it.
    EXPECT_EQ(3, s.x);
    EXPECT_EQ(4, s.y);
    EXPECT_EQ(7, e.x);
    EXPECT_EQ(6, e.y);
    TheMapView.FindBridgeSpan(5, 5, 2, &s, &e);
    EXPECT_EQ(4, s.y);
    EXPECT_EQ(7, e.y);
    // Every direction leaves the map: no span, the bridge stays at its cell.
    Water(0, 0, 11, 9);
    TheMapView.FindBridgeSpan(5, 5, 2, &s, &e);
    EXPECT_EQ(5, s.x);
    EXPECT_EQ(5, s.y);
    EXPECT_EQ(5, e.x);
    EXPECT_EQ(5, e.y);
}

} // namespace
