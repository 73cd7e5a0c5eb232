// Connection units and their kinds: levels, slopes and tracks per kind, heights and ends, the cells
// they take, the preview colours, joint finding and the saved record.
#include "WayFixture.h"

#include "support/PixelsTestSupport.h"

#include <vector>

namespace {

using namespace waytest;

// Builds pieces both through Create, with real sections around them, and by hand, so that single
// rules can be tested without the placement code. Tests that reuse the same cells for several
// cases call TearDown and SetUp between them to start again on an empty map.
class ConnectionTest : public WayTest {
protected:
    // Holds the log that Log reads. As a member it lasts for the whole test, so calling TearDown
    // and SetUp between cases does not renew it.
    pixtest::TempFolder folder_;
    std::string Log() const { return pixtest::ReadText("error.lst"); }

    // Makes a straight railway section. Diagonal ones are made through Create directly, with 4 as
    // the last argument.
    static SectionUnitClass* Rail(int x1, int y1, int level, int x2, int y2) {
        return SectionUnitClass::Create(x1, y1, level, x2, y2, &RailwayInstance, -1, 0);
    }
    // A piece of a kind at a cell with one laid track of its own, written into the cell.
    static ConnectionUnitClass* JointWithTrack(int x, int y) {
        // Put together by hand because Create would need two sections to join. The track covers
        // just this cell, and link[0] is where GetTrack(0) finds it.
        auto* c = new ConnectionUnitClass(x, y, 0);
        c->kind = &RailJointKindInstance;
        auto* t = new Track();
        t->SetByTiles(PackTile(x, y), PackTile(x, y), 0, 0, kTrackPlain, 2);
        c->link[0] = t;
        // A neighbouring piece finds the joint through the map, so the cell has to name it.
        TheMapView.SetUnit(x, y, WordOfUnit(c));
        return c;
    }
    // A bare section of a way with the given geometry, in no cell.
    static SectionUnitClass* Bare(int x1, int y1, int x2, int y2, int dir) {
        auto* s = new SectionUnitClass(x1, y1, 1);
        s->x2 = static_cast<int16_t>(x2);
        s->y2 = static_cast<int16_t>(y2);
        // The direction goes in the low bits and a 1 in the bits from 4 up, so direction 3 gives
        // 0x13. The shape functions read the geometry from the section itself, so no cell has to
        // name it. The caller deletes it.
        s->flags = static_cast<uint16_t>(dir | (1 << 4));
        return s;
    }
};

TEST_F(ConnectionTest, ATerminalStartingOnALowerRoadSectionCutsItAndStartsOneCellOn) {
    SectionUnitClass* upper = Express(20, 10, 2, 30, 10);
    SectionUnitClass* lower = Express(10, 10, 1, 18, 10);
    ASSERT_NE(nullptr, upper);
    ASSERT_NE(nullptr, lower);
    // The span asked for is 16 to 19, and the lower road covers 10 to 18. Cell 16 stays with the
    // road as its new end, and the terminal takes 17 to 19, next to the upper road that starts at
    // 20.
    ConnectionUnitClass* t =
        ConnectionUnitClass::Create(16, 10, 19, 10, upper, nullptr, &TerminalKindInstance);
    ASSERT_NE(nullptr, t);
    EXPECT_EQ(17, t->x);
    EXPECT_EQ(19, t->x2);
    EXPECT_EQ(16, lower->x2);
    // The slope is counted from the first corner: 1 rises, and the level is that of the lower end.
    EXPECT_EQ(1, t->slope);
    EXPECT_EQ(1, t->GetLevel());
    EXPECT_EQ(Rect(17, 10, 19, 10), CellsNaming(t));
    EXPECT_EQ(Rect(10, 10, 16, 10), CellsNaming(lower));
    // The log line gives the span as it was asked for, from 16, not the one that was built.
    EXPECT_NE(std::string::npos, Log().find("Terminal[16,19] Road[20,30] \n")) << Log();
}

// A terminal between two expressway levels runs from the lower deck to the upper one and no farther,
// whatever its length: a long span runs level once it is up, a short one takes the rest in its last
// cell. Heights are listed from the first corner.
TEST_F(ConnectionTest, ATerminalRunsFromTheLowerDeckToTheUpperOne) {
    // One span: its direction, the two levels, the number of cells the finished terminal covers
    // and the height expected in each of them.
    struct Case {
        bool rising;
        int lower, upper, cells;
        std::vector<int> heights;
    };
    const Case cases[] = {
        {true, 1, 2, 2, {1, 2}},        {true, 1, 2, 3, {1, 2, 2}}, {true, 1, 3, 5, {1, 2, 3, 3, 3}},
        {true, 1, 4, 2, {1, 4}},        {false, 1, 2, 2, {2, 1}},   {false, 1, 3, 4, {3, 2, 1, 1}},
        {false, 2, 3, 4, {3, 2, 2, 2}},
    };
    // Each case gets rows of its own, six apart, so the pieces of earlier cases can stay on the
    // map.
    int y = 4;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.rising ? "rising " : "falling ") << c.lower << "-" << c.upper
                                        << " over " << c.cells);
        const int k = c.cells;
        ConnectionUnitClass* t = nullptr;
        if (c.rising) {
            // The lower road ends at 30 - k and the span is asked for from 29 - k, so it starts on
            // the road. For k = 3 the road 2 to 27 is cut back to 26 and the terminal covers 27 to
            // 29, three cells.
            SectionUnitClass* upper = Express(30, y, c.upper, 45, y);
            ASSERT_NE(nullptr, Express(2, y, c.lower, 30 - k, y));
            t = ConnectionUnitClass::Create(29 - k, y, 29, y, upper, nullptr, &TerminalKindInstance);
            ASSERT_NE(nullptr, t);
            EXPECT_EQ(30 - k, t->x);
            EXPECT_EQ(1, t->slope);
        } else {
            // The mirror case: the lower road starts at 25 + k and the span ends one cell inside
            // it. For k = 4 the road starts at 29, the span asked for is 26 to 30, and the
            // terminal covers 26 to 29.
            SectionUnitClass* upper = Express(2, y, c.upper, 25, y);
            ASSERT_NE(nullptr, Express(25 + k, y, c.lower, 60, y));
            t = ConnectionUnitClass::Create(26, y, 26 + k, y, upper, nullptr, &TerminalKindInstance);
            ASSERT_NE(nullptr, t);
            EXPECT_EQ(26, t->x);
            EXPECT_EQ(-1, t->slope);
        }
        // The length is checked first, as the list of heights below has one entry for each cell.
        ASSERT_EQ(k - 1, t->x2 - t->x);
        std::vector<int> heights;
        for (int x = t->x; x <= t->x2; ++x)
            heights.push_back(t->GetHeightAt(x, y, 1));
        EXPECT_EQ(c.heights, heights);
        y += 6;
    }
}

