// The statistics screen and its four tabs over a census driven by hand: the sliders and the series
// they write, the estimates, the land-use shares and the pie, the life index figures, the ring order
// of the history, and the tab switching of the screen.
#include "support/ControlsFixture.h"

#include "game/stats/AdviserOffice.h"
#include "game/stats/CityDevelopment.h"
#include "game/stats/FinanceReport.h"
#include "game/stats/HistoryRecord.h"
#include "game/stats/LifeIndex.h"
#include "game/stats/StatLabel.h"
#include "game/stats/StatSlider.h"
#include "game/stats/StatisticsCommand.h"
#include "host/Release.h"
#include "platform/StartupObjects.h"
#include "platform/graphics/Display.h"
#include "platform/graphics/Draw.h"
#include "platform/graphics/ImagePack.h"
#include "platform/text/NumberFormat.h"
#include "platform/text/StringResources.h"
#include "simulation/CityLevel.h"
#include "simulation/economy/MapAction.h"
#include "simulation/events/EventManager.h"
#include "simulation/mood/CitizenMood.h"
#include "ui/controls/RadioButton.h"
#include "ui/controls/ScrollBar.h"
#include "world/CensusData.h"
#include "world/CityState.h"

#include <cmath>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

// The fixture gives each test a fresh census at day 0 and rank 0, the string table, the scroll bar
// picture and a page bitmap for the screens to be built on. Much of what it sets is global (the
// census, the date, the rank, the picture table, the message box hook), so a test that changes
// other globals has to put them back itself.
class StatsScreensTest : public ControlsTest {
protected:
    void SetUp() override {
        ControlsTest::SetUp();
        // The table is copied into the working directory under its plain name; overwrite_existing
        // keeps the copy from throwing when a file of that name is already there.
        fs::copy_file(fs::path(ZV_TEST_DATA_DIR) / "Strings.txt", "Strings.txt",
                      fs::copy_options::overwrite_existing);
        const std::string folder = std::string(ZV_TEST_DATA_DIR) + "/Collection";
        InterfaceIFC = new ImagePack("Interface86.ICF", folder.c_str());
        DDSURFACEDESC desc{};
        // This picture lives in a shared table, not in the fixture, so TearDown has to release it
        // from there.
        InterfacePictures[HScrollPicture] =
            InterfaceIFC->LoadSurface("HScroll01.bmp", &desc, DDSD_CKSRCBLT, DDSCAPS_SYSTEMMEMORY);
        ASSERT_NE(nullptr, InterfacePictures[HScrollPicture]);
        page = InterfaceIFC->LoadSurface("評估財政報表.bmp", &desc, DDSD_CKSRCBLT, DDSCAPS_SYSTEMMEMORY);
        ASSERT_NE(nullptr, page);
        Census.Reset();
        GameDate = 0;
        TheCityLevel.level = 0;
        // A month's close may step the citizens' mood, whose notice would be a real modal box: the
        // shared clock has run on through whatever tests came before.
        savedBox_ = TheEventSeams.showBox;
        // The replacement captures nothing, so it converts to a plain function pointer; it answers
        // 1 at once, and no test waits for a click.
        TheEventSeams.showBox = [](uint16_t, uint16_t, const char*) -> uint16_t { return 1; };
        MoodStepTick = static_cast<float>(GetTickCount());
    }
    // Both surfaces are released before the pack they were loaded from is deleted, and the global
    // pack pointer is cleared so that nothing later finds a dead object. The saved box function
    // goes back before the base fixture closes.
    void TearDown() override {
        SafeRelease(page);
        SafeRelease(InterfacePictures[HScrollPicture]);
        delete InterfaceIFC;
        InterfaceIFC = nullptr;
        Census.Reset();
        GameDate = 0;
        TheEventSeams.showBox = savedBox_;
        ControlsTest::TearDown();
    }
    // Amounts in these tests are in units of ten thousand, so Money(50) formats 500000. The step
    // is passed by address, hence a fresh local of 1 for each call.
    static std::string Money(double amount) {
        int32_t step = 1;
        return NumberFormat::FormatMoney(static_cast<float>(amount * 10000.0), &step, 0);
    }
    // The length test must come first: with a text shorter than the ending, the unsigned
    // difference would wrap to a huge position and compare would throw.
    static bool EndsWith(const char* text, const char* end) {
        const std::string t = text, e = end;
        return t.size() >= e.size() && t.compare(t.size() - e.size(), e.size(), e) == 0;
    }
    LPDIRECTDRAWSURFACE page = nullptr;
    decltype(TheEventSeams.showBox) savedBox_ = nullptr;
};

