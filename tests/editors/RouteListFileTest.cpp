// Route list files of the route editor: what the writer makes of a graph (hand-written golden files),
// its checks and repairs, write -> read -> write, the malformed files the reader refuses, and the
// game's airports reading what the editor writes and the editor reading the generated airport.
#include "editors/route/RouteGraph.h"
#include "support/DatagenFolder.h"
#include "support/TempDir.h"
#include "transport/transit/AirRoute.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// Writes route graphs to list files, reads them back, and compares the bytes, the trace text and
// the resulting graph. A test builds a graph, hands Output or Load a relative path, and then
// checks the return value, the file and Traced, which Capture fills through the static TraceSink.
// BuildAirport gives several tests the same example, with kGolden as its expected text. Further
// tests hand the same texts to RouteList, the game's reader, so both sides are held to one format.
std::string Traced;

// Appends, so Traced holds all the text since the last clear and a test can search it for a
// phrase.
void Capture(const char* text) {
    Traced += text;
}

// A list opens with its node count, and a count of 000 ends the file. A node line holds its
// number, x, y, height, three link numbers, one last number and the keyword. The last number
// depends on the type: for CHECKIN 005 it is the berth count, 002; for CHECKOUT 007 it is the
// paired node, 005. Coordinates are cell * 20 plus the point inside, so the lane at cell -1 gives
// -20 + 10 = -10. The lane comes first and READYIN second, ahead of the runway the lane links to;
// the others follow in depth-first order.
const char* const kGolden = "ZORVA DESCRIPTION 101 TYPE: ROUTELIST\n"
                            "009 00000 00000\n"
                            "001 -0010 -0010 00100 003 000 000 000 LANE\n"
                            "002 00070 00030 00000 003 000 000 000 READYIN\n"
                            "003 00040 00019 00000 004 000 000 000 RUNWAYIN\n"
                            "004 00110 00010 00000 005 000 000 000 RUNWAYOUT\n"
                            "005 00110 00050 00000 006 008 000 002 CHECKIN\n"
                            "006 00090 00070 00000 007 000 000 000 BERTH\n"
                            "007 00110 00090 00000 002 000 000 005 CHECKOUT\n"
                            "008 00130 00070 00000 007 009 000 000 BERTH\n"
                            "009 00170 00050 00000 007 000 000 000 TRACK\n"
                            "002 00000 00000\n"
                            "001 00210 00210 00000 002 000 000 000 TRACK\n"
                            "002 00230 00210 00000 000 000 000 000 TRACK\n"
                            "000";

// Gives each test its own temporary folder and an empty graph, and routes the graph's trace text
// into Traced for as long as the test runs.
class RouteListFileTest : public ::testing::Test {
protected:
    // Traced is global and outlives a test, so it is cleared here or the searches could match an
    // earlier test's text.
    void SetUp() override {
        std::filesystem::create_directories(dir.path() / "description");
        Traced.clear();
        RouteGraph::TraceSink = Capture;
    }
    // The sink is static as well; left set, it would go on collecting text from graphs outside
    // this fixture.
    void TearDown() override { RouteGraph::TraceSink = nullptr; }

