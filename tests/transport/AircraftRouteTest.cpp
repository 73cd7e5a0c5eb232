// Route lists of airports: what the reader makes of a file and every malformed one it refuses, where
// nodes land on a turned airport, the entry and capacity rules, check-in places, and the hand-over
// of aircraft when a node, a list or an aircraft goes.
#include "AircraftWorld.h"

#include "support/DatagenFolder.h"

#include <cstdio>
#include <filesystem>

namespace airtest {
namespace {

// Entry lane, runway, a check-in serving two berths, its check-out and the climb-out.
std::vector<Node> SmallRoute() {
    return {
        {600, 30, 100, {2, 0, 0}, 0, "LANE"},   {100, 30, 0, {3, 0, 0}, 0, "RUNWAYIN"},
        {20, 30, 0, {9, 4, 0}, 0, "RUNWAYOUT"}, {20, 50, 0, {5, 0, 0}, 0, "TRACK"},
        {40, 50, 0, {6, 7, 0}, 2, "CHECKIN"},   {40, 70, 0, {8, 0, 0}, 0, "BERTH"},
        {60, 70, 0, {8, 0, 0}, 0, "BERTH"},     {80, 50, 0, {0, 0, 0}, 5, "CHECKOUT"},
        {0, 30, 30, {0, 0, 0}, 0, "LANE"},
    };
}

TEST_F(AircraftTest, ReaderRefusesEveryMalformedListWithALogLine) {
    const std::string good = RouteText({SmallRoute()});
    auto replaceLine = [&](int line, const std::string& with) {
        std::string s = good;
        size_t at = 0;
        for (int i = 0; i < line; ++i)
            at = s.find('\n', at) + 1;
        const size_t end = s.find('\n', at);
        return s.replace(at, end - at, with);
    };
    auto lineAt = [&](int line) {
        size_t at = 0;
        for (int i = 0; i < line; ++i)
            at = good.find('\n', at) + 1;
        return good.substr(at, good.find('\n', at) - at);
    };
    auto swapLines = [&](int a, int b) {
        const std::string first = lineAt(a), second = lineAt(b);
        std::string s = good;
        size_t at = 0;
        for (int i = 0; i < a; ++i)
            at = s.find('\n', at) + 1;
        return s.replace(at, first.size() + 1 + second.size(), second + "\n" + first);
    };
    struct Case {
        const char* what;
        std::string text;
    } cases[] = {
        {"header cut short", "ZORVA DESCRIPTION 101"},
        {"count not a number", "ZORVA DESCRIPTION 101 TYPE: ROUTELIST\nabc 0 0\n"},
        {"offsets missing", "ZORVA DESCRIPTION 101 TYPE: ROUTELIST\n002"},
        {"cut inside a node line", good.substr(0, good.find("RUNWAYIN") - 6)},
        {"node lines missing", replaceLine(1, "020 00000 00000")},
        {"more nodes than the pool", replaceLine(1, "600 00000 00000")},
        {"node number 0", replaceLine(2, "000 00600 00030 00100 002 000 000 000 LANE")},
        {"node number past the count", replaceLine(2, "010 00600 00030 00100 002 000 000 000 LANE")},
        {"node number twice", replaceLine(3, "001 00100 00030 00000 003 000 000 000 RUNWAYIN")},
        {"check-out paired with a track", replaceLine(9, "008 00080 00050 00000 000 000 000 004 CHECKOUT")},
        {"negative check-in count", replaceLine(6, "005 00040 00050 00000 006 007 000 -01 CHECKIN")},
        {"coordinate off any map", replaceLine(2, "001 9e9 00030 00100 002 000 000 000 LANE")},
        {"coordinate not a number", replaceLine(2, "001 nan 00030 00100 002 000 000 000 LANE")},
        {"header line of four words", replaceLine(0, "ZORVA DESCRIPTION 101 ROUTELIST")},
        {"header line of six words", replaceLine(0, "ZORVA DESCRIPTION 101 TYPE: ROUTE LIST")},
        {"header and list line swapped", swapLines(0, 1)},
        {"list line after its first node", swapLines(1, 2)},
        {"two node lines run together",
         std::string(good).replace(good.find(lineAt(3)), lineAt(3).size() + 1, lineAt(3) + " ")},
        {"node line cut in two", replaceLine(3, "002 00100 00030 00000\n003 000 000 000 RUNWAYIN")},
    };
    for (const Case& c : cases) {
        std::remove("error.lst");
        RouteList list;
        EXPECT_FALSE(list.Parse(c.text, 0, 0, 80, 80, 0)) << c.what;
        EXPECT_EQ(0, list.routeCount) << c.what;
        EXPECT_EQ(nullptr, list.PickEntry(-1)) << c.what;
        EXPECT_EQ(RouteNodePool.capacity, RouteNodePool.freeCount) << c.what << ": nodes kept";
        EXPECT_NE(std::string::npos, Log().find("RouteList: ")) << c.what << ": refused without a word";
    }
    // A link or a pairing to no node of the list is none, and a keyword outside the table a node of
    // no kind: read, not refused.
    const Case lenient[] = {
        {"link past the count", replaceLine(2, "001 00600 00030 00100 010 000 000 000 LANE")},
        {"negative link", replaceLine(2, "001 00600 00030 00100 -02 000 000 000 LANE")},
        {"check-out paired past the count", replaceLine(9, "008 00080 00050 00000 000 000 000 012 CHECKOUT")},
        {"unknown node type", replaceLine(5, "004 00020 00050 00000 005 000 000 000 TRAK")},
    };
    for (const Case& c : lenient) {
        RouteList read;
        EXPECT_TRUE(read.Parse(c.text, 0, 0, 80, 80, 0)) << c.what << Log();
        EXPECT_EQ(1, read.routeCount) << c.what;
    }
    // The same file whole is read, and a first route of no nodes is an empty list, not a fault.
    RouteList list;
    EXPECT_TRUE(list.Parse(good, 0, 0, 80, 80, 0)) << Log();
    EXPECT_EQ(1, list.routeCount);
    RouteList empty;
    std::remove("error.lst");
    EXPECT_TRUE(empty.Parse("ZORVA DESCRIPTION 101 TYPE: ROUTELIST\n000 00000 00000\n", 0, 0, 80, 80, 0));
    EXPECT_EQ(0, empty.routeCount);
    EXPECT_EQ(nullptr, empty.PickEntry(-1));
    EXPECT_EQ(std::string::npos, Log().find("RouteList: "));
}

TEST_F(AircraftTest, GeneratedAirportListReadsAsOneCompleteRoute) {
    datatest::LinkedDataFolder data;
    RouteList list;
    ASSERT_TRUE(list.Load("airport", 1000, 2000, 80, 80, 0)) << data.Log();
    ASSERT_EQ(1, list.routeCount);
    EXPECT_EQ(3, list.SumCapacity(-1)) << "three berths";
    RouteNode** n = list.routes[0];
    EXPECT_EQ(kNodeLane, n[0]->type) << "the entry is the approach lane";
    EXPECT_EQ(kNodeRunwayIn, n[0]->links[0]->type);
    int lanesWithoutLinks = 0;
    for (int i = 0; i < list.counts[0]; ++i) {
        const RouteNode* r = n[i];
        lanesWithoutLinks += r->type == kNodeLane && !r->links[0];
        EXPECT_NE(kNodeNull, r->type) << "node " << i + 1 << " has an unknown keyword";
        EXPECT_GE(r->position[0], 1000) << "node " << i + 1 << " west of the list's origin";
        EXPECT_GE(r->position[1], 2000) << "node " << i + 1 << " north of the list's origin";
        if (r->type == kNodeCheckIn) {
            EXPECT_EQ(3, r->allowed);
        }
        if (r->type == kNodeCheckOut) {
            ASSERT_NE(nullptr, r->partner);
            EXPECT_EQ(kNodeCheckIn, r->partner->type);
        }
    }
    EXPECT_EQ(1, lanesWithoutLinks) << "one climb-out ends the route";
    EXPECT_EQ(n[0], list.PickEntry(-1));
    // A second read of a list that has routes changes nothing.
    EXPECT_FALSE(list.Load("airport", 0, 0, 80, 80, 0));
    EXPECT_EQ(1000 + 600, n[0]->position[0]);
    RouteList missing;
    EXPECT_FALSE(missing.Load("nowhere", 0, 0, 80, 80, 0));
    EXPECT_EQ(nullptr, missing.PickEntry(-1));
}

// The offset is added as the editor reads it (mirrored when negative), then the point turns with the
// airport inside its footprint, and the footprint's corner is added last.
TEST_F(AircraftTest, NodesTurnWithTheAirportAfterTheirOffset) {
    struct Case {
        int direction, ox;
        float x, y;
    } cases[] = {
        {0, 0, 110 + 10, 220 + 5},      {1, 0, 110 + 30 - 5, 220 + 10}, {2, 0, 110 + 40 - 10, 220 + 30 - 5},
        {3, 0, 110 + 5, 220 + 40 - 10}, {0, 4, 110 + 14, 220 + 5},      {0, -14, 110 + 4, 220 + 5},
    };
    for (const Case& c : cases) {
        char text[200];
        std::snprintf(
            text, sizeof text,
            "ZORVA DESCRIPTION 101 TYPE: ROUTELIST\n001 %05d 00000\n001 00010 00005 00007 000 000 000 "
            "000 BERTH\n000",
            c.ox);
        RouteList list;
        ASSERT_TRUE(list.Parse(text, 110, 220, 40, 30, c.direction)) << Log();
        const RouteNode* n = list.routes[0][0];
        EXPECT_EQ(c.x, n->position[0]) << "direction " << c.direction << " offset " << c.ox;
        EXPECT_EQ(c.y, n->position[1]) << "direction " << c.direction << " offset " << c.ox;
        EXPECT_EQ(7, n->position[2]);
    }
}

TEST_F(AircraftTest, EntryNeedsRoomBelowOneAndAFifthOfTheCapacityAndAFreeStart) {
    std::vector<Node> route = {{600, 30, 100, {2, 0, 0}, 0, "LANE"},
                               {100, 30, 0, {3, 0, 0}, 0, "RUNWAYIN"},
                               {20, 30, 0, {4, 0, 0}, 0, "RUNWAYOUT"},
                               {20, 50, 0, {5, 0, 0}, 0, "TRACK"}};
    for (int i = 0; i < 4; ++i)
        route.push_back({20 * i, 70, 0, {0, 0, 0}, 0, i % 2 ? "PASSENGER" : "BERTH"});
    route.push_back({0, 90, 0, {0, 0, 0}, 0, "TRACK"});
    route.push_back({0, 95, 0, {0, 0, 0}, 0, "TRACK"});
    RouteList list;
    ASSERT_TRUE(list.Parse(RouteText({SmallRoute(), route}), 0, 0, 80, 80, 0)) << Log();
    ASSERT_EQ(2, list.routeCount);
    EXPECT_EQ(4, list.capacities[1]);
    EXPECT_EQ(6, list.SumCapacity(-1));
    RouteNode** second = list.routes[1];
    auto* stand = reinterpret_cast<AirDUnitClass*>(&list); // stands for an aircraft; never touched
    auto hold = [&](std::initializer_list<int> nodes) {
        for (int i = 0; i < list.counts[1]; ++i)
            second[i]->holder = nullptr;
        for (int i : nodes)
            second[i]->holder = stand;
    };
    hold({4, 5, 6, 7});
    EXPECT_EQ(4, list.CountOccupied(1));
    EXPECT_EQ(second[0], list.PickEntry(1)) << "4 < 4.8";
    hold({4, 5, 6, 7, 8});
    EXPECT_EQ(nullptr, list.PickEntry(1)) << "5 is not below 4.8";
    hold({3});
    EXPECT_EQ(0, list.IsRouteFree(1)) << "the fourth node is one of the first four";
    EXPECT_EQ(nullptr, list.PickEntry(1));
    EXPECT_EQ(list.routes[0][0], list.PickEntry(-1)) << "the first route still has room";
    list.routes[0][0]->holder = stand;
    EXPECT_EQ(nullptr, list.PickEntry(-1)) << "a held first node is never picked";
    list.routes[0][0]->holder = nullptr;
    hold({});
    EXPECT_EQ(0, list.IsRouteFree(2));
    EXPECT_EQ(0, list.IsRouteFree(-1));
}

// Unflagged aircraft standing in for the arrivals, put straight onto the check-in.
TEST_F(AircraftTest, CheckInAdmitsItsCountUntilACheckOutGivesAPlaceBack) {
    RouteList list;
    ASSERT_TRUE(list.Parse(RouteText({{
                               {0, 0, 0, {2, 3, 4}, 2, "CHECKIN"},
                               {20, 0, 0, {5, 0, 0}, 0, "TRACK"},
                               {20, 20, 0, {5, 0, 0}, 0, "TRACK"},
                               {20, 40, 0, {5, 0, 0}, 0, "TRACK"},
                               {40, 0, 0, {6, 0, 0}, 1, "CHECKOUT"},
                               {60, 0, 0, {0, 0, 0}, 0, "TRACK"},
                           }}),
                           0, 0, 80, 80, 0))
        << Log();
    RouteNode** n = list.routes[0];
    RouteNode* checkIn = n[0];
    auto arrive = [&]() {
        auto* a = new AirDUnitClass(-200, 0, 0, nullptr, nullptr, 1);
        a->state = kAirTaxiing;
        return a;
    };
    AirDUnitClass* a1 = arrive();
    AirDUnitClass* a2 = arrive();
    AirDUnitClass* a3 = arrive();
    ASSERT_EQ(1, checkIn->Enter(a1, -10, 0, 0, 1, 1));
    EXPECT_EQ(1, checkIn->allowed);
    ASSERT_EQ(1, checkIn->Leave(a1, 0));
    ASSERT_EQ(1, checkIn->Enter(a2, -10, 0, 0, 1, 1));
    ASSERT_EQ(1, checkIn->Leave(a2, 0)) << "on to the second track";
    EXPECT_EQ(n[2], a2->currentNode);
    EXPECT_EQ(0, checkIn->allowed);
    EXPECT_EQ(0, checkIn->CanEnter(a3)) << "no place left";
    EXPECT_EQ(1, checkIn->CanEnter(nullptr)) << "though the node itself is free";
    ExpectRouteInvariants(list, "two checked in");
    // a1 on through the check-out: one place comes back and a3 gets in.
    a1->position[0] = 20, a1->position[1] = 0;
    ASSERT_EQ(1, n[1]->Leave(a1, 0));
    ASSERT_EQ(1, n[4]->Leave(a1, 0));
    EXPECT_EQ(1, checkIn->allowed);
    EXPECT_EQ(nullptr, a1->checkIn);
    ASSERT_EQ(1, checkIn->Enter(a3, -10, 0, 0, 1, 1));
    ExpectRouteInvariants(list, "a1 out, a3 in");
    // An aircraft that never checked in passes the check-out and gives nothing back.
    AirDUnitClass* stray = arrive();
    a1->LeaveRoute();
    ASSERT_EQ(1, n[4]->Enter(stray, 30, 0, 0, 1, 1));
    ASSERT_EQ(1, n[4]->Leave(stray, 0));
    EXPECT_EQ(0, checkIn->allowed);
    EXPECT_LE(checkIn->allowed, checkIn->places);
    ExpectRouteInvariants(list, "a stray through the check-out");
}

// The node an aircraft dies on lets go of it and gets its check-in place back, and the aircraft is not
// handed on to the next node; a list going with aircraft on it deletes them once, nodes last.
TEST_F(AircraftTest, DestructionNeverHandsADyingAircraftOnOrTouchesAFreedNode) {
    auto* list = new RouteList;
    ASSERT_TRUE(list->Parse(RouteText({SmallRoute()}), 0, 0, 80, 80, 0)) << Log();
    RouteNode** n = list->routes[0];
    auto* a = new AirDUnitClass(-200, 50, 0, nullptr, nullptr, 1);
    a->state = kAirTaxiing;
    ASSERT_EQ(1, n[4]->Enter(a, 20, 50, 0, 1, 1));
    ASSERT_EQ(1, n[4]->Leave(a, 0));
    ASSERT_EQ(n[5], a->currentNode) << "on its way to the first berth";
    EXPECT_EQ(1, n[4]->allowed);
    delete a;
    EXPECT_EQ(nullptr, n[5]->holder);
    EXPECT_EQ(nullptr, n[7]->holder) << "handed on while dying";
    EXPECT_EQ(2, n[4]->allowed) << "its check-in place was lost";
    // One taxiing to a track that would hand it on to the check-in: the check-in stays free and full.
    auto* t = new AirDUnitClass(-200, 50, 0, nullptr, nullptr, 1);
    t->state = kAirTaxiing;
    ASSERT_EQ(1, n[3]->Enter(t, 20, 40, 0, 1, 2));
    ASSERT_EQ(kNodeCheckIn, n[3]->links[0]->type);
    delete t;
    EXPECT_EQ(nullptr, n[3]->holder);
    EXPECT_EQ(nullptr, n[4]->holder) << "a dying aircraft was handed on";
    EXPECT_EQ(2, n[4]->allowed);

    // Aircraft on three nodes, one of them holding a check-in place, when the airport goes.
    AirDUnitClass* on[3];
    for (AirDUnitClass*& p : on) {
        p = new AirDUnitClass(-200, 50, 0, nullptr, nullptr, 1);
        p->state = kAirTaxiing;
    }
    ASSERT_EQ(1, n[4]->Enter(on[0], 20, 50, 0, 1, 1));
    ASSERT_EQ(1, n[4]->Leave(on[0], 0));
    ASSERT_EQ(1, n[4]->Enter(on[1], 20, 50, 0, 1, 1));
    on[2]->state = kAirFlying;
    ASSERT_EQ(1, n[0]->Enter(on[2], 900, 30, 100, 1, 3));
    ExpectRouteInvariants(*list, "before the airport goes");
    EXPECT_EQ(AirDUnitPool.capacity - 3, AirDUnitPool.freeCount);
    delete list;
    EXPECT_EQ(AirDUnitPool.capacity, AirDUnitPool.freeCount) << "aircraft outlived their airport";
    EXPECT_EQ(RouteNodePool.capacity, RouteNodePool.freeCount);

    // A lone node that goes while it holds an aircraft takes it along, once.
    auto* lone = new RouteNode;
    lone->Set(0, 0, 0, kNodeTrack);
    auto* b = new AirDUnitClass(-200, 0, 0, nullptr, nullptr, 1);
    ASSERT_EQ(1, lone->Enter(b, 10, 0, 0, 1, 3));
    delete lone;
    EXPECT_EQ(AirDUnitPool.capacity, AirDUnitPool.freeCount);
}

} // namespace
} // namespace airtest