// Slider i stands for series 42 + i. The first two are tax rates with 1000 positions to the whole,
// so 0.07 opens at 70; the other four are budgets with 100, so 0.25 opens at 25.
TEST_F(StatsScreensTest, TheSlidersOpenAtTheSeriesValuesAndWriteThemBack) {
    const float rates[6] = {0.07f, 0.05f, 1.0f, 0.0f, 0.5f, 0.25f};
    for (int i = 0; i < 6; ++i)
        Census.values[42 + i][0] = rates[i];
    FinanceReport report(page, 0, screen.get());
    const int32_t positions[6] = {70, 50, 100, 0, 50, 25};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(positions[i], report.sliders[i]->GetPos()) << i;
    // A full budget's thumb stands at the right end of its bar, an empty one at the left.
    StatSlider* full = report.sliders[2];
    EXPECT_EQ(full->Length() - full->buttonSize - full->ThumbLength(), full->ThumbOffset());
    EXPECT_EQ(full->buttonSize, report.sliders[3]->ThumbOffset());
    EXPECT_EQ(full->ThumbOffset(), full->thumb->left);
    Deliver();
    EXPECT_TRUE(EndsWith(report.captions[0]->text, " = 7.0%")) << report.captions[0]->text;
    EXPECT_TRUE(EndsWith(report.captions[2]->text, " = 100%")) << report.captions[2]->text;

    // A tax slider moves the rate in steps of 0.1 percent; a budget in whole percents.
    report.sliders[0]->SetPos(55, 1);
    report.sliders[5]->SetPos(80, 1);
    Deliver();
    EXPECT_FLOAT_EQ(0.055f, Census.values[42][0]);
    EXPECT_FLOAT_EQ(0.8f, Census.values[47][0]);
    EXPECT_TRUE(EndsWith(report.captions[0]->text, " = 5.5%")) << report.captions[0]->text;
    EXPECT_TRUE(EndsWith(report.captions[5]->text, " = 80%")) << report.captions[5]->text;
    // The ranges hold: 4.0 %..9.0 % and 2.0 %..7.0 %.
    report.sliders[0]->SetPos(20, 1);
    // Position 20 on the first tax slider is held at 40, which gives 0.04, and 99 on the second is
    // held at 70, which gives 0.07.
    report.sliders[1]->SetPos(99, 1);
    Deliver();
    EXPECT_FLOAT_EQ(0.04f, Census.values[42][0]);
    EXPECT_FLOAT_EQ(0.07f, Census.values[43][0]);

    // Every position must survive the trip to a value and back, even those a tax slider can't
    // reach: 100 on slider 0 comes back as 100, not 90. The conversions therefore don't apply the
    // ranges, and rounding must not lose a step, as truncating a float just under 37 would.
    for (int slider = 0; slider < 6; ++slider)
        for (int32_t p : {0, 1, 37, 55, 70, 100})
            EXPECT_EQ(p,
                      FinanceReport::PositionFromValue(slider, FinanceReport::ValueFromPosition(slider, p)))
                << slider << " " << p;
}