    // Expects room in the pool, as the new node is used without a null check. The type is set by
    // cell-independent pointer, so it also works when another node shares the cell.
    RouteGraphNode* Add(int32_t x, int32_t y, int32_t type) {
        RouteGraphNode* n = graph.AddNode(x, y);
        graph.SetType(n, type);
        return n;
    }
    // An airport route (the entry lane at a negative cell, a check-in serving two berths) and, made
    // later, a stray pair of tracks.
    void BuildAirport() {
        Add(-1, -1, kRouteLane)->z = 100;
        Add(2, 0, kRouteRunwayIn);
        // Moves the point off the centre (10, 10) to (0, 19), which the file shows as 40 and 19.
        // It proves that the offset is written and not just the cell's centre.
        graph.SetOffset(2, 0, 0, 19);
        Add(5, 0, kRouteRunwayOut);
        Add(3, 1, kRouteReadyIn);
        Add(5, 2, kRouteCheckIn);
        Add(4, 3, kRouteBerth);
        Add(6, 3, kRouteBerth);
        Add(5, 4, kRouteCheckOut);
        Add(8, 2, kRouteTrack);
        // Each row is from x, from y, to x, to y. The berth at (6, 3) gets its track before its
        // check-out, while the file lists the check-out first (007 009), so slot order and written
        // order differ here.
        const int links[][4] = {{-1, -1, 2, 0}, {2, 0, 5, 0}, {5, 0, 5, 2}, {5, 2, 4, 3}, {5, 2, 6, 3},
                                {4, 3, 5, 4},   {6, 3, 8, 2}, {6, 3, 5, 4}, {5, 4, 3, 1}, {3, 1, 2, 0},
                                {8, 2, 5, 4},   {5, 4, 5, 2}}; // the last pairs the check nodes
        for (const auto& l : links)
            graph.Link(l[0], l[1], l[2], l[3]);
        // Nothing joins these two to the airport, so the writer has to put them into a second list
        // of their own.
        Add(10, 10, kRouteTrack);
        Add(11, 10, kRouteTrack);
        graph.Link(10, 10, 11, 10);
    }

    TempDir dir;
    RouteGraph graph{nullptr};
};

TEST_F(RouteListFileTest, WriterMatchesTheHandWrittenFile) {
    BuildAirport();
    // With 0 as the last argument an incomplete list is reported in the trace but still written,
    // and the result is 1.
    ASSERT_EQ(1, graph.Output("description\\airport.rut", 0, 0, 0)) << Traced;
    EXPECT_EQ(kGolden, dir.Read("description/airport.rut"));
    EXPECT_NE(std::string::npos, Traced.find("(9 nodes)\n  find 2 BERTH.\n")) << Traced;
    // The stray tracks form a list without a READYIN node, which is what makes it incomplete.
    EXPECT_NE(std::string::npos, Traced.find("(2 nodes)\n  Lack READYIN node.\n")) << Traced;
    EXPECT_NE(std::string::npos, Traced.find("Output Complete\n")) << Traced;
    EXPECT_EQ(11u, graph.Count()) << "without repair nothing is removed";

    // The origin is added to every cell.
    RouteGraph one(nullptr);
    // With the origin (2, 1) the cell (0, -1) becomes (2, 0), hence x = 2 * 20 + 10 = 50 and y = 0
    // * 20 + 10 = 10. AddNode alone gives a track, as the keyword shows.
    one.AddNode(0, -1);
    ASSERT_EQ(1, one.Output("description\\one.rut", 2, 1, 0));
    EXPECT_EQ("ZORVA DESCRIPTION 101 TYPE: ROUTELIST\n001 00000 00000\n"
              "001 00050 00010 00000 000 000 000 000 TRACK\n000",
              dir.Read("description/one.rut"));
    RouteGraph empty(nullptr);
    // A graph with no nodes still makes a well-formed file: the header line and the closing 000.
    ASSERT_EQ(1, empty.Output("description\\empty.rut", 0, 0, 0));
    EXPECT_EQ("ZORVA DESCRIPTION 101 TYPE: ROUTELIST\n000", dir.Read("description/empty.rut"));
}

TEST_F(RouteListFileTest, LinksAreWrittenByTheirTargetsType) {
    // Slots: a passenger stand, a track, a berth, as placed; the file wants berth, track, passenger.
    RouteGraphNode* a = Add(0, 0, kRouteTrack);
    Add(1, 0, kRoutePassenger);
    Add(2, 0, kRouteTrack);
    Add(3, 0, kRouteBerth);
    for (int x = 1; x <= 3; ++x)
        graph.Link(0, 0, x, 0);
    // All three slots must be taken, or the order in the file would prove nothing.
    ASSERT_NE(nullptr, a->links[2]);
    ASSERT_EQ(1, graph.Output("description\\order.rut", 0, 0, 0));
    const std::string text = dir.Read("description/order.rut");
    // The passenger stand is 002, the track 003 and the berth 004, as in the slots. The line reads
    // 004 003 002, so the links were sorted by the target's type and not by number.
    EXPECT_NE(std::string::npos, text.find("001 00010 00010 00000 004 003 002 000 TRACK\n")) << text;
}

