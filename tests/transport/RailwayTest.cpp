// Railway and high-speed railway placement: section tracks led off the map by edge tracks, trimmed
// ends and terminals, station entries, the build check and the branch rule, rail joints and branches,
// the replay of pending cells, the high-speed railway's cleared cells, and removal.
#include "WayFixture.h"

#include "platform/memory/GeneralSlot.h"
#include "support/PixelsTestSupport.h"
#include "transport/network/RailServices.h"
#include "transport/vehicles/TrainDUnitClass.h"
#include "world/units/StationUnitClass.h"

#include <cmath>

namespace {

using namespace waytest;

class RailwayTest : public WayTest {
protected:
    pixtest::TempFolder folder_;
    std::string Log() const { return pixtest::ReadText("error.lst"); }

    void SetUp() override {
        WayTest::SetUp();
        CreateTrackEdgeLists();
    }
    void TearDown() override {
        WayTest::TearDown();
        FreeTrackEdgeLists();
        TheRailServices = RailServices{NoProximityUpdate, NoStationEntry};
    }
    static SectionUnitClass* Rail(int x1, int y1, int level, int x2, int y2,
                                  WayTypeBase* way = &RailwayInstance, int dir = 0) {
        return SectionUnitClass::Create(x1, y1, level, x2, y2, way, -1, dir);
    }
    static bool Linked(const Track* a, const Track* b) {
        for (int end = 0; end < 2; ++end)
            for (const Track* o : a->LinksAt(end))
                if (o == b)
                    return true;
        return false;
    }
    // No live track names a track that was given back to the pool.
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
    static int EdgeCount() {
        int n = 0;
        for (GeneralSlot* list : TrackEdgeLists)
            n += list->count;
        return n;
    }
};

// A station whose entry track at one tile the railway can join.
struct FakeStation {
    static inline StationUnitClass* station = nullptr;
    static inline Track* entry = nullptr;
    static inline int ex = 0, ey = 0;
    static Track* EntryAt(UnitBaseClass* unit, int x, int y) {
        return unit == station && x == ex && y == ey ? entry : nullptr;
    }
};

TEST_F(RailwayTest, SectionsLeavingTheMapGetOneEdgeTrackInTheListOfTheirSide) {
    struct Case {
        int x1, y1, x2, y2;
        WayTypeBase* way;
        int list; // 0 north, 1 west, 2 south, 3 east
        int end;  // the end of the section's track the edge track meets
    };
    const Case cases[] = {
        {20, 30, 63, 30, &RailwayInstance, 3, 1},          {0, 30, 20, 30, &RailwayInstance, 1, 0},
        {30, 0, 30, 20, &RailwayInstance, 0, 0},           {30, 20, 30, 63, &RailwayInstance, 2, 1},
        {0, 20, 10, 30, &RailwayInstance, 1, 0},           {53, 20, 63, 30, &RailwayInstance, 3, 1},
        {20, 0, 30, 10, &RailwayInstance, 0, 0},           {20, 53, 30, 63, &RailwayInstance, 2, 1},
        {0, 30, 10, 20, &RailwayInstance, 1, 0},           {53, 30, 63, 20, &RailwayInstance, 3, 1},
        {20, 10, 30, 0, &RailwayInstance, 0, 1},           {20, 63, 30, 53, &RailwayInstance, 2, 0},
        {20, 30, 63, 30, &HighSpeedRailwayInstance, 3, 1}, {30, 0, 30, 20, &HighSpeedRailwayInstance, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x1 << "," << c.y1 << " - " << c.x2 << "," << c.y2);
        for (int level : {0, 2}) {
            SectionUnitClass* s = Rail(c.x1, c.y1, level, c.x2, c.y2, c.way);
            ASSERT_NE(nullptr, s);
            ASSERT_EQ(1, EdgeCount());
            ASSERT_EQ(1, TrackEdgeLists[c.list]->count);
            auto* edge = static_cast<Track*>(TrackEdgeLists[c.list]->data[0]);
            EXPECT_EQ(kTrackEdge, edge->kind);
            // One length rule for every side: the far end lies 400 units beyond the near end.
            EXPECT_EQ(401, edge->Length());
            // It meets the section's track at the expected end, and nothing else.
            const Track::LinkPair& at = s->track->LinksAt(c.end);
            EXPECT_TRUE(at[0] == edge || at[1] == edge);
            EXPECT_FALSE(Linked(s->track, edge) && (s->track->LinksAt(1 - c.end)[0] == edge ||
                                                    s->track->LinksAt(1 - c.end)[1] == edge));
            EXPECT_EQ(static_cast<float>(static_cast<int>(s->track->h[0])), edge->h[0]);
            EXPECT_EQ(edge->h[0], edge->h[1]);
            // The far end lies off the map on that side.
            const float mapRight = static_cast<float>((TheMapView.width - 1) * 20);
            const float mapBottom = static_cast<float>((TheMapView.height - 1) * 20);
            // West and north edge tracks start at end 0 on the map, east and south ones end there.
            const int far = c.list == 0 || c.list == 1 ? 1 : 0;
            switch (c.list) {
            case 0:
                EXPECT_LT(edge->y[far], -20.0f);
                break;
            case 1:
                EXPECT_LT(edge->x[far], -20.0f);
                break;
            case 2:
                EXPECT_GT(edge->y[far], mapBottom);
                break;
            default:
                EXPECT_GT(edge->x[far], mapRight);
                break;
            }
            // The list a saved edge track is read back into, found from its end 0, is the same.
            const int reread =
                edge->x[0] != edge->x[1] ? (edge->x[0] <= 0 ? 1 : 3) : (edge->y[0] <= 0 ? 0 : 2);
            EXPECT_EQ(c.list, reread);
            // Placing the same cells again adds none: that end already leads off the map.
            s->way->PlaceOnMap(s->First(), s->Last(), s, s, s->FlagOrTrack());
            EXPECT_EQ(1, EdgeCount());
            // Removed and laid again, the line takes up the edge track it left behind.
            delete s;
            ExpectNoLinkToAFreedTrack();
            s = Rail(c.x1, c.y1, level, c.x2, c.y2, c.way);
            ASSERT_NE(nullptr, s);
            EXPECT_EQ(1, EdgeCount());
            EXPECT_TRUE(Linked(s->track, edge));
            delete s;
            delete edge;
            ASSERT_EQ(0, EdgeCount());
        }
    }
}

// The trains find the tracks under a point through the map: a section's track at its level, nothing
// above it or beside it, and a station cell as a point in a station.
TEST_F(RailwayTest, TheTrainsFindTheTrackUnderAPointAtItsLevel) {
    SectionUnitClass* ground = Rail(20, 10, 0, 20, 30);
    SectionUnitClass* high = Rail(10, 40, 2, 30, 40);
    ASSERT_NE(nullptr, ground);
    ASSERT_NE(nullptr, high);
    const TrainTrackFinder saved = TheTrainTrackFinder;
    InstallTrainTrackFinder();
    auto under = [](int cx, int cy, float h, int* inStation) {
        float wx = 0, wy = 0;
        TheMapView.CellToWorld(cx, cy, &wx, &wy, nullptr);
        Track* found[4] = {};
        const int n =
            TheTrainTrackFinder.tracksAt(wx + 10, wy + 10, static_cast<int>(h), found, 4, inStation);
        return n == 1 ? found[0] : (n == 0 ? nullptr : reinterpret_cast<Track*>(-1));
    };
    int inStation = 0;
    EXPECT_EQ(ground->track, under(20, 20, 0, &inStation));
    EXPECT_EQ(0, inStation);
    EXPECT_EQ(nullptr, under(20, 20, ground->track->h[0] + 3, &inStation)) << "above the section";
    EXPECT_EQ(nullptr, under(22, 20, 0, &inStation)) << "beside it";
    EXPECT_EQ(high->track, under(15, 40, high->track->h[0], &inStation));
    auto* station = new StationUnitClass(50, 50, 0);
    TheMapView.SetUnit(50, 50, WordOfUnit(station));
    EXPECT_EQ(nullptr, under(50, 50, 0, &inStation));
    EXPECT_EQ(1, inStation);
    TheMapView.SetUnit(50, 50, 0);
    delete station;
    TheTrainTrackFinder = saved;
}

TEST_F(RailwayTest, ALineLedOffTheMapAndThenExtendedKeepsItsOneEdgeTrack) {
    SectionUnitClass* west = Rail(0, 30, 0, 20, 30);
    ASSERT_NE(nullptr, west);
    ASSERT_EQ(1, TrackEdgeLists[1]->count);
    auto* edge = static_cast<Track*>(TrackEdgeLists[1]->data[0]);
    // The longer line takes the old one in; the edge track now leads off its west end.
    SectionUnitClass* longer = Rail(21, 30, 0, 40, 30);
    ASSERT_NE(nullptr, longer);
    EXPECT_EQ(1, Used(SectionUnitPool));
    EXPECT_EQ(1, longer->x);
    EXPECT_EQ(40, longer->x2);
    EXPECT_EQ(1, EdgeCount());
    const Track::LinkPair& westEnd = longer->track->LinksAt(0);
    EXPECT_TRUE(westEnd[0] == edge || westEnd[1] == edge);
    EXPECT_TRUE(Linked(edge, longer->track));
    ExpectNoLinkToAFreedTrack();
}

TEST_F(RailwayTest, OnlyPiecesOfOneWayOnOneLineMerge) {
    // Two diagonals whose bands touch, and a high-speed railway in line with a railway, stay apart.
    SectionUnitClass* a = Rail(10, 10, 0, 20, 20);
    SectionUnitClass* b = Rail(12, 10, 0, 22, 20);
    SectionUnitClass* fast = Rail(30, 40, 0, 39, 40, &HighSpeedRailwayInstance);
    SectionUnitClass* slow = Rail(40, 40, 0, 50, 40);
    for (SectionUnitClass* s : {a, b, fast, slow})
        ASSERT_NE(nullptr, s);
    EXPECT_EQ(4, Used(SectionUnitPool));
    EXPECT_EQ(39, fast->x2);
    EXPECT_EQ(40, slow->x);
    // A diagonal in line with another one joins it.
    SectionUnitClass* on = Rail(21, 21, 0, 25, 25);
    ASSERT_NE(nullptr, on);
    EXPECT_EQ(4, Used(SectionUnitPool));
    EXPECT_EQ(10, on->x);
    EXPECT_EQ(25, on->x2);
}

// The rectangles the proximity service was asked to recompute.
struct ProximityCalls {
    static inline std::vector<std::vector<int>> calls;
    static void Record(int kind, int x1, int y1, int x2, int y2) { calls.push_back({kind, x1, y1, x2, y2}); }
};

TEST_F(RailwayTest, APlacedPieceHasTheProximityOfItsRectangleRecomputed) {
    ProximityCalls::calls.clear();
    TheRailServices.calcProximityKind = ProximityCalls::Record;
    ASSERT_NE(nullptr, Rail(30, 20, 0, 20, 30));
    ASSERT_FALSE(ProximityCalls::calls.empty());
    EXPECT_EQ((std::vector<int>{2, 20, 20, 30, 30}), ProximityCalls::calls.back());
}

TEST_F(RailwayTest, StraightSectionsStayOffTheOuterRowsAndDiagonalsAreClampedIntoTheMap) {
    SectionUnitClass* alongX = Rail(0, 5, 0, 63, 5);
    ASSERT_NE(nullptr, alongX);
    EXPECT_EQ(1, alongX->x);
    EXPECT_EQ(62, alongX->x2);
    EXPECT_FALSE(CellNames(0, 5, alongX));
    EXPECT_FALSE(CellNames(63, 5, alongX));
    SectionUnitClass* alongY = Rail(40, 0, 0, 40, 63);
    ASSERT_NE(nullptr, alongY);
    EXPECT_EQ(1, alongY->y);
    EXPECT_EQ(62, alongY->y2);
    // A diagonal whose ends lie outside moves both coordinates of an end together.
    SectionUnitClass* diagonal = Rail(-3, 20, 0, 8, 31);
    ASSERT_NE(nullptr, diagonal);
    EXPECT_EQ(4, diagonal->GetDirType());
    EXPECT_EQ(0, diagonal->x);
    EXPECT_EQ(23, diagonal->y);
    EXPECT_EQ(8, diagonal->x2);
    EXPECT_EQ(31, diagonal->y2);
    for (auto [x, y] : CellsNaming(diagonal))
        EXPECT_LE(std::abs((x - diagonal->x) - (y - diagonal->y)), 1) << x << "," << y;
}

TEST_F(RailwayTest, AnEndInLineWithRailAtAnotherLevelGetsATerminalOfTheLevelDifference) {
    struct Case {
        int newLevel, oldLevel, tiles;
    };
    for (const Case c : {Case{2, 0, 4}, Case{1, 0, 3}, Case{3, 1, 3}, Case{0, 2, 4}}) {
        SCOPED_TRACE(testing::Message() << c.newLevel << " onto " << c.oldLevel);
        SectionUnitClass* old = Rail(30, 10, c.oldLevel, 40, 10);
        SectionUnitClass* s = Rail(10, 10, c.newLevel, 30, 10);
        ASSERT_NE(nullptr, old);
        ASSERT_NE(nullptr, s);
        EXPECT_EQ(30, old->x);
        EXPECT_EQ(29 - c.tiles, s->x2);
        ConnectionUnitClass* terminal = ConnectionAt(30 - c.tiles, 10);
        ASSERT_NE(nullptr, terminal);
        EXPECT_EQ(ConnectionKindBase::kTerminal, terminal->KindByte());
        EXPECT_EQ(30 - c.tiles, terminal->x);
        EXPECT_EQ(29, terminal->x2);
        ASSERT_NE(nullptr, terminal->GetTrack(0));
        EXPECT_TRUE(Linked(terminal->GetTrack(0), s->track));
        EXPECT_TRUE(Linked(terminal->GetTrack(0), old->track));
        delete terminal;
        delete s;
        delete old;
        ExpectNoLinkToAFreedTrack();
    }
}

TEST_F(RailwayTest, AnEndOnAStationEntryLinksDirectlyAtItsOwnLevelAndByTerminalAtAnother) {
    for (int level : {0, 2}) {
        SCOPED_TRACE(level);
        StationUnitClass station(19, 20, level);
        FakeStation::station = &station;
        FakeStation::ex = 19, FakeStation::ey = 20;
        TheRailServices.stationEntryAt = FakeStation::EntryAt;
        Track* entry = new Track(); // tracks come from their pool
        entry->SetByTiles(PackTile(19, 20), PackTile(19, 20), level, level, kTrackPlain, 2);
        FakeStation::entry = entry;
        TheMapView.SetUnit(19, 20, WordOfUnit(&station));
        EXPECT_EQ(level == 0 ? 225 : 237, RailwayInstance.CheckBuild(19, 20, 0, 1, 2, 0, 1));
        SectionUnitClass* s = Rail(19, 20, 0, 35, 20);
        ASSERT_NE(nullptr, s);
        EXPECT_EQ(WordOfUnit(&station), TheMapView.GetUnit(19, 20));
        if (level == 0) {
            EXPECT_EQ(20, s->x);
            EXPECT_TRUE(Linked(entry, s->track));
            EXPECT_EQ(0, Used(ConnectionUnitPool));
        } else {
            // Level 2 down to the ground: 2 + 1 + 1 tiles of terminal.
            EXPECT_EQ(24, s->x);
            ConnectionUnitClass* terminal = ConnectionAt(20, 20);
            ASSERT_NE(nullptr, terminal);
            EXPECT_EQ(23, terminal->x2);
            EXPECT_TRUE(Linked(terminal->GetTrack(0), s->track));
            delete terminal;
        }
        delete s;
        delete entry;
        TheMapView.SetUnit(19, 20, 0);
    }
}

TEST_F(RailwayTest, TheBuildCheckAnswersByWhatTheCellHolds) {
    // Fixtures laid once, each case pointing at one cell: a road along y at column 5, a crossing
    // code, water, a railway along x at level 0, a high-speed railway along x at level 0, and a
    // railway along x at level 2 whose first column is 40.
    Road(5, 0, 5, 20, 1);
    TheMapView.SetUnit(8, 8, 0xC000 | (1 << 8) | (1 << 6));
    TheMapView.Cell(12, 12)->SetTerrain(3, 0);
    ASSERT_NE(nullptr, Rail(20, 30, 0, 30, 30));
    ASSERT_NE(nullptr, Rail(20, 34, 0, 30, 34, &HighSpeedRailwayInstance));
    ASSERT_NE(nullptr, Rail(40, 50, 2, 50, 50));
    ASSERT_NE(nullptr, Rail(40, 10, 0, 40, 20));
    struct Case {
        const char* what;
        WayTypeBase* way;
        int x, y, level, dir, lane, endFlag, answer;
    };
    const Case cases[] = {
        {"free land", &RailwayInstance, 30, 5, 0, 2, 0, 0, 255},
        {"water at the ground", &RailwayInstance, 12, 12, 0, 2, 0, 0, 236},
        {"water above it", &RailwayInstance, 12, 12, 1, 2, 0, 0, 255},
        {"a road crossed at the ground", &RailwayInstance, 5, 10, 0, 2, 0, 0, 234},
        {"a road run along", &RailwayInstance, 5, 10, 0, 1, 0, 0, 236},
        {"a road crossed by a diagonal", &RailwayInstance, 5, 10, 0, 4, 0, 0, 236},
        {"a road crossed at a rail end", &RailwayInstance, 5, 10, 0, 2, 0, 1, 236},
        {"a road passed over", &RailwayInstance, 5, 10, 1, 2, 0, 0, 255},
        {"a road crossing at the ground", &RailwayInstance, 8, 8, 0, 2, 0, 0, 236},
        {"a road crossing passed over", &RailwayInstance, 8, 8, 1, 2, 0, 0, 255},
        {"the same piece", &RailwayInstance, 25, 30, 0, 2, 0, 0, 137},
        {"a crossing railway", &RailwayInstance, 25, 30, 0, 1, 0, 0, 236},
        {"a railway meeting a high-speed one", &RailwayInstance, 25, 34, 0, 2, 0, 0, 236},
        {"a high-speed railway meeting a railway", &HighSpeedRailwayInstance, 25, 30, 0, 2, 0, 0, 236},
        {"a railway ending on another level", &RailwayInstance, 40, 50, 0, 2, 0, 2, 237},
        {"the same, not at its end", &RailwayInstance, 45, 50, 0, 2, 0, 2, 236},
        {"a high-speed railway ending on another level", &HighSpeedRailwayInstance, 40, 50, 0, 2, 0, 2, 236},
        {"a railway crossing another level", &RailwayInstance, 45, 50, 0, 1, 0, 0, 255},
        {"a diagonal ending on a straight", &RailwayInstance, 40, 10, 0, 4, 0, 1, 225},
        {"a diagonal leaving a straight with room", &RailwayInstance, 40, 15, 0, 4, -1, 1, 225},
        {"a diagonal leaving a straight too near its end", &RailwayInstance, 40, 20, 0, 4, -1, 1, 236},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.answer, c.way->CheckBuild(c.x, c.y, c.level, 1, c.dir, c.lane, c.endFlag)) << c.what;
}

TEST_F(RailwayTest, ADiagonalMayLeaveAStraightSectionOnlyWithRoomOnBothSides) {
    SectionUnitClass* alongY = Rail(10, 10, 0, 10, 20);
    SectionUnitClass* alongX = Rail(30, 10, 0, 40, 10);
    SectionUnitClass* diagonal = Rail(30, 30, 0, 40, 40);
    ASSERT_NE(nullptr, alongY);
    ASSERT_NE(nullptr, alongX);
    ASSERT_NE(nullptr, diagonal);
    struct Case {
        const SectionUnitClass* other;
        int x, y, dir, endFlag, lane;
        bool may;
    };
    const Case cases[] = {
        {alongY, 10, 18, 3, 1, -1, true},   {alongY, 10, 19, 3, 1, -1, false},
        {alongY, 10, 10, 3, 1, -1, false},  {alongY, 10, 11, 3, 1, -1, true},
        {alongY, 10, 12, 3, 2, 1, true},    {alongY, 10, 11, 3, 2, 1, false},
        {alongY, 10, 12, 4, 1, -1, true},   {alongY, 10, 11, 4, 1, -1, false},
        {alongY, 10, 15, 3, 1, 1, false},   {alongX, 38, 10, 3, 3, -1, true},
        {alongX, 39, 10, 3, 1, -1, false},  {alongX, 32, 10, 4, 2, 1, true},
        {alongX, 31, 10, 4, 3, 1, false},   {diagonal, 30, 33, 1, 0, 0, true},
        {diagonal, 31, 33, 1, 0, 0, false}, {diagonal, 30, 33, 1, 3, 0, false},
        {diagonal, 35, 40, 2, 0, 0, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.may,
                  Railway::CanBranch(c.x, c.y, c.dir, c.other->GetDirType(), c.endFlag, c.lane, c.other))
            << c.x << "," << c.y << " type " << c.dir << " flag " << c.endFlag << " lane " << c.lane;
}

TEST_F(RailwayTest, ADiagonalEndingOnAStraightEndMakesARailJointThatLaterPiecesContinue) {
    SectionUnitClass* straight = Rail(10, 2, 0, 10, 10);
    SectionUnitClass* diagonal = Rail(10, 10, 0, 16, 16);
    ASSERT_NE(nullptr, straight);
    ASSERT_NE(nullptr, diagonal);
    EXPECT_EQ(9, straight->y2);
    ConnectionUnitClass* joint = ConnectionAt(10, 10);
    ASSERT_NE(nullptr, joint);
    ASSERT_EQ(ConnectionKindBase::kRailJoint, joint->KindByte());
    EXPECT_TRUE(Linked(joint->GetTrack(0), straight->track));
    EXPECT_TRUE(Linked(joint->GetTrack(0), diagonal->track));
    EXPECT_FALSE(Linked(straight->track, diagonal->track));
    // The joint's own cell: the straight piece continues it from its side, the diagonal from its.
    EXPECT_EQ(137, RailwayInstance.CheckBuild(10, 10, 0, 1, 1, 0, 4));
    EXPECT_EQ(137, RailwayInstance.CheckBuild(10, 10, 0, 1, 4, 0, 1));
    // A straight piece starting on the joint southwards leaves the straight beside it: a branch.
    EXPECT_EQ(225, RailwayInstance.CheckBuild(10, 10, 0, 1, 1, 0, 3));
    EXPECT_EQ(236, RailwayInstance.CheckBuild(10, 10, 0, 1, 2, 0, 1));
    EXPECT_EQ(236, RailwayInstance.CheckBuild(10, 10, 1, 1, 1, 0, 4));
}

TEST_F(RailwayTest, AJointWhoseStraightPieceIsUsedUpJoinsThatPiecesNeighboursAcross) {
    // A one-tile straight piece joined to a station entry on its west.
    StationUnitClass station(19, 20, 0);
    Track* entry = new Track();
    entry->SetByTiles(PackTile(19, 20), PackTile(19, 20), 0, 0, kTrackPlain, 2);
    FakeStation::station = &station;
    FakeStation::entry = entry;
    FakeStation::ex = 19, FakeStation::ey = 20;
    TheRailServices.stationEntryAt = FakeStation::EntryAt;
    TheMapView.SetUnit(19, 20, WordOfUnit(&station));
    SectionUnitClass* stub = Rail(20, 20, 0, 20, 20, &RailwayInstance, 2);
    ASSERT_NE(nullptr, stub);
    ASSERT_TRUE(Linked(entry, stub->track));
    const uintptr_t stubAddress = WordOfUnit(stub);
    SectionUnitClass* diagonal = Rail(20, 20, 0, 26, 26);
    ASSERT_NE(nullptr, diagonal);
    ConnectionUnitClass* joint = ConnectionAt(20, 20);
    ASSERT_NE(nullptr, joint);
    EXPECT_EQ(ConnectionKindBase::kRailJoint, joint->KindByte());
    EXPECT_EQ(1, Used(SectionUnitPool)); // the stub is gone
    EXPECT_TRUE(CellsNamingAddress(stubAddress).empty());
    EXPECT_TRUE(Linked(joint->GetTrack(0), entry));
    EXPECT_TRUE(Linked(joint->GetTrack(0), diagonal->track));
    ExpectNoLinkToAFreedTrack();
    TheMapView.SetUnit(19, 20, 0);
}

TEST_F(RailwayTest, AStraightLineRunThroughAJointTurnsItIntoABranchWhenItsCellsArePlacedAgain) {
    SectionUnitClass* first = Rail(10, 20, 0, 20, 20);
    SectionUnitClass* diagonal = Rail(20, 20, 0, 26, 26);
    ASSERT_NE(nullptr, first);
    ASSERT_NE(nullptr, diagonal);
    ASSERT_NE(nullptr, ConnectionAt(20, 20));
    ASSERT_EQ(ConnectionKindBase::kRailJoint, ConnectionAt(20, 20)->KindByte());
    // The line goes on east through the joint: it merges with the piece west of the joint, the joint
    // goes, and the diagonal is placed again onto the line at the end, cutting a branch in.
    SectionUnitClass* on = Rail(20, 20, 0, 30, 20);
    ASSERT_NE(nullptr, on);
    EXPECT_FALSE(RailwayInstance.Placing());
    EXPECT_TRUE(RailwayInstance.Pending().empty());
    ConnectionUnitClass* branch = ConnectionAt(20, 20);
    ASSERT_NE(nullptr, branch);
    ASSERT_EQ(ConnectionKindBase::kRailBranch, branch->KindByte());
    EXPECT_EQ(1, Used(ConnectionUnitPool));
    EXPECT_EQ(20, branch->x);
    EXPECT_EQ(21, branch->x2);
    SectionUnitClass* west = static_cast<SectionUnitClass*>(UnitOfWord(TheMapView.GetUnit(15, 20)));
    SectionUnitClass* east = static_cast<SectionUnitClass*>(UnitOfWord(TheMapView.GetUnit(25, 20)));
    ASSERT_NE(nullptr, west);
    ASSERT_NE(nullptr, east);
    EXPECT_NE(west, east);
    EXPECT_EQ(19, west->x2);
    EXPECT_EQ(22, east->x);
    EXPECT_TRUE(Linked(branch->GetTrack(0), west->track));
    EXPECT_TRUE(Linked(branch->GetTrack(0), east->track));
    EXPECT_TRUE(Linked(branch->GetTrack(1), diagonal->track));
    EXPECT_TRUE(Linked(branch->GetTrack(1), west->track));
    EXPECT_NE(std::string::npos, Log().find("[20 20] "));
    ExpectNoLinkToAFreedTrack();
}

TEST_F(RailwayTest, ASectionLaidAgainBesideAJointPieceIsLinkedToTheTracksThatMeetIt) {
    // A joint, a branch and a level crossing, each with the section on one side taken away.
    SectionUnitClass* north = Rail(10, 2, 0, 10, 10);
    ASSERT_NE(nullptr, north);
    ASSERT_NE(nullptr, Rail(10, 10, 0, 16, 16));
    ConnectionUnitClass* joint = ConnectionAt(10, 10);
    ASSERT_NE(nullptr, joint);
    ASSERT_NE(nullptr, Rail(30, 20, 0, 50, 20));
    ASSERT_NE(nullptr, Rail(35, 20, 0, 40, 25));
    ConnectionUnitClass* branch = ConnectionAt(35, 20);
    ASSERT_NE(nullptr, branch);
    ASSERT_EQ(ConnectionKindBase::kRailBranch, branch->KindByte());
    Road(5, 40, 25, 40, 2);
    SectionUnitClass* crossed = Rail(15, 30, 0, 15, 50);
    ASSERT_NE(nullptr, crossed);
    Railway::MakeLevelCrossings(crossed);
    ConnectionUnitClass* crossing = ConnectionAt(15, 40);
    ASSERT_NE(nullptr, crossing);
    ASSERT_EQ(ConnectionKindBase::kCrossing, crossing->KindByte());

    delete north;
    delete static_cast<SectionUnitClass*>(UnitOfWord(TheMapView.GetUnit(33, 20)));
    delete static_cast<SectionUnitClass*>(UnitOfWord(TheMapView.GetUnit(45, 20)));
    delete crossed; // the part north of the crossing
    ExpectNoLinkToAFreedTrack();
    for (ConnectionUnitClass* c : {joint, crossing})
        EXPECT_EQ(1, static_cast<int>((c->GetTrack(0)->next[0] || c->GetTrack(0)->next[1]) +
                                      (c->GetTrack(0)->prev[0] || c->GetTrack(0)->prev[1])));

    SectionUnitClass* north2 = Rail(10, 2, 0, 10, 9);
    SectionUnitClass* west2 = Rail(30, 20, 0, 34, 20);
    SectionUnitClass* east2 = Rail(37, 20, 0, 50, 20);
    SectionUnitClass* crossed2 = Rail(15, 30, 0, 15, 39);
    for (SectionUnitClass* s : {north2, west2, east2, crossed2})
        ASSERT_NE(nullptr, s);
    EXPECT_TRUE(Linked(joint->GetTrack(0), north2->track));
    EXPECT_TRUE(Linked(crossing->GetTrack(0), crossed2->track));
    // The branch's west side meets both its tracks, its east side only the straight one.
    EXPECT_TRUE(Linked(branch->GetTrack(0), west2->track));
    EXPECT_TRUE(Linked(branch->GetTrack(1), west2->track));
    EXPECT_TRUE(Linked(branch->GetTrack(0), east2->track));
    EXPECT_FALSE(Linked(branch->GetTrack(1), east2->track));
}

// A railway that queues every cell it places, the cells it places again included.
class RequeuingRailway final : public Railway {
public:
    int calls = 0;
    int PlaceCell(int x, int y, SectionUnitClass* s, SectionUnitClass* mark) override {
        ++calls;
        Queue(x, y, s);
        return Railway::PlaceCell(x, y, s, mark);
    }
};

TEST_F(RailwayTest, TheReplayOfPendingCellsPlacesWhatWasQueuedOnceAndEnds) {
    RequeuingRailway way;
    SectionUnitClass* s = SectionUnitClass::Create(10, 10, 0, 14, 10, &way, -1, 0);
    ASSERT_NE(nullptr, s);
    // Five cells placed, then once more in each round of the replay; what the last round queued is
    // dropped.
    EXPECT_EQ(5 * (1 + Railway::kReplayRounds), way.calls);
    EXPECT_TRUE(way.Pending().empty());
    EXPECT_FALSE(way.Placing());
    EXPECT_EQ(Rect(10, 10, 14, 10), CellsNaming(s));
    EXPECT_NE(std::string::npos, Log().find("5 dropped"));
    delete s;
}

TEST_F(RailwayTest, TheHighSpeedRailwayClearsTheWayPiecesItDoesNotPassOver) {
    Road(5, 0, 5, 63, 1);
    SectionUnitClass* rail = Rail(30, 10, 0, 30, 30);
    ASSERT_NE(nullptr, rail);
    SectionUnitClass* fast = Rail(2, 20, 0, 40, 20, &HighSpeedRailwayInstance);
    ASSERT_NE(nullptr, fast);
    // The ground road and the railway gave way; the railway is in two parts beside the cell.
    EXPECT_EQ(WordOfUnit(fast), TheMapView.GetUnit(5, 20));
    EXPECT_EQ(WordOfUnit(fast), TheMapView.GetUnit(30, 20));
    EXPECT_EQ(0, Used(ConnectionUnitPool));
    EXPECT_EQ(3, Used(SectionUnitPool));
    EXPECT_EQ(19, rail->y2);
    SectionUnitClass* below = static_cast<SectionUnitClass*>(UnitOfWord(TheMapView.GetUnit(30, 25)));
    ASSERT_NE(nullptr, below);
    EXPECT_EQ(21, below->y);
    EXPECT_FALSE(Linked(rail->track, below->track));
    ExpectNoLinkToAFreedTrack();
    // Above the ground the road stays below the high-speed railway.
    SectionUnitClass* high = Rail(2, 40, 1, 20, 40, &HighSpeedRailwayInstance);
    ASSERT_NE(nullptr, high);
    EXPECT_TRUE(CellNames(5, 40, high));
    NodeUnitClass* chain = NodeOfWord(TheMapView.GetUnit(5, 40));
    ASSERT_NE(nullptr, chain);
    EXPECT_EQ(RoadCode(1, 1, 0), chain->held);
}

TEST_F(RailwayTest, PlacingThenRemovingRailRestoresTheCellsAndLeavesNoLinkToAFreedTrack) {
    for (auto [x, y] : Rect(0, 0, 63, 63))
        TheMapView.Cell(x, y)->At(3) = 4; // way land already: the zoning mark is not undone by a removal
    const std::vector<uint8_t> before = Snapshot();
    const int nodes = Used(NodeUnitPool);
    // A line with a joint, a branch, a terminal up to level 2 and an edge track.
    SectionUnitClass* line = Rail(10, 10, 0, 40, 10);
    SectionUnitClass* corner = Rail(40, 10, 0, 46, 16);
    SectionUnitClass* spur = Rail(20, 10, 0, 26, 16);
    SectionUnitClass* upper = Rail(46, 40, 2, 63, 40);
    SectionUnitClass* lower = Rail(30, 40, 0, 46, 40);
    for (SectionUnitClass* s : {line, corner, spur, upper, lower})
        ASSERT_NE(nullptr, s);
    EXPECT_EQ(3, Used(ConnectionUnitPool)); // the joint, the branch and the terminal
    EXPECT_EQ(1, TrackEdgeLists[3]->count);
    EXPECT_NE(before, Snapshot());
    // Taking the pieces away one by one never leaves a link to a freed track.
    delete spur;
    ExpectNoLinkToAFreedTrack();
    delete corner;
    ExpectNoLinkToAFreedTrack();
    DestroyUnits<ConnectionUnitClass>(ConnectionUnitPool);
    ExpectNoLinkToAFreedTrack();
    DestroyUnits<SectionUnitClass>(SectionUnitPool);
    ExpectNoLinkToAFreedTrack();
    EXPECT_EQ(before, Snapshot()) << DifferentCells(before, Snapshot());
    EXPECT_EQ(nodes, Used(NodeUnitPool));
    // Only the edge track is left, waiting in its list and linked to nothing.
    EXPECT_EQ(1, Used(TrackPool));
}

} // namespace
