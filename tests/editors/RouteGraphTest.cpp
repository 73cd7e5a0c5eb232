// The route editor's node graph: linking and pairing, removal, moving, normalising, what a node
// reaches, the pool's bound, and the pairing a node loses when its type changes.
#include "editors/route/RouteGraph.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Drives the route editor's node graph through its cell-based calls and checks what the nodes hold
// afterwards. Each test starts from an empty graph, places nodes, joins them through Link or by
// writing their slots, and reads links, partners and cells back through the pointers it kept. Two
// kinds of join are kept apart throughout: directed links, at most three to a node, and the
// pairing that a check-out holds to its check-in.
class RouteGraphTest : public ::testing::Test {
protected:
    RouteGraph graph{nullptr};

    // When the pool is full the null from AddNode is passed on, so no type is set on a missing
    // node.
    RouteGraphNode* Add(int32_t x, int32_t y, int32_t type = kRouteTrack) {
        RouteGraphNode* n = graph.AddNode(x, y);
        if (n != nullptr)
            graph.SetType(n, type);
        return n;
    }
    // Counts the filled slots wherever they are, because an undone link can leave an empty slot
    // between two used ones.
    static int Links(const RouteGraphNode* n) {
        int count = 0;
        for (const RouteGraphNode* l : n->links)
            count += l != nullptr;
        return count;
    }
    static bool LinksTo(const RouteGraphNode* a, const RouteGraphNode* b) {
        for (const RouteGraphNode* l : a->links)
            if (l == b)
                return true;
        return false;
    }
};

TEST_F(RouteGraphTest, LinkingTwiceUndoesAndTheReverseIsItsOwnLink) {
    RouteGraphNode* a = Add(0, 0);
    RouteGraphNode* b = Add(3, 0);
    graph.Link(0, 0, 3, 0);
    EXPECT_TRUE(LinksTo(a, b));
    EXPECT_FALSE(LinksTo(b, a)) << "links are directed";
    graph.Link(0, 0, 3, 0);
    EXPECT_EQ(0, Links(a)) << "the second drag undoes the link";
    graph.Link(3, 0, 0, 0);
    EXPECT_TRUE(LinksTo(b, a));
    EXPECT_EQ(0, Links(a));

    // From or to an empty cell, or to itself: nothing.
    graph.Link(0, 0, 9, 9);
    graph.Link(9, 9, 0, 0);
    graph.Link(0, 0, 0, 0);
    EXPECT_EQ(0, Links(a));
    // The link from b to a made earlier must survive the three calls that do nothing.
    EXPECT_EQ(1, Links(b));
}

TEST_F(RouteGraphTest, AFourthLinkIsIgnoredAndAFreedSlotIsReused) {
    RouteGraphNode* a = Add(0, 0);
    RouteGraphNode* t[4] = {Add(1, 0), Add(2, 0), Add(3, 0), Add(4, 0)};
    for (int i = 0; i < 4; ++i)
        graph.Link(0, 0, i + 1, 0);
    EXPECT_EQ(t[0], a->links[0]);
    EXPECT_EQ(t[1], a->links[1]);
    EXPECT_EQ(t[2], a->links[2]);
    // All three slots are taken, so the link to cell 4 is dropped and pushes none of the older
    // ones out.
    EXPECT_FALSE(LinksTo(a, t[3]));
    graph.Link(0, 0, 2, 0); // undone: slot 1 empties
    // The slots now hold t[0], nothing, t[2]. The new target lands at index 1, so a slot's index
    // says nothing about the age of its link.
    graph.Link(0, 0, 4, 0);
    EXPECT_EQ(t[3], a->links[1]) << "the first empty slot";
}