TEST_F(RouteListFileTest, WriteReadWriteIsIdenticalAndKeepsEveryNode) {
    BuildAirport();
    ASSERT_EQ(1, graph.Output("description\\a.rut", 0, 0, 0));
    ASSERT_EQ(1, graph.Load("description\\a.rut"));
    // The graph was not empty before the load. Eleven and not twenty-two shows that Load replaces
    // the nodes instead of adding to them.
    ASSERT_EQ(11u, graph.Count());
    // Cells, points, height, types, links and the pairing come back.
    RouteGraphNode* lane = graph.Find(-1, -1);
    ASSERT_NE(nullptr, lane);
    // The file says -10, which must come back as cell -1 with 10 inside, since -1 * 20 + 10 = -10.
    // A division that rounds toward zero would give cell 0 and -10 inside.
    EXPECT_EQ(10, lane->subX);
    EXPECT_EQ(10, lane->subY);
    EXPECT_EQ(100, lane->z);
    EXPECT_EQ(kRouteLane, lane->type);
    EXPECT_EQ(graph.Find(2, 0), lane->links[0]);
    EXPECT_EQ(19, graph.Find(2, 0)->subY);
    EXPECT_EQ(0, graph.Find(2, 0)->subX);
    EXPECT_EQ(graph.Find(5, 2), graph.Find(5, 4)->partner);
    // The last number of a check-in's line is 002, which is also a valid node number; it must be
    // read as a berth count.
    EXPECT_EQ(nullptr, graph.Find(5, 2)->partner) << "a check-in's count is no node";
    // Reading may change the order in which nodes were created, so the second file must match the
    // first in numbering as well as in content.
    ASSERT_EQ(1, graph.Output("description\\b.rut", 0, 0, 0));
    EXPECT_EQ(dir.Read("description/a.rut"), dir.Read("description/b.rut"));
    EXPECT_EQ(kGolden, dir.Read("description/b.rut"));
}

TEST_F(RouteListFileTest, RepairRemovesIncompleteListsAndConvertsUnpairedCheckNodes) {
    BuildAirport();
    Add(9, 0, kRouteCheckIn); // in the complete list, with no check-out
    // The link from the track at (8, 2) draws the new check-in into the airport's list, which
    // grows to ten nodes.
    graph.Link(8, 2, 9, 0);

    // Check only: nothing written, 0 for the incomplete list, the graph as it was but the counts.
    graph.Find(5, 2)->berths = 0;
    EXPECT_EQ(0, graph.Output("description\\check.rut", 0, 0, RouteGraph::kCheckOnly));
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "description/check.rut"));
    EXPECT_EQ(12u, graph.Count());
    EXPECT_EQ(2, graph.Find(5, 2)->berths);
    // The unpaired check-in is converted only under kRepair; a check leaves its type alone.
    EXPECT_EQ(kRouteCheckIn, graph.Find(9, 0)->type);

    Traced.clear();
    // The same incomplete graph now gives 1, because the repair deals with the stray list before
    // the result is settled.
    ASSERT_EQ(1, graph.Output("description\\fixed.rut", 0, 0, RouteGraph::kRepair));
    EXPECT_NE(std::string::npos, Traced.find(" Convert 1 node\n")) << Traced;
    EXPECT_NE(std::string::npos, Traced.find(" Remove 2 node\n")) << Traced;
    // Twelve nodes less the two stray tracks. The converted check-in stays as a track and keeps
    // its place in the list.
    EXPECT_EQ(10u, graph.Count());
    EXPECT_FALSE(graph.Exists(10, 10));
    EXPECT_EQ(kRouteTrack, graph.Find(9, 0)->type);
    const std::string text = dir.Read("description/fixed.rut");
    EXPECT_EQ(std::string::npos, text.find("\n002 00000 00000\n")) << "the stray list is gone";
    // The repair changed the graph in memory and not just the file, so checking the same graph
    // again succeeds.
    EXPECT_EQ(1, graph.Output("description\\fixed.rut", 0, 0, RouteGraph::kCheckOnly)) << "complete now";

    // A complete graph checks as complete.
    RouteGraph complete(nullptr);
    // A fresh graph loaded from the file shows that what was written is complete by itself.
    ASSERT_EQ(1, complete.Load("description\\fixed.rut"));
    EXPECT_EQ(1, complete.Output("description\\x.rut", 0, 0, RouteGraph::kCheckOnly));
}