// Income is workers times rate: 1000 at 0.05 gives 50, and at 0.08 gives 80. The first round
// leaves the slider at the rate already set, so it serves as the measure for the second.
TEST_F(StatsScreensTest, AMovedTaxSliderChangesTheNextMonthsIncome) {
    Census.values[11][0] = 1000.0f; // workers
    TheMapAction.calendarPending = false;
    float income[2] = {};
    const int32_t positions[2] = {50, 80};
    for (int round = 0; round < 2; ++round) {
        GameDate = 30 * round * 2;
        // The marker is set to the month of the starting day, 0 and then 2. Adding 30 days below
        // makes the month 1 and then 3, so exactly one month is due when MonthlyUpdate runs.
        TheMapAction.monthMarker = GameDate / 30;
        Census.values[42][0] = 0.05f;
        {
            // The report is destroyed before the month closes, so the new rate has to reach the
            // income through the census and not through the open screen.
            FinanceReport report(page, 0, screen.get());
            Deliver();
            report.sliders[0]->SetPos(positions[round], 1);
            Deliver();
        }
        GameDate += 30;
        TheMapAction.MonthlyUpdate();
        income[round] = Census.values[33][0];
    }
    EXPECT_FLOAT_EQ(50.0f, income[0]);
    EXPECT_FLOAT_EQ(80.0f, income[1]);
}

// Two kinds of estimate are checked. A cost is what has been spent this year plus the monthly cost
// times the budget for the months left; income and balance are one month's figure times 12,
// whatever the date.
TEST_F(StatsScreensTest, EstimatesCountTheMonthsLeftInTheYear) {
    Census.values[36][0] = 10.0f; // education cost this month
    Census.values[36][1] = 40.0f; // spent so far this year
    Census.values[44][0] = 0.5f;
    Census.values[32][0] = 7.0f;
    Census.values[41][0] = -2.0f;
    Census.values[33][0] = 3.0f;
    struct Case {
        // The expected counts follow 12 - (day % 360) / 30, so the current month still counts as
        // left: day 329 is in month 10 and leaves 2, day 330 leaves 1, and day 360 starts a new
        // year with 12.
        uint32_t day;
        int32_t monthsLeft;
    } cases[] = {{0, 12}, {29, 12}, {30, 11}, {329, 2}, {330, 1}, {359, 1}, {360, 12}};
    for (const Case& c : cases) {
        GameDate = c.day;
        EXPECT_EQ(c.monthsLeft, FinanceReport::MonthsLeft()) << c.day;
    }
    // In the last month a budget change moves the estimate by one month's cost only.
    GameDate = 330;
    FinanceReport report(page, 0, screen.get());
    Deliver();
    report.sliders[2]->SetPos(100, 1);
    Deliver();
    // The budget has gone from 0.5 to 1.0, so the one month left costs 10 * 1.0 * 1 on top of the
    // 40 spent: 50 in all.
    EXPECT_EQ(Money(40.0 + 10.0 * 1.0 * 1), report.estimates[2]->text);
    EXPECT_EQ(Money((7.0 - 2.0) * 12), report.balance->text);
    float current[FinanceReport::kRows], estimate[FinanceReport::kRows];
    FinanceReport::CalcYear(current, estimate);
    // Day 330 leaves one month, yet the income of 3 is still taken 12 times.
    EXPECT_FLOAT_EQ(36.0f, estimate[0]);
    EXPECT_FLOAT_EQ(10.0f * 1.0f * 1 + 40.0f, estimate[3]);
    EXPECT_FLOAT_EQ(40.0f, current[3]);
    EXPECT_FLOAT_EQ(60.0f, estimate[9]);
}

// Each comment covers ten positions above the slider's lowest, with the upper end included: on
// slider 0, which starts at 40, position 50 still gives 1 and 51 gives 2. Slider 1 starts at 20,
// so its 51 already gives 4. The lowest position itself belongs to the first band.
TEST_F(StatsScreensTest, TheTaxCommentsFollowTheRateAndAreSilentAtTheHighestRank) {
    struct Case {
        int slider;
        int32_t position;
        int comment;
    } cases[] = {{0, 40, 1}, {0, 50, 1}, {0, 51, 2}, {0, 61, 3}, {0, 71, 4}, {0, 81, 5},
                 {0, 90, 5}, {1, 20, 1}, {1, 30, 1}, {1, 31, 2}, {1, 51, 4}, {1, 70, 5}};
    for (const Case& c : cases)
        EXPECT_EQ(c.comment, FinanceReport::CommentIndex(c.slider, c.position))
            << c.slider << " " << c.position;
    TheCityLevel.level = 5;
    EXPECT_EQ(0, FinanceReport::CommentIndex(0, 90));
    EXPECT_EQ(0, FinanceReport::CommentIndex(1, 20));
}

