// Cars on the pieces of the expressway: ramps down to the roads they cross and up again, junctions
// onto diagonal sections, and the open ends of road cells.
#include "CarWorld.h"

#include "host/Random.h"
#include "transport/network/Bridge.h"
#include "transport/network/ConnectionKinds.h"
#include "transport/network/Expressway.h"
#include "transport/network/TerminalTrace.h"
#include "world/units/ConnectionKindBase.h"
#include "world/units/ConnectionUnitClass.h"
#include "world/units/NodeUnitClass.h"
#include "world/units/SectionUnitClass.h"

#include <cstdio>
#include <set>

namespace cartest {
namespace {

// The fixture adds expressway pieces to the plain car world. Network builds one shared layout of
// two expressways, their ramps and a diagonal. Tests that call it look pieces up by cell through
// RampOnCell and TerminalAt, and the others lay out single cells of their own.
class CarWays : public CarWorld {
protected:
    void SetUp() override {
        CarWorld::SetUp();
        NodeUnitPool.Reset();
        SectionUnitPool.Reset();
        ConnectionUnitPool.Reset();
    }
    // Cars go first, while the pieces they drive on still exist, then the connections, then the
    // sections they were made on, and the base world last. Nodes are not destroyed one by one;
    // their pool is reset once the pieces are gone.
    void TearDown() override {
        ClearCars();
        DestroyUnits<ConnectionUnitClass>(ConnectionUnitPool);
        DestroyUnits<SectionUnitClass>(SectionUnitPool);
        NodeUnitPool.Reset();
        CarWorld::TearDown();
    }
    static SectionUnitClass* Express(int x1, int y1, int level, int x2, int y2, int lanes = 1, int dir = 0) {
        return SectionUnitClass::Create(x1, y1, level, x2, y2, &ExpresswayInstance, lanes, dir);
    }
    // The matches are copied out before anyone looks at them. First and Next take no argument, so
    // the place in the walk is not held by the caller, and a second walk started inside this one
    // could disturb it.
    static std::vector<ConnectionUnitClass*> Pieces(int kind) {
        std::vector<ConnectionUnitClass*> out;
        for (void* p = ConnectionUnitPool.First(); p; p = ConnectionUnitPool.Next())
            if (static_cast<ConnectionUnitClass*>(p)->KindByte() == kind)
                out.push_back(static_cast<ConnectionUnitClass*>(p));
        return out;
    }
    // The rectangle test includes both edges, so it relies on x <= x2 and y <= y2 in each piece. A
    // cell outside every ramp gives null, which the traffic test uses as its "not on a ramp"
    // answer.
    static ConnectionUnitClass* RampOnCell(int x, int y) {
        for (ConnectionUnitClass* c : Pieces(ConnectionKindBase::kRamp))
            if (c->x <= x && x <= c->x2 && c->y <= y && y <= c->y2)
                return c;
        return nullptr;
    }
    static ConnectionUnitClass* TerminalAt(int x, int y) {
        for (ConnectionUnitClass* c : Pieces(ConnectionKindBase::kTerminal))
            if (c->x <= x && x <= c->x2 && c->y <= y && y <= c->y2)
                return c;
        return nullptr;
    }
    // A ramp cut into the expressway where it crosses the road at (x, y).
    static ConnectionUnitClass* Ramp(int x, int y) {
        uint32_t first = 0, last = 0;
        // FindJoint names the expressway above the crossing and fills in the first and last tile
        // of the stretch a ramp needs. That stretch must be split out of the section before the
        // ramp is created on it. No joint or a refused split gives null, and Network asserts
        // against that.
        SectionUnitClass* upper =
            static_cast<SectionUnitClass*>(RampKindInstance.FindJoint(x, y, &first, &last));
        if (!upper || !upper->Split(first, last))
            return nullptr;
        return ConnectionUnitClass::Create(TileX(first), TileY(first), TileX(last), TileY(last), upper,
                                           nullptr, &RampKindInstance);
    }
    // Narrow roads every 8 cells from 6 to 54; two expressways at level 2 along y on columns 20 and 36
    // between rows 12 and 48, each climbing from a short road at either end; a ramp on each down to a
    // road it crosses; a diagonal between them with junctions where it meets them.
    void Network() {
        // The grid roads lie on 6, 14, 22, 30, 38, 46 and 54, so columns 20 and 36 run between
        // them and the expressways cross only the roads along x. The function returns void because
        // the ASSERT macros leave it with a bare return.
        NarrowGrid(6, 54, 8);
        for (int x : {20, 36}) {
            // Rows 7 to 12 and 48 to 53 join the ends of the expressway to the outermost grid
            // roads, and the junctions on rows 6 and 54 let cars turn there. Without them a car
            // coming down a terminal could not reach the grid.
            for (int y = 7; y <= 12; ++y)
                TheMapView.SetUnit(x, y, Road(1, 1, 0));
            for (int y = 48; y <= 53; ++y)
                TheMapView.SetUnit(x, y, Road(1, 1, 0));
            TheMapView.SetUnit(x, 6, Junction(1, 1, 0, 0));
            TheMapView.SetUnit(x, 54, Junction(1, 1, 0, 0));
        }
        west = Express(20, 12, 2, 20, 48);
        east = Express(36, 12, 2, 36, 48);
        ASSERT_NE(nullptr, west);
        ASSERT_NE(nullptr, east);
        // Rows 22 and 38 are grid roads, so each ramp has a road to come down to.
        westRamp = Ramp(20, 22);
        eastRamp = Ramp(36, 38);
        ASSERT_NE(nullptr, westRamp);
        ASSERT_NE(nullptr, eastRamp);
        // The two corners only bound the diagonal; the last argument picks which way it runs. The
        // tests see headings 5 (north-east) and 7 (south-west) on it, so it joins the west way
        // near row 36 to the east way near row 20.
        diagonal = Express(20, 20, 2, 36, 36, 1, 3);
        ASSERT_NE(nullptr, diagonal);
        // The tracing of road links is not part of this map: each ramp leads to the terminals at the
        // ends of its expressway, and each terminal to the ramp.
        for (auto [ramp, x] : {std::pair{westRamp, 20}, std::pair{eastRamp, 36}}) {
            ConnectionUnitClass* north = TerminalAt(x, 14);
            ConnectionUnitClass* south = TerminalAt(x, 45);
            ASSERT_NE(nullptr, north);
            ASSERT_NE(nullptr, south);
            // On a ramp, slot 0 leads south and slot 1 north. The map exit test replaces these
            // same slots, so swapping them here would turn its expected exits around.
            ramp->link[0] = south;
            ramp->link[1] = north;
            north->link[0] = south->link[0] = ramp;
        }
    }
    SectionUnitClass* west = nullptr;
    SectionUnitClass* east = nullptr;
    SectionUnitClass* diagonal = nullptr;
    ConnectionUnitClass* westRamp = nullptr;
    ConnectionUnitClass* eastRamp = nullptr;
};

// Where the car stands: its cell and height.
struct Seen {
    int x, y;
    float z;
    // Headings as the tests use them: 0 north, 1 east and 2 south, with y growing southward.
    // Values from 4 up are diagonal, such as 5 for north-east and 7 for south-west.
    int dir;
};

TEST_F(CarWays, ACarLeavesByARampOnlyWhenTheRoadBelowLeadsNearerAndPassesOverOtherwise) {
    Network();
    // A car heading south at the north end of the west ramp.
    enum Way { kOver, kOffAlongTheRoad, kBackUp };
    struct Case {
        const char* what;
        int destX, destY;
        Way way;
    };
    const Case cases[] = {
        {"bound for the road it crosses", 44, 22, kOffAlongTheRoad},
        {"bound for the far end of the expressway", 20, 58, kOver},
        {"turned back once it chose the ramp", 20, 2, kBackUp},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (int lane = 0; lane < 2; ++lane) {
            // The lane number serves only as a seed, 1 or 2, so each case runs with two different
            // random sequences.
            host::srand(static_cast<unsigned>(lane + 1));
            // The one turned back first heads for the road below, then for a place behind it.
            auto* car = c.way == kBackUp
                            ? new CarDUnitClass(20, 17, 44, 22, kNoBusRoute, privateKind)
                            : new CarDUnitClass(20, 17, c.destX, c.destY, kNoBusRoute, privateKind);
            ASSERT_EQ(kCarDriving, car->state);
            // This matters only for the car that is turned back: it was built with a route to (44,
            // 22), and now its goal lies behind it at (20, 2). For the other cases it writes the
            // same values again.
            car->destination[0] = static_cast<int16_t>(c.destX);
            car->destination[1] = static_cast<int16_t>(c.destY);
            std::vector<Seen> path;
            for (int i = 0; i < 300; ++i) {
                StepCars();
                ASSERT_EQ("", CheckInvariants()) << "frame " << i;
                // The pool is tested before the car is read, because a car that has ended must not
                // be touched through the old pointer.
                if (Cars().empty())
                    break;
                path.push_back(
                    {CellOf(car->position[0]), CellOf(car->position[1]), car->position[2], car->Dir()});
            }
            // Each flag stays set once any frame meets its condition. backNorth also needs
            // atMiddle, so the car must have been down at the road before its return north counts.
            bool atMiddle = false, onRoadEast = false, overRamp = false, past = false, backNorth = false;
            for (const Seen& s : path) {
                atMiddle |= s.x == 20 && s.y == 22 && s.z < 0.5f;
                onRoadEast |= s.y == 22 && s.x > 21 && s.z == 0.0f && s.dir == 1;
                // A single frame above 29 between rows 19 and 25 sets overRamp. A car that uses
                // the ramp must therefore be at 29 or lower throughout those rows, both on the way
                // down and when it climbs back.
                if (s.x == 20 && s.y > 18 && s.y < 26)
                    overRamp |= s.z > 29.0f;
                past |= s.x == 20 && s.y >= 28 && s.z == 30.0f;
                backNorth |= atMiddle && s.x == 20 && s.y <= 17 && s.z == 30.0f && s.dir == 0;
            }
            EXPECT_EQ(c.way != kOver, atMiddle) << "came down to the road under the ramp";
            EXPECT_EQ(c.way == kOffAlongTheRoad, onRoadEast) << "drove off along the road";
            EXPECT_EQ(c.way == kOver, overRamp) << "stayed on the deck over the ramp";
            EXPECT_EQ(c.way == kOver, past) << "went on along the expressway";
            EXPECT_EQ(c.way == kBackUp, backNorth) << "climbed the ramp back onto the deck";
            ClearCars();
        }
    }
}

TEST_F(CarWays, AtAJunctionCarsTurnOntoTheDiagonalItJoinsAndTrafficFromTheOtherSideKeepsStraight) {
    Network();
    struct Case {
        const char* what;
        int startY, destX, destY;
        bool viaDiagonal;
    };
    // Neither route needs a ramp. The first car starts at row 40, turns off near row 36 and joins
    // the east way near row 20, north of the ramp at 38. The second starts at row 28, already
    // south of the ramp at 22.
    const Case cases[] = {
        {"northbound on the west way, where the diagonal leaves to the north-east", 40, 36, 2, true},
        {"southbound on the west way, past the diagonal's end", 28, 20, 60, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto* car = new CarDUnitClass(20, c.startY, c.destX, c.destY, kNoBusRoute, privateKind);
        ASSERT_EQ(kCarDriving, car->state);
        bool diagonalSeen = false, eastNorth = false, westSouth = false;
        for (int i = 0; i < 600 && !Cars().empty(); ++i) {
            StepCars();
            ASSERT_EQ("", CheckInvariants()) << "frame " << i;
            if (Cars().empty())
                break;
            const int x = CellOf(car->position[0]), y = CellOf(car->position[1]);
            // Only frames at full deck height count. Column 20 is also a ground road from row 48
            // down, where a southbound car would otherwise pass for one still on the expressway.
            if (car->position[2] != 30.0f)
                continue;
            diagonalSeen |= car->Dir() == 5 && x > 21 && x < 35;
            eastNorth |= diagonalSeen && x == 36 && y < 20 && car->Dir() == 0;
            westSouth |= x == 20 && y > 37 && car->Dir() == 2;
        }
        EXPECT_EQ(c.viaDiagonal, diagonalSeen) << "drove along the diagonal";
        EXPECT_EQ(c.viaDiagonal, eastNorth) << "turned north onto the east way at its junction";
        EXPECT_EQ(!c.viaDiagonal, westSouth) << "kept on along the west way";
        ClearCars();
    }
}

TEST_F(CarWays, ACarStartedOnAOneLaneDiagonalHeadsTowardItsDestination) {
    Network();
    struct Case {
        int destX, destY, dir;
    };
    // The start (28, 28) is the middle of the diagonal, so both ways are open and the destination
    // alone decides. No step is made: heading, exit and height must be right from the constructor.
    // Heading 7 gives exit 3, and heading 5 gives exit 1.
    for (const Case& c : {Case{20, 50, 7}, Case{36, 2, 5}}) {
        auto* car = new CarDUnitClass(28, 28, c.destX, c.destY, kNoBusRoute, privateKind);
        ASSERT_EQ(kCarDriving, car->state);
        EXPECT_EQ(c.dir, car->Dir()) << c.destX << "," << c.destY;
        EXPECT_EQ(c.dir - 4, car->Exit());
        EXPECT_EQ(30.0f, car->position[2]);
        ClearCars();
    }
}

TEST_F(CarWays, TrafficOverRampsJunctionsAndADiagonalKeepsTheInvariants) {
    Network();
    host::srand(21);
    std::vector<std::pair<int, int>> ground, deck;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            if (TheMapView.GetCode(x, y, nullptr) == 3 && TheMapView.GetUnitKindEx(x, y) == 3)
                ground.emplace_back(x, y);
            if (TheMapView.GetUnitKindEx(x, y) == 1 && !RampOnCell(x, y) && !TerminalAt(x, y))
                deck.emplace_back(x, y);
        }
    ASSERT_FALSE(ground.empty());
    ASSERT_FALSE(deck.empty());
    // A start needs its own cell and all eight around it empty, so cars do not begin in contact
    // with one another. Tries that fail are skipped, which is why the number of cars is checked
    // afterwards.
    auto free = [](int x, int y) {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (TheMapView.GetMovers(x + dx, y + dy))
                    return false;
        return true;
    };
    for (int i = 0; i < 160; ++i) {
        // Even tries start on the deck and odd ones on the ground. Every fourth is even, so the
        // cars sent to the ramp roads all begin on the deck: tries 0 and 8 go to row 22, tries 4
        // and 12 to row 38.
        const auto& s = i % 2 == 0 ? deck[static_cast<size_t>(host::rand()) % deck.size()]
                                   : ground[static_cast<size_t>(host::rand()) % ground.size()];
        if (!free(s.first, s.second))
            continue;
        // Every fourth heads for a road under a ramp, so the ramps see traffic.
        auto d = ground[static_cast<size_t>(host::rand()) % ground.size()];
        if (i % 4 == 0)
            d = {6 + host::rand() % 49, i % 8 == 0 ? 22 : 38};
        new CarDUnitClass(s.first, s.second, d.first, d.second, kNoBusRoute,
                          i % 10 == 9 ? policeKind : privateKind);
    }
    int startedOnDiagonal = 0;
    for (CarDUnitClass* c : Cars())
        startedOnDiagonal += c->Dir() >= 4 && c->position[2] == 30.0f;
    EXPECT_GT(startedOnDiagonal, 0) << "cars start on the diagonal at its height";
    ASSERT_GT(Cars().size(), 60u);

    struct Track {
        bool up = false, downOnRamp = false, onDiagonal = false;
    };
    // Tracks are keyed by address and never erased. That works because the test creates no car
    // after this point, so no new car takes over an old one's track.
    std::map<CarDUnitClass*, Track> seen;
    int rampDescents = 0, ontoDiagonal = 0, offDiagonal = 0, terminalDescents = 0;
    for (int i = 0; i < 3000; ++i) {
        TickTrafficSignals();
        StepCars();
        const std::string broken = CheckInvariants();
        ASSERT_EQ("", broken) << "frame " << i;
        for (CarDUnitClass* c : Cars()) {
            // Cars in other states are passed over and keep their track as it was until they drive
            // again.
            if (c->state != kCarDriving && c->state != kCarLeavingStop)
                continue;
            Track& t = seen[c];
            const int x = CellOf(c->position[0]), y = CellOf(c->position[1]);
            const float z = c->position[2];
            const bool onRamp = RampOnCell(x, y) != nullptr;
            // Down at a ramp's middle from the deck, and up again from there before touching any
            // other ground; a car passing under on the road it crosses counts as neither.
            if (onRamp && z == 0.0f && t.up) {
                // Clearing the mark makes a descent count once, however many frames the car spends
                // at height zero under the ramp. It has to reach the deck again before another can
                // count.
                ++rampDescents;
                t.up = false;
                t.downOnRamp = true;
            } else if (z == 0.0f && !onRamp) {
                // The descent counts when the first frame at exactly zero is already off the
                // terminal's cells. A car that touches zero while still on the terminal loses its
                // mark without being counted.
                if (t.up && !TerminalAt(x, y))
                    ++terminalDescents;
                t.up = t.downOnRamp = false;
            }
            if (z >= 29.9f) {
                t.downOnRamp = false;
                t.up = true;
            }
            const bool diag = c->Dir() >= 4;
            if (diag && !t.onDiagonal && z >= 29.9f)
                ++ontoDiagonal;
            if (!diag && t.onDiagonal && z >= 29.9f)
                ++offDiagonal;
            // This is updated at every height, while the two counts above need deck height, so a
            // change of heading on the ground is not counted later as one on the deck.
            t.onDiagonal = diag;
            if (z < 0.0f || z > 30.01f)
                ADD_FAILURE() << "a car at height " << z;
        }
    }
    EXPECT_GT(rampDescents, 1) << "cars came down the ramps";
    EXPECT_GT(ontoDiagonal, 5) << "cars crossed onto the diagonal at a junction";
    EXPECT_GT(offDiagonal, 5) << "and left it at the other";
    EXPECT_GT(terminalDescents, 5) << "cars came down the terminals onto the roads";
    EXPECT_GT(Cars().size(), 30u) << "the expressway swallowed the cars";
}

// A road bridge of two lanes is a two-lane piece (lane 3 folds into lane 2) only when its file sets the
// lane flag; otherwise it is read like any way unit of two lanes.
TEST_F(CarWays, ARoadBridgeIsATwoLanePieceOnlyWhenItsFileSetsTheLaneFlag) {
    Bridge bridge("none", WayTypeBase::kRoadBridge);
    auto* deck = new SectionUnitClass(30, 30, 1);
    deck->way = &bridge;
    // The lane count sits from bit 4 upward, so two lanes are stored as 32.
    deck->flags = static_cast<uint16_t>(2 << 4); // two lanes
    TheMapView.SetUnit(30, 30, WordOfUnit(deck));
    auto* car = new CarDUnitClass(5, 5, 40, 40, kNoBusRoute, privateKind);
    ASSERT_NE(nullptr, car);
    // Only the flag changes between the two readings; the deck, its lane count and the cell stay
    // the same. The mask must go from 1 to 0x89, so it has to be worked out from the bridge on
    // each call.
    for (uint8_t flag : {0, 1}) {
        bridge.laneOne = flag;
        EXPECT_EQ(flag ? 0x89 : 1, car->GetLaneMask(30, 30)) << "lane flag " << int(flag);
    }
    delete car;
    // The cell is emptied before the deck is deleted, so the map never holds a word for a unit
    // that is gone. The bridge is a local and outlives the deck that points to it.
    TheMapView.SetUnit(30, 30, 0);
    delete deck;
}

TEST_F(CarWays, PieceConnectsReadsTheOpenEndsOfARoadCellByItsAxis) {
    constexpr uintptr_t kLow = 0x4, kHigh = 0x8;
    struct Case {
        const char* what;
        uintptr_t word;
        int open[4]; // directions 0..3
    };
    // The same mark opens different sides depending on the axis: the low end gives directions 0
    // and 3 along y, but 0 and 1 along x. With both marks set the answers add up to all four.
    const Case cases[] = {
        {"along y, low end", Road(1, 1, 0) | kLow, {1, 0, 0, 1}},
        {"along y, high end", Road(1, 1, 0) | kHigh, {0, 1, 1, 0}},
        {"along x, low end", Road(2, 1, 0) | kLow, {1, 1, 0, 0}},
        {"along x, high end", Road(2, 1, 0) | kHigh, {0, 0, 1, 1}},
        {"along x, both ends", Road(2, 2, 1) | kLow | kHigh, {1, 1, 1, 1}},
        {"no open end", Road(1, 2, 0), {0, 0, 0, 0}},
        {"a crossing code", Junction(1, 1, 0, 0) | kLow, {0, 0, 0, 0}},
        {"an empty cell", 0, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        TheMapView.SetUnit(30, 30, c.word);
        for (int d = 0; d < 4; ++d)
            EXPECT_EQ(c.open[d], TheMapView.PieceConnects(30, 30, d)) << c.what << ", direction " << d;
    }
    EXPECT_EQ(0, TheMapView.PieceConnects(-1, 30, 0)) << "off the map";
    // Under an expressway the road code is the first entry of the node chain.
    TheMapView.SetUnit(30, 30, Road(1, 1, 0) | kLow);
    // Laying the expressway turns the cell's word into a node, which the next check confirms. The
    // answers must still be those of the first case in the table, 1 for direction 0 and 0 for
    // direction 1.
    ASSERT_NE(nullptr, Express(26, 30, 1, 34, 30));
    ASSERT_NE(nullptr, NodeOfWord(TheMapView.GetUnit(30, 30)));
    EXPECT_EQ(1, TheMapView.PieceConnects(30, 30, 0));
    EXPECT_EQ(0, TheMapView.PieceConnects(30, 30, 1));
}

TEST_F(CarWays, ACarTurnsRightAtAMarkedRoadEndWhenNewOrArrivingAndOtherwiseRunsOffIt) {
    // A road along y on column 10 from row 10 to 30 whose top cell is marked open toward -y, and a
    // road along x from it to the east.
    struct Case {
        const char* what;
        bool marked;
        int startY, destX, destY;
        bool turns;
    };
    const Case cases[] = {
        {"a new car next to the end", true, 11, 10, 2, true},
        {"a car arriving at the end", true, 20, 10, 10, true},
        {"a car passing the end on its way", true, 20, 10, 2, false},
        {"a new car at an end that is not marked", false, 11, 10, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The column is laid afresh for each case because the mark on its top cell differs. The
        // value 0x4 is the low end bit, which for a road along y opens direction 0, the way the
        // car is heading.
        for (int y = 10; y <= 30; ++y)
            TheMapView.SetUnit(10, y, Road(1, 1, 0) | (y == 10 && c.marked ? 0x4 : 0));
        for (int x = 11; x <= 40; ++x)
            TheMapView.SetUnit(x, 10, Road(2, 1, 0));
        new CarDUnitClass(10, c.startY, c.destX, c.destY, kNoBusRoute, privateKind);
        bool eastward = false;
        for (int i = 0; i < 400 && !Cars().empty(); ++i) {
            StepCars();
            ASSERT_EQ("", CheckInvariants()) << "frame " << i;
            // The cars are walked anew each frame instead of keeping a pointer, since the car may
            // have run off the end. Column 13 on row 10 is well past the corner, so only a car
            // that really turned reaches it.
            for (CarDUnitClass* car : Cars())
                eastward |= CellOf(car->position[0]) >= 13 && CellOf(car->position[1]) == 10;
        }
        EXPECT_EQ(c.turns, eastward);
        EXPECT_EQ(c.turns, !Cars().empty()) << "a car that runs off the end is removed";
        ClearCars();
    }
}

TEST_F(CarWays, ARoadLinkThatLeavesTheMapIsMeasuredByItsCell) {
    Network();
    // A marker for cell (20, 63) stands in the link where a unit's address would be, so it must be
    // recognised before anything follows it. The car wants (20, 60), which makes the distance 63 -
    // 60 = 3.
    westRamp->link[0] = reinterpret_cast<void*>(MakeMapExitMarker(20, 63));
    westRamp->link[1] = nullptr;
    auto* car = new CarDUnitClass(20, 17, 20, 60, kNoBusRoute, privateKind);
    EXPECT_EQ(3, car->DistanceFromUnit(westRamp));
    EXPECT_EQ(2, car->RampExit(westRamp)) << "on along the way that runs off the map";
    // North is now the nearer way, but slot 1 is null, so exit 0 must not be chosen even though it
    // points at the destination.
    car->destination[1] = 2;
    EXPECT_NE(0, car->RampExit(westRamp)) << "no way back north without a link there";
}

} // namespace
} // namespace cartest
