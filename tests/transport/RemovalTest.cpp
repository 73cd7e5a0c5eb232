// Area removal: ways cut at the rectangle and rebuilt around it, bridges charged, level crossings
// turned back into the way that stays, crossings of ground roads repaired, single units and ruins,
// incident cells, and nothing left naming a removed unit.
#include "WayFixture.h"

#include "transport/network/AreaRemoval.h"
#include "transport/network/Bridge.h"
#include "transport/network/RailServices.h"
#include "world/buildings/BuildingType.h"
#include "world/buildings/BuildingUnitClass.h"
#include "world/units/StationTypes.h"
#include "world/units/StationUnitClass.h"

#include <cmath>

namespace {

using namespace waytest;

// A building type written whole into its cells, remembering whether its last removal left rubble.
class SquareType final : public BuildingType {
public:
    SquareType(int size, const char* name) : BuildingType(Module) {
        XSize = YSize = size;
        std::snprintf(info.name, sizeof(info.name), "%s", name);
    }
    void PlaceOnMap(int x, int y, int d, UnitBaseClass* unit) override { Fill(x, y, d, WordOfUnit(unit)); }
    // Clears the cells even when rubble is asked for and only records the flag, so a test finds 0
    // in the map and reads the rubble choice from lastRubble.
    void RemoveFromMap(int x, int y, UnitBaseClass* unit, int rubble) override {
        lastRubble = rubble;
        Fill(x, y, UnitDirection(unit), 0);
    }
    // Starts at -1, which neither ruin flag (0 or 1) equals, so a type whose RemoveFromMap was not
    // called cannot pass for one removed without rubble.
    int lastRubble = -1;

private:
    // Writes one word over the whole footprint, measured in direction d. Cells that the map does
    // not have are skipped, so a footprint may reach over the edge.
    void Fill(int x, int y, int d, uintptr_t word) {
        for (int cy = y; cy < y + GetYSize(d); ++cy)
            for (int cx = x; cx < x + GetXSize(d); ++cx)
                if (TheMapView.Cell(cx, cy))
                    TheMapView.SetUnit(cx, cy, word);
    }
};

// A one-cell stop of a building type, beside a road.
class OneCellStop final : public StationTypeBase {
public:
    explicit OneCellStop(BuildingType* type) : StationTypeBase(kBusStopGrade3, type) { XSize = YSize = 1; }
    void PlaceOnMap(int x, int y, int, UnitBaseClass* unit) override {
        TheMapView.SetUnit(x, y, WordOfUnit(unit));
    }
    void RemoveFromMap(int x, int y, UnitBaseClass*) override { TheMapView.SetUnit(x, y, 0); }
};

// Fixture for RemoveNode, whose first corner is also the start cell. As the tests use it, the
// fifth argument selects 0 for buildings and single units, 1 for ground roads, 2 for railways, 4
// for everything and 5 for whatever kind and level the start cell holds; a sixth argument of 1
// leaves ruins. Several table tests call TearDown and SetUp between rows, so both must be able to
// run repeatedly within one test.
class RemovalTest : public WayTest {
protected:
    void SetUp() override {
        WayTest::SetUp();
        CreateTrackEdgeLists();
        InstallAreaRemoval();
    }
    // The seams go back to their defaults, so that hooks set by InstallAreaRemoval do not stay in
    // the global for tests of other fixtures.
    void TearDown() override {
        WayTest::TearDown();
        FreeTrackEdgeLists();
        TheRemovalSeams = RemovalSeams{};
    }
    static SectionUnitClass* Rail(int x1, int y1, int x2, int y2, WayTypeBase* way = &RailwayInstance) {
        return SectionUnitClass::Create(x1, y1, 0, x2, y2, way, -1, 0);
    }
    // Finds a section either named directly by the cell or held in its node chain. When a chain
    // holds several sections the last one wins, because the loop keeps overwriting u. A cell with
    // a road code, a connection or nothing gives null.
    static SectionUnitClass* SectionAt(int x, int y) {
        UnitBaseClass* u = UnitOfWord(TheMapView.GetUnit(x, y));
        for (NodeUnitClass* n = NodeOfWord(TheMapView.GetUnit(x, y)); n; n = n->next)
            if (UnitBaseClass* held = UnitOfWord(n->held); held && held->type == UnitBaseClass::Section)
                u = held;
        return u && u->type == UnitBaseClass::Section ? static_cast<SectionUnitClass*>(u) : nullptr;
    }
    // Walks the tracks still in the pool and looks at the links on both of their ends; empty link
    // slots are passed over. Run it after a removal, when a neighbour that was not unlinked would
    // still point at a freed track.
    static void ExpectNoLinkToAFreedTrack() {
        for (void* r = TrackPool.First(); r; r = TrackPool.Next()) {
            auto* t = static_cast<Track*>(r);
            for (int end = 0; end < 2; ++end)
                for (const Track* o : t->LinksAt(end))
                    if (o) {
                        EXPECT_FALSE(TrackPool.IsFree(o)) << "a link to a freed track";
                    }
        }
    }
    // A bridge type standing in for a loaded bridge file: one lane, the two prices per cell.
    static void MakeBridge(Bridge& b, int build, int running) {
        // Only the fields set here are filled in; the prices are narrowed to 16 bits, so they must
        // fit in an int16_t.
        b.width = 1;
        b.columns[0] = 2, b.rows[0] = 4;
        b.columns[1] = 1, b.rows[1] = 4;
        b.columns[2] = 1, b.rows[2] = 4;
        b.prices[0] = static_cast<int16_t>(build);
        b.prices[1] = static_cast<int16_t>(running);
    }
};

// Lays four kinds of way across or inside one rectangle, x 20 to 25 and y 8 to 40, and checks both
// the cells and the units left. The bridge lies wholly inside it, at x 21 to 24, so nothing of it
// goes on outside.
TEST_F(RemovalTest, BulldozingAnAreaCutsEveryWayThroughItAndChargesOnlyTheBridge) {
    Road(0, 12, 63, 12, 2);
    SectionUnitClass* rail = Rail(5, 20, 60, 20);
    SectionUnitClass* express = Express(5, 30, 1, 60, 30);
    Bridge bridge("none", WayTypeBase::kRoadBridge);
    MakeBridge(bridge, 37, 5);
    SectionUnitClass* span = SectionUnitClass::Create(21, 36, 0, 24, 36, &bridge, 1, 2);
    for (SectionUnitClass* s : {rail, express, span})
        ASSERT_NE(nullptr, s);
    // Read before the removal, because the span's unit is freed by it and must not be touched
    // afterwards.
    const int spanLength = span->GetLength();
    ASSERT_EQ(4, spanLength);

    RemoveNode(25, 40, 20, 8, 4, 0); // corners in any order

    for (auto [x, y] : Rect(20, 8, 25, 40))
        EXPECT_EQ(0u, TheMapView.GetUnit(x, y)) << x << "," << y;
    // Each way goes on in two parts on both sides of the rectangle.
    EXPECT_EQ(RoadCode(2, 1, 0), TheMapView.GetUnit(19, 12));
    EXPECT_EQ(RoadCode(2, 1, 0), TheMapView.GetUnit(26, 12));
    // The original unit keeps the part on its starting side, shortened to end at x 19, while the
    // part from x 26 on is a different unit. Pointers held to a way that is cut therefore go on
    // naming only its first part.
    for (SectionUnitClass* left : {rail, express}) {
        const int y = left->y;
        SectionUnitClass* right = SectionAt(26, y);
        ASSERT_NE(nullptr, right) << y;
        EXPECT_NE(left, right);
        EXPECT_EQ(5, left->x);
        EXPECT_EQ(19, left->x2);
        EXPECT_EQ(26, right->x);
        EXPECT_EQ(60, right->x2);
        EXPECT_EQ(Rect(5, y, 19, y), CellsNaming(left));
        EXPECT_EQ(Rect(26, y, 60, y), CellsNaming(right));
    }
    // Two parts each of the railway and the expressway. The road lives in cell codes and uses no
    // section unit, and the bridge's unit is gone.
    EXPECT_EQ(4, Used(SectionUnitPool));
    ExpectNoLinkToAFreedTrack();
    // The bridge was charged as it stood: 0.1 x length x price x width, and its running amount.
    EXPECT_EQ(static_cast<uint32_t>(std::trunc(0.1 * spanLength * 37)), BuildCost.cost);
    // Worked through, the cost is 0.1 x 4 x 37 = 14.8, cut to 14. The running amount takes no
    // tenth: 4 x 5 = 20.
    EXPECT_EQ(static_cast<uint32_t>(spanLength * 5), BuildCost.running);
}

TEST_F(RemovalTest, OnlyTheClassAndLevelAskedForAreRemoved) {
    SectionUnitClass* low = Express(5, 30, 1, 40, 30);
    SectionUnitClass* high = Express(5, 31, 2, 40, 32, 2);
    SectionUnitClass* rail = Rail(5, 20, 40, 20);
    for (SectionUnitClass* s : {low, high, rail})
        ASSERT_NE(nullptr, s);
    // The rectangle spans every row from 0 to 63, so both expressways lie in it too and stay only
    // because of their class.
    RemoveNode(10, 0, 12, 63, 2, 0); // railways only
    EXPECT_EQ(Rect(5, 30, 40, 30), CellsNaming(low));
    EXPECT_EQ(Rect(5, 31, 40, 32), CellsNaming(high));
    EXPECT_EQ(nullptr, SectionAt(11, 20));
    // Class 5 takes what stands at the start cell: the two-lane expressway at its own level.
    RemoveNode(20, 31, 22, 31, 5, 0);
    EXPECT_EQ(Rect(5, 30, 40, 30), CellsNaming(low));
    // The rectangle covered row 31 alone; row 32 is the second lane of the same way.
    EXPECT_EQ(nullptr, SectionAt(21, 32)) << "the two-lane way goes over its whole width";
    EXPECT_EQ(0u, BuildCost.cost);
}

// Each row removes the single cell of a level crossing with a different class. The connection unit
// there stands for both ways, so removing one of them means freeing it and laying the other back.
TEST_F(RemovalTest, ALevelCrossingLeavesTheWayThatIsNotRemoved) {
    struct Case {
        const char* what;
        int pieceClass;
        bool railwayStays, roadStays;
    } cases[] = {{"roads", 1, true, false}, {"railways", 2, false, true}, {"everything", 4, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Road(5, 40, 25, 40, 2);
        SectionUnitClass* crossed = Rail(15, 30, 15, 50);
        ASSERT_NE(nullptr, crossed);
        // Turns the cell where road and railway meet into a connection unit; the assertion after
        // it makes sure the removal really has a crossing to work on.
        Railway::MakeLevelCrossings(crossed);
        ASSERT_NE(nullptr, ConnectionAt(15, 40));

        RemoveNode(15, 40, 15, 40, c.pieceClass, 0);

        EXPECT_EQ(0, Used(ConnectionUnitPool));
        SectionUnitClass* there = SectionAt(15, 40);
        EXPECT_EQ(c.railwayStays, there != nullptr);
        if (c.railwayStays) {
            // The railway laid back joins the parts on both sides into one line again.
            EXPECT_EQ(Rect(15, 30, 15, 50), CellsNaming(there));
            // Had the railway been laid back without joining, there would be several sections
            // here, even though each cell held a railway.
            EXPECT_EQ(1, Used(SectionUnitPool));
        }
        const uintptr_t word = TheMapView.GetUnit(15, 40);
        const uintptr_t road = MapView::IsCellCode(word) ? word & 0xF0F0 : 0; // without the picture variant
        EXPECT_EQ(c.roadStays ? RoadCode(2, 1, 0) : 0u, road);
        if (c.roadStays) {
            EXPECT_EQ(4, TheMapView.Cell(15, 40)->LandUse());
        }
        EXPECT_EQ(RoadCode(2, 1, 0), TheMapView.GetUnit(14, 40)) << "the road beside the crossing";
        ExpectNoLinkToAFreedTrack();
        // Gives the next row a fresh world. The SetUp after the last row is matched by the
        // TearDown that the test framework runs itself. Unit pointers from this row are dead from
        // here on.
        TearDown();
        SetUp();
    }
}

// Removes a stretch of road beside a crossing, not the crossing itself. Only losing the cell
// directly next to it changes the crossing; in the third row (16, 10) still stands between, so it
// stays.
TEST_F(RemovalTest, ACrossingLeftWithoutOneOfItsRoadsBecomesThePlainOtherRoad) {
    struct Case {
        const char* what;
        int x1, y1, x2, y2;
        uintptr_t left; // what stands at the crossing cell afterwards
    } cases[] = {
        {"the road south of it", 15, 11, 15, 20, RoadCode(2, 1, 0)},
        {"the road east of it", 16, 10, 20, 10, RoadCode(1, 1, 0)},
        {"a stretch not touching it", 17, 10, 20, 10, 0xC000 | (1 << 6)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Road(0, 10, 30, 10, 2);
        Road(15, 0, 15, 30, 1);
        // The word is 0xC140. Masked with 0xF0F0 it reads 0xC040, which is why the third row
        // expects 0xC000 | (1 << 6) without the 1 << 8.
        TheMapView.SetUnit(15, 10, 0xC000 | (1 << 8) | (1 << 6)); // a one-cell crossing
        RemoveNode(c.x1, c.y1, c.x2, c.y2, 1, 0);
        EXPECT_EQ(c.left, TheMapView.GetUnit(15, 10) & 0xF0F0); // without the picture variant
        // The far corner of the removed stretch shows that the removal took place, which matters
        // for the row where the crossing is expected to stay.
        EXPECT_EQ(0u, TheMapView.GetUnit(c.x2, c.y2));
        TearDown();
        SetUp();
    }
}

// Puts one raw word in a cell and removes just that cell. The top two bits, 0xC000, give the
// word's family: the tree 0x1005 has family 0 and the ruin 0x8300 has family 0x8000.
TEST_F(RemovalTest, SingleUnitsRuinsAndIncidentCells) {
    constexpr uintptr_t kTree = 0x1005;
    constexpr uintptr_t kRuin = 0x8300;
    struct Case {
        const char* what;
        uintptr_t before;
        int pieceClass, ruin;
        bool incident;
        uintptr_t familyAfter; // 0 empty, else the family left
        bool unchanged;
    } cases[] = {
        {"a tree with the ruin flag", kTree, 0, 1, false, 0x8000, false},
        {"a tree without it", kTree, 0, 0, false, 0, false},
        {"a tree by class 5", kTree, 5, 0, false, 0, false},
        {"a tree under an incident", kTree, 4, 1, true, 0, true},
        {"a ruin cleared", kRuin, 4, 0, false, 0, false},
        {"a ruin kept when ruins are left", kRuin, 4, 1, false, 0, true},
        {"class 5 on an empty cell", 0, 5, 1, false, 0, true},
        {"a road by the building class", RoadCode(1, 1, 0), 0, 0, false, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TheMapView.SetUnit(7, 7, c.before);
        TheMapView.Cell(7, 7)->At(14) = 9; // information a removed single unit takes with it
        if (c.incident)
            TheMapView.Cell(7, 7)->SetGround(TheMapView.Cell(7, 7)->Ground() | _MapUnit::IncidentBit);
        // Taken after the information byte and the incident bit are set, so that the comparison
        // sees only what the removal changed, anywhere on the map.
        const std::vector<uint8_t> before = Snapshot();
        RemoveNode(7, 7, 7, 7, c.pieceClass, c.ruin);
        if (c.unchanged) {
            EXPECT_EQ(before, Snapshot()) << DifferentCells(before, Snapshot());
        } else {
            const uintptr_t after = TheMapView.GetUnit(7, 7);
            EXPECT_EQ(c.familyAfter, after & 0xC000);
            // The family alone would not do: a tree also has family 0, so one left standing would
            // pass the check before this. Here an expected 0 demands that the whole word be 0.
            EXPECT_EQ(c.familyAfter == 0, after == 0);
            // Applies to the tree rows, whether the tree became a ruin or an empty cell. The row
            // that clears a ruin makes no claim about the information byte.
            if ((c.before & 0xC000) == 0) {
                EXPECT_EQ(0, TheMapView.Cell(7, 7)->At(14));
            }
        }
        TearDown();
        SetUp();
    }
}

TEST_F(RemovalTest, ARoadUnderAnExpresswayGoesFromItsChainAndTheExpresswayStays) {
    Road(10, 5, 10, 30, 1);
    SectionUnitClass* over = Express(5, 20, 1, 20, 20);
    ASSERT_NE(nullptr, over);
    // Confirms that road and expressway share the cell through a chain; without one the collapse
    // checked below would not be tested.
    ASSERT_NE(nullptr, NodeOfWord(TheMapView.GetUnit(10, 20)));
    // Class 5 on the road takes ground roads only: the expressway above is of another level.
    RemoveNode(10, 15, 10, 25, 5, 0);
    EXPECT_EQ(WordOfUnit(over), TheMapView.GetUnit(10, 20)) << "the chain collapsed into the expressway";
    EXPECT_EQ(0u, TheMapView.GetUnit(10, 18));
    EXPECT_EQ(RoadCode(1, 1, 0), TheMapView.GetUnit(10, 14));
}

// Two 2 x 2 buildings stand at x 2 to 3 and x 6 to 7, differing in state. Classes 0 and 4 style
// removal ignores the state, while class 5 takes only buildings in the same state as the one on
// the start cell.
TEST_F(RemovalTest, BuildingsGoByTheirStateAndLeaveRubbleWithTheRuinFlag) {
    struct Case {
        const char* what;
        int startX, pieceClass, ruin;
        bool quietGoes, givingWayGoes;
    } cases[] = {
        {"every building", 2, 0, 0, true, true},
        {"every building, as ruins", 2, 0, 1, true, true},
        {"class 5 on a building in state 0", 2, 5, 0, true, false},
        {"class 5 on one that gives way", 6, 5, 0, false, true},
        {"the road class", 2, 1, 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BuildingUnitPool.Reset();
        SquareType quietType(2, "house"), givingType(2, "shed");
        auto* quiet = new BuildingUnitClass(2, 2, 0, 0, &quietType, 0);
        auto* giving = new BuildingUnitClass(6, 2, 0, 0, &givingType, 0);
        ASSERT_NE(nullptr, quiet);
        ASSERT_NE(nullptr, giving);
        // The other building keeps state 0, so class 5 can tell the two apart.
        giving->state = 1;
        TheMapView.Cell(3, 3)->At(14) = 9;

        // The rectangle covers part of both buildings whichever the start cell.
        RemoveNode(c.startX, 2, c.startX == 2 ? 7 : 3, 3, c.pieceClass, c.ruin);

        EXPECT_EQ(c.quietGoes ? 0u : WordOfUnit(quiet), TheMapView.GetUnit(3, 3));
        // When the start is x 6, the rectangle covers x 3 to 6 only. Cell (7, 3) lies outside it
        // and is emptied because a building goes with its whole footprint.
        EXPECT_EQ(c.givingWayGoes ? 0u : WordOfUnit(giving), TheMapView.GetUnit(7, 3));
        // Each true flag counts as 1, so this is the number of buildings that should remain in
        // use: 2 - 1 - 0 = 1 for the class 5 rows.
        EXPECT_EQ(2 - c.quietGoes - c.givingWayGoes,
                  static_cast<int>(BuildingUnitPool.capacity - BuildingUnitPool.freeCount));
        if (c.quietGoes) {
            EXPECT_EQ(c.ruin, quietType.lastRubble);
            EXPECT_EQ(0, TheMapView.Cell(3, 3)->At(14)) << "the footprint's information goes with it";
        }
        // The two types are locals of this pass, so the buildings that remain must be destroyed
        // before the types go out of scope.
        DestroyUnits<BuildingUnitClass>(BuildingUnitPool);
    }
}

// Both station kinds have the same grade and size; only the name of the building type differs
// between them.
TEST_F(RemovalTest, AHighSpeedStationStaysAndAStopBeyondACrossingKeepsIt) {
    SquareType fastType(1, "高速鐵路車站A"), stopType(1, "stop");
    OneCellStop fastKind(&fastType), stopKind(&stopType);
    auto* fast = new StationUnitClass(10, 20, 0, 0, &fastKind);
    auto* stop = new StationUnitClass(16, 10, 0, 0, &stopKind);
    ASSERT_NE(nullptr, fast);
    ASSERT_NE(nullptr, stop);
    RemoveNode(10, 20, 10, 20, 4, 0);
    EXPECT_EQ(WordOfUnit(fast), TheMapView.GetUnit(10, 20));
    // A crossing whose east side holds a grade-3 stop keeps its crossing when the road west of it goes.
    Road(0, 10, 14, 10, 2);
    Road(15, 0, 15, 30, 1);
    TheMapView.SetUnit(15, 10, 0xC000 | (1 << 8) | (1 << 6));
    // A result of 1 goes with an unchanged crossing. With the stop taken from (16, 10) the same
    // call gives 0 and turns the cell into the plain road along y.
    EXPECT_EQ(1, TheMapView.RepairCrossing(15, 10, MapView::kSideEast));
    EXPECT_EQ(0xC000u | (1 << 8) | (1 << 6), TheMapView.GetUnit(15, 10));
    TheMapView.SetUnit(16, 10, 0);
    EXPECT_EQ(0, TheMapView.RepairCrossing(15, 10, MapView::kSideEast));
    // Names the stop in its cell again before it is deleted. The check that follows reads the
    // crossing's cell, which the call above has already rewritten.
    TheMapView.SetUnit(16, 10, WordOfUnit(stop));
    EXPECT_EQ(RoadCode(1, 1, 0), TheMapView.GetUnit(15, 10) & 0xF0F0);
    delete fast;
    delete stop;
    StationUnitPool.Reset();
}

// The piece runs from x 10 to 13, three steps, so level 2 with slope 1 ends at 2 + 3 = 5, and
// level 1 with slope -1 at 1 - 3 = -2. Only the two ends count: asking for 3 on the rising piece
// finds nothing. Once -2 is counted as 0, asking for 0 matches and asking for -2 no longer does.
TEST_F(RemovalTest, AConnectionMatchesALevelAtEitherEndWithANegativeEndCountedAsGround) {
    struct Case {
        int level, slope, asked, matches;
    } cases[] = {
        {1, -1, 1, 1}, // ends at 1 and -2: the negative end counts as 0
        {1, -1, 0, 1},  {1, -1, 2, 0},
        {1, -1, -2, 0}, {0, -1, -1, 1}, // ends at -1 and -4: no end is positive, nothing is moved to 0
        {0, -1, 0, 0},  {2, 1, 2, 1},
        {2, 1, 5, 1},   {2, 1, 3, 0},
    };
    for (const Case& c : cases) {
        ConnectionUnitClass piece(10, 10, c.level);
        piece.x2 = 13;
        piece.y2 = 10;
        piece.dirType = 2;
        piece.slope = static_cast<int8_t>(c.slope);
        piece.kind = &TerminalKindInstance;
        EXPECT_EQ(c.matches, MapView::ObjectEndMatches(&piece, c.asked))
            << "level " << c.level << " slope " << c.slope << " asked " << c.asked;
        // The piece is a local, so its destructor runs right after this, with no kind set.
        piece.kind = nullptr;
    }
}

TEST_F(RemovalTest, ARoadAndACrossingGoOverTheirWholeWidth) {
    Road(0, 20, 63, 22, 2); // three lanes along x
    // Names the middle lane only, yet all three rows must become ruins between x 10 and 12, while
    // the neighbours at x 9 and 13 keep their road codes.
    RemoveNode(10, 21, 12, 21, 1, 1);
    for (auto [x, y] : Rect(10, 20, 12, 22))
        EXPECT_EQ(0x8000u, TheMapView.GetUnit(x, y) & 0xC000) << x << "," << y << ": a ruin";
    for (int y = 20; y <= 22; ++y) {
        EXPECT_EQ(RoadCode(2, 3, y - 20), TheMapView.GetUnit(9, y));
        EXPECT_EQ(RoadCode(2, 3, y - 20), TheMapView.GetUnit(13, y));
    }
    // A 2 x 2 crossing met at one cell goes whole.
    for (auto [x, y] : Rect(30, 30, 31, 31))
        TheMapView.SetUnit(x, y, 0xC000 | (2 << 8) | (2 << 6) | ((x - 30) << 4) | ((y - 30) << 2));
    // Each cell's word carries the crossing's size and the cell's own offset from the corner (30,
    // 30); this one, offset 1 and 1, reads 0xC294.
    RemoveNode(31, 31, 31, 31, 1, 0);
    for (auto [x, y] : Rect(30, 30, 31, 31))
        EXPECT_EQ(0u, TheMapView.GetUnit(x, y)) << x << "," << y;
}

TEST_F(RemovalTest, ClassifyingTheStartCell) {
    Road(10, 10, 10, 30, 1); // under the railway's cell (10, 20) in a chain
    SectionUnitClass* rail = Rail(5, 20, 30, 20);
    SectionUnitClass* wide = Express(5, 40, 2, 30, 41, 2);
    ASSERT_NE(nullptr, rail);
    ASSERT_NE(nullptr, wide);
    // The table is built after the ways are laid because its last two rows read their words from
    // the map.
    struct Case {
        const char* what;
        uintptr_t word;
        int classified, mask, level;
    } cases[] = {
        {"empty", 0, 0, 0, 0},
        {"a tree", 0x0203, 1, 1, 1},
        {"a road", RoadCode(2, 1, 0), 1, 2, 0},
        {"a crossing", 0xC140, 1, 2, 0},
        {"a ruin", 0x8500, 0, 0, 0},
        {"a two-lane expressway", TheMapView.GetUnit(20, 40), 1, 8, 2},
        {"a railway over a road: the chain's last entry", TheMapView.GetUnit(10, 20), 1, 4, 0},
    };
    for (const Case& c : cases) {
        // Starts from zero for each row, so no mask or level carries over. In the results the mask
        // is 1 shifted by the removal class: a tree gives 1 (class 0), a road 2 (class 1), a
        // railway 4 (class 2).
        MapView::RemovalMode mode{0, 0};
        EXPECT_EQ(c.classified, MapView::ClassifyPieceChain(c.word, &mode)) << c.what;
        EXPECT_EQ(c.mask, mode.mask) << c.what;
        EXPECT_EQ(c.level, mode.level) << c.what;
    }
    // Shows that the last row really was given a chain, and that classifying it left the chain in
    // place.
    ASSERT_NE(nullptr, NodeOfWord(TheMapView.GetUnit(10, 20)));
}

TEST_F(RemovalTest, PlacingThenRemovingEverythingLeavesNoUnitAndNoDanglingLink) {
    // Counted before anything is laid, so the final check compares against this baseline and does
    // not assume that the node pool starts empty.
    const int nodes = Used(NodeUnitPool);
    Road(0, 10, 63, 10, 2);
    SectionUnitClass* line = Rail(10, 20, 40, 20);
    ASSERT_NE(nullptr, line);
    ASSERT_NE(nullptr, Rail(40, 20, 46, 26));
    ASSERT_NE(nullptr, Rail(20, 20, 26, 26));
    ASSERT_NE(nullptr, Rail(15, 5, 15, 50));
    // Looks the section up on the map instead of keeping the pointer from its creation, since
    // laying a way can split or join sections.
    Railway::MakeLevelCrossings(SectionAt(15, 5));
    ASSERT_NE(nullptr, Express(5, 30, 1, 60, 30));
    ASSERT_NE(nullptr, Express(30, 0, 2, 30, 63));
    // Without at least one connection, finding none after the removal would prove nothing.
    ASSERT_GT(Used(ConnectionUnitPool), 0);

    RemoveNode(0, 0, 63, 63, 4, 0);

    EXPECT_EQ(0, Used(SectionUnitPool));
    EXPECT_EQ(0, Used(ConnectionUnitPool));
    EXPECT_EQ(nodes, Used(NodeUnitPool));
    for (auto [x, y] : Rect(0, 0, 63, 63))
        EXPECT_EQ(0u, TheMapView.GetUnit(x, y)) << x << "," << y;
    ExpectNoLinkToAFreedTrack();
}

} // namespace
