// The chart painter of the statistics screens: the value axis it chooses, and the pixels of known
// series in a plain surface.
#include "support/ControlsFixture.h"

#include "game/stats/LineChart.h"
#include "host/Release.h"
#include "platform/graphics/Display.h"
#include "platform/graphics/Draw.h"

#include <vector>

namespace {

class StatsChartTest : public ControlsTest {
protected:
    void SetUp() override {
        ControlsTest::SetUp();
        surface = CreateOffscreenSurface(120, 110, 0, DDSCAPS_SYSTEMMEMORY);
        ASSERT_NE(nullptr, surface);
        FillSurface(surface, nullptr, 0);
    }
    void TearDown() override {
        SafeRelease(surface);
        ControlsTest::TearDown();
    }
    int At(int x, int y) const { return GetSurfacePixel(surface, x, y); }
    // The rows of one column that hold the colour.
    std::vector<int> RowsOf(int x, int colour) const {
        std::vector<int> rows;
        for (int y = 0; y < 110; ++y)
            if (At(x, y) == colour)
                rows.push_back(y);
        return rows;
    }
    LPDIRECTDRAWSURFACE surface = nullptr;
};

TEST(StatsChartAxis, TheAxisIsRoundedToTheStepAndReachesBelowTheLowestValue) {
    struct Case {
        std::vector<float> values;
        float step, top, bottom;
    } cases[] = {
        {{0, 0, 0}, 100, 100, 0},      // all 0: one step high
        {{}, 100, 100, 0},             // nothing yet
        {{250, 10}, 100, 300, 0},      // rounded up
        {{200}, 100, 200, 0},          // a multiple stays
        {{-30, 50}, 100, 100, -100},   // one step below the truncated minimum
        {{-150, -20}, 100, 100, -200}, // no positive part: the top is one step
        {{5.5f}, 20, 20, 0},
    };
    for (const Case& c : cases) {
        const chart::Axis a =
            chart::ChooseAxis(c.values.data(), static_cast<int32_t>(c.values.size()), c.step);
        EXPECT_FLOAT_EQ(c.top, a.top) << c.values.size();
        EXPECT_FLOAT_EQ(c.bottom, a.bottom) << c.values.size();
    }
}

TEST_F(StatsChartTest, ALineChartPutsEachPointOnItsSlotAndAZeroOnePixelAboveTheBottom) {
    // Plot 0..120 x 5..105: 100 pixels high, four slots 30 wide, centres at 15, 45, 75, 105.
    const float values[4] = {0, 100, 50, 100};
    DrawLineChart(surface, nullptr, values, 4, 4, 100.0f, chart::kLine, "");
    // Markers are 5 x 5 around (x, R.bottom - h).
    EXPECT_EQ(255, At(15, 104)); // 0: one pixel above the bottom edge
    EXPECT_EQ(255, At(13, 102));
    EXPECT_EQ(255, At(17, 106));
    EXPECT_EQ(255, At(45, 5));  // 100: the top
    EXPECT_EQ(255, At(75, 55)); // 50: half way
    EXPECT_EQ(0, At(75, 50));
    // The line from the first to the second point passes half way between them.
    const std::vector<int> between = RowsOf(30, 255);
    ASSERT_FALSE(between.empty());
    EXPECT_LE(52, between.front());
    EXPECT_GE(57, between.back());
    // Nothing beyond the last point and no grid.
    EXPECT_EQ(0, At(115, 50));
    EXPECT_EQ(0, At(0, 5));
}

TEST_F(StatsChartTest, BarsWithANegativeValueHangBelowTheZeroLine) {
    // Axis -100..100 over 100 pixels: the zero line 50 pixels above the bottom (y 55).
    const float values[2] = {-50, 100};
    DrawLineChart(surface, nullptr, values, 2, 2, 100.0f, chart::kBars, "");
    // Slot 0 centred at 30, half width 15: from the zero line down to 25 pixels above the bottom.
    const std::vector<int> rows = RowsOf(30, 255);
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(56, rows.front());
    EXPECT_EQ(79, rows.back());
    // Slot 1 at 90 from the top down to the zero line.
    EXPECT_EQ(255, At(90, 5));
    EXPECT_EQ(255, At(90, 54));
    EXPECT_EQ(255, At(76, 20));
    EXPECT_EQ(0, At(74, 20));
    EXPECT_EQ(chart::kZeroLine, At(30, 55));
    EXPECT_EQ(chart::kZeroLine, At(0, 55));
}

TEST_F(StatsChartTest, TheGridAndTheLabelsKeepTheirStripsAndAFlatPlotStillEnds) {
    const float values[3] = {10, 20, 30};
    DrawLineChart(surface, nullptr, values, 3, 3, 100.0f,
                  chart::kLine | chart::kGrid | chart::kLabels | chart::kFill, "%");
    // Labels take 50 pixels at the right, the unit 20 at the bottom: plot 0..70 x 5..85.
    EXPECT_EQ(chart::kGridColour, At(0, 40));
    EXPECT_EQ(chart::kGridColour, At(69, 40));
    EXPECT_EQ(chart::kGridColour, At(10, 5));
    EXPECT_EQ(chart::kGridColour, At(10, 84));
    // The fill covers the whole rectangle less 5 pixels at the top and the bottom, label strips too.
    EXPECT_EQ(chart::kBackground, At(100, 90));
    EXPECT_EQ(0, At(100, 2));
    // The label column carries white text somewhere.
    bool text = false;
    for (int y = 5; y < 105 && !text; ++y)
        for (int x = 75; x < 120 && !text; ++x)
            text = At(x, y) != chart::kBackground && At(x, y) != 0 && At(x, y) != chart::kGridColour;
    EXPECT_TRUE(text);

    // A rectangle of no plot height: the label spacing is 0 and the label walk must still end.
    const RECT flat{0, 0, 120, 10};
    DrawLineChart(surface, &flat, values, 3, 3, 100.0f, chart::kGrid | chart::kLabels | chart::kLine, "");
    // No slots or no step: nothing at all.
    FillSurface(surface, nullptr, 0);
    DrawLineChart(surface, nullptr, values, 0, 3, 100.0f, chart::kLine | chart::kFill, "");
    DrawLineChart(surface, nullptr, values, 3, 3, 0.0f, chart::kLine | chart::kFill, "");
    EXPECT_EQ(0, At(60, 50));
}

} // namespace
