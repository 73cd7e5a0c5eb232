// The city's figures: the indexes of every frame, the monthly close of the finances, the emission
// months and the indicators of the cycle's close.
#include "EconomyFixture.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace {

TEST_F(EconomyTest, IncomeTaxIsTheWorkersToPlaceAtTheRate) {
    StartCity(20, 20);
    struct Case {
        float workers, rate;
    };
    for (const Case& c : {Case{0, 0.07f}, Case{100, 0.07f}, Case{12345.5f, 0.07f}, Case{800, 0.1f}}) {
        Series(11) = c.workers;
        Series(42) = c.rate;
        NextMonth();
        EXPECT_FLOAT_EQ(c.workers * c.rate, Series(33)) << c.workers;
    }
}

TEST_F(EconomyTest, AMonthCloseBooksTheBalanceIntoTheCashAndTheYear) {
    StartCity(20, 20);
    Series(31) = 1000.0f;
    Series(11) = 1000.0f;                 // income tax 70
    Series(2) = 100.0f;                   // business base 30 (a small city weighs 1)
    Series(3) = 200.0f;                   // and 60, at 0.05: 4.5
    Series(36) = 10.0f;                   // education at full budget
    Series(37) = 8.0f, Series(45) = 0.5f; // health at half budget: 4
    Series(38) = 6.0f;
    Series(39) = 4.0f;
    Series(26) = 3.0f;
    Series(40) = 2.0f;
    Series(41) = 50.0f; // built this month
    TheMapAction.MonthlyUpdate();
    EXPECT_FLOAT_EQ(950.0f, Series(31, 1)); // the shown funds, every frame
    NextMonth();
    const float balance = 70.0f + 4.5f - 10.0f - 4.0f - 6.0f - 4.0f - 3.0f - 2.0f;
    EXPECT_FLOAT_EQ(70.0f, Series(33));
    EXPECT_FLOAT_EQ(4.5f, Series(34));
    EXPECT_FLOAT_EQ(0.0f, Series(35)); // no vehicles
    EXPECT_FLOAT_EQ(balance, Series(32));
    EXPECT_FLOAT_EQ(1000.0f + balance - 50.0f, Series(31));
    EXPECT_FLOAT_EQ(0.0f, Series(41));
    EXPECT_FLOAT_EQ(balance - 50.0f, Series(32, 1));
    EXPECT_FLOAT_EQ(50.0f, Series(41, 1));
    EXPECT_FLOAT_EQ(4.0f, Series(37, 1));
    EXPECT_FLOAT_EQ(2.0f, Series(40, 1));
    // The month ring holds the month's figures.
    EXPECT_FLOAT_EQ(balance, Series(32, 2));
    EXPECT_EQ(3, Census.rings[0].cursor);
    // A second month adds up; the shown funds follow the cash at the next frame.
    NextMonth();
    EXPECT_FLOAT_EQ(140.0f, Series(33, 1));
    EXPECT_FLOAT_EQ(2 * balance - 50.0f, Series(32, 1));
    TheMapAction.MonthlyUpdate();
    EXPECT_FLOAT_EQ(Series(31), Series(31, 1));
}

TEST_F(EconomyTest, TheYearsTotalsStartAgainWhenTheYearChanges) {
    StartCity(20, 20);
    Series(11) = 100.0f;
    for (int month = 1; month <= 11; ++month)
        NextMonth();
    EXPECT_FLOAT_EQ(77.0f, Series(33, 1));
    NextMonth(); // day 360: the twelfth month is booked, then the year closes
    EXPECT_FLOAT_EQ(0.0f, Series(33, 1));
    EXPECT_EQ(1u, TheMapAction.yearMarker);
    NextMonth();
    EXPECT_FLOAT_EQ(7.0f, Series(33, 1));
}