// The same piece between railways carries a track instead of a road. The high line ends at column
// 9 and the low one starts at 14, so the terminal fills 10 to 13 and no section has to be cut.
TEST_F(ConnectionTest, ARailTerminalCarriesATrackFromTheLevelBeforeToTheLevelAfter) {
    SectionUnitClass* high = Rail(5, 10, 1, 9, 10);
    SectionUnitClass* low = Rail(14, 10, 0, 20, 10);
    ASSERT_NE(nullptr, high);
    ASSERT_NE(nullptr, low);
    ConnectionUnitClass* t =
        ConnectionUnitClass::Create(10, 10, 13, 10, high, nullptr, &TerminalKindInstance);
    ASSERT_NE(nullptr, t);
    // A falling rail terminal has slope -2, where the falling road terminals above have -1.
    EXPECT_EQ(-2, t->slope);
    EXPECT_EQ(high->track->GetLevel(), t->GetLevel());
    EXPECT_EQ(1, t->GetLevel());
    Track* track = t->GetTrack(0);
    ASSERT_NE(nullptr, track);
    // The piece has a track, so it answers no road link and no service radius.
    EXPECT_EQ(nullptr, t->GetRoadLink(0));
    EXPECT_EQ(0, t->GetServiceRadius());
    EXPECT_TRUE(track->IsLinkedTo(high->track, 0));
    EXPECT_TRUE(track->IsLinkedTo(low->track, 0));
    EXPECT_TRUE(high->track->IsLinkedTo(track, 0)); // links are kept both ways
    EXPECT_NE(std::string::npos, Log().find("It is RailRoad!\n"));
    // Counted before the delete, to show that the terminal's own track is freed with it and the
    // tracks of the two sections are not.
    const int tracks = Used(TrackPool);
    const uintptr_t gone = reinterpret_cast<uintptr_t>(t); // only compared with what cells name
    delete t;
    EXPECT_EQ(tracks - 1, Used(TrackPool));
    // The neighbour may not stay linked to a track whose slot has been given back, since the pool
    // could hand that slot to another track.
    EXPECT_FALSE(high->track->IsLinkedTo(track, 0) && TrackPool.IsFree(track));
    EXPECT_TRUE(CellsNamingAddress(gone).empty());
}

