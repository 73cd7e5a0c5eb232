// The game screen's trace: each close of the simulation cycle writes what comes in at the map's edges,
// immigration and investment, two lines.
#include "support/GrownGame.h"

#include "game/MainApp.h"
#include "host/Random.h"
#include "support/DatagenFolder.h"
#include "ui/controls/TextLabel.h"

namespace {

using CycleTraceGameTest = GrownGameTest;

TEST_F(CycleTraceGameTest, EveryCycleCloseWritesTheEdgeFlowsIntoTheTrace) {
    datatest::LinkedDataFolder data;
    host::srand(3);
    Start(MainApp::kFromTemplate, 0x101, "Lakeside");
    ASSERT_EQ(1u, game->MapReady) << data.Log();
    ASSERT_NE(nullptr, TraceLabel);
    // Into the first close: the pen stands where the last line left it.
    int frames = 0;
    while (game->cycle.CycleState != 20 && frames++ < 4000)
        Frame();
    ASSERT_EQ(20u, game->cycle.CycleState);
    const int32_t before = TraceLabel->penY;
    const uint32_t cycles = game->cycle.CycleCount;
    while (game->cycle.CycleState == 20 && frames++ < 8000)
        Frame();
    ASSERT_EQ(1u, game->cycle.CycleState) << "the cycle did not close";
    EXPECT_EQ(cycles, game->cycle.CycleCount);
    ASSERT_GT(TraceLabel->lineHeight, 0);
    EXPECT_EQ(before + 2 * TraceLabel->lineHeight, TraceLabel->penY) << "two lines at the close";
}

} // namespace