TEST_F(EconomyTest, ImmigrantsAndInvestmentAreEmittedEveryRanksPeriod) {
    struct Case {
        int level;
        std::vector<int> months;
    };
    static int Level = 0;
    TheEconomySeams.cityLevel = [] { return Level; };
    const Case cases[] = {{0, {6, 12, 18, 24, 30, 36, 42, 48, 54, 60}},
                          {2, {60}},
                          {4, {60}},
                          {5, {6, 12, 18, 24, 30, 36, 42, 48, 54, 60}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        Level = c.level;
        GameDate = 0;
        StartCity(20, 20);
        std::vector<int> emitted;
        for (int month = 1; month <= 60; ++month) {
            NextMonth();
            if (TheMapAction.emissionFlag)
                emitted.push_back(month);
            TheMapAction.emissionFlag = 0;
        }
        EXPECT_EQ(c.months, emitted);
        TheMapView.Release();
    }
}

TEST_F(EconomyTest, ALoadedCityClosesNoMonthOfItsOwn) {
    // The loader makes the map (a reset at the day before the file's) and only then sets the day.
    StartCity(20, 20);
    Series(31) = 500.0f;
    Series(11) = 100.0f;
    Series(33) = 3.0f;
    Series(33, 1) = 33.0f; // the year so far
    Census.rings[0].cursor = 7;
    TheMapView.Release();
    float saved[CensusData::kSeries][CensusData::kColumns];
    std::memcpy(saved, Census.values, sizeof saved);
    const CensusRing ring = Census.rings[0];
    GameDate = 0;
    MakeMap(20, 20);
    std::memcpy(Census.values, saved, sizeof saved);
    Census.rings[0] = ring;
    GameDate = 1000; // day 1000: month 33, year 2
    // The first frames, paused or not, book nothing.
    for (int frame = 0; frame < 3; ++frame)
        TheMapAction.MonthlyUpdate();
    EXPECT_EQ(7, Census.rings[0].cursor);
    EXPECT_FLOAT_EQ(3.0f, Series(33));
    EXPECT_FLOAT_EQ(33.0f, Series(33, 1));
    EXPECT_FLOAT_EQ(500.0f, Series(31));
    // The next month is one month.
    GameDate = 1020;
    TheMapAction.MonthlyUpdate();
    EXPECT_EQ(8, Census.rings[0].cursor);
    EXPECT_FLOAT_EQ(7.0f, Series(33));
    EXPECT_FLOAT_EQ(40.0f, Series(33, 1));
}

TEST_F(EconomyTest, QualityOfLifeFollowsTheServicesTheJoblessAndTheTax) {
    StartCity(20, 20);
    struct Case {
        float services, rate, jobless, life;
    };
    // Services at the targets (0.85 of the need) give s = 0; none give s = -t0.
    const Case cases[] = {
        {0.85f, 0.07f, 0.0f, 0.7f},  // at the targets: t0
        {0.0f, 0.0f, 0.0f, 1.0f},    // no income tax: a factor of 1
        {0.0f, 0.05f, 0.0f, 0.3f},   // (0.07 - 0.05) x 15
        {0.0f, 0.07f, 0.0f, 0.05f},  // the floor
        {0.85f, 0.07f, 0.53f, 0.1f}, // (0.53 - 0.03) x 1.2 = 0.6 jobless penalty
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.life);
        Series(1) = 2000.0f;
        Series(13) = 100.0f, Series(17) = 100.0f * c.services;
        Series(14) = 100.0f, Series(18) = 100.0f * c.services;
        Series(23) = 2000.0f * c.services, Series(24) = 2000.0f * c.services;
        Series(42) = c.rate;
        Series(11) = 100.0f, Series(19) = 100.0f * c.jobless;
        TheMapAction.CalcCityIndexes();
        EXPECT_NEAR(c.services, Series(4), 1e-5);
        EXPECT_NEAR(c.jobless, Series(6), 1e-5);
        EXPECT_NEAR(c.life, Series(10), 1e-5);
        EXPECT_GE(Series(7), 0.0f);
        EXPECT_LE(Series(7), 0.5f);
    }
}

TEST_F(EconomyTest, AnEmptyCitysIndexesAreAllDefined) {
    StartCity(20, 20);
    for (int s : {1, 11, 13, 14, 15, 16, 44, 45, 46, 47})
        Series(s) = 0.0f;
    TheMapAction.CalcCityIndexes();
    TheMapAction.CalcIndicators();
    for (int s = 0; s < CensusData::kSeries; ++s)
        EXPECT_TRUE(std::isfinite(Series(s))) << s;
    EXPECT_TRUE(std::isfinite(TheMapAction.CommerceBalance));
    EXPECT_TRUE(std::isfinite(TheMapAction.JobBalance));
    EXPECT_FLOAT_EQ(1.8f, TheMapAction.ImmigrationRate);
}

TEST_F(EconomyTest, TheCyclesIndicatorsSetTheDevelopmentLevels) {
    StartCity(20, 20);
    DevelopManager::DevelopBias[0] = DevelopManager::DevelopBias[1] = DevelopManager::DevelopBias[2] = 1;
    struct Case {
        float population, life, rate;
        float immigration;
        int residential;
        float jobs, workers, jobBalance;
        int industrial;
    };
    const Case cases[] = {
        // A small city gets 1.8 whatever its quality of life.
        {9999, 0.05f, 0.05f, 1.8f, 3, 0, 10, 0.0f, 5},
        {20000, 0.35f, 0.05f, 0.5f, 6, 100, 50, 0.5f, 7},
        {20000, 0.05f, 0.05f, 0.0714286f, 8, 100, 150, -0.5f, 3},
        // No jobs offered: the balance is only the tax effect, (0.05 - 0.1) x 15 = -0.75 taken off.
        {20000, 0.7f, 0.1f, 1.0f, 3, 0, 10, 0.75f, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.population + c.life);
        Series(1) = c.population;
        Series(10) = c.life;
        Series(43) = c.rate;
        Series(15) = c.jobs;
        Series(11) = c.workers;
        TheMapAction.CalcIndicators();
        EXPECT_NEAR(c.immigration, TheMapAction.ImmigrationRate, 1e-5);
        EXPECT_EQ(c.residential, DevelopManager::DevelopLevel[2]);
        EXPECT_NEAR(c.jobBalance, TheMapAction.JobBalance, 1e-5);
        EXPECT_EQ(c.industrial, DevelopManager::DevelopLevel[0]);
        EXPECT_EQ(static_cast<int32_t>(TheMapAction.ImmigrationRate * 10000.0f), OutsideFlows[2]);
    }
    DevelopManager::Init();
}

} // namespace
