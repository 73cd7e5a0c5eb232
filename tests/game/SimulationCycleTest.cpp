// The 20-stage cycle driven by fake passes that record their calls and finish when told.
#include "game/SimulationCycle.h"
#include "world/mapview/MapView.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The fake passes capture nothing, so they share their record and settings through these
// variables.
std::vector<std::string> Calls;
int DoneAfter = 1; // each pass reports done on this call of it
// Calls since a pass last finished, one counter for all passes.
int Seen = 0;
int Ranks = 0;

// With DoneAfter at 3 the first two calls answer false, the third answers true and sets Seen back
// to 0, so the next stage again needs three calls of its own.
bool Done() {
    if (++Seen < DoneAfter)
        return false;
    Seen = 0;
    return true;
}

class SimulationCycleTest : public ::testing::Test {
protected:
    // The variables and the pass table outlive a test, so each test starts by setting them all
    // again.
    void SetUp() override {
        Calls.clear();
        DoneAfter = 1;
        Seen = 0;
        Ranks = 0;
        PendingScroll = POINT{kNoScroll, kNoScroll};
        CyclePasses& p = TheCyclePasses;
        p.checkLevel = [] {
            Calls.push_back("level");
            return Ranks;
        };
        p.updateTiles = [](int n) {
            Calls.push_back("tiles " + std::to_string(n));
            return Done() ? 1 : 0;
        };
        p.movePackets = [](int n) {
            Calls.push_back("packets " + std::to_string(n));
            return Done() ? 1 : 0;
        };
        // This fake reports a finished slice with 3, the others with 1; 0 means the stage has to
        // come back.
        p.updateSlice = [](int step, int kind) {
            Calls.push_back("slice " + std::to_string(step) + " " + std::to_string(kind));
            return Done() ? 3 : 0;
        };
        p.processStations = [](int index, int items, int flags) {
            Calls.push_back("stations " + std::to_string(index) + " " + std::to_string(items) + " " +
                            std::to_string(flags));
            return Done() ? 1 : 0;
        };
        p.linkTerminals = [] { Calls.push_back("link"); };
        p.makeVein = [] { Calls.push_back("vein"); };
        cycle.Reset();
    }
    // The table is global and would otherwise keep the fakes for whatever test runs next.
    void TearDown() override { ResetCyclePasses(); }

    // The pass calls of the stage slices only.
    static std::vector<std::string> Passes() {
        // The level check runs on every update, paused or not, so it is left out to show the
        // stages alone.
        std::vector<std::string> out;
        for (const std::string& c : Calls)
            if (c != "level")
                out.push_back(c);
        return out;
    }

    SimulationCycle cycle;
};

} // namespace

TEST_F(SimulationCycleTest, OneCycleRunsEveryStageWithItsBudgetInOrder) {
    // Every pass finishes on its first call here, so 20 updates walk through 20 stages.
    for (int frame = 0; frame < 20; ++frame)
        cycle.Update(false);
    // One tile pass, one packet pass, six slices (steps 2 and 3 for kinds 3, 1, 2) and twelve
    // station passes (indices 0 to 3 for flags 3, 1, 2) make the 20.
    const std::vector<std::string> expected = {
        "tiles 5000",      "packets 60",      "slice 2 3",       "slice 3 3",       "slice 2 1",
        "slice 3 1",       "slice 2 2",       "slice 3 2",       "stations 0 60 3", "stations 1 60 3",
        "stations 2 60 3", "stations 3 60 3", "stations 0 60 1", "stations 1 60 1", "stations 2 60 1",
        "stations 3 60 1", "stations 0 60 2", "stations 1 60 2", "stations 2 60 2", "stations 3 60 2"};
    EXPECT_EQ(expected, Passes());
    // States run from 1 to 20, and the last stage leads back to 1.
    EXPECT_EQ(1u, cycle.CycleState);
    // Counted when the development stage ended, not when the last one did.
    EXPECT_EQ(1u, cycle.CycleCount);
    cycle.Update(false);
    EXPECT_EQ(2u, cycle.CycleCount);
}

TEST_F(SimulationCycleTest, AStageThatIsNotThroughRunsAgainNextFrame) {
    // The tile pass needs three calls: after two updates the state is still 1 and nothing is
    // counted, and the third moves both on.
    DoneAfter = 3;
    for (int frame = 0; frame < 2; ++frame)
        cycle.Update(false);
    EXPECT_EQ(1u, cycle.CycleState);
    EXPECT_EQ(0u, cycle.CycleCount);
    cycle.Update(false);
    EXPECT_EQ(2u, cycle.CycleState);
    EXPECT_EQ(1u, cycle.CycleCount);
}

TEST_F(SimulationCycleTest, PausedOnlyTheLightStepsRunAndARankStillCounts) {
    // One running update brings the state to 2 and the count to 1; the paused updates below must
    // leave both there.
    cycle.Update(false);
    Calls.clear();
    Ranks = 1;
    // The 1 from the level check must come back out of Update even while paused.
    for (int frame = 0; frame < 5; ++frame)
        EXPECT_EQ(1, cycle.Update(true));
    EXPECT_EQ(std::vector<std::string>(5, "level"), Calls);
    EXPECT_EQ(2u, cycle.CycleState);
    EXPECT_EQ(1u, cycle.CycleCount);
}

TEST_F(SimulationCycleTest, TheCloseOfTheCycleRefreshesTheNetworkOnlyWhenAsked) {
    struct Case {
        uint32_t terminals, network, lines;
        std::vector<std::string> tail;
    };
    // Network and lines share one refresh: with all three flags set, "vein" appears once, after
    // "link".
    const std::vector<Case> cases = {{0, 0, 0, {}},
                                     {1, 0, 0, {"link"}},
                                     {0, 1, 0, {"vein"}},
                                     {0, 0, 1, {"vein"}},
                                     {1, 1, 1, {"link", "vein"}}};
    for (const Case& c : cases) {
        cycle.Reset();
        // Nineteen updates leave only the last stage, so the flags set below are first seen by the
        // update that closes the cycle.
        for (int frame = 0; frame < 19; ++frame)
            cycle.Update(false);
        cycle.TerminalsChanged = c.terminals;
        cycle.NetworkChanged = c.network;
        cycle.LinesChanged = c.lines;
        Calls.clear();
        cycle.Update(false);
        std::vector<std::string> passes = Passes();
        passes.erase(passes.begin()); // the last stage's own pass
        EXPECT_EQ(c.tail, passes) << c.terminals << c.network << c.lines;
        // The close also clears the requests, or they would be served again in the next cycle.
        EXPECT_EQ(0u, cycle.TerminalsChanged + cycle.NetworkChanged + cycle.LinesChanged);
        EXPECT_EQ(1u, cycle.CycleState);
    }
}

TEST_F(SimulationCycleTest, AStateOutsideTheCycleRunsNoPass) {
    // 21 is one past the last stage; the update must neither run a pass nor move the state.
    cycle.CycleState = 21;
    cycle.Update(false);
    EXPECT_TRUE(Passes().empty());
    EXPECT_EQ(21u, cycle.CycleState);
    // The trailing blanks are part of the names compared.
    EXPECT_STREQ("NULL     ", SimulationCycle::StageName(21));
    EXPECT_STREQ("OUTSIDE21 ", SimulationCycle::StageName(5));
}