TEST_F(RouteGraphTest, CheckNodesArePairedNotLinkedAndASecondCheckoutTakesThePairing) {
    RouteGraphNode* in = Add(0, 0, kRouteCheckIn);
    RouteGraphNode* out1 = Add(5, 0, kRouteCheckOut);
    RouteGraphNode* out2 = Add(5, 5, kRouteCheckOut);
    graph.Link(0, 0, 5, 0);
    // The pairing is stored on the check-out even when the drag starts at the check-in; from the
    // check-in's side it is looked up with FindCheckout.
    EXPECT_EQ(in, out1->partner);
    EXPECT_EQ(0, Links(in));
    EXPECT_EQ(0, Links(out1));
    EXPECT_EQ(out1, graph.FindCheckout(in));
    int32_t dx = 0, dy = 0;
    EXPECT_EQ(1, graph.GetPartnerOffset(0, 0, &dx, &dy));
    // A cell is 20 units wide, so five cells apart give 5 * 20 = 100. Asked from the check-out,
    // the same distance comes back negative.
    EXPECT_EQ(100, dx);
    EXPECT_EQ(0, dy);
    EXPECT_EQ(1, graph.GetPartnerOffset(5, 0, &dx, &dy));
    EXPECT_EQ(-100, dx);

    graph.Link(5, 5, 0, 0); // the other order
    EXPECT_EQ(in, out2->partner);
    EXPECT_EQ(nullptr, out1->partner) << "a check-in serves one check-out";
    EXPECT_EQ(out2, graph.FindCheckout(in));
    graph.Link(0, 0, 5, 5);
    EXPECT_EQ(nullptr, out2->partner) << "pairing again undoes it";
    EXPECT_EQ(nullptr, graph.FindCheckout(in));
    EXPECT_EQ(0, graph.GetPartnerOffset(0, 0, &dx, &dy));
    // dx still held -100 from the last successful call, so a call that finds no partner has to
    // write zero itself.
    EXPECT_EQ(0, dx);
    EXPECT_EQ(nullptr, graph.FindCheckout(out1)) << "no check-in";
}

TEST_F(RouteGraphTest, RemovingANodeClearsEveryLinkAndPartnerToIt) {
    RouteGraphNode* in = Add(0, 0, kRouteCheckIn);
    RouteGraphNode* out = Add(4, 0, kRouteCheckOut);
    RouteGraphNode* a = Add(1, 1);
    RouteGraphNode* b = Add(2, 2);
    graph.Link(4, 0, 0, 0);
    graph.Link(1, 1, 0, 0);
    graph.Link(2, 2, 1, 1);
    // Node b now has a in slot 0 and the check-in in slot 1, so the removal must empty one slot
    // and leave the other in place.
    graph.Link(2, 2, 0, 0);
    graph.RemoveNode(in);
    EXPECT_EQ(nullptr, out->partner);
    EXPECT_EQ(0, Links(a));
    EXPECT_EQ(a, b->links[0]);
    EXPECT_EQ(nullptr, b->links[1]);
    EXPECT_FALSE(graph.Exists(0, 0));
    EXPECT_EQ(3u, graph.Count());
    // A pointer that is no node of the graph (a stale or foreign one) changes nothing.
    RouteGraphNode stranger;
    graph.RemoveNode(&stranger);
    graph.RemoveNode(in);
    EXPECT_EQ(3u, graph.Count());
    // Elements come back last-freed-first.
    EXPECT_EQ(in, graph.AddNode(7, 7));
}

TEST_F(RouteGraphTest, FindGivesTheNewestNodeOfACellAndMovingCarriesIt) {
    RouteGraphNode* a = Add(0, 0);
    RouteGraphNode* b = Add(2, 1);
    graph.MoveNode(2, 1, -2, -1); // onto a
    EXPECT_EQ(b, graph.Find(0, 0)) << "the most recently created";
    // Both nodes share the cell here; the move takes the one Find would give, b, and leaves a
    // behind.
    graph.MoveNode(0, 0, 1, 0);
    EXPECT_EQ(a, graph.Find(0, 0));
    EXPECT_EQ(b, graph.Find(1, 0));
    graph.MoveNode(8, 8, 1, 1); // nobody there
    graph.SetOffset(1, 0, 19, 0);
    int32_t wx = 0, wy = 0;
    EXPECT_EQ(1, graph.GetNodePoint(1, 0, &wx, &wy));
    // One cell across and 19 units inside it: 1 * 20 + 19 = 39.
    EXPECT_EQ(39, wx);
    EXPECT_EQ(0, wy);
    EXPECT_EQ(0, graph.GetNodePoint(5, 5, &wx, &wy));
    // The 39 of the call before must not linger when the cell is empty.
    EXPECT_EQ(0, wx);
    EXPECT_EQ(0, wy);
}

TEST_F(RouteGraphTest, NormaliseBringsTheSmallestCellsToZero) {
    Add(-3, 4);
    Add(2, -7);
    Add(0, 0);
    // Each axis is shifted by its own minimum, here from two different nodes: x by 3 because of
    // -3, y by 7 because of -7. So (0, 0) becomes (3, 7).
    graph.Normalize();
    std::vector<RouteGraphNode*> n = graph.Nodes();
    ASSERT_EQ(3u, n.size());
    EXPECT_EQ(0, n[0]->x);
    EXPECT_EQ(11, n[0]->y);
    EXPECT_EQ(5, n[1]->x);
    EXPECT_EQ(0, n[1]->y);
    EXPECT_EQ(3, n[2]->x);
    EXPECT_EQ(7, n[2]->y);
    EXPECT_EQ(10, n[2]->subX) << "the point inside the cell stays";
}