// Sets the fields by hand and asks for the end at a cell and for the width. The width counts cells
// across the direction: columns for direction 1, rows for direction 2. The crossing over rows 5 to
// 7 with direction 2 is thus 3 wide, while the rail branches answer 0.
TEST_F(ConnectionTest, EndsAndWidthsByKind) {
    struct Case {
        uint8_t kind;
        int shape, dir;
        int x1, y1, x2, y2;
        int x, y;
        int end;
        int width;
    } cases[] = {
        {ConnectionKindBase::kRailBranch, 4, 1, 5, 5, 5, 6, 5, 6, -1, 0},
        {ConnectionKindBase::kRailBranch, 4, 1, 5, 5, 5, 6, 5, 5, 0, 0},
        {ConnectionKindBase::kRailBranch, 5, 1, 5, 5, 5, 6, 5, 5, 1, 0},
        {ConnectionKindBase::kRailBranch, 0, 2, 5, 5, 6, 5, 6, 5, 1, 0},
        {ConnectionKindBase::kRailBranch, 1, 2, 5, 5, 6, 5, 5, 5, -1, 0},
        {ConnectionKindBase::kJunction, 5, 1, 5, 5, 6, 5, 5, 5, 0, 2},
        {ConnectionKindBase::kJunction, 5, 1, 5, 5, 6, 5, 6, 5, 1, 2},
        {ConnectionKindBase::kJunction, 2, 1, 5, 5, 5, 5, 5, 5, 1, 1},
        {ConnectionKindBase::kRamp, 0, 1, 5, 5, 6, 12, 6, 8, 1, 2},
        {ConnectionKindBase::kTerminal, 1, 2, 5, 5, 9, 6, 7, 6, 1, 2},
        {ConnectionKindBase::kCrossing, 0, 2, 5, 5, 6, 7, 5, 5, 0, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << int(c.kind) << " shape " << c.shape);
        ConnectionUnitClass u(c.x1, c.y1, 0);
        u.kind = ConnectionKindBase::ByKind(c.kind);
        u.x2 = static_cast<int16_t>(c.x2), u.y2 = static_cast<int16_t>(c.y2);
        // The slope field holds the shape for branches and junctions, and the rise or fall for
        // terminals.
        u.slope = static_cast<int8_t>(c.shape);
        u.dirType = static_cast<uint8_t>(c.dir);
        EXPECT_EQ(c.end, u.GetEndAt(c.x, c.y));
        EXPECT_EQ(c.width, u.GetWidth());
    }
}

// The terminal starts at level 3 in column 10 and falls one level a cell, reaching 0 in column 13.
TEST_F(ConnectionTest, HeightsAlongTerminalsAndRamps) {
    ConnectionUnitClass falling(10, 5, 3);
    falling.kind = &TerminalKindInstance;
    falling.x2 = 13, falling.y2 = 5;
    falling.slope = -1;
    falling.dirType = 2;
    // Entries for columns 9 to 14. The first and the last lie outside the piece and repeat the
    // height of the nearest end.
    const int down[] = {3, 3, 2, 1, 0, 0};
    for (int x = 9; x <= 14; ++x)
        EXPECT_EQ(down[x - 9], falling.GetHeightAt(x, 5, 1)) << x; // clamped into the piece

    ConnectionUnitClass ramp(5, 10, 2);
    ramp.kind = &RampKindInstance;
    ramp.x2 = 5, ramp.y2 = 16;
    ramp.dirType = 1;
    // The ramp keeps level 2 at both ends and comes down to the ground in its middle row, (10 +
    // 16) / 2 = 13. With 1 as the last argument the same cell answers the upper level.
    EXPECT_EQ(2, ramp.GetHeightAt(5, 10, 0));
    EXPECT_EQ(0, ramp.GetHeightAt(5, 13, 0));
    EXPECT_EQ(2, ramp.GetHeightAt(5, 13, 1));
    EXPECT_EQ(2, ramp.GetHeightAt(5, 16, 0));
}

