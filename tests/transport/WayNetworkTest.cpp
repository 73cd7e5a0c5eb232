// A small network on a 64 x 64 map: a ground road grid, an expressway with a ramp down to a road, a
// diagonal expressway joining it, an expressway ending on a road behind a terminal, and a railway
// crossing a road at the ground. The cells and the pieces are checked against tables.
#include "WayFixture.h"

#include <algorithm>
#include <set>

namespace {

using namespace waytest;

class WayNetworkTest : public WayTest {
protected:
    static SectionUnitClass* SectionAt(int x, int y, int level) {
        const uintptr_t word = TheMapView.GetUnit(x, y);
        std::vector<uintptr_t> held{word};
        for (NodeUnitClass* n = NodeOfWord(word); n; n = n->next)
            held.push_back(n->held);
        for (uintptr_t w : held)
            if (UnitBaseClass* u = UnitOfWord(w);
                u && u->type == UnitBaseClass::Section && u->GetLevel() == level)
                return static_cast<SectionUnitClass*>(u);
        return nullptr;
    }
    // What a cell holds: its code (0 for none) and its units, whether direct or chained.
    static void Contents(int x, int y, uintptr_t* code, std::set<const UnitBaseClass*>* units) {
        const uintptr_t word = TheMapView.GetUnit(x, y);
        *code = 0;
        units->clear();
        if (NodeUnitClass* n = NodeOfWord(word)) {
            EXPECT_GE(NodeUnitClass::CountChain(n), 2) << x << "," << y; // a chain never holds one thing
            for (; n; n = n->next) {
                if (UnitBaseClass* u = UnitOfWord(n->held))
                    units->insert(u);
                else
                    *code = n->held;
            }
        } else if (UnitBaseClass* u = UnitOfWord(word)) {
            units->insert(u);
        } else {
            *code = word;
        }
    }
};

TEST_F(WayNetworkTest, ASmallNetworkGivesTheExpectedCellsAndPieces) {
    // Ground roads, one lane: along x on rows 8 and 40, along y on column 8 and on column 40 down to
    // row 44, with crossing codes where they meet.
    Road(0, 8, 63, 8, 2);
    Road(0, 40, 63, 40, 2);
    Road(8, 0, 8, 63, 1);
    Road(40, 0, 40, 44, 1);
    const uintptr_t crossCode = 0xC000 | (1 << 8) | (1 << 6);
    for (auto [x, y] : {std::pair{8, 8}, {8, 40}, {40, 8}, {40, 40}})
        TheMapView.SetUnit(x, y, crossCode);

    // An expressway along y at level 2 over both x roads.
    SectionUnitClass* north = Express(20, 2, 2, 20, 60);
    ASSERT_NE(nullptr, north);
    // A ramp down to the road on row 40: the expressway is cut over the ramp's span.
    uint32_t first = 0, last = 0;
    ASSERT_EQ(north, RampKindInstance.FindJoint(20, 40, &first, &last));
    EXPECT_EQ(PackTile(20, 36), first);
    EXPECT_EQ(PackTile(20, 44), last);
    SectionUnitClass* south = north->Split(first, last);
    ASSERT_NE(nullptr, south);
    ConnectionUnitClass* ramp = ConnectionUnitClass::Create(TileX(first), TileY(first), TileX(last),
                                                            TileY(last), north, nullptr, &RampKindInstance);
    ASSERT_NE(nullptr, ramp);
    // A one-lane diagonal at the same level across it: the middle lane and the lane before it meet the
    // straight piece, so two single-cell junctions are cut into it.
    SectionUnitClass* diagonal = Express(14, 14, 2, 26, 26, 1, 4);
    ASSERT_NE(nullptr, diagonal);
    // An expressway at level 1 ending on the end of the road on column 40.
    SectionUnitClass* east = Express(40, 44, 1, 40, 60);
    ASSERT_NE(nullptr, east);
    // A railway at the ground along row 50, under the expressway, crossing the road on column 8.
    SectionUnitClass* rail = SectionUnitClass::Create(2, 50, 0, 30, 50, &RailwayInstance, -1, 0);
    ASSERT_NE(nullptr, rail);
    ConnectionUnitClass* crossing =
        ConnectionUnitClass::Create(8, 50, 8, 50, rail, nullptr, &CrossingKindInstance);
    ASSERT_NE(nullptr, crossing);

    // The pieces of the straight expressway and the railway after the cuts.
    SectionUnitClass* middle = SectionAt(20, 30, 2);
    SectionUnitClass* railEast = SectionAt(20, 50, 0);
    ASSERT_NE(nullptr, middle);
    ASSERT_NE(nullptr, railEast);
    struct Piece {
        const char* name;
        SectionUnitClass* s;
        int x1, y1, x2, y2, level, dir;
    } pieces[] = {
        {"north", north, 20, 2, 20, 19, 2, 1},        {"middle", middle, 20, 22, 20, 35, 2, 1},
        {"south", south, 20, 45, 20, 60, 2, 1},       {"diagonal", diagonal, 14, 14, 26, 26, 2, 4},
        {"east", east, 40, 48, 40, 60, 1, 1},         {"rail west", rail, 2, 50, 7, 50, 0, 2},
        {"rail east", railEast, 9, 50, 30, 50, 0, 2},
    };
    EXPECT_EQ(static_cast<int>(std::size(pieces)), Used(SectionUnitPool));
    for (const Piece& p : pieces) {
        SCOPED_TRACE(p.name);
        EXPECT_EQ(p.x1, p.s->x);
        EXPECT_EQ(p.y1, p.s->y);
        EXPECT_EQ(p.x2, p.s->x2);
        EXPECT_EQ(p.y2, p.s->y2);
        EXPECT_EQ(p.level, p.s->GetLevel());
        EXPECT_EQ(p.dir, p.s->GetDirType());
        const auto cells = CellsNaming(p.s);
        EXPECT_FALSE(cells.empty());
        for (auto [x, y] : cells) // a unit is named only inside its box
            EXPECT_TRUE(x >= p.x1 && x <= p.x2 && y >= p.y1 && y <= p.y2) << x << "," << y;
        if (p.dir <= 2) { // and straight pieces in every cell of it
            EXPECT_EQ(Rect(p.x1, p.y1, p.x2, p.y2), cells);
        }
    }

    ConnectionUnitClass* junction = ConnectionAt(20, 20);
    ConnectionUnitClass* junction2 = ConnectionAt(20, 21);
    ConnectionUnitClass* terminal = ConnectionAt(40, 45);
    ASSERT_NE(nullptr, junction);
    ASSERT_NE(nullptr, junction2);
    ASSERT_NE(nullptr, terminal);
    struct Joint {
        const char* name;
        ConnectionUnitClass* c;
        int kind, x1, y1, x2, y2, level, slope, dir, tracks;
    } joints[] = {
        {"ramp", ramp, ConnectionKindBase::kRamp, 20, 36, 20, 44, 2, 0, 1, 0},
        {"junction", junction, ConnectionKindBase::kJunction, 20, 20, 20, 20, 2, 0, 4, 0},
        {"second junction", junction2, ConnectionKindBase::kJunction, 20, 21, 20, 21, 2, 0, 4, 0},
        {"terminal", terminal, ConnectionKindBase::kTerminal, 40, 45, 40, 47, 0, 1, 1, 0},
        {"crossing", crossing, ConnectionKindBase::kCrossing, 8, 50, 8, 50, 0, 0, 2, 1},
    };
    EXPECT_EQ(static_cast<int>(std::size(joints)), Used(ConnectionUnitPool));
    for (const Joint& j : joints) {
        SCOPED_TRACE(j.name);
        EXPECT_EQ(j.kind, j.c->KindByte());
        EXPECT_EQ(j.x1, j.c->x);
        EXPECT_EQ(j.y1, j.c->y);
        EXPECT_EQ(j.x2, j.c->x2);
        EXPECT_EQ(j.y2, j.c->y2);
        EXPECT_EQ(j.level, j.c->GetLevel());
        EXPECT_EQ(j.slope, j.c->slope);
        EXPECT_EQ(j.dir, j.c->dirType);
        EXPECT_EQ(j.tracks, (j.c->GetTrack(0) ? 1 : 0) + (j.c->GetTrack(1) ? 1 : 0));
        EXPECT_EQ(Rect(j.x1, j.y1, j.x2, j.y2), CellsNaming(j.c));
    }
    EXPECT_TRUE(crossing->GetTrack(0)->IsLinkedTo(rail->track, 0));
    EXPECT_TRUE(crossing->GetTrack(0)->IsLinkedTo(railEast->track, 0));
    EXPECT_EQ(-1, terminal->GetHeightAt(40, 45, 1));
    EXPECT_EQ(1, terminal->GetHeightAt(40, 47, 1));
    EXPECT_EQ(0, ramp->GetHeightAt(20, 40, 0));

    const uintptr_t yRoad = RoadCode(1, 1, 0), xRoad = RoadCode(2, 1, 0);
    struct Cell {
        int x, y;
        uintptr_t code;
        std::set<const UnitBaseClass*> units;
    } cells[] = {
        {20, 8, xRoad, {north}}, // the expressway over a road: the road stays below
        {20, 2, 0, {north}},
        {20, 19, 0, {north}},
        {20, 20, 0, {junction}},
        {20, 21, 0, {junction2}},
        {20, 22, 0, {middle}},
        {20, 35, 0, {middle}},
        {20, 36, 0, {ramp}},
        {20, 40, xRoad, {ramp}}, // the ramp comes down to the road
        {20, 44, 0, {ramp}},
        {20, 45, 0, {south}},
        {20, 50, 0, {south, railEast}}, // the railway under the expressway
        {19, 19, 0, {diagonal}},
        {20, 19, 0, {north}}, // the diagonal's outer lane stays off it
        {21, 21, 0, {diagonal}},
        {14, 13, 0, {}},
        {40, 44, yRoad, {}}, // the old end tile stays the road's
        {40, 45, 0, {terminal}},
        {40, 47, 0, {terminal}},
        {40, 48, 0, {east}},
        {40, 40, crossCode, {}},
        {8, 50, 0, {crossing}},
        {8, 49, yRoad, {}},
        {7, 50, 0, {rail}},
        {9, 50, 0, {railEast}},
        {30, 8, xRoad, {}},
        {8, 30, yRoad, {}},
    };
    for (const Cell& c : cells) {
        SCOPED_TRACE(testing::Message() << "cell " << c.x << "," << c.y);
        uintptr_t code;
        std::set<const UnitBaseClass*> units;
        Contents(c.x, c.y, &code, &units);
        EXPECT_EQ(c.code, code);
        EXPECT_EQ(c.units, units);
    }

    // Taking the network away leaves no cell and no node naming any of it.
    DestroyUnits<ConnectionUnitClass>(ConnectionUnitPool);
    DestroyUnits<SectionUnitClass>(SectionUnitPool);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            EXPECT_TRUE(MapView::IsCellCode(TheMapView.GetUnit(x, y))) << x << "," << y;
    EXPECT_EQ(0, Used(NodeUnitPool));
    EXPECT_EQ(0, Used(TrackPool));
    EXPECT_EQ(xRoad, TheMapView.GetUnit(20, 8));
}

} // namespace