TEST_F(RouteListFileTest, AFileThatCannotBeWrittenIsLoggedAndChangesNothing) {
    BuildAirport();
    // A plain file takes the folder's name, so no file can be opened beneath it.
    dir.Write("blocked", "a file where a folder should be");
    EXPECT_EQ(0, graph.Output("blocked\\a.rut", 0, 0, RouteGraph::kRepair));
    EXPECT_NE(std::string::npos, Traced.find(" Can't open blocked\\a.rut.\n")) << Traced;
    // A repair would have removed the two stray tracks and left nine, so eleven shows that a
    // failed open leaves the graph unrepaired.
    EXPECT_EQ(11u, graph.Count()) << "nothing repaired";
}

// Each file is refused whole: a log line, and an empty graph.
TEST_F(RouteListFileTest, ReaderRefusesEveryMalformedFileWithALogLine) {
    const std::string head = "ZORVA DESCRIPTION 101 TYPE: ROUTELIST\n";
    // Two valid lines. Several cases keep only the first, cut after its line break, and put one
    // faulty line after it, so that a single thing is wrong.
    const std::string nodes = "001 00010 00010 00000 002 000 000 000 LANE\n"
                              "002 00030 00010 00000 000 000 000 000 TRACK\n";
    // Builds lists * each nodes, every list numbered from 1 again. The widths in the format are
    // minimums, so node 1001 is simply written with four digits.
    auto many = [&](int lists, int each) {
        std::string s = head;
        char line[96];
        for (int l = 0; l < lists; ++l) {
            std::snprintf(line, sizeof line, "%03d 00000 00000\n", each);
            s += line;
            for (int i = 1; i <= each; ++i) {
                std::snprintf(line, sizeof line, "%03d %05d 00010 00000 000 000 000 000 TRACK\n", i, i * 20);
                s += line;
            }
        }
        return s + "000";
    };
    // The last two cases differ in what must be counted: 1001 nodes exceed the pool in one list,
    // while two lists of 600 each fit alone and only their sum, 1200, does not.
    struct Case {
        const char* what;
        std::string text;
    } cases[] = {
        {"header cut short", "ZORVA DESCRIPTION"},
        {"count not a number", head + "two 00000 00000\n" + nodes + "000"},
        {"node lines missing", head + "005 00000 00000\n" + nodes + "000"},
        {"check-out paired with a lane", head + "002 00000 00000\n" + nodes.substr(0, nodes.find('\n') + 1) +
                                             "002 00030 00010 00000 000 000 000 001 CHECKOUT\n000"},
        {"negative berth count", head + "002 00000 00000\n" + nodes.substr(0, nodes.find('\n') + 1) +
                                     "002 00030 00010 00000 000 000 000 -02 CHECKIN\n000"},
        {"node number twice", head + "002 00000 00000\n" + nodes.substr(0, nodes.find('\n') + 1) +
                                  "001 00030 00010 00000 000 000 000 000 TRACK\n000"},
        {"coordinate not a number",
         head + "001 00000 00000\n001 x0010 00010 00000 000 000 000 000 TRACK\n000"},
        {"one list past the pool", many(1, 1001)},
        {"two lists past the pool", many(2, 600)},
    };
    for (const Case& c : cases) {
        dir.Write("description/bad.rut", c.text);
        // The log is removed before each case, so that the line looked for below cannot stem from
        // an earlier one.
        std::remove("error.lst");
        Traced.clear();
        // A node is put in first; otherwise the count of zero after the refusal could just mean
        // that the graph was empty all along.
        graph.AddNode(0, 0);
        EXPECT_EQ(0, graph.Load("description\\bad.rut")) << c.what;
        EXPECT_EQ(0u, graph.Count()) << c.what;
        EXPECT_NE(std::string::npos, Traced.find("refused")) << c.what << ": " << Traced;
        EXPECT_NE(std::string::npos, dir.Log().find("RouteGraph: ")) << c.what;
        RouteList game;
        // The game's reader gets the same text, since a file refused by the editor but taken by
        // the game would go unnoticed until play.
        EXPECT_FALSE(game.Parse(c.text, 0, 0, 80, 80, 0))
            << c.what << ": the game takes what the editor refuses";
    }
    // A thousand nodes fill the pool exactly and are read.
    dir.Write("description/full.rut", many(2, 500));
    // The boundary from the other side: 2 * 500 is exactly the capacity and must not be refused.
    EXPECT_EQ(1, graph.Load("description\\full.rut")) << Traced;
    EXPECT_EQ(1000u, graph.Count());
    // A missing file leaves an empty graph and no word.
    Traced.clear();
    // A failed open returns 0 like a refusal and drops the thousand nodes loaded before.
    EXPECT_EQ(0, graph.Load("description\\nowhere.rut"));
    EXPECT_EQ(0u, graph.Count());
}