TEST_F(ConnectionTest, ShapesOfAStraightAndADiagonalSection) {
    struct Case {
        // In each pair of rows the shape is 4 higher when the diagonal starts on the straight
        // piece than when it ends there: 1/3 gives 5 and 1, and 2/4 gives 7 and 3.
        int straight, diagonal;
        bool shareFirst;
        int junction, joint;
    } cases[] = {
        {1, 3, true, 5, 5}, {1, 3, false, 1, 1}, {1, 4, true, 4, 4}, {1, 4, false, 0, 0},
        {2, 3, true, 6, 6}, {2, 3, false, 2, 2}, {2, 4, true, 7, 7}, {2, 4, false, 3, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.straight << "/" << c.diagonal << (c.shareFirst ? " first" : " last"));
        // The straight piece covers 10..11 across; the diagonal one starts or ends on it.
        SectionUnitClass* st = c.straight == 1 ? Bare(10, 0, 11, 20, 1) : Bare(0, 10, 20, 11, 2);
        // The diagonal either starts at (10,10), the first column or row of the straight piece, or
        // ends at (11,11), its last.
        SectionUnitClass* dg =
            c.shareFirst ? Bare(10, 10, 16, 16, c.diagonal) : Bare(5, 5, 11, 11, c.diagonal);
        EXPECT_EQ(c.junction, ExpresswayJunctionKind::CalcShape(0, 0, 0, 0, st, dg));
        EXPECT_EQ(c.junction, ExpresswayJunctionKind::CalcShape(0, 0, 0, 0, dg, st)); // either order
        // The rail joint pairs a type-4 diagonal crosswise: its first end with the straight's last.
        SectionUnitClass* crossed =
            c.diagonal == 4 ? (c.shareFirst ? Bare(11, 11, 17, 17, 4) : Bare(4, 4, 10, 10, 4)) : nullptr;
        EXPECT_EQ(c.joint, RailJointKind::CalcShape(0, 0, st, crossed ? crossed : dg));
        // Passing the uncrossed type-4 pair to the rail joint must give 0, although the junction
        // accepts that same pair.
        if (crossed) { // the junction's pairing is no rail joint
            EXPECT_EQ(0, RailJointKind::CalcShape(0, 0, st, dg));
        }
        delete st;
        delete dg;
        delete crossed;
    }
    SectionUnitClass* a = Bare(10, 0, 11, 20, 1);
    SectionUnitClass* b = Bare(0, 10, 20, 11, 2);
    // 0 is also the shape of a 1/4 pair that shares its last end, so the number alone does not
    // tell that shape from no shape.
    EXPECT_EQ(0, ExpresswayJunctionKind::CalcShape(0, 0, 0, 0, a, b)); // two straight pieces: no shape
    delete a;
    delete b;
}

TEST_F(ConnectionTest, ARailBranchTurnsOnItsLastTileForShapeOneAndItsFirstForShapeZero) {
    struct Case {
        // Rows of the diagonal section. For shape 0 it runs from (21,10) to (27,16) and leaves the
        // branch; for shape 1 it runs from (14,4) to (20,10) and arrives at it.
        int diagonalFirstY, diagonalLastY;
        int shape;
        int turnX; // the tile the turn track lies on
    } cases[] = {{10, 16, 0, 20}, {4, 10, 1, 21}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shape);
        // The two straight sections leave columns 20 and 21 free, exactly the two cells of the
        // branch.
        SectionUnitClass* before = Rail(10, 10, 0, 19, 10);
        SectionUnitClass* after = Rail(22, 10, 0, 30, 10);
        SectionUnitClass* diagonal =
            SectionUnitClass::Create(c.shape == 0 ? 21 : 14, c.diagonalFirstY, 0, c.shape == 0 ? 27 : 20,
                                     c.diagonalLastY, &RailwayInstance, -1, 4);
        ASSERT_NE(nullptr, diagonal);
        ConnectionUnitClass* branch =
            ConnectionUnitClass::Create(20, 10, 21, 10, before, after, &RailBranchKindInstance, diagonal);
        ASSERT_NE(nullptr, branch);
        EXPECT_EQ(c.shape, branch->slope);
        // Track 0 runs straight through and links the sections before and after; track 1 is the
        // turn and links the diagonal.
        Track* straight = branch->GetTrack(0);
        Track* turn = branch->GetTrack(1);
        ASSERT_NE(nullptr, straight);
        ASSERT_NE(nullptr, turn);
        EXPECT_EQ(kTrackTurn, turn->kind);
        uint32_t a = 0, b = 0;
        turn->GetEndTiles(&a, &b);
        // Either end tile may lie in the turning column, so the check does not depend on the order
        // in which the track gives its ends.
        EXPECT_TRUE(TileX(a) == c.turnX || TileX(b) == c.turnX) << TileX(a) << " " << TileX(b);
        EXPECT_TRUE(straight->IsLinkedTo(before->track, 0));
        EXPECT_TRUE(straight->IsLinkedTo(after->track, 0));
        EXPECT_TRUE(turn->IsLinkedTo(diagonal->track, 0));
        EXPECT_EQ(Rect(20, 10, 21, 10), CellsNaming(branch));
        // The next case uses the same cells, so the map and the pools are emptied first.
        TearDown();
        SetUp();
    }
}

// Calls Place directly on a branch made by hand whose first cell is held by an older ramp.
// Afterwards the pool has one connection in use, as before: the new piece took the place of the
// old one.
TEST_F(ConnectionTest, ARailBranchPlacedOverAnOldPieceDeletesItFirst) {
    ConnectionUnitClass* old =
        ConnectionUnitClass::Create(20, 10, 20, 10, Express(20, 5, 0, 20, 9), nullptr, &RampKindInstance);
    ASSERT_NE(nullptr, old);
    EXPECT_EQ(1, Used(ConnectionUnitPool));
    auto* branch = new ConnectionUnitClass(20, 10, 0);
    branch->kind = &RailBranchKindInstance;
    branch->x2 = 21;
    RailBranchKindInstance.Place(branch->First(), branch->Last(), branch);
    // The old pointer is not followed here; the pool is only asked about its slot.
    EXPECT_TRUE(ConnectionUnitPool.IsFree(old));
    EXPECT_EQ(1, Used(ConnectionUnitPool));
    EXPECT_EQ(Rect(20, 10, 21, 10), CellsNaming(branch));
}

