// Route lists written in the test, the aircraft on them, and the invariants every step must keep:
// a node's holder has that node as its current node and the other way round, and a check-in's free
// places plus the aircraft holding one of its places make up its places in all, never below 0.
#pragma once

#include "support/PixelsTestSupport.h"

#include "transport/transit/AirRoute.h"
#include "transport/vehicles/AirDUnitClass.h"
#include "transport/vehicles/MotionConstants.h"
#include "world/mapview/MapView.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace airtest {

struct Node {
    int x, y, z;
    int links[3];
    int extra;
    const char* keyword;
};

// The file's text as the route editor writes it: one route per list of nodes.
inline std::string RouteText(const std::vector<std::vector<Node>>& routes) {
    std::string s = "ZORVA DESCRIPTION 101 TYPE: ROUTELIST\n";
    char line[160];
    for (const auto& r : routes) {
        std::snprintf(line, sizeof line, "%03d %05d %05d\n", static_cast<int>(r.size()), 0, 0);
        s += line;
        for (size_t i = 0; i < r.size(); ++i) {
            const Node& n = r[i];
            std::snprintf(line, sizeof line, "%03d %05d %05d %05d %03d %03d %03d %03d %s\n",
                          static_cast<int>(i + 1), n.x, n.y, n.z, n.links[0], n.links[1], n.links[2], n.extra,
                          n.keyword);
            s += line;
        }
    }
    return s + "000";
}

inline std::vector<AirDUnitClass*> Aircraft() {
    std::vector<AirDUnitClass*> v;
    for (void* p = AirDUnitPool.First(); p; p = AirDUnitPool.Next())
        v.push_back(static_cast<AirDUnitClass*>(p));
    return v;
}

inline void ExpectRouteInvariants(const RouteList& list, const std::string& when) {
    const std::vector<AirDUnitClass*> planes = Aircraft();
    for (AirDUnitClass* a : planes) {
        if (a->currentNode) {
            EXPECT_EQ(a, a->currentNode->holder) << when << ": an aircraft's node does not hold it";
        }
        if (a->checkIn) {
            EXPECT_NE(nullptr, a->currentNode) << when << ": a check-in place held off the route";
        }
    }
    for (int r = 0; r < list.routeCount; ++r)
        for (int i = 0; i < list.counts[r]; ++i) {
            const RouteNode* n = list.routes[r][i];
            if (n->holder) {
                EXPECT_EQ(n, n->holder->currentNode) << when << ": node " << i + 1 << " holds a stranger";
            }
            if (n->type != kNodeCheckIn)
                continue;
            int held = 0;
            for (AirDUnitClass* a : planes)
                held += a->checkIn == n;
            EXPECT_GE(n->allowed, 0) << when;
            EXPECT_EQ(n->places, n->allowed + held) << when << ": check-in places lost or made up";
        }
}

class AircraftTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(AirDUnitPool.capacity, AirDUnitPool.freeCount);
        ASSERT_EQ(RouteNodePool.capacity, RouteNodePool.freeCount);
        SetMotionScale(0.8f);
        TheMapView.width = TheMapView.height = 200;
    }
    void TearDown() override {
        for (AirDUnitClass* a : Aircraft())
            delete a;
        EXPECT_EQ(AirDUnitPool.capacity, AirDUnitPool.freeCount);
        EXPECT_EQ(RouteNodePool.capacity, RouteNodePool.freeCount) << "route nodes outlived their list";
        TheMapView.width = TheMapView.height = 0;
        SetMotionScale(1.0f);
    }
    std::string Log() const { return pixtest::ReadText("error.lst"); }

    pixtest::TempFolder folder_;
};

} // namespace airtest
