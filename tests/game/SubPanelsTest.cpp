// The figure sub-panels of the command panel over a census driven by hand: the finance rows, the
// history graph's ring walk and scale, the indicator bars and drill icons, and the host that keeps
// one sub-panel alive and remembers each kind's choice.
#include "support/ControlsFixture.h"

#include "game/subpanels/FinancePanel.h"
#include "game/subpanels/FrameRadioButton.h"
#include "game/subpanels/HistoryGraphPanel.h"
#include "game/subpanels/IndicatorChartPanel.h"
#include "game/subpanels/OptionsPanel.h"
#include "game/subpanels/SubPanelHost.h"
#include "platform/StartupObjects.h"
#include "platform/graphics/Cursor.h"
#include "platform/graphics/Display.h"
#include "platform/graphics/Draw.h"
#include "platform/graphics/ImagePack.h"
#include "simulation/economy/EconomySeams.h"
#include "ui/controls/CheckBox.h"
#include "ui/controls/RadioButton.h"
#include "ui/controls/ScrollBar.h"
#include "world/CensusData.h"
#include "world/CityState.h"

#include "host/Release.h"

#include <filesystem>

namespace fs = std::filesystem;

namespace {

// Every test here starts from a reset census and calendar. Both are globals that the panels read
// directly, so values left by one test would otherwise show up in the next one's figures. The
// tests then write census cells and GameDate by hand and check either the static figure functions
// or single pixels of BackBuffer.
class SubPanelsTest : public ControlsTest {
protected:
    void SetUp() override {
        ControlsTest::SetUp();
        // The copy goes to the current folder under a relative name. Overwriting is allowed
        // because copy_file treats an existing target as an error, which a copy left by an earlier
        // test would cause.
        fs::copy_file(fs::path(ZV_TEST_DATA_DIR) / "Strings.txt", "Strings.txt",
                      fs::copy_options::overwrite_existing);
        Census.Reset();
        ResetCalendar();
    }
    // The globals are cleared again before the base fixture goes down, so tests of other fixtures
    // do not inherit these figures.
    void TearDown() override {
        Census.Reset();
        ResetCalendar();
        ControlsTest::TearDown();
    }
};

TEST_F(SubPanelsTest, TheFinanceRowsAddUpTheYearAndItsEstimate) {
    // A reference, not a copy: the writes below land in the census that FinancePanel reads. Column
    // 0 feeds the estimates and column 1 the year so far.
    float(&v)[CensusData::kSeries][CensusData::kColumns] = Census.values;
    v[33][0] = 10, v[33][1] = 55;
    v[35][0] = 4, v[35][1] = 20;
    v[40][0] = 6, v[40][1] = 25;
    v[36][0] = 8, v[36][1] = 30, v[44][0] = 0.5f;
    v[38][0] = 2, v[38][1] = 3, v[46][0] = 1.0f;
    v[39][0] = 4, v[39][1] = 5, v[47][0] = 0.25f;
    v[32][0] = -3, v[32][1] = -9, v[41][1] = 7;
    v[31][1] = 2000000;
    // The year so far is column 1 as it stands, while the estimate is column 0 times twelve: 10 *
    // 12 = 120.
    EXPECT_FLOAT_EQ(55, FinancePanel::YearSoFar(FinancePanel::kIncomeTax));
    EXPECT_FLOAT_EQ(120, FinancePanel::Estimate(FinancePanel::kIncomeTax));
    // A balance subtracts series 40 from series 35 before anything else: 20 - 25 = -5 for the
    // year, (4 - 6) * 12 = -24 for the estimate.
    EXPECT_FLOAT_EQ(-5, FinancePanel::YearSoFar(FinancePanel::kTransitBalance));
    EXPECT_FLOAT_EQ(-24, FinancePanel::Estimate(FinancePanel::kTransitBalance));
    // An education estimate also takes the factor in series 44: 8 * 0.5 * 12 = 48.
    EXPECT_FLOAT_EQ(48, FinancePanel::Estimate(FinancePanel::kEducation));
    // The balance estimate scales only the monthly -3 by twelve; the 7 in series 41 is a year's
    // sum already and is added once.
    EXPECT_FLOAT_EQ(-36 + 7, FinancePanel::Estimate(FinancePanel::kBalance));
    // Two series share this row. The year adds 3 + 5, and the estimate weights each by its own
    // factor before adding, giving 36.
    EXPECT_FLOAT_EQ(8, FinancePanel::YearSoFar(FinancePanel::kFireAndPolice));
    EXPECT_FLOAT_EQ((2 * 1.0f + 4 * 0.25f) * 12, FinancePanel::Estimate(FinancePanel::kFireAndPolice));
    // Money counts in units of 萬: 2000000 are 200 億.
    EXPECT_FLOAT_EQ(200.0f, FinancePanel::Shown(v[31][1]));
    EXPECT_FLOAT_EQ(-0.0009f, FinancePanel::Shown(-9));
}

TEST_F(SubPanelsTest, ALiveSubPanelRepaintsOnlyWhenTheMonthHasMoved) {
    FinancePanel panel(10, 10, 298, 146, 20021, screen.get());
    panel.Draw();
    EXPECT_EQ(161, Pixel(12, 144));
    // Colour 3 marks the buffer, so a pixel that still reads 3 proves that Draw left it alone.
    // Months are 30 days: day 29 is still month 0, day 30 is month 1.
    FillSurface(BackBuffer, nullptr, 3);
    GameDate = 29;
    panel.Draw();
    EXPECT_EQ(3, Pixel(12, 144));
    GameDate = 30;
    panel.Draw();
    EXPECT_EQ(161, Pixel(12, 144));
}

TEST_F(SubPanelsTest, TheHistoryGraphWalksTheRingOldestFirst) {
    // Each month's figure goes into column 0 first and Advance then moves it into the history, so
    // the order of the two lines matters.
    for (int m = 1; m <= 5; ++m) {
        Census.values[31][0] = 1000.0f * m;
        Census.Advance();
    }
    // Day 153 is three days into the sixth month. Five months are complete, and the one still
    // running must not be counted.
    GameDate = 5 * 30 + 3;
    HistoryGraphPanel panel(0, 0, 288, 136, 0 | (0 << 8), 20022, screen.get());
    int32_t ring = 0;
    // The return value is how many slots are filled, and ring is how many the period holds. Here 5
    // of 12 are filled, and values[0] is the oldest. The ring size is written even when nothing is
    // returned, as the second call shows.
    const int32_t n =
        panel.CollectValues(HistoryGraphPanel::kFirstFigure, HistoryGraphPanel::kFirstPeriod, &ring);
    EXPECT_EQ(12, ring);
    ASSERT_EQ(5, n);
    for (int i = 0; i < 5; ++i)
        EXPECT_FLOAT_EQ(1000.0f * (i + 1), panel.values[i]);
    // Population in units of 10000; a period that has not passed yet gives nothing.
    EXPECT_EQ(0, panel.CollectValues(HistoryGraphPanel::kFirstFigure + 2, HistoryGraphPanel::kFirstPeriod + 1,
                                     &ring));
    EXPECT_EQ(10, ring);
    float unit;
    int kind;
    HistoryGraphPanel::GetUnit(HistoryGraphPanel::kFirstFigure, &unit, &kind);
    EXPECT_FLOAT_EQ(100000.0f, unit);
    EXPECT_EQ(1, kind);
    HistoryGraphPanel::GetUnit(HistoryGraphPanel::kFirstFigure + 7, &unit, &kind);
    EXPECT_EQ(0, kind);
}

TEST_F(SubPanelsTest, TheHistoryGraphScalesInWholeUnitsAndDrawsAZeroLineBelowZero) {
    FillSurface(BackBuffer, nullptr, 0);
    // Funds of 250000 on a 100000 unit: the top is 300000. Graph 0..120 x 0..62: G = 60.
    const RECT r{0, 0, 120, 62};
    // With 60 pixels for 300000, the value 250000 stands 50 pixels up. Twelve slots over 120
    // pixels are 10 wide, so x = 5 is the middle of the first.
    const float funds[1] = {250000.0f};
    DrawHistoryGraph(BackBuffer, &r, funds, 12, 1, 100000.0f, 1);
    EXPECT_EQ(255, Pixel(5, 62 - 50));
    EXPECT_EQ(0, Pixel(5, 62 - 56));
    // A balance going below 0: bottom one unit below the lowest, a zero line; 0 sits on it.
    FillSurface(BackBuffer, nullptr, 0);
    // Three slots are 40 pixels wide with middles at 20, 60 and 100. The axis spans 30000 over 60
    // pixels, so one pixel is 500.
    const float balance[3] = {-5000.0f, 0.0f, 15000.0f};
    DrawHistoryGraph(BackBuffer, &r, balance, 3, 3, 10000.0f, 1);
    // Axis -10000..20000: z = 20 pixels.
    EXPECT_EQ(237, Pixel(2, 62 - 20));
    EXPECT_EQ(255, Pixel(60, 62 - 20));  // the 0 of slot 1 on the zero line
    EXPECT_EQ(255, Pixel(100, 62 - 50)); // 15000: 30 + 20 pixels up
    EXPECT_EQ(255, Pixel(20, 62 - 10));  // -5000: 10 pixels below the zero line
    // No ring, no unit: nothing.
    FillSurface(BackBuffer, nullptr, 0);
    DrawHistoryGraph(BackBuffer, &r, balance, 0, 3, 10000.0f, 1);
    DrawHistoryGraph(BackBuffer, &r, balance, 3, 3, 0.0f, 1);
    EXPECT_EQ(0, Pixel(60, 32));
}

TEST_F(SubPanelsTest, TheHistoryGraphReportsFigureAndPeriodInOneValue) {
    // The choice packs the figure into the low byte and the period into the next one: 3 | (2 << 8)
    // is 515.
    HistoryGraphPanel panel(0, 0, 288, 136, 3 | (2 << 8), 20022, screen.get());
    EXPECT_EQ(3u | (2u << 8), panel.Choice());
    EXPECT_TRUE(Notices().empty()); // opening sends nothing
    // Checking another figure sends a single notice, although the button checked before gives way.
    // It carries the panel's id and the whole choice, so the period 2 stays in it beside the new
    // figure 5.
    panel.figureButtons[5]->SetChecked(1);
    const std::vector<Notice> n = Notices();
    ASSERT_EQ(1u, n.size());
    EXPECT_EQ((Notice{1024, 20022, 5 | (2 << 8)}), n[0]);
}

TEST_F(SubPanelsTest, IndicatorRowsShowValueTargetAndDrillAge) {
    IndicatorChartPanel panel(0, 0, 400, 162, 0, 20062, screen.get());
    // Row at (0, 0), 200 wide: bar from 60 to 170, 110 long.
    FillSurface(BackBuffer, nullptr, 0);
    // The lengths are cut, not rounded: 0.05 * 110 is 5.5, so the bar fills 60 to 64 and 65 shows
    // the ground. The marker is drawn over the bar.
    panel.DrawRow(BackBuffer, 0, 0, 200, 10, 1413, 0.05f, 0.03f, 0);
    // 5 % of 110 is 5 pixels; the 3 % marker at 63 covers 62 and 63.
    EXPECT_EQ(UiColorTable[12], Pixel(60, 5));
    EXPECT_EQ(UiColorTable[1], Pixel(62, 5));
    EXPECT_EQ(UiColorTable[1], Pixel(63, 5));
    EXPECT_EQ(UiColorTable[12], Pixel(64, 5));
    EXPECT_EQ(UiColorTable[8], Pixel(65, 5));
    // A value beyond the bar stops at its end; a target beyond it shows no marker.
    FillSurface(BackBuffer, nullptr, 0);
    panel.DrawRow(BackBuffer, 0, 0, 200, 10, 1416, 3.0f, 4.0f, 0);
    EXPECT_EQ(UiColorTable[12], Pixel(169, 5));
    EXPECT_EQ(0, Pixel(171, 5));
    // A target above 0 is the target itself. Zero or a negative number is an index with its sign
    // turned, so -2 reads CityTargets[2] and 0 reads CityTargets[0].
    CityTargets[2] = 0.85f;
    EXPECT_FLOAT_EQ(0.85f, IndicatorChartPanel::Target(-2.0f));
    EXPECT_FLOAT_EQ(CityTargets[0], IndicatorChartPanel::Target(0.0f));
    EXPECT_FLOAT_EQ(0.1f, IndicatorChartPanel::Target(0.1f));

    // No icon while the drill's effect stays above 90 %; one more for every further 10 points.
    Census.values[49][CensusData::kFireDrill] = 0;
    struct Case {
        uint32_t day;
        int icons;
    } cases[] = {{0, 0}, {720, 0}, {4319, 0}, {4320, 1}, {7200, 1}, {7921, 2}, {20000, 5}, {100000, 5}};
    // The cases sit on both sides of the first step, 4319 and 4320, and the last two show that the
    // count stops growing at five.
    for (const Case& c : cases) {
        GameDate = c.day;
        EXPECT_EQ(c.icons, IndicatorChartPanel::DrillIcons(CensusData::kFireDrill)) << c.day;
    }
}

TEST_F(SubPanelsTest, TheHostKeepsOneSubPanelAndEachKindsLastChoice) {
    SubPanelHost host(screen.get(), nullptr);
    host.ShowSubPanel(SubPanelHost::kHistoryGraph, 0);
    Control* first = host.current;
    ASSERT_NE(nullptr, dynamic_cast<HistoryGraphPanel*>(first));
    EXPECT_EQ(20022, first->id);
    EXPECT_EQ(1u, host.live);
    // Asking for the kind already shown keeps the same object rather than building a new one.
    host.ShowSubPanel(SubPanelHost::kHistoryGraph, 0);
    EXPECT_EQ(first, host.current);
    // The choice is filed under the panel's id. It has to outlive the panel: the graph is replaced
    // by the finance panel, then by no panel at all, and still reopens with figure 4 and period 1.
    host.Remember(20022, 4 | (1 << 8));
    host.ShowSubPanel(SubPanelHost::kFinance, 0);
    EXPECT_NE(nullptr, dynamic_cast<FinancePanel*>(host.current));
    host.ShowSubPanel(SubPanelHost::kList, 0);
    EXPECT_EQ(nullptr, host.current);
    EXPECT_EQ(0u, host.live);
    host.ShowSubPanel(SubPanelHost::kHistoryGraph, 0);
    auto* again = dynamic_cast<HistoryGraphPanel*>(host.current);
    ASSERT_NE(nullptr, again);
    EXPECT_EQ(4u | (1u << 8), again->Choice());
    int32_t l, t, r, b;
    // The placement is the 288 by 136 size that the history graph is built with in the tests
    // above.
    SubPanelHost::Placement(&l, &t, &r, &b);
    EXPECT_EQ(288, r - l);
    EXPECT_EQ(136, b - t);
}

TEST_F(SubPanelsTest, AFramedButtonShowsItsStateAndADisabledOneIsStippled) {
    RadioGroup group(screen.get());
    const RECT r{20, 20, 40, 30};
    // Colour 28 is the frame when checked and 237 when not. The frame is two pixels thick: 20 and
    // 21 are painted, 22 keeps the fill.
    FrameRadioButton button(&r, 28, 237, 1, &group, screen.get());
    FillSurface(BackBuffer, nullptr, 5);
    button.Draw();
    EXPECT_EQ(237, Pixel(20, 20));
    EXPECT_EQ(237, Pixel(21, 25));
    EXPECT_EQ(5, Pixel(22, 25));
    // No Draw follows the state changes, so the setters must repaint by themselves. Pixel (39, 29)
    // is the last one inside, since the rectangle's right and bottom are exclusive.
    button.SetChecked(1);
    EXPECT_EQ(28, Pixel(39, 29));
    button.SetEnabled(0);
    EXPECT_EQ(237, Pixel(39, 29)); // never checked while disabled
    // The stipple paints alternate pixels: 24 takes the colour, while its neighbour 25 keeps the
    // fill.
    EXPECT_EQ(237, Pixel(24, 24));
    EXPECT_EQ(5, Pixel(25, 24));
}

// Counts the calls of the weather callback. It lives outside the test because a lambda without
// captures cannot reach the test's locals.
int weatherStops = 0;

TEST_F(SubPanelsTest, OptionsActAtOnceOnTheirValues) {
    const std::string folder = std::string(ZV_TEST_DATA_DIR) + "/Collection";
    ImagePack pack("Interface86.ICF", folder.c_str());
    DDSURFACEDESC desc{};
    InterfacePictures[HScrollPicture] =
        pack.LoadSurface("HScroll01.bmp", &desc, DDSD_CKSRCBLT, DDSCAPS_SYSTEMMEMORY);
    int32_t music = 1, sound = 0, musicVolume = 50, soundVolume = 85, scroll = 4, fireworks = 0, weather = 1,
            score = 1, range = 0;
    // The store is a global that will point at this test's locals, so the former one is kept and
    // put back before they go out of scope.
    const GameOptionStore kept = TheGameOptions;
    TheGameOptions = {&music,   &sound, &musicVolume, &soundVolume,           &scroll, &fireworks,
                      &weather, &score, &range,       [] { ++weatherStops; }, nullptr};
    TheCursor.tipEnabled = 1;
    {
        // The inner block ends the panel's life while its option pointers and the scroll bar
        // picture are still valid.
        OptionsPanel panel(0, 0, 288, 136, 20093, screen.get());
        Deliver();
        EXPECT_EQ(1, panel.music->GetChecked());
        EXPECT_EQ(0, panel.sound->GetChecked());
        EXPECT_EQ(70, panel.bars[0]->GetPos()); // a volume below the range starts at its bottom
        EXPECT_EQ(85, panel.bars[1]->GetPos());
        EXPECT_EQ(4, panel.bars[2]->GetPos());
        EXPECT_EQ(1, panel.switches[1]->GetChecked());
        EXPECT_EQ(1, panel.switches[2]->GetChecked());
        EXPECT_EQ(0, weatherStops);
        EXPECT_EQ(50, musicVolume); // opening changes nothing

        // 60 lies below the range of the volume bar, so the option receives its bottom, 70. The
        // options are checked after Deliver, once the queued messages have been handled.
        panel.bars[1]->SetPos(60, 1);
        panel.bars[2]->SetPos(1, 1);
        panel.switches[0]->SetChecked(1);
        panel.switches[4]->SetChecked(1);
        panel.sound->SetChecked(1);
        Deliver();
        EXPECT_EQ(70, soundVolume);
        EXPECT_EQ(1, scroll);
        EXPECT_EQ(1, fireworks);
        EXPECT_EQ(1, range);
        EXPECT_EQ(1, sound);
        // Weather off stops what falls; on again starts nothing.
        panel.switches[1]->SetChecked(0);
        Deliver();
        EXPECT_EQ(0, weather);
        EXPECT_EQ(1, weatherStops);
        panel.switches[1]->SetChecked(1);
        Deliver();
        EXPECT_EQ(1, weather);
        EXPECT_EQ(1, weatherStops);
        panel.switches[2]->SetChecked(0);
        Deliver();
        EXPECT_EQ(0u, TheCursor.tipEnabled);
        panel.Draw();
        EXPECT_EQ(161, Pixel(286, 134));
    }
    // The tip switch writes to the cursor and not to the option store, so restoring the store does
    // not bring it back.
    TheCursor.tipEnabled = 1;
    TheGameOptions = kept;
    SafeRelease(InterfacePictures[HScrollPicture]);
}

} // namespace