// The straight section ends at (10,9) and the diagonal starts at (11,11), so the joint at (10,10)
// touches an end of each. Its one track is a turn linked to both.
TEST_F(ConnectionTest, ARailJointLinksBothSections) {
    SectionUnitClass* straight = Rail(10, 2, 0, 10, 9);
    SectionUnitClass* diagonal = SectionUnitClass::Create(11, 11, 0, 16, 16, &RailwayInstance, -1, 4);
    ASSERT_NE(nullptr, straight);
    ASSERT_NE(nullptr, diagonal);
    ConnectionUnitClass* joint =
        ConnectionUnitClass::Create(10, 10, 10, 10, straight, diagonal, &RailJointKindInstance);
    ASSERT_NE(nullptr, joint);
    Track* t = joint->GetTrack(0);
    ASSERT_NE(nullptr, t);
    EXPECT_EQ(kTrackTurn, t->kind);
    EXPECT_TRUE(t->IsLinkedTo(straight->track, 0));
    EXPECT_TRUE(t->IsLinkedTo(diagonal->track, 0));
    // A missing piece or a missing section links nothing and answers 0.
    EXPECT_EQ(0, RailJointKind::LinkSection(joint, nullptr));
    EXPECT_EQ(0, RailJointKind::LinkSection(nullptr, straight));
}

// The crossing covers both cells of the rail section, so nothing of the section remains to link
// to. Its track has to link to the tracks of the pieces in columns 9 and 12 instead.
TEST_F(ConnectionTest, ACrossingOverAWholeShortRailSectionLinksTheJointsOnBothSides) {
    Road(10, 8, 11, 12, 1);
    SectionUnitClass* rail = Rail(10, 10, 0, 11, 10);
    ASSERT_NE(nullptr, rail);
    ConnectionUnitClass* before = JointWithTrack(9, 10);
    ConnectionUnitClass* after = JointWithTrack(12, 10);
    ConnectionUnitClass* crossing =
        ConnectionUnitClass::Create(10, 10, 11, 10, rail, nullptr, &CrossingKindInstance);
    ASSERT_NE(nullptr, crossing);
    EXPECT_EQ(0, Used(SectionUnitPool)); // the section was destroyed with its cells and track
    Track* t = crossing->GetTrack(0);
    ASSERT_NE(nullptr, t);
    EXPECT_EQ(kTrackCrossing, t->kind);
    EXPECT_EQ(0, crossing->GetLevel());
    EXPECT_TRUE(t->IsLinkedTo(before->GetTrack(0), 0));
    EXPECT_TRUE(t->IsLinkedTo(after->GetTrack(0), 0));
    EXPECT_EQ(Rect(10, 10, 11, 10), CellsNaming(crossing));
    // The crossing gives the same answer as its track, so trains and the piece agree on whether it
    // is open.
    EXPECT_EQ(crossing->CanPass(), t->CanPass(0, 0, nullptr, nullptr, 0));
}

TEST_F(ConnectionTest, ACrossingAtASectionsEndLinksItAndTheJointOnTheFreeSide) {
    struct Case {
        // A crossing over 10 to 11 leaves the section 12 to 13 and has its free side at 9; one
        // over 12 to 13 leaves 10 to 11 and has its free side at 14.
        int from, to; // the crossing's columns on a section over 10..13
        int jointX;   // the joint beside the crossing's free side
        int keptFrom, keptTo;
    } cases[] = {{10, 11, 9, 12, 13}, {12, 13, 14, 10, 11}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from);
        SectionUnitClass* rail = Rail(10, 10, 0, 13, 10);
        ConnectionUnitClass* joint = JointWithTrack(c.jointX, 10);
        ConnectionUnitClass* crossing =
            ConnectionUnitClass::Create(c.from, 10, c.to, 10, rail, nullptr, &CrossingKindInstance);
        ASSERT_NE(nullptr, crossing);
        // The section is shortened in place and not replaced, so the pointer taken before the
        // crossing stays valid.
        EXPECT_EQ(Rect(c.keptFrom, 10, c.keptTo, 10), CellsNaming(rail));
        EXPECT_TRUE(crossing->GetTrack(0)->IsLinkedTo(rail->track, 0));
        EXPECT_TRUE(crossing->GetTrack(0)->IsLinkedTo(joint->GetTrack(0), 0));
        TearDown();
        SetUp();
    }
}