// Written by hand from the file layout: a link or a pairing to no node of the list is none, and a
// keyword outside the table is a track for the editor; the editor and the game both read the file.
TEST_F(RouteListFileTest, LinksToNoNodeAndUnknownKeywordsAreReadNotRefused) {
    // The list has three nodes, so link 007, link -01 and pairing 009 all point outside 1 to 3.
    // The good links beside them, 002 and 003, must still be read.
    const std::string text = "ZORVA DESCRIPTION 101 TYPE: ROUTELIST\n"
                             "003 00000 00000\n"
                             "001 00010 00010 00000 002 007 000 000 LANE\n"
                             "002 00030 00010 00000 003 -01 000 000 RUNWAY\n"
                             "003 00050 00010 00000 000 000 000 009 CHECKOUT\n"
                             "000";
    dir.Write("description/odd.rut", text);
    ASSERT_EQ(1, graph.Load("description\\odd.rut")) << Traced << dir.Log();
    ASSERT_EQ(3u, graph.Count());
    RouteGraphNode* lane = graph.Find(0, 0);
    RouteGraphNode* runway = graph.Find(1, 0);
    RouteGraphNode* out = graph.Find(2, 0);
    ASSERT_TRUE(lane && runway && out);
    EXPECT_EQ(runway, lane->links[0]);
    EXPECT_EQ(nullptr, lane->links[1]) << "node 7 of three is none";
    EXPECT_EQ(kRouteTrack, runway->type) << "RUNWAY is no keyword: a track";
    EXPECT_EQ(out, runway->links[0]);
    EXPECT_EQ(nullptr, runway->links[1]);
    EXPECT_EQ(kRouteCheckOut, out->type);
    EXPECT_EQ(nullptr, out->partner) << "paired with node 9 of three: none";
    RouteList game;
    EXPECT_TRUE(game.Parse(text, 0, 0, 80, 80, 0)) << dir.Log();
    // The game counts this as a route although it has neither a READYIN nor a BERTH node: reading
    // the list does not demand that it be complete.
    EXPECT_EQ(1, game.routeCount);
}

TEST_F(RouteListFileTest, GeneratedAirportReadsWithAnEmptyLogInTheEditorAndTheGame) {
    datatest::LinkedDataFolder data;
    ASSERT_EQ(1, graph.Load("description\\airport.rut"));
    // Looked at before Output is called, because the check writes to the trace even when all is
    // well.
    EXPECT_EQ("", Traced);
    EXPECT_EQ("", data.Log());
    EXPECT_EQ(14u, graph.Count());
    // The result 1 means that the generated airport is complete as it stands and needs no repair.
    EXPECT_EQ(1, graph.Output("Temp\\check.rut", 0, 0, RouteGraph::kCheckOnly)) << Traced;
    EXPECT_NE(std::string::npos, Traced.find("find 3 BERTH")) << Traced;

    RouteList game;
    ASSERT_TRUE(game.Load("airport", 0, 0, 80, 80, 0));
    EXPECT_EQ("", data.Log());
    EXPECT_EQ(1, game.routeCount);
}