TEST_F(RouteGraphTest, ReachFollowsTheLinksDepthFirstAndStopsAtTheStop) {
    // in -> b1 -> out -> b3, in -> t -> b2 -> in (a cycle), t -> out
    RouteGraphNode* in = Add(0, 0, kRouteCheckIn);
    RouteGraphNode* b1 = Add(1, 0, kRouteBerth);
    RouteGraphNode* out = Add(2, 0, kRouteCheckOut);
    RouteGraphNode* b3 = Add(3, 0, kRouteBerth);
    RouteGraphNode* t = Add(0, 1);
    RouteGraphNode* b2 = Add(1, 1, kRouteBerth);
    // The order of the slots decides the order of the walk: everything behind b1 is listed before
    // t.
    in->links[0] = b1;
    in->links[1] = t;
    b1->links[0] = out;
    out->links[0] = b3;
    t->links[0] = b2;
    t->links[1] = out;
    b2->links[0] = in;
    std::vector<RouteGraphNode*> list;
    RouteGraph::CollectReachable(list, in);
    EXPECT_EQ((std::vector<RouteGraphNode*>{in, b1, out, b3, t, b2}), list);
    // The list goes in already filled. It contains b2, so nothing is added; the same test for
    // known nodes ends the cycle through in.
    RouteGraph::CollectReachable(list, b2);
    EXPECT_EQ(6u, list.size()) << "nothing twice";
    // b1 and b2 are counted. The walk arrives at out but does not go on through it.
    EXPECT_EQ(2, RouteGraph::CountReachable(in, out, kRouteBerth)) << "b3 lies behind the stop";
    EXPECT_EQ(3, RouteGraph::CountReachable(in, nullptr, kRouteBerth));
    EXPECT_EQ(2, RouteGraph::CountReachable(b1, nullptr, kRouteBerth)) << "from counts when it has the type";
    // The stop is not counted itself, though b3 is a berth; the one counted is b1.
    EXPECT_EQ(1, RouteGraph::CountReachable(b1, b3, kRouteBerth));
    // Starting on the stop ends the walk at once, so b3 is not reached.
    EXPECT_EQ(0, RouteGraph::CountReachable(out, out, kRouteBerth));
}

TEST_F(RouteGraphTest, ThePoolHoldsAThousandNodes) {
    // Forty to a row gives each node its own cell, the last being (39, 24). The cell (-1, -1) is
    // therefore free, and the add below fails only for want of room.
    for (uint32_t i = 0; i < RouteGraph::kCapacity; ++i)
        ASSERT_NE(nullptr, graph.AddNode(static_cast<int32_t>(i % 40), static_cast<int32_t>(i / 40)));
    EXPECT_EQ(nullptr, graph.AddNode(-1, -1));
    EXPECT_FALSE(graph.Exists(-1, -1));
    EXPECT_EQ(1000u, graph.Count());
    graph.Reset();
    EXPECT_EQ(0u, graph.Count());
}

TEST_F(RouteGraphTest, ARetypedCheckNodeLosesItsPairingNotTakesACountForANode) {
    RouteGraphNode* in = Add(0, 0, kRouteCheckIn);
    RouteGraphNode* out = Add(3, 0, kRouteCheckOut);
    graph.Link(3, 0, 0, 0);
    in->berths = 4; // as an output found it
    // The node panel writes the type in place; the graph then mends the pairing.
    in->type = kRouteCheckOut;
    // The old type has to be passed in, because the node already holds the new one.
    graph.TypeChanged(in, kRouteCheckIn);
    EXPECT_EQ(nullptr, in->partner) << "the berth count is no check-in";
    EXPECT_EQ(0, in->berths);
    EXPECT_EQ(nullptr, out->partner) << "its check-out no longer names a node that is no check-in";
    int32_t dx, dy;
    EXPECT_EQ(0, graph.GetPartnerOffset(0, 0, &dx, &dy));
    EXPECT_EQ(0, graph.GetPartnerOffset(3, 0, &dx, &dy));
    graph.SetType(out, kRouteTrack);
    graph.SetType(out, kRouteCheckOut);
    EXPECT_EQ(nullptr, out->partner);
}

} // namespace
