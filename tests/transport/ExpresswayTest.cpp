// The expressway: build checks, end trimming with terminals, merging, junctions and removal.
#include "WayFixture.h"

#include "support/PixelsTestSupport.h"
#include "world/buildings/BuildingUnitClass.h"

#include <functional>

namespace {

using namespace waytest;

// Fixture for the expressway tests: WayTest supplies the map and the helpers, and this class adds
// a temporary folder and access to the log.
class ExpresswayTest : public WayTest {
protected:
    pixtest::TempFolder folder_;
    // Reads the file anew on each call, so a test sees what has been logged up to that moment.
    std::string Log() const { return pixtest::ReadText("error.lst"); }
};

TEST_F(ExpresswayTest, AnEndOnAGroundRoadMovesInwardBehindATerminal) {
    // A two-lane road along y ends where the expressway starts.
    Road(10, 10, 11, 10, 1);
    // Asked for y 10 to 20. Row 10 stays road, the terminal takes 11 to 14, and the section keeps
    // 15 to 20.
    SectionUnitClass* s = Express(10, 10, 2, 11, 20, 2);
    ASSERT_NE(nullptr, s);
    EXPECT_EQ(15, s->y); // level + 2 = 4 terminal tiles, plus the free end tile
    EXPECT_EQ(20, s->y2);
    EXPECT_EQ(Rect(10, 15, 11, 20), CellsNaming(s));
    // The old end tile keeps its road.
    EXPECT_EQ(RoadCode(1, 2, 0), TheMapView.GetUnit(10, 10));
    EXPECT_EQ(RoadCode(1, 2, 1), TheMapView.GetUnit(11, 10));
    ConnectionUnitClass* t = ConnectionAt(10, 11);
    ASSERT_NE(nullptr, t);
    EXPECT_EQ(ConnectionKindBase::kTerminal, t->KindByte());
    EXPECT_EQ(Rect(10, 11, 11, 14), CellsNaming(t));
    EXPECT_EQ(1, t->slope);
    EXPECT_EQ(0, t->GetLevel());
    EXPECT_EQ(1, t->dirType);
    EXPECT_EQ(2, t->GetWidth());
    // Heights run from -1 to the section's level 2, one step a tile, which makes the four tiles. A
    // terminal that starts on another way begins at that way's level instead, with no tile below
    // it.
    const int heights[] = {-1, 0, 1, 2};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(heights[i], t->GetHeightAt(10, 11 + i, 1)) << i;
    EXPECT_EQ(nullptr, t->GetTrack(0));  // a road terminal carries road links
    EXPECT_EQ(0, t->GetServiceRadius()); // until the tracing links it
    // One terminal serves both lanes; there is not one for each.
    EXPECT_EQ(1, Used(ConnectionUnitPool));
}

TEST_F(ExpresswayTest, AShortSectionOnAGroundRoadKeepsItsLength) {
    Road(10, 10, 11, 10, 1);
    // The free end tile and four terminal tiles would use up all five rows and put the start at
    // 15, past the end at 14, so no trimming is done.
    SectionUnitClass* s = Express(10, 10, 2, 11, 14, 2); // five tiles
    ASSERT_NE(nullptr, s);
    EXPECT_EQ(10, s->y);
    EXPECT_EQ(14, s->y2);
    EXPECT_EQ(0, Used(ConnectionUnitPool));
    // Row 10 counts although its cells hold chains: CellsNaming also finds a section that shares a
    // cell.
    EXPECT_EQ(Rect(10, 10, 11, 14), CellsNaming(s));
    // The road stays below the expressway in a chain.
    NodeUnitClass* chain = NodeOfWord(TheMapView.GetUnit(10, 10));
    ASSERT_NE(nullptr, chain);
    EXPECT_EQ(RoadCode(1, 2, 0), chain->held);
}

TEST_F(ExpresswayTest, TwoSectionsEndToEndAtLevelsThreeAndOneGetAThreeTileTerminal) {
    SectionUnitClass* low = Express(10, 5, 1, 10, 10);
    ASSERT_NE(nullptr, low);
    // Both sections are asked to cover (10, 10). The terminal needs one tile for each height 1, 2
    // and 3, so it takes 11 to 13 and the new section starts at 14.
    SectionUnitClass* high = Express(10, 10, 3, 10, 20);
    ASSERT_NE(nullptr, high);
    EXPECT_EQ(14, high->y);
    ConnectionUnitClass* t = ConnectionAt(10, 11);
    ASSERT_NE(nullptr, t);
    EXPECT_EQ(Rect(10, 11, 10, 13), CellsNaming(t));
    EXPECT_EQ(1, t->slope);
    EXPECT_EQ(1, t->GetLevel());
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(1 + i, t->GetHeightAt(10, 11 + i, 1));
    EXPECT_TRUE(CellNames(10, 10, low));
    // The shared end tile stays with the section that was there first; the newer one gives it up.
    EXPECT_FALSE(CellNames(10, 10, high));

    // The same the other way round: the lower one built after the higher one falls from it.
    SectionUnitClass* high2 = Express(30, 5, 3, 30, 15);
    ASSERT_NE(nullptr, high2);
    SectionUnitClass* low2 = Express(30, 15, 1, 30, 25);
    ASSERT_NE(nullptr, low2);
    // The shared tile is 15, the terminal takes 16 to 18 with heights 3, 2 and 1, and the section
    // begins at 19.
    EXPECT_EQ(19, low2->y);
    ConnectionUnitClass* f = ConnectionAt(30, 16);
    ASSERT_NE(nullptr, f);
    EXPECT_EQ(-1, f->slope);
    // GetLevel gives the level at the end with the smaller y, not the lower of the two: 1 for the
    // rising terminal above, 3 for this falling one.
    EXPECT_EQ(3, f->GetLevel());
    EXPECT_EQ(3, f->GetHeightAt(30, 16, 1));
    EXPECT_EQ(1, f->GetHeightAt(30, 18, 1));
}

TEST_F(ExpresswayTest, NoTerminalCanBeMadeSoTheEndStaysWhereItIs) {
    Road(10, 10, 10, 10, 1);
    std::vector<ConnectionUnitClass*> filler;
    // Uses up the connection pool so that the trimming finds no room for a terminal. The fillers
    // are kept in order to give their slots back at the end.
    while (ConnectionUnitPool.freeCount > 0)
        filler.push_back(new ConnectionUnitClass(0, 0, 0));
    SectionUnitClass* s = Express(10, 10, 2, 10, 20);
    ASSERT_NE(nullptr, s);
    // Without a terminal the section is still built, at its full length and over the road tile.
    EXPECT_EQ(10, s->y);
    EXPECT_EQ(Rect(10, 10, 10, 20), CellsNaming(s));
    for (ConnectionUnitClass* c : filler)
        delete c;
}

TEST_F(ExpresswayTest, CheckBuildByWhatTheCellHolds) {
    // One row a case: setUp fills the cell, the numbers go to CheckBuild in the order of its
    // arguments, and colour is the value it must return. Neighbouring rows often differ in a
    // single input, which shows what decides the answer.
    struct Case {
        const char* name;
        std::function<void()> setUp;
        int x, y, level, lanes, dir, lane, end;
        int colour;
    } cases[] = {
        {"outside the map", [] {}, -1, 5, 1, 1, 1, 0, 0, 236},
        {"an empty cell", [] {}, 5, 5, 1, 1, 1, 0, 0, 255},
        {"water at the ground", [] { TheMapView.Cell(5, 5)->SetTerrain(3, 0); }, 5, 5, 0, 1, 1, 0, 0, 236},
        {"water under an elevated piece", [] { TheMapView.Cell(5, 5)->SetTerrain(3, 0); }, 5, 5, 1, 1, 1, 0,
         0, 255},
        {"water under a ground road",
         [] {
             // The same road on dry land gives 137 in a later row; here the answer is 236, as for
             // bare water, so the road does not make up for the water.
             TheMapView.Cell(5, 5)->SetTerrain(3, 0);
             TheMapView.SetUnit(5, 5, RoadCode(2, 1, 0));
         },
         5, 5, 0, 1, 1, 0, 0, 236},
        {"a single unit", [] { TheMapView.SetUnit(5, 5, 0x0123); }, 5, 5, 1, 1, 1, 0, 0, 255},
        {"the same piece", [] { Express(5, 2, 1, 5, 8); }, 5, 5, 1, 1, 1, 0, 0, 137},
        {"the same way, other lane", [] { Express(5, 2, 1, 6, 8, 2); }, 5, 5, 1, 2, 1, 1, 0, 236},
        {"a crossing way above", [] { Express(2, 5, 3, 8, 5); }, 5, 5, 1, 1, 1, 0, 0, 255},
        {"a parallel way above", [] { Express(5, 2, 3, 5, 8); }, 5, 5, 1, 1, 1, 0, 0, 236},
        {"the end row of a way above", [] { Express(5, 2, 3, 5, 5); }, 5, 5, 1, 1, 1, 0, 3, 237},
        {"the end row, no end asked", [] { Express(5, 2, 3, 5, 5); }, 5, 5, 1, 1, 1, 0, 0, 236},
        {"a diagonal at its level", [] { Express(2, 2, 1, 8, 8, 1, 4); }, 5, 5, 1, 1, 1, 0, 0, 225},
        {"a railway on the ground", [] { SectionUnitClass::Create(2, 5, 0, 8, 5, &RailwayInstance, -1, 0); },
         5, 5, 0, 1, 1, 0, 0, 225},
        {"a crossing ground road", [] { TheMapView.SetUnit(5, 5, RoadCode(2, 1, 0)); }, 5, 5, 0, 1, 1, 0, 0,
         137},
        {"an in-line ground road", [] { TheMapView.SetUnit(5, 5, RoadCode(1, 1, 0)); }, 5, 5, 0, 1, 1, 0, 0,
         137},
        {"an in-line road of another lane", [] { TheMapView.SetUnit(5, 5, RoadCode(1, 2, 1)); }, 5, 5, 0, 2,
         1, 0, 0, 236},
        {"a wider road at an end", [] { TheMapView.SetUnit(5, 5, RoadCode(1, 2, 1)); }, 5, 5, 0, 1, 1, 0, 3,
         137},
        {"a ground road below, crossing", [] { TheMapView.SetUnit(5, 5, RoadCode(2, 1, 0)); }, 5, 5, 2, 1, 1,
         0, 0, 255},
        {"a ground road below, in line, at an end", [] { TheMapView.SetUnit(5, 5, RoadCode(1, 1, 0)); }, 5, 5,
         2, 1, 1, 0, 3, 237},
        {"a ground road below, in line", [] { TheMapView.SetUnit(5, 5, RoadCode(1, 1, 0)); }, 5, 5, 2, 1, 1,
         0, 0, 236},
        {"a chain over a road, at the ground",
         [] {
             // The road must be there first: laying the section over it is what turns the cell
             // into a chain. Asked at level 0 in direction 2, the check has to find the road and
             // not the section at level 2.
             TheMapView.SetUnit(5, 5, RoadCode(2, 1, 0));
             Express(5, 2, 2, 5, 8);
         },
         5, 5, 0, 1, 2, 0, 0, 137},
        {"a chain holding the same piece",
         [] {
             // Same chain, now asked at level 2 in the section's own direction, so the answer
             // matches that for the same piece standing alone.
             TheMapView.SetUnit(5, 5, RoadCode(2, 1, 0));
             Express(5, 2, 2, 5, 8);
         },
         5, 5, 2, 1, 1, 0, 0, 137},
        {"a chain with another way at the level",
         [] {
             // Same chain and level, but across the section: a way at the very level asked for
             // refuses a different direction.
             TheMapView.SetUnit(5, 5, RoadCode(2, 1, 0));
             Express(5, 2, 2, 5, 8);
         },
         5, 5, 2, 1, 2, 0, 0, 236},
        {"a building that gives way",
         [] {
             auto* b = new BuildingUnitClass(5, 5, 0);
             // The state is all that differs from the next case, and it alone changes the answer
             // from 255 to 236.
             b->state = 1;
             TheMapView.SetUnit(5, 5, WordOfUnit(b));
         },
         5, 5, 1, 1, 1, 0, 0, 255},
        {"a building that stands",
         [] {
             auto* b = new BuildingUnitClass(5, 5, 0);
             TheMapView.SetUnit(5, 5, WordOfUnit(b));
         },
         5, 5, 1, 1, 1, 0, 0, 236},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Run by hand to give each case a fresh map. The pairs stay balanced, since the framework
        // calls SetUp before the body and TearDown after it.
        TearDown();
        SetUp();
        c.setUp();
        EXPECT_EQ(c.colour, ExpresswayInstance.CheckBuild(c.x, c.y, c.level, c.lanes, c.dir, c.lane, c.end));
        // The buildings were made with a bare new in setUp, so they are destroyed here before the
        // next case begins.
        DestroyUnits<BuildingUnitClass>(BuildingUnitPool);
    }
}

TEST_F(ExpresswayTest, PlacingThenRemovingRestoresEveryCell) {
    // Empty land, a ground road across the piece and a way at another level under it.
    Road(2, 12, 30, 12, 2);
    // At level 4 this way crosses the first piece in column 15. The second piece, in column 10,
    // crosses the road at y 12 instead, so each removal has to undo a different kind of shared
    // cell.
    SectionUnitClass* above = Express(15, 2, 4, 15, 30);
    ASSERT_NE(nullptr, above);
    for (auto [x, y] : Rect(5, 5, 25, 25))
        TheMapView.Cell(x, y)->At(3) = 4; // way land already: the zoning mark is not undone by a removal
    const std::vector<uint8_t> before = Snapshot();
    // Counted besides the snapshot, because a chain node that is left over need not show in any
    // cell.
    const int nodes = Used(NodeUnitPool);
    SectionUnitClass* s = Express(10, 20, 2, 20, 22, 3);
    ASSERT_NE(nullptr, s);
    EXPECT_EQ(Rect(10, 20, 20, 22), CellsNaming(s));
    // Proves that the snapshot notices a placed section; otherwise the equal snapshots below would
    // mean nothing.
    EXPECT_NE(before, Snapshot());
    delete s;
    EXPECT_EQ(before, Snapshot()) << DifferentCells(before, Snapshot());
    EXPECT_EQ(nodes, Used(NodeUnitPool));
    SectionUnitClass* across = Express(10, 5, 2, 10, 25);
    ASSERT_NE(nullptr, across);
    EXPECT_EQ(Rect(10, 5, 10, 25), CellsNaming(across));
    delete across;
    EXPECT_EQ(before, Snapshot()) << DifferentCells(before, Snapshot());
    EXPECT_EQ(nodes, Used(NodeUnitPool));
}

TEST_F(ExpresswayTest, AWayClearsSingleUnitsAndRuinsFromItsCells) {
    TheMapView.SetUnit(10, 20, 0x0123);
    TheMapView.SetUnit(11, 20, 0x8300);
    SectionUnitClass* s = Express(10, 20, 2, 12, 20);
    ASSERT_NE(nullptr, s);
    // The cell names the section directly, with no chain: unlike a road, the old content is
    // replaced and does not come back after the removal.
    EXPECT_EQ(WordOfUnit(s), TheMapView.GetUnit(10, 20));
    EXPECT_EQ(WordOfUnit(s), TheMapView.GetUnit(11, 20));
    delete s;
    EXPECT_EQ(0u, TheMapView.GetUnit(10, 20));
    EXPECT_EQ(0u, TheMapView.GetUnit(11, 20));
}

TEST_F(ExpresswayTest, ADiagonalIsABandThreeCellsTallClippedToItsBox) {
    SectionUnitClass* s = Express(10, 10, 1, 15, 15, 1, 4);
    ASSERT_NE(nullptr, s);
    const auto cells = CellsNaming(s);
    // The box is 6 by 6: six cells on the diagonal and five on either side of it make 16.
    EXPECT_EQ(16u, cells.size());
    for (auto [x, y] : cells) {
        EXPECT_LE(std::abs((x - 10) - (y - 10)), 1) << x << "," << y;
        EXPECT_TRUE(x >= 10 && x <= 15 && y >= 10 && y <= 15);
    }
    delete s;
    EXPECT_TRUE(CellsNaming(s).empty());
}

TEST_F(ExpresswayTest, ASectionCutAwayWholeWhilePlacedIsNotUsedAgain) {
    SectionUnitClass* diagonal = Express(20, 20, 1, 26, 26, 1, 4);
    ASSERT_NE(nullptr, diagonal);
    // A one-tile straight piece on the diagonal's middle lane: the junction takes its only cell.
    EXPECT_EQ(nullptr, Express(23, 23, 1, 23, 23, 1, 1));
    // Only the diagonal is left in the pool. The one-tile piece lost its single cell to the
    // junction and was released, which is why Express returns null.
    EXPECT_EQ(1, Used(SectionUnitPool));
    ConnectionUnitClass* junction = ConnectionAt(23, 23);
    ASSERT_NE(nullptr, junction);
    EXPECT_EQ(ConnectionKindBase::kJunction, junction->KindByte());
    EXPECT_EQ(1, junction->GetLevel());
    EXPECT_EQ(1, junction->GetWidth());
    // In column 23 the band covers rows 22 to 24. The junction takes just the middle one, so the
    // diagonal is not split.
    EXPECT_TRUE(CellNames(23, 22, diagonal));
    EXPECT_TRUE(CellNames(23, 24, diagonal));
}

TEST_F(ExpresswayTest, AJunctionWithoutRoomLeavesBothWays) {
    SectionUnitClass* straight = Express(20, 30, 2, 40, 30);
    ASSERT_NE(nullptr, straight);
    std::vector<ConnectionUnitClass*> filler;
    // The pool is emptied only after the straight way stands and before the diagonal crosses it at
    // (30, 30), so it is the junction that finds no room.
    while (ConnectionUnitPool.freeCount > 0)
        filler.push_back(new ConnectionUnitClass(0, 0, 0));
    SectionUnitClass* diagonal = Express(25, 25, 2, 35, 35, 1, 4);
    ASSERT_NE(nullptr, diagonal);
    // Cutting either way at the crossing would have left a third section.
    EXPECT_EQ(2, Used(SectionUnitPool));
    EXPECT_EQ(Rect(20, 30, 40, 30), CellsNaming(straight)); // not cut
    for (ConnectionUnitClass* c : filler)
        delete c;
}

TEST_F(ExpresswayTest, ASingleCellPieceHasNoDirectionToPlace) {
    // Built directly rather than through Express, so the way and the flags have to be set by hand.
    auto* s = new SectionUnitClass(5, 5, 1);
    s->way = &ExpresswayInstance;
    s->flags = 5 | (1 << 4);
    // First and Last are the same cell, so the two points give no direction: nothing is placed and
    // the failure is logged.
    ExpresswayInstance.PlaceOnMap(s->First(), s->Last(), s, nullptr, s->flags);
    EXPECT_EQ(nullptr, ExpresswayInstance.FindMergeable(s->First(), s->Last(), 1, s));
    EXPECT_TRUE(CellsNaming(s).empty());
    EXPECT_NE(std::string::npos, Log().find("fail direction\n"));
    // The section took no cells, so it is parted from its way before it is deleted.
    s->way = nullptr;
    delete s;
}

} // namespace