// With no area and no zoned land the shares would be 0 / 0. The exact comparison with 0.0 also
// catches a NaN, which equals nothing.
TEST_F(StatsScreensTest, ANewCityShowsNoSharesAndNoPie) {
    CityDevelopment screen1(page, 1, screen.get());
    EXPECT_EQ(0.0, screen1.developedShare);
    for (double s : screen1.shares)
        EXPECT_EQ(0.0, s);
    // The pie's square is the page as it was.
    for (int y = 70; y < 190; y += 7)
        for (int x = 260; x < 380; x += 7)
            ASSERT_EQ(GetSurfacePixel(page, x, y), GetSurfacePixel(screen1.surface, x, y)) << x << "," << y;
    float record[10];
    EXPECT_EQ(0, CityDevelopment::PopulationRecord(record));
}

TEST_F(StatsScreensTest, LandUseSharesMakeTheSlicesClockwiseFromTheTop) {
    // In this series the second index picks a land-use figure, not a month. The developed share is
    // zoned over area, 400 / 1000; each slice is its own figure over the zoned 400, so homes get
    // 150 / 400 = 0.375.
    float* c = Census.values[49];
    c[0] = 1000; // area
    c[10] = 400; // zoned
    c[3] = 100;  // industry
    c[2] = 100;  // commerce
    c[1] = 150;  // homes
    c[8] = 30;   // administration, in two columns
    c[7] = 20.5f;
    CityDevelopment dev(page, 1, screen.get());
    EXPECT_DOUBLE_EQ(0.4, dev.developedShare);
    EXPECT_DOUBLE_EQ(0.25, dev.shares[0]);
    EXPECT_DOUBLE_EQ(0.25, dev.shares[1]);
    EXPECT_DOUBLE_EQ(0.375, dev.shares[2]);
    EXPECT_DOUBLE_EQ(50.5 / 400, dev.shares[7]);
    // The two administration columns add up to 50.5: the share keeps the half, while the count
    // drops it.
    EXPECT_EQ(50, dev.counts[7]);
    double a0, a1;
    // Angles are in radians and grow clockwise from the top. Slice 1 starts where the first
    // quarter ends, at a quarter turn, and its own 0.25 takes it to half a turn.
    CityDevelopment::SliceAngles(dev.shares, 8, 1, &a0, &a1);
    EXPECT_NEAR(M_PI / 2, a0, 1e-9);
    EXPECT_NEAR(M_PI, a1, 1e-9);
    // Industry top right, commerce bottom right, homes lower left, administration last before the top.
    EXPECT_EQ(137, GetSurfacePixel(dev.surface, 331, 102));
    EXPECT_EQ(235, GetSurfacePixel(dev.surface, 348, 141));
    EXPECT_EQ(194, GetSurfacePixel(dev.surface, 302, 154));
    EXPECT_EQ(225, GetSurfacePixel(dev.surface, 311, 102));
    // The outline is dark but never the transparent key.
    const int rim = GetSurfacePixel(dev.surface, 320, 130 - 59);
    EXPECT_NE(0, rim);
    EXPECT_NE(137, rim);
}

TEST_F(StatsScreensTest, TheRankLinesNameTheCurrentAndTheNextRank) {
    // The heading before the colour mark, and the names of the ranks, from the string table.
    auto head = [](UINT id) {
        // Without a '~' in the string, find gives npos and substr returns the whole text.
        std::string t = LoadStringBuf(id, 1);
        return t.substr(0, t.find('~'));
    };
    const std::string now = head(1674), next = head(1675);
    ASSERT_FALSE(now.empty());
    TheCityLevel.level = 1;
    const std::string text = CityDevelopment::RankText();
    EXPECT_EQ(0u, text.find(now + "~233d" + CityLevel::RankName(1))) << text;
    EXPECT_NE(std::string::npos, text.find(next + "~233d" + CityLevel::RankName(2))) << text;
    TheCityLevel.level = 4;
    EXPECT_EQ(std::string::npos, CityDevelopment::RankText().find(next));
}