// Columns 14 and 15 lie inside the section from 10 to 20. The existing section keeps 10 to 13, and
// a second one is made for 16 to 20.
TEST_F(ConnectionTest, ACrossingInsideASectionLinksBothParts) {
    SectionUnitClass* rail = Rail(10, 10, 0, 20, 10);
    ConnectionUnitClass* crossing =
        ConnectionUnitClass::Create(14, 10, 15, 10, rail, nullptr, &CrossingKindInstance);
    ASSERT_NE(nullptr, crossing);
    ASSERT_EQ(2, Used(SectionUnitPool));
    // The new section is not returned by Create, so it is found through the first cell behind the
    // crossing.
    SectionUnitClass* part = static_cast<SectionUnitClass*>(UnitOfWord(TheMapView.GetUnit(16, 10)));
    ASSERT_NE(nullptr, part);
    EXPECT_NE(rail, part);
    EXPECT_EQ(Rect(10, 10, 13, 10), CellsNaming(rail));
    EXPECT_EQ(Rect(16, 10, 20, 10), CellsNaming(part));
    EXPECT_TRUE(crossing->GetTrack(0)->IsLinkedTo(rail->track, 0));
    EXPECT_TRUE(crossing->GetTrack(0)->IsLinkedTo(part->track, 0));
}

TEST_F(ConnectionTest, PreviewColoursOfEveryKind) {
    // Without a piece every kind answers 236, whatever the cell holds.
    for (int kind = ConnectionKindBase::kTerminal; kind <= ConnectionKindBase::kCrossing; ++kind)
        EXPECT_EQ(236, ConnectionKindBase::ByKind(kind)->GetCellColour(5, 5, nullptr)) << kind;
    ConnectionUnitClass t(5, 5, 0);
    t.kind = &TerminalKindInstance;
    // With a piece the answer depends on the cell: a terminal gives 255 on an empty cell and 236
    // on one with a road. A junction and a ramp give 137 on a cell that names the piece, while a
    // rail branch gives 236 there.
    EXPECT_EQ(255, TerminalKindInstance.GetCellColour(5, 5, &t));
    TheMapView.SetUnit(5, 5, RoadCode(1, 1, 0));
    EXPECT_EQ(236, TerminalKindInstance.GetCellColour(5, 5, &t));
    TheMapView.SetUnit(5, 5, WordOfUnit(&t));
    EXPECT_EQ(137, ExpresswayJunctionKindInstance.GetCellColour(5, 5, &t));
    EXPECT_EQ(137, RampKindInstance.GetCellColour(5, 5, &t));
    EXPECT_EQ(236, RailBranchKindInstance.GetCellColour(5, 5, &t));
    EXPECT_EQ(236, ExpresswayJunctionKindInstance.GetCellColour(6, 5, &t));
    // The piece is a local, so the cell is emptied before it goes out of scope and no cell names a
    // destroyed unit.
    TheMapView.SetUnit(5, 5, 0);
}

// Place writes the piece into its 2 x 4 cells and sets their land use to 4. Deleting it empties a
// cell only if that cell still names it, so the road put into (6,8) in between survives.
TEST_F(ConnectionTest, ATerminalTakesItsCellsAndRemovalEmptiesOnlyThoseStillHoldingIt) {
    auto* t = new ConnectionUnitClass(5, 5, 0);
    t->kind = &TerminalKindInstance;
    t->x2 = 6, t->y2 = 8;
    t->dirType = 1;
    TerminalKindInstance.Place(t->First(), t->Last(), t);
    EXPECT_EQ(Rect(5, 5, 6, 8), CellsNaming(t));
    for (auto [x, y] : Rect(5, 5, 6, 8))
        EXPECT_EQ(4, TheMapView.Cell(x, y)->LandUse());
    TheMapView.SetUnit(6, 8, RoadCode(1, 1, 0)); // something else took one cell meanwhile
    delete t;
    EXPECT_EQ(0u, TheMapView.GetUnit(5, 5));
    EXPECT_EQ(RoadCode(1, 1, 0), TheMapView.GetUnit(6, 8));
}

TEST_F(ConnectionTest, CheckRoadJointRowByRow) {
    // On an empty cell the answer is 255 for each of these rows and way kinds.
    for (int k : {-2, 0, 3})
        for (int wayKind : {2, 5})
            EXPECT_EQ(255, ConnectionKind::CheckRoadJoint(5, 5, 1, 2, 0, wayKind, 2, k));
    // With a road of the same axis and width in the cell, the last argument decides: 0 gives 255,
    // 2 gives 225 and 3 gives 237.
    TheMapView.SetUnit(5, 5, RoadCode(1, 2, 0));
    EXPECT_EQ(255, ConnectionKind::CheckRoadJoint(5, 5, 1, 2, 0, 2, 2, 0));
    EXPECT_EQ(237, ConnectionKind::CheckRoadJoint(5, 5, 1, 2, 0, 2, 2, 3));
    EXPECT_EQ(225, ConnectionKind::CheckRoadJoint(5, 5, 1, 2, 0, 2, 2, 2));
    EXPECT_EQ(236, ConnectionKind::CheckRoadJoint(5, 5, 1, 2, 0, 5, 2, 3)); // no road for a railway
    EXPECT_EQ(236, ConnectionKind::CheckRoadJoint(5, 5, 2, 2, 0, 2, 2, 3)); // another axis
}

