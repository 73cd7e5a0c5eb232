// A rail loop on a 64 x 64 map: eight sections joined by rail joints at their corners, two branches
// leaving it, one of them led off the south edge, and a level crossing with a ground road. Every
// track end is checked against the links the layout implies, and a search finds the way round.
#include "WayFixture.h"

#include "platform/memory/GeneralSlot.h"
#include "support/PixelsTestSupport.h"

#include <map>
#include <set>

namespace {

using namespace waytest;

class RailwayLoopTest : public WayTest {
protected:
    pixtest::TempFolder folder_; // the placement's log goes there
    void SetUp() override {
        WayTest::SetUp();
        CreateTrackEdgeLists();
    }
    void TearDown() override {
        WayTest::TearDown();
        FreeTrackEdgeLists();
    }
    static SectionUnitClass* Rail(int x1, int y1, int x2, int y2) {
        return SectionUnitClass::Create(x1, y1, 0, x2, y2, &RailwayInstance, -1, 0);
    }
    static ConnectionUnitClass* Piece(int x, int y, int kind) {
        ConnectionUnitClass* c = ConnectionAt(x, y);
        return c && c->KindByte() == kind ? c : nullptr;
    }
    static SectionUnitClass* SectionAt(int x, int y) {
        UnitBaseClass* u = UnitOfWord(TheMapView.GetUnit(x, y));
        for (NodeUnitClass* n = NodeOfWord(TheMapView.GetUnit(x, y)); n; n = n->next)
            if (UnitBaseClass* held = UnitOfWord(n->held); held && held->type == UnitBaseClass::Section)
                u = held;
        return u && u->type == UnitBaseClass::Section ? static_cast<SectionUnitClass*>(u) : nullptr;
    }
};

TEST_F(RailwayLoopTest, ALoopWithTwoBranchesAndALevelCrossingIsLinkedAsLaidAndSearchedRound) {
    // A ground road along x that the west side of the loop crosses at row 25.
    Road(2, 25, 18, 25, 2);
    // The loop, an octagon laid clockwise from the north side; each diagonal starts or ends on the
    // end tile of a straight side, where a rail joint is cut in.
    ASSERT_NE(nullptr, Rail(20, 10, 40, 10));
    ASSERT_NE(nullptr, Rail(40, 10, 50, 20));
    ASSERT_NE(nullptr, Rail(50, 20, 50, 30));
    ASSERT_NE(nullptr, Rail(50, 30, 40, 40));
    ASSERT_NE(nullptr, Rail(40, 40, 20, 40));
    ASSERT_NE(nullptr, Rail(10, 30, 20, 40));
    SectionUnitClass* west = Rail(10, 20, 10, 30);
    ASSERT_NE(nullptr, west);
    Railway::MakeLevelCrossings(west);
    ASSERT_NE(nullptr, Rail(10, 20, 20, 10));
    // Two branches: a spur leaving the north side towards the north-east, and a line leaving the
    // south side towards the south-east and running off the south edge.
    ASSERT_NE(nullptr, Rail(25, 10, 30, 5));
    ASSERT_NE(nullptr, Rail(30, 40, 38, 48));
    ASSERT_NE(nullptr, Rail(38, 48, 38, 63));

    // The pieces, found by the cells they cover.
    auto section = [](int x, int y) -> Track* {
        SectionUnitClass* s = SectionAt(x, y);
        return s ? s->track : nullptr;
    };
    auto piece = [](int x, int y, int kind, int i) -> Track* {
        ConnectionUnitClass* c = Piece(x, y, kind);
        return c ? c->GetTrack(i) : nullptr;
    };
    const int joint = ConnectionKindBase::kRailJoint, branch = ConnectionKindBase::kRailBranch;
    ASSERT_EQ(1, TrackEdgeLists[2]->count); // south
    for (int side : {0, 1, 3})
        EXPECT_EQ(0, TrackEdgeLists[side]->count) << side;
    const std::map<std::string, Track*> tracks = {
        {"north W", section(22, 10)},
        {"branch N straight", piece(25, 10, branch, 0)},
        {"branch N turn", piece(25, 10, branch, 1)},
        {"spur", section(28, 7)},
        {"north E", section(30, 10)},
        {"joint NE", piece(40, 10, joint, 0)},
        {"diagonal NE", section(45, 15)},
        {"joint E1", piece(50, 20, joint, 0)},
        {"east", section(50, 25)},
        {"joint E2", piece(50, 30, joint, 0)},
        {"diagonal SE", section(45, 35)},
        {"joint SE", piece(40, 40, joint, 0)},
        {"south E", section(35, 40)},
        {"branch S straight", piece(30, 40, branch, 0)},
        {"branch S turn", piece(30, 40, branch, 1)},
        {"south W", section(25, 40)},
        {"line", section(34, 44)},
        {"joint line", piece(38, 48, joint, 0)},
        {"line south", section(38, 55)},
        {"edge", static_cast<Track*>(TrackEdgeLists[2]->data[0])},
        {"joint SW", piece(20, 40, joint, 0)},
        {"diagonal SW", section(15, 35)},
        {"joint W2", piece(10, 30, joint, 0)},
        {"west S", section(10, 27)},
        {"crossing", piece(10, 25, ConnectionKindBase::kCrossing, 0)},
        {"west N", section(10, 22)},
        {"joint W1", piece(10, 20, joint, 0)},
        {"diagonal NW", section(15, 15)},
        {"joint NW", piece(20, 10, joint, 0)},
    };
    std::map<const Track*, std::string> names;
    for (const auto& [name, t] : tracks) {
        ASSERT_NE(nullptr, t) << name;
        ASSERT_EQ(0u, names.count(t)) << name << " is " << names[t];
        names[t] = name;
    }
    EXPECT_EQ(kTrackCrossing, tracks.at("crossing")->kind);
    EXPECT_EQ(kTrackEdge, tracks.at("edge")->kind);
    EXPECT_EQ(names.size(), static_cast<size_t>(TrackPool.capacity - TrackPool.freeCount))
        << "a track of no piece";

    using Pair = std::set<std::string>;
    const std::set<Pair> expected = {
        {"north W", "joint NW"},      {"north W", "branch N straight"}, {"north W", "branch N turn"},
        {"branch N turn", "spur"},    {"branch N straight", "north E"}, {"north E", "joint NE"},
        {"joint NE", "diagonal NE"},  {"diagonal NE", "joint E1"},      {"joint E1", "east"},
        {"east", "joint E2"},         {"joint E2", "diagonal SE"},      {"diagonal SE", "joint SE"},
        {"joint SE", "south E"},      {"south E", "branch S straight"}, {"branch S straight", "south W"},
        {"branch S turn", "south W"}, {"branch S turn", "line"},        {"line", "joint line"},
        {"joint line", "line south"}, {"line south", "edge"},           {"south W", "joint SW"},
        {"joint SW", "diagonal SW"},  {"diagonal SW", "joint W2"},      {"joint W2", "west S"},
        {"west S", "crossing"},       {"crossing", "west N"},           {"west N", "joint W1"},
        {"joint W1", "diagonal NW"},  {"diagonal NW", "joint NW"},
    };
    std::set<Pair> actual;
    for (const auto& [name, t] : tracks)
        for (int end = 0; end < 2; ++end)
            for (Track* o : t->LinksAt(end))
                if (o) {
                    ASSERT_EQ(1u, names.count(o)) << name << " links a track of no piece";
                    actual.insert(Pair{name, names[o]});
                }
    EXPECT_EQ(expected, actual);
    // Two ends lead nowhere: the spur's far end and the edge track's far end.
    int deadEnds = 0;
    for (const auto& [name, t] : tracks)
        for (int end = 0; end < 2; ++end)
            if (!t->LinksAt(end)[0] && !t->LinksAt(end)[1])
                ++deadEnds;
    EXPECT_EQ(2, deadEnds);

    // The way from the north side's east part leaving eastwards back to its west part goes round
    // the whole loop, over the crossing and straight through the southern branch.
    const std::vector<std::string> round = {"north E",     "joint NE",          "diagonal NE", "joint E1",
                                            "east",        "joint E2",          "diagonal SE", "joint SE",
                                            "south E",     "branch S straight", "south W",     "joint SW",
                                            "diagonal SW", "joint W2",          "west S",      "crossing",
                                            "west N",      "joint W1",          "diagonal NW", "joint NW"};
    Track* from = tracks.at("north E");
    const Track* to = tracks.at("north W");
    const int eastEnd = from->x[1] > from->x[0] ? 1 : 0;
    int length = 0;
    for (const std::string& name : round)
        length += tracks.at(name)->Length();
    int outEnd = -1;
    EXPECT_EQ(length, from->FindPath(to, eastEnd, nullptr, &outEnd, 1));
    GeneralSlot path(8, 8);
    ASSERT_EQ(1, from->CollectPath(to, eastEnd, &path));
    std::vector<std::string> walked;
    for (int i = 0; i < path.count; ++i)
        walked.push_back(names[static_cast<Track*>(path.data[i])]);
    EXPECT_EQ(round, walked);
    // Leaving westwards the branch's straight track is the short way.
    EXPECT_EQ(from->Length() + tracks.at("branch N straight")->Length(),
              from->FindPath(to, 1 - eastEnd, nullptr, &outEnd, 1));
    // The line off the south edge is reached from the loop through the southern branch's turn.
    Track* southW = tracks.at("south W");
    const int towardsBranch = southW->x[1] > southW->x[0] ? 1 : 0;
    EXPECT_NE(kNoWay, southW->FindPath(tracks.at("edge"), towardsBranch, nullptr, &outEnd, 1));
}

} // namespace