TEST_F(RouteListFileTest, TheGameReadsWhatTheEditorWrites) {
    BuildAirport();
    // The repair drops the stray pair, which leaves one route of nine nodes for the game to find.
    ASSERT_EQ(1, graph.Output("description\\mine.rut", 0, 0, RouteGraph::kRepair));
    RouteList game;
    ASSERT_TRUE(game.Parse(dir.Read("description/mine.rut"), 1000, 1000, 80, 80, 0)) << dir.Log();
    ASSERT_EQ(1, game.routeCount);
    ASSERT_EQ(9, game.counts[0]);
    // The array follows the file's numbering less one: n[4] is node 005, the check-in, and n[6] is
    // node 007, its check-out.
    RouteNode** n = game.routes[0];
    EXPECT_EQ(kNodeLane, n[0]->type);
    EXPECT_EQ(kNodeReadyIn, n[1]->type);
    EXPECT_EQ(kNodeRunwayIn, n[2]->type);
    EXPECT_EQ(kNodeRunwayOut, n[3]->type);
    // The world origin is added to the file's coordinate: 1000 - 10 = 990.
    EXPECT_EQ(990, n[0]->position[0]) << "the entry lane west of the footprint";
    EXPECT_EQ(kNodeCheckIn, n[4]->type);
    EXPECT_EQ(2, n[4]->places);
    EXPECT_EQ(n[4], n[6]->partner);
    // The sum is 2 for the airport's two berths, matching the check-in's places.
    EXPECT_EQ(2, game.SumCapacity(-1));
    EXPECT_EQ(n[0], game.PickEntry(-1));
}

} // namespace

namespace {

// Run by the window test after the route editor saved "airport" in a copy of the data folder: the
// game's airport reader takes that file as one complete route.
TEST(SavedRoute, TheRouteSavedInTheEditorWindowLoadsInTheGamesAirport) {
    const char* folder = std::getenv("ZV_SAVED_ROUTE_DATA");
    // Without the variable there is no saved file to read, so an ordinary run skips the test.
    if (folder == nullptr)
        GTEST_SKIP() << "run by tests/e2e/route_editor_window.sh";
    // The working folder belongs to the whole process, so it is remembered here and set back at
    // the end for the tests that follow.
    const std::filesystem::path back = std::filesystem::current_path();
    std::filesystem::current_path(folder);
    // Clears an older log, so that the file's absence at the end speaks for this load alone.
    std::remove("error.lst");
    {
        // The inner block destroys the list before the log is checked, so anything logged by its
        // destruction would be seen too.
        RouteList list;
        EXPECT_TRUE(list.Load("airport", 1000, 1000, 80, 80, 0));
        ASSERT_EQ(1, list.routeCount);
        RouteNode** n = list.routes[0];
        EXPECT_EQ(kNodeLane, n[0]->type);
        EXPECT_EQ(kNodeReadyIn, n[1]->type);
        EXPECT_EQ(kNodeRunwayIn, n[2]->type);
        EXPECT_EQ(kNodeRunwayOut, n[3]->type);
        EXPECT_EQ(1, list.SumCapacity(-1)) << "one berth";
        EXPECT_EQ(n[0], list.PickEntry(-1));
        int checkIns = 0;
        // The middle of the route may be drawn in different ways, so check nodes are searched for
        // by type instead of expected at fixed places.
        for (int i = 0; i < list.counts[0]; ++i)
            if (n[i]->type == kNodeCheckIn) {
                ++checkIns;
                EXPECT_EQ(1, n[i]->places);
            } else if (n[i]->type == kNodeCheckOut) {
                ASSERT_NE(nullptr, n[i]->partner);
                EXPECT_EQ(kNodeCheckIn, n[i]->partner->type);
            }
        EXPECT_EQ(1, checkIns);
    }
    EXPECT_FALSE(std::filesystem::exists("error.lst")) << "the game logged a word about the file";
    std::filesystem::current_path(back);
}

} // namespace