TEST_F(StatsScreensTest, TheMissingRequirementsAreListedInTheirGroupsWithTheRowsValues) {
    TheCityLevel.level = 1;
    const CityLevel::Row* row = TheCityLevel.GetRequirementRow(0, 0);
    ASSERT_NE(nullptr, row);
    auto line = [](UINT id, double value) {
        char out[256];
        // The table's string is itself the format, so it must take an int and then a double, in
        // that order.
        std::snprintf(out, sizeof out, LoadStringBuf(id, 1), 28, value);
        return std::string(out);
    };
    // The fixture resets the rank but not this mask, so it is saved here and put back at the end.
    const uint32_t saved = TheCityLevel.failedMask[0];
    // Every figure met: the two headings and nothing after them.
    TheCityLevel.failedMask[0] = 0;
    const std::string met = CityDevelopment::RankText();
    EXPECT_EQ('\n', met.back());
    EXPECT_EQ(std::string::npos, met.find("~28d")) << met;
    // Population and cash and safety missing: groups 1, 2 and 4, each closed by its own break.
    TheCityLevel.failedMask[0] = 1 | 8 | 256;
    const std::string text = CityDevelopment::RankText();
    const std::string expected = met + line(1676, row->f[0] * 0.0001f) + "\n" +
                                 line(1680, row->f[3] * 0.0001f) + "\n" + line(1685, row->f[8] * 100.0f) +
                                 "\n";
    EXPECT_EQ(expected, text);
    // At the fourth rank nothing about a next one.
    TheCityLevel.level = 4;
    EXPECT_EQ(std::string::npos, CityDevelopment::RankText().find("~28d"));
    TheCityLevel.failedMask[0] = saved;
}

TEST_F(StatsScreensTest, ThePopulationRecordReadsTheYearRingOldestFirst) {
    // Three years of months; each year entry is the mean of the months before it.
    for (int m = 1; m <= 36; ++m) {
        Census.values[1][0] = 100.0f * m;
        Census.Advance();
    }
    // The months were advanced by hand, so the date is set to match: day 1085 is three full years
    // and a few days. The entries come out at a hundredth of the population, so the first year's
    // mean of 650 reads 6.5.
    GameDate = 3 * 360 + 5;
    float record[10];
    ASSERT_EQ(3, CityDevelopment::PopulationRecord(record));
    EXPECT_FLOAT_EQ(0.0f, record[0]); // the entry made before the first month
    EXPECT_FLOAT_EQ(6.5f, record[1]);
    EXPECT_FLOAT_EQ(18.5f, record[2]);
}