TEST_F(ConnectionTest, ATerminalJointIsFoundBeyondAWaysEnd) {
    SectionUnitClass* s = Express(10, 20, 1, 10, 30);
    ASSERT_NE(nullptr, s);
    // A ground road in line L + 3 rows before the end: the terminal's span reaches it.
    TheMapView.SetUnit(10, 16, RoadCode(1, 1, 0));
    // Both tiles are outputs and are written even when no joint is found, so callers have to test
    // the returned section and not the tiles.
    uint32_t first = 0, last = 0;
    // The way ends at row 20 on level 1, so a road 1 + 3 = 4 rows before it, at row 16, is in
    // reach. The span starts on that road tile and ends at 19, the cell beside the way.
    EXPECT_EQ(s, TerminalKindInstance.FindJoint(10, 20, &first, &last));
    EXPECT_EQ(PackTile(10, 16), first);
    EXPECT_EQ(PackTile(10, 19), last);
    // A road nearer the end is a crossing, not a joint.
    TheMapView.SetUnit(10, 16, 0);
    TheMapView.SetUnit(10, 17, RoadCode(1, 1, 0));
    EXPECT_EQ(nullptr, TerminalKindInstance.FindJoint(10, 20, &first, &last));
    // Nothing to join: none, and both tiles are the cell asked.
    TheMapView.SetUnit(10, 17, 0);
    EXPECT_EQ(nullptr, TerminalKindInstance.FindJoint(10, 20, &first, &last));
    EXPECT_EQ(PackTile(10, 20), first);
    EXPECT_EQ(PackTile(10, 20), last);
    EXPECT_EQ(nullptr, TerminalKindInstance.FindJoint(40, 40, &first, &last));
    EXPECT_EQ(PackTile(40, 40), last);
}

TEST_F(ConnectionTest, ARampOverATwoLaneRoadIsOneCellLonger) {
    struct Case {
        int lanes;
        int from, to;
    } cases[] = {{1, 11, 19}, {2, 11, 20}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lanes);
        // The road lies in row 15, or in rows 15 and 16 with two lanes. The ramp reaches four
        // cells beyond it on each side: 11 to 19 is 9 cells, and 11 to 20 is 10.
        Road(2, 15, 50, 15 + c.lanes - 1, 2);
        SectionUnitClass* upper = Express(40, 5, 2, 40, 25);
        ASSERT_NE(nullptr, upper);
        uint32_t first = 0, last = 0;
        EXPECT_EQ(upper, RampKindInstance.FindJoint(40, 15, &first, &last));
        EXPECT_EQ(PackTile(40, c.from), first);
        EXPECT_EQ(PackTile(40, c.to), last);
        // The road passes column 30 too, but no expressway runs over it there.
        EXPECT_EQ(nullptr, RampKindInstance.FindJoint(30, 15, &first, &last)); // no chain there
        TearDown();
        SetUp();
    }
}