// A coverage is a land figure over the zoned 200, in percent: 50 gives 25 and 200 gives 100. A use
// is one census series over another, so 30 of 120 gives 25 and 500 of 1000 gives 50.
TEST_F(StatsScreensTest, TheLifeIndexReadsItsFiguresWithoutDividingByNothing) {
    // A new city: every quotient has a divisor of 0.
    {
        LifeIndex index(page, 2, screen.get());
        for (int k = 0; k < LifeIndex::kServiceRows; ++k) {
            EXPECT_EQ(0.0f, index.coverage[k]) << k;
            EXPECT_EQ(0.0f, index.use[k]) << k;
        }
    }
    float* c = Census.values[49];
    c[10] = 200;
    c[11] = 50;
    c[14] = 200;
    Census.values[13][0] = 30;
    Census.values[17][0] = 120;
    Census.values[1][0] = 500;
    Census.values[24][0] = 1000;
    Census.values[4][0] = 0.8f;
    Census.values[44][0] = 0.9f;
    LifeIndex index(page, 2, screen.get());
    EXPECT_FLOAT_EQ(25.0f, index.coverage[0]);
    EXPECT_FLOAT_EQ(100.0f, index.coverage[3]);
    EXPECT_FLOAT_EQ(25.0f, index.use[0]);
    EXPECT_FLOAT_EQ(50.0f, index.use[3]);
    EXPECT_FLOAT_EQ(80.0f, index.level[0]);
    EXPECT_FLOAT_EQ(90.0f, index.budget[0]);
    EXPECT_FLOAT_EQ(3.0f, index.target[4]);
    EXPECT_FLOAT_EQ(10.0f, index.target[5]);

    struct Comment {
        float rate;
        int unemployment, crime;
    } comments[] = {{0.0f, 0, 0}, {0.02f, 0, 0}, {0.05f, 1, 0}, {0.07f, 2, 0}, {0.15f, 2, 1}, {0.5f, 2, 2}};
    // Both functions get the same rate but have different thresholds: 0.07 already gives the
    // highest unemployment comment here and still the lowest one for crime.
    for (const Comment& k : comments) {
        EXPECT_EQ(k.unemployment, LifeIndex::UnemploymentComment(k.rate)) << k.rate;
        EXPECT_EQ(k.crime, LifeIndex::CrimeComment(k.rate)) << k.rate;
    }
    EXPECT_EQ(0, LifeIndex::ZoneComment(0, 1.0f));
    EXPECT_EQ(4, LifeIndex::ZoneComment(0, -1.0f)); // 5, clamped
    EXPECT_EQ(2, LifeIndex::ZoneComment(1, 0.0f));
    // Zone 2 runs the other way from zone 0: its index rises with the value, where zone 0's falls.
    EXPECT_EQ(2, LifeIndex::ZoneComment(2, 1.0f));
    EXPECT_EQ(0, LifeIndex::ZoneComment(2, 0.1f));
}

TEST_F(StatsScreensTest, BarsClampTheirFractionAndABalanceOfNothingShowsItsBackground) {
    LifeIndex index(page, 2, screen.get());
    LPDIRECTDRAWSURFACE s = index.surface;
    LifeIndex::DrawBar(s, 10, 10, 90, 5, 1.5f, 200, 201);
    EXPECT_EQ(200, GetSurfacePixel(s, 99, 12));
    LifeIndex::DrawBar(s, 10, 10, 90, 5, -0.5f, 200, 201);
    EXPECT_EQ(201, GetSurfacePixel(s, 10, 12));
    // Half of 90 pixels is 45, so the fill takes x 10 to 54 and the background begins at 55.
    LifeIndex::DrawBar(s, 10, 10, 90, 5, 0.5f, 200, 201);
    EXPECT_EQ(200, GetSurfacePixel(s, 54, 12));
    EXPECT_EQ(201, GetSurfacePixel(s, 55, 12));

    LifeIndex::DrawBalanceBar(s, 10, 30, 160, 10, 0, 0, 0, 0, 14);
    for (int x = 10; x < 170; x += 5)
        ASSERT_EQ(UiColorTable[8], GetSurfacePixel(s, x, 35)) << x;
    // 100 workers and 60 jobs: 40 surplus from the left; 20 both-ways from the right.
    LifeIndex::DrawBalanceBar(s, 10, 30, 160, 10, 100, 20, 60, 30, 14);
    EXPECT_EQ(UiColorTable[14], GetSurfacePixel(s, 10, 35));
    EXPECT_EQ(UiColorTable[14], GetSurfacePixel(s, 10 + 63, 35));
    EXPECT_EQ(UiColorTable[8], GetSurfacePixel(s, 10 + 64, 35));
    EXPECT_EQ(UiColorTable[12], GetSurfacePixel(s, 10 + 160 - 32, 35));
    EXPECT_EQ(UiColorTable[8], GetSurfacePixel(s, 10 + 160 - 33, 35));
}

// After 25 months the twelve newest are 14 to 25. Day 750 holds two full years, so the ten-year
// view shows two means, 6.5 for months 1 to 12 and 18.5 for 13 to 24; month 25 is in neither.
TEST_F(StatsScreensTest, TheHistoryReadsEachRingNewestLast) {
    for (int m = 1; m <= 25; ++m) {
        Census.values[2][0] = static_cast<float>(m);
        Census.Advance();
    }
    GameDate = 25 * 30;
    // The screen writes the chosen figure and period back through these addresses, so both
    // variables have to outlive it.
    uint32_t figure = 1, period = 2; // commerce over the month ring
    HistoryRecord history(page, &figure, &period, 3, screen.get());
    Deliver();
    ASSERT_EQ(12, history.count);
    EXPECT_EQ(12, history.slots);
    for (int i = 0; i < 12; ++i)
        EXPECT_FLOAT_EQ(14.0f + i, history.values[i]) << i;

    history.periodButtons[1]->SetChecked(1); // 十年
    Deliver();
    EXPECT_EQ(1u, period);
    ASSERT_EQ(2, history.count);
    EXPECT_EQ(10, history.slots);
    EXPECT_FLOAT_EQ(6.5f, history.values[0]);
    EXPECT_FLOAT_EQ(18.5f, history.values[1]);

    history.periodButtons[0]->SetChecked(1); // 百年: nothing before 3600 days
    history.figureButtons[7]->SetChecked(1);
    Deliver();
    EXPECT_EQ(0u, period);
    EXPECT_EQ(7u, figure);
    EXPECT_EQ(0, history.count);

    // Figures without a unit keep the full chart height; percentages and money have one.
    uint32_t flags;
    float step;
    const char* unit;
    HistoryRecord::GetScale(1, &flags, &step, &unit);
    EXPECT_STREQ("", unit);
    EXPECT_FLOAT_EQ(10000.0f, step);
    EXPECT_EQ(1u | 32u | 64u, flags);
    HistoryRecord::GetScale(10, &flags, &step, &unit);
    EXPECT_STREQ("%", unit);
    EXPECT_FLOAT_EQ(20.0f, step);
    // Amounts are kept in ten thousands, so 2000000 is 20000000000, which is 200 times 億 (a
    // hundred million). The 5 is the slot of the ring that is read.
    Census.values[31][5] = 2000000.0f;
    EXPECT_FLOAT_EQ(200.0f, HistoryRecord::FigureValue(12, 5)); // 億
}

// The three state words belong to the caller and outlive the office. The first holds the open tab,
// which is how the second office starts on the history without a press.
TEST_F(StatsScreensTest, TheScreenOpensTheRememberedTabAndKeepsATabPressedAgain) {
    uint32_t state[3] = {0, 0, 0};
    {
        AdviserOffice office(&state[0], &state[1], &state[2], 0, nullptr);
        office.Initialize();
        Deliver();
        ASSERT_NE(nullptr, dynamic_cast<FinanceReport*>(office.screen));
        office.buttons[3]->SetChecked(1);
        Deliver();
        ASSERT_NE(nullptr, dynamic_cast<HistoryRecord*>(office.screen));
        EXPECT_EQ(3u, state[0]);
        AdviserScreen* shown = office.screen;
        // The command is handed over directly, as if the tab already open had been pressed; the
        // same pointer afterwards shows that its screen was kept and not built anew.
        office.OnCommand(AdviserOffice::kHistoryTab, (CheckBox::kChangedCode << 16) | 1);
        EXPECT_EQ(shown, office.screen);
        office.DrawFrame();
        Key(VK_ESCAPE);
        EXPECT_EQ(0u, office.running);
        office.Terminate();
    }
    AdviserOffice again(&state[0], &state[1], &state[2], 0, nullptr);
    again.Initialize();
    Deliver();
    EXPECT_NE(nullptr, dynamic_cast<HistoryRecord*>(again.screen));
    again.Terminate();
}

// The change is five times the old rate minus the new one: 0.05 to 0.06 gives -0.05, and a cut
// from 0.07 to 0.05 gives 0.1. An unchanged rate must give exactly 0.
TEST(StatsTaxMood, RaisingARateByOnePointLowersTheMoodByFiveHundredths) {
    EXPECT_FLOAT_EQ(-0.05f, TaxMoodChange(0.05f, 0.06f));
    EXPECT_FLOAT_EQ(0.1f, TaxMoodChange(0.07f, 0.05f));
    EXPECT_EQ(0.0f, TaxMoodChange(0.05f, 0.05f));
}

} // namespace