// Saves a ramp and a rail joint and loads each record into a second unit. A link is stored as the
// pool index of a track, or as 0xFFFF where there is no track, which includes a link to another
// connection.
TEST_F(ConnectionTest, RecordsRoundTripAndLinksThatAreNoTracksAreSavedAsNone) {
    SectionUnitClass* upper = Express(40, 5, 2, 40, 25);
    ConnectionUnitClass* ramp =
        ConnectionUnitClass::Create(40, 11, 40, 19, upper, nullptr, &RampKindInstance);
    ASSERT_NE(nullptr, ramp);
    ConnectionUnitClass* other =
        ConnectionUnitClass::Create(41, 30, 41, 30, upper, nullptr, &RampKindInstance);
    ramp->link[0] = other; // a road link, as the tracing sets it
    uint8_t record[ConnectionUnitClass::kRecordSize];
    ramp->SaveRecord(record);
    // The four corner values come first as words, low byte first, then the level 2 and the kind 4.
    // The two link words at 12 and 14 are FF FF, although link[0] is set.
    const uint8_t expected[] = {40, 0, 11, 0, 40, 0, 19, 0, 2, 4, 1, 0, 0xFF, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(0, std::memcmp(expected, record, sizeof(record)));
    ConnectionUnitClass loaded(0, 0, 0);
    ASSERT_TRUE(loaded.LoadRecord(record, sizeof(record)));
    EXPECT_EQ(&RampKindInstance, loaded.kind);
    EXPECT_EQ(nullptr, loaded.link[0]); // rebuilt by the tracing
    EXPECT_EQ(19, loaded.y2);
    EXPECT_EQ(2, loaded.GetLevel());
    // This local was not placed on the map; its kind is taken off so that its destruction has none
    // to act through.
    loaded.kind = nullptr;

    ConnectionUnitClass* joint = JointWithTrack(5, 5);
    joint->slope = 6;
    joint->dirType = 2;
    joint->SaveRecord(record);
    EXPECT_EQ(Pool::IndexOf(joint->GetTrack(0)), GetLe16(record + 12));
    EXPECT_EQ(0xFFFF, GetLe16(record + 14));
    ConnectionUnitClass again(0, 0, 0);
    ASSERT_TRUE(again.LoadRecord(record, sizeof(record)));
    // The stored index leads back to the same track object, so for a moment two pieces refer to
    // one track.
    EXPECT_EQ(joint->GetTrack(0), again.GetTrack(0));
    EXPECT_EQ(6, again.slope);
    again.link[0] = nullptr; // the track stays the first piece's
    again.kind = nullptr;
}

TEST_F(ConnectionTest, MalformedRecordsAreRefused) {
    ConnectionUnitClass* joint = JointWithTrack(5, 5);
    uint8_t good[ConnectionUnitClass::kRecordSize];
    joint->SaveRecord(good);
    struct Case {
        const char* name;
        size_t size;
        // Position of the edit in the record, or -1 to leave the bytes alone. With word set, two
        // bytes are replaced there, otherwise one.
        int offset;
        uint16_t value;
        bool word;
        const char* logged;
    } cases[] = {
        {"cut short", 15, -1, 0, false, "cut short"},
        {"kind 0", 16, 9, 0, false, "kind 0 unknown"},
        {"kind 8", 16, 9, 8, false, "kind 8 unknown"},
        {"a link outside the pool", 16, 12, 5000, true, "names no track"},
        {"a link to a free slot", 16, 14, 77, true, "names no track"},
        {"a track link on a ramp", 16, 9, ConnectionKindBase::kRamp, false, "names no track"},
    };
    // The first case passes 15 of the 16 bytes. Kinds 0 and 8 are refused as unknown. Index 77 is
    // inside the pool but not in use, and the last case keeps a valid track index on a kind that
    // may not have one.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::remove("error.lst");
        uint8_t record[sizeof(good)];
        std::memcpy(record, good, sizeof(good));
        if (c.offset >= 0) {
            if (c.word)
                PutLe16(record + c.offset, c.value);
            else
                record[c.offset] = static_cast<uint8_t>(c.value);
        }
        ConnectionUnitClass u(0, 0, 0);
        EXPECT_FALSE(u.LoadRecord(record, c.size));
        // A refused record must leave both links empty, or destroying this unit could release the
        // track that still belongs to the joint.
        EXPECT_EQ(nullptr, u.link[0]);
        EXPECT_EQ(nullptr, u.link[1]);
        EXPECT_NE(std::string::npos, Log().find(c.logged)) << Log();
        u.kind = nullptr;
    }
}

// Create has to check for free slots before it changes anything: with no slot left it answers
// null, and the map must equal the snapshot taken before the call.
TEST_F(ConnectionTest, AFullPoolGivesNoPieceAndLeavesTheCells) {
    SectionUnitClass* rail = Rail(10, 10, 0, 13, 10);
    const std::vector<uint8_t> before = Snapshot();
    std::vector<ConnectionUnitClass*> filler;
    while (ConnectionUnitPool.freeCount > 0)
        filler.push_back(new ConnectionUnitClass(0, 0, 0));
    EXPECT_EQ(nullptr, ConnectionUnitClass::Create(10, 10, 11, 10, rail, nullptr, &CrossingKindInstance));
    EXPECT_EQ(before, Snapshot());
    // The connection slots are given back first, so that the next failure comes from the tracks
    // alone.
    for (ConnectionUnitClass* c : filler)
        delete c;
    // Without the two tracks a branch needs, none either.
    std::vector<Track*> tracks;
    // Leaves exactly one free track. A branch needs two, one straight and one turning, so it must
    // be refused without taking the single one or cutting the section.
    while (TrackPool.freeCount > 1)
        tracks.push_back(new Track());
    EXPECT_EQ(nullptr, ConnectionUnitClass::Create(10, 10, 11, 10, rail, nullptr, &RailBranchKindInstance));
    EXPECT_EQ(before, Snapshot());
    EXPECT_EQ(Rect(10, 10, 13, 10), CellsNaming(rail));
    for (Track* t : tracks)
        delete t;
}

} // namespace
