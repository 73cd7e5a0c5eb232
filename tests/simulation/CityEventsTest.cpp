// The citizens' mood, the city level and the event manager, with the boxes and messages recorded.
#include "CityEventsFixture.h"

#include "simulation/economy/MapAction.h"
#include "simulation/mood/CitizenMood.h"

#include <cmath>
#include <cstdio>
#include <memory>

namespace cityevents {
namespace {

using MoodTest = CityEventsTest;
using LevelTest = CityEventsTest;
using EventQueueTest = CityEventsTest;

// Returns a reference into the census, so tests use the one call both to set a figure and to read
// it back. Series with a single figure leave the column at 0.
float& V(int s, int c = 0) {
    return Census.values[s][c];
}

// The expected values follow two straight lines that meet at 0.6 where life equals t0. Below, the
// target is 0.2 + 0.4 * life / t0, so 0.1 against 0.5 gives 0.28. Above, it is 0.8 - 0.2 * (1 -
// life) / (1 - t0), so 0.5 against 0.25 gives about 0.667.
TEST_F(MoodTest, TargetFollowsTheQualityOfLifeAgainstTheRankTarget) {
    struct Case {
        float life, t0;
        double target;
    } cases[] = {{0.15f, 0.15f, 0.6},
                 {0.0f, 0.15f, 0.2},
                 {1.0f, 0.15f, 0.8},
                 {0.5f, 0.25f, 0.8 - 0.2 * 0.5 / 0.75},
                 {0.1f, 0.5f, 0.2 + 0.4 * 0.2}};
    for (const Case& c : cases) {
        V(series::kQualityOfLife) = c.life;
        CityTargets[0] = c.t0;
        EXPECT_NEAR(c.target, CalcMoodTarget(), 1e-6) << c.life << " against " << c.t0;
    }
}

TEST_F(MoodTest, ACityWhoseServicesStandAtTheirTargetsLivesAtT0AndAsksForMood06) {
    for (int rank = 0; rank < CityLevel::kRanks; ++rank) {
        // The level goes first because SetLevel fills CityTargets, which the budgets below are
        // taken from.
        ASSERT_EQ(1, TheCityLevel.SetLevel(rank));
        Census.Reset();
        V(series::kCounts, series::kZoned) = 100;
        for (int column = 11; column <= 14; ++column)
            V(series::kCounts, column) = 100;
        // Places equal to the places needed leave neither a shortage nor a surplus in schools and
        // hospitals.
        V(series::kSchoolPlaces) = V(series::kSchoolPlacesNeeded) = 10;
        V(series::kHospitalPlaces) = V(series::kHospitalPlacesNeeded) = 10;
        V(series::kPopulation) = V(series::kFireStrength) = V(series::kPoliceStrength) = 500;
        V(series::kEducationBudget) = CityTargets[1] / 1.0f;
        V(series::kHealthBudget) = CityTargets[2];
        V(series::kFireBudget) = CityTargets[3];
        V(series::kPoliceBudget) = CityTargets[4];
        V(series::kIncomeTaxRate) = 0.07f;
        // Turns the raw figures above into the quality of life that the next two checks depend on.
        TheMapAction.CalcCityIndexes();
        EXPECT_NEAR(CityTargets[0], V(series::kQualityOfLife), 1e-6) << "rank " << rank;
        // Life equal to its rank target is the joint of both slopes: 0.2 + 0.4 * 1 and 0.8 - 0.2 *
        // 1 both give 0.6.
        EXPECT_NEAR(0.6, CalcMoodTarget(), 1e-6) << "rank " << rank;
    }
}

// A step may be anything from 0.003 to 0.005, so the checks bound it instead of naming one value;
// the extra 1e-6 allows for float rounding.
TEST_F(MoodTest, DriftStepsEvery3000MsTowardTheTargetAndStandsWhilePaused) {
    V(series::kQualityOfLife) = CityTargets[0]; // target 0.6
    V(series::kMood) = 0.9f;
    Tick(3000);
    UpdateMood();
    // Kept as the reference for the following updates, which must leave the mood exactly here.
    const float first = CitizenMood();
    EXPECT_LE(first, 0.9f - 0.003f + 1e-6f);
    EXPECT_GE(first, 0.9f - 0.005f - 1e-6f);
    UpdateMood();
    EXPECT_EQ(first, CitizenMood()) << "not again within 3000 ms";
    Speed = 0;
    Tick(3000);
    UpdateMood();
    EXPECT_EQ(first, CitizenMood()) << "paused: the pacing runs, the mood stands";
    Speed = 1;
    // If the paused update had not restarted the interval, 5999 ms would have passed since the
    // last step and the mood would move here. At 2999 ms it must still stand.
    Tick(2999);
    UpdateMood();
    EXPECT_EQ(first, CitizenMood()) << "the paused step counted for the pacing";
    // This millisecond completes the 3000 since the paused update, so the next call steps again.
    Tick(1);
    // The mood is put below the 0.6 target before the step, so the same pacing now has to carry it
    // upward by at least 0.003.
    V(series::kMood) = 0.3f;
    UpdateMood();
    EXPECT_GE(CitizenMood(), 0.303f - 1e-6f) << "below the band it rises";
}

TEST_F(MoodTest, AddMoodStopsBelowOneAndBelowZeroEndsTheGameExceptInFreeDevelopment) {
    V(series::kMood) = 0.7f;
    // 0.7 + 0.5 would be 1.2; the mood is held at 0.99.
    AddMood(0.5f);
    EXPECT_FLOAT_EQ(0.99f, CitizenMood());
    Boxes.clear(); // the rise into the top band was told
    V(series::kMood) = 0.01f;
    // A mood of 0.01 already belongs to band 0. Storing that band keeps a band message from
    // joining the single box expected below.
    TheEventManager.moodBand = 0;
    // 0.01 - 0.02 falls below zero, which must leave the game with code 4 and show one box.
    AddMood(-0.02f);
    ASSERT_EQ(1u, Exits.size());
    EXPECT_EQ(4, Exits[0]);
    ASSERT_EQ(1u, Boxes.size());
    EXPECT_EQ(Text(2320), Boxes[0].text);
    // Start(2) begins free development, the mode in which the level is 5. The records are emptied
    // afterwards so that the checks see just the second AddMood.
    TheCityLevel.Start(2);
    Exits.clear();
    Boxes.clear();
    AddMood(-0.02f);
    EXPECT_TRUE(Exits.empty());
    EXPECT_TRUE(Boxes.empty());
}

// The cases fit bands 0.2 wide, with band 2 from 0.4 to 0.6. Coming down from band 3 the change is
// told below 0.5, so 0.55 is silent and 0.45 is told. Going up from band 2 it is told above 0.7,
// so 0.65 is silent and 0.75 is told. This keeps a mood that wavers around a border from repeating
// messages.
TEST_F(MoodTest, ABandChangeIsToldOnlyHalfwayIntoTheNewBand) {
    struct Case {
        int stored;
        float mood;
        unsigned text; // 0: nothing told
        int after;
    } cases[] = {
        {3, 0.55f, 0, 3}, {3, 0.45f, 2317, 2}, {2, 0.65f, 0, 2}, {2, 0.75f, 2313, 3}, {1, 0.05f, 2315, 0}};
    for (const Case& c : cases) {
        Boxes.clear();
        // The stored band is the last one told, and the result depends on it as much as on the
        // mood: it decides from which side the border is crossed.
        TheEventManager.moodBand = c.stored;
        TheEventManager.OnMoodChange(c.mood);
        EXPECT_EQ(c.after, TheEventManager.moodBand) << c.mood;
        // A silent case leaves no box to compare, so it must end here, before Boxes[0] is read.
        if (c.text == 0) {
            EXPECT_TRUE(Boxes.empty()) << c.mood;
            continue;
        }
        ASSERT_EQ(1u, Boxes.size()) << c.mood;
        char expected[256];
        // Text 2321 is a format that takes the text of the band, so the expected message is built
        // from both ids.
        std::snprintf(expected, sizeof expected, Text(2321).c_str(), Text(c.text).c_str());
        EXPECT_EQ(expected, Boxes[0].text);
    }
    // The comparisons above use Text on both sides; this literal ties one id to its actual
    // wording.
    EXPECT_EQ(Text(2317), std::string("相當不安"));
}

// ---------------------------------------------------------------------------------------------
// City level

struct RankRow {
    // t0 is expected in CityTargets[0] and t1 in the four service targets after it; funds is the
    // ceiling and limit the building limit.
    float t0, t1, funds;
    uint16_t limit;
};
// The last row is free development: the targets of rank 2 with the ceiling and building limit of
// rank 4.
constexpr RankRow kRanks[6] = {{0.15f, 0.25f, 2000000, 0}, {0.3f, 0.45f, 3000000, 1},
                               {0.5f, 0.65f, 5000000, 2},  {0.7f, 0.85f, 10000000, 3},
                               {0.9f, 0.95f, 20000000, 4}, {0.5f, 0.65f, 20000000, 4}};

TEST_F(LevelTest, EachRankSetsItsTargetsCeilingLimitAndTools) {
    // Static, so that the lambda can write it without a capture.
    static const uint16_t* Tools = nullptr;
    TheLevelSeams.setToolParams = [](const uint16_t* p) { Tools = p; };
    for (int rank = 0; rank < 6; ++rank) {
        ASSERT_EQ(1, TheCityLevel.SetLevel(rank));
        EXPECT_FLOAT_EQ(kRanks[rank].t0, CityTargets[0]);
        for (int t = 1; t < 5; ++t)
            EXPECT_FLOAT_EQ(kRanks[rank].t1, CityTargets[t]);
        EXPECT_FLOAT_EQ(kRanks[rank].funds, TheCityLevel.maximumFunds);
        EXPECT_EQ(kRanks[rank].limit, BuildingLimit);
        // Compares addresses: the hook must receive the very table that ToolParams returns for the
        // rank, not an equal one.
        ASSERT_EQ(CityLevel::ToolParams(rank), Tools);
    }
    EXPECT_EQ(0x0105, CityLevel::ToolParams(0)[11]);
    EXPECT_EQ(0x03FF, CityLevel::ToolParams(5)[12]);
    // The ranks run from 0 to 5. A level just outside either end returns 0 and leaves the 5 set by
    // the last pass of the loop.
    EXPECT_EQ(0, TheCityLevel.SetLevel(6));
    EXPECT_EQ(0, TheCityLevel.SetLevel(-1));
    EXPECT_EQ(5, TheCityLevel.level);
    EXPECT_EQ(std::string("新市鎮"), CityLevel::RankName(0));
    EXPECT_EQ(std::string("自由發展"), CityLevel::RankName(5));
}

// The city's figures exactly at the promotion row of a rank.
void MeetRow(int rank) {
    struct Need {
        float population, life, services, hectares;
    } needs[4] = {{20000, 0.25f, 0.4f, 150},
                  {150000, 0.45f, 0.6f, 500},
                  {500000, 0.65f, 0.8f, 1500},
                  {1000000, 0.85f, 0.9f, 2500}};
    const Need& n = needs[rank];
    V(series::kPopulation) = n.population;
    V(series::kQualityOfLife) = n.life;
    V(series::kEducation) = V(series::kHealth) = V(series::kFire) = V(series::kPolice) = n.services;
    // The requirement is in hectares while the census counts tiles of 0.04 hectare, so 150
    // hectares become 3750 tiles.
    V(series::kCounts, series::kZoned) = n.hectares / 0.04f;
    // The lowest funds that still pass, which is also the debt at which CheckBankrupt starts its
    // countdown.
    V(series::kFunds) = -10000000.0f;
}

TEST_F(LevelTest, AFigureExactlyAtEachRequirementPassesAndOneBelowFailsWithItsBit) {
    static int Notices = 0;
    TheLevelSeams.showNotice = [](int id) {
        EXPECT_EQ(CityLevel::kNoticeId, id);
        ++Notices;
    };
    for (int rank = 0; rank < 4; ++rank) {
        // One column below its requirement at a time: the city stays and the mask names it.
        const struct {
            // The bit is the place of the figure in the failed mask. For kCounts the column picks
            // the zoned tiles; the other series use column 0.
            int series, column, bit;
        } columns[] = {{series::kPopulation, 0, 0},    {series::kFunds, 0, 3},
                       {series::kQualityOfLife, 0, 4}, {series::kEducation, 0, 5},
                       {series::kHealth, 0, 6},        {series::kFire, 0, 7},
                       {series::kPolice, 0, 8},        {series::kCounts, series::kZoned, 9}};
        for (const auto& c : columns) {
            // Sets the whole row again, which undoes the figure lowered in the previous pass.
            MeetRow(rank);
            float& v = V(c.series, c.column);
            // The next float below the requirement, the smallest possible miss. For the funds that
            // is -10000001, as floats of this size are 1 apart.
            v = std::nextafter(v, -1e30f);
            // Check works at most once a second, so without this step it would return 0 whatever
            // the figures are.
            Tick(1000);
            // Missing funds (bit 3) return -1, while a miss in another column returns 0.
            EXPECT_EQ(c.bit == 3 ? -1 : 0, TheCityLevel.Check()) << "rank " << rank << " column " << c.bit;
            // Comparing the whole mask also proves that no other column failed.
            EXPECT_EQ(1u << c.bit, TheCityLevel.GetFailedMask(0)) << "rank " << rank;
            EXPECT_EQ(rank, TheCityLevel.level);
        }
        MeetRow(rank);
        Notices = 0;
        // Read before the promotion, which adds 0.3 to the mood and holds it at 0.99.
        const float mood = CitizenMood();
        Tick(1000);
        ASSERT_EQ(1, TheCityLevel.Check()) << "exactly at every requirement: promoted from " << rank;
        EXPECT_EQ(rank + 1, TheCityLevel.level);
        EXPECT_EQ(1, Notices);
        EXPECT_NEAR(std::min(mood + 0.3f, 0.99f), CitizenMood(), 1e-6);
        // No time has passed since the promotion, so this call is stopped by the pacing.
        EXPECT_EQ(0, TheCityLevel.Check()) << "at most once a second";
    }
    // Rank 4 cannot be left by promotion, and rank 5 never changes.
    V(series::kPopulation) = 1e9f;
    // The loop left the city at rank 4. Even with a second passed and a huge population, Check
    // must not promote it.
    Tick(1000);
    EXPECT_EQ(0, TheCityLevel.Check());
    TheCityLevel.Start(2);
    TheCityLevel.Advance();
    EXPECT_EQ(5, TheCityLevel.level);
}

TEST_F(LevelTest, MonthlyCapTakesTheExcessAndFreeDevelopmentNeverStaysInDebt) {
    // 2500000 is above the 2000000 ceiling of rank 0, so 500000 is taken.
    V(series::kFunds) = 2500000;
    TheCityLevel.CapFunds();
    EXPECT_FLOAT_EQ(2000000, V(series::kFunds));
    // Outside free development the cap works on the upper end alone, so a small debt stays as it
    // is.
    V(series::kFunds) = -5;
    TheCityLevel.CapFunds();
    EXPECT_FLOAT_EQ(-5, V(series::kFunds));
    TheCityLevel.Start(2);
    // Goes through the economy's hook instead of calling CapFunds, which shows that the hook is
    // connected; in free development the debt is raised to 0.
    TheEconomySeams.capFunds();
    EXPECT_FLOAT_EQ(0, V(series::kFunds));
}

TEST_F(LevelTest, ARecordWithALevelOutOfRangeIsRefusedWithALogLine) {
    // 0xFFFFFFFF is -1 when read as signed, so both ends of the level range are tried. The last
    // case has a valid level and is refused for its mode alone.
    struct Case {
        uint32_t level, mode;
        bool taken;
    } cases[] = {{3, 1, true}, {6, 1, false}, {0xFFFFFFFF, 1, false}, {2, 3, false}};
    for (const Case& c : cases) {
        // Puts the level at 0, the value a refused record must leave behind.
        TheCityLevel.Start(0);
        std::FILE* f = std::tmpfile();
        // A record is three 32-bit words, level and mode first, written below with the lowest byte
        // first whatever the byte order of the host.
        const uint32_t words[3] = {c.level, c.mode, 77};
        for (uint32_t w : words)
            for (int b = 0; b < 4; ++b)
                std::fputc(static_cast<int>((w >> (8 * b)) & 0xFF), f);
        std::rewind(f);
        EXPECT_EQ(c.taken, TheCityLevel.Load(f)) << c.level;
        std::fclose(f);
        EXPECT_EQ(c.taken ? static_cast<int32_t>(c.level) : 0, TheCityLevel.level);
        if (!c.taken) {
            EXPECT_NE(std::string::npos, data.Log().find("out of range, refused")) << c.level;
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Event queue, bankruptcy, notices

// One clock tick at speed 1.
void Day() {
    ++GameDate;
    TheEventManager.Update();
}

// An event is delivered once more days than its delay have passed. With a delay of 30, thirty
// updates bring nothing and the thirty-first brings it.
TEST_F(EventQueueTest, ADelayOf30AtSpeed1IsDeliveredOnThe31stUpdate) {
    GameDate = 1;
    // Must run before the event is posted, so that the days are counted from date 1.
    TheEventManager.Update(); // starts the manager
    TheEventManager.PostDelayed(30, &TheEventManager, 300, 9);
    for (int i = 1; i <= 30; ++i) {
        Day();
        ASSERT_TRUE(Posted.empty()) << "update " << i;
    }
    Day();
    ASSERT_EQ(1u, Posted.size());
    EXPECT_EQ(300, Posted[0].wParam);
    EXPECT_EQ(9, Posted[0].lParam);
    EXPECT_EQ(&TheEventManager, Posted[0].target);
    EXPECT_EQ(0, TheEventManager.QueuedCount());
    // A delay of 0 is refused and gives no handle.
    EXPECT_EQ(EventManager::kNone, TheEventManager.PostDelayed(0, &TheEventManager, 1, 0));
}

// The entries stand as b, d, a, c with the delays 4, 3, 3, 0, each counted from the entry before
// it; DaysUntil adds them up, so a is 4 + 3 + 3 = 10.
TEST_F(EventQueueTest, TheQueueIsDeltaCodedKeepsSameDayOrderAndCancelGivesItsDelayOn) {
    const uint16_t a = TheEventManager.PostDelayed(10, nullptr, 1, 0);
    const uint16_t b = TheEventManager.PostDelayed(4, nullptr, 2, 0);
    const uint16_t c = TheEventManager.PostDelayed(10, nullptr, 3, 0);
    const uint16_t d = TheEventManager.PostDelayed(7, nullptr, 4, 0);
    EXPECT_EQ(4, TheEventManager.DaysUntil(b));
    EXPECT_EQ(7, TheEventManager.DaysUntil(d));
    EXPECT_EQ(10, TheEventManager.DaysUntil(a));
    EXPECT_EQ(10, TheEventManager.DaysUntil(c));
    EXPECT_EQ(b, TheEventManager.QueuedAt(0));
    EXPECT_EQ(a, TheEventManager.QueuedAt(2)) << "same day: in the order queued";
    // The 3 days of d must pass to a, the entry behind it, which then waits 4 + 6 = 10 as before.
    TheEventManager.CancelEvent(d);
    EXPECT_EQ(10, TheEventManager.DaysUntil(a));
    EXPECT_EQ(-1, TheEventManager.DaysUntil(d));
    // Cancelling the empty handle must change nothing: the three remaining events still arrive
    // below.
    TheEventManager.CancelEvent(EventManager::kNone);
    GameDate = 1;
    TheEventManager.Update();
    // Eleven and not ten, because an event due in 10 days is not delivered on the tenth.
    GameDate += 11; // one tick of eleven days: everything due strictly before is delivered
    TheEventManager.Update();
    ASSERT_EQ(3u, Posted.size());
    EXPECT_EQ(2, Posted[0].wParam);
    EXPECT_EQ(1, Posted[1].wParam);
    EXPECT_EQ(3, Posted[2].wParam);
}

// Ten years are 3600 days, so a year has 360. The floor itself counts as bankrupt, and a debt one
// unit smaller ends the countdown.
TEST_F(EventQueueTest, DebtAtTheFloorQueuesGameOverTenYearsOnAndRecoveryCancelsIt) {
    TheEventManager.CheckBankrupt(-10000000.0f);
    const uint16_t handle = TheEventManager.bankruptHandle;
    ASSERT_NE(EventManager::kNone, handle);
    EXPECT_EQ(3600, TheEventManager.DaysUntil(handle));
    EXPECT_EQ(EventManager::kGameOver, TheEventManager.Entry(handle)->messageId);
    ASSERT_EQ(1u, Boxes.size());
    EXPECT_EQ(Text(2308), Boxes[0].text);
    TheEventManager.CheckBankrupt(-20000000.0f);
    EXPECT_EQ(1, TheEventManager.QueuedCount()) << "one countdown at a time";
    TheEventManager.CheckBankrupt(-9999999.0f);
    EXPECT_EQ(EventManager::kNone, TheEventManager.bankruptHandle);
    EXPECT_EQ(0, TheEventManager.QueuedCount());
    EXPECT_EQ(Text(2309), Boxes.back().text);
    TheEventManager.CheckBankrupt(-10000001.0f);
    EXPECT_EQ(3600, TheEventManager.DaysUntil(TheEventManager.bankruptHandle)) << "a new countdown";

    // Its day comes: the notice, everything emptied, and the game screen left.
    Boxes.clear();
    // Hands the message over directly instead of running 3600 days. The countdown started just
    // above is still queued, so the empty queue below shows that the command clears it.
    TheEventManager.OnCommand(EventManager::kGameOver, 0);
    ASSERT_EQ(1u, Boxes.size());
    EXPECT_EQ(Text(2301), Boxes[0].text);
    EXPECT_EQ(std::vector<int>{2}, Exits);
    EXPECT_EQ(0, TheEventManager.QueuedCount());
    EXPECT_EQ(EventManager::kNone, TheEventManager.bankruptHandle);
}

TEST_F(EventQueueTest, AStatisticWarnsOnceAfterAComfortableSpell) {
    int32_t scores = 1;
    int32_t* saved = CityOptionFlags[2];
    CityOptionFlags[2] = &scores;
    // A non-null background counts as loaded; the address is not a real surface.
    TheEventManager.NoticeImages.background = reinterpret_cast<LPDIRECTDRAWSURFACE>(&scores); // loaded
    // Changes just the unemployment. The other five figures stay at 0.5, above the rank 0 targets
    // of 0.15 and 0.25, so a box can come from unemployment alone.
    const auto check = [&](float unemployment) {
        V(series::kUnemployment) = unemployment;
        for (int s :
             {series::kEducation, series::kHealth, series::kFire, series::kPolice, series::kQualityOfLife})
            V(s) = 0.5f; // comfortable at rank 0
        TheEventManager.CheckNotices();
    };
    check(0.031f);
    EXPECT_TRUE(Boxes.empty()) << "never comfortable yet";
    // 0.02 is comfortable and 0.031 is not. The first bad figure was silent because no comfortable
    // one came before it; this pair must warn.
    check(0.02f);
    check(0.031f);
    ASSERT_EQ(1u, Boxes.size());
    char expected[128];
    std::snprintf(expected, sizeof expected, Text(2325).c_str(), Text(1413).c_str());
    EXPECT_EQ(expected, Boxes[0].text);
    check(0.031f);
    EXPECT_EQ(1u, Boxes.size()) << "once";
    scores = 0;
    // The same good and bad order that warned before, now with the switch at 0.
    check(0.02f);
    check(0.04f);
    EXPECT_EQ(1u, Boxes.size()) << "nothing with the score switch off";
    TheEventManager.NoticeImages.background = nullptr;
    CityOptionFlags[2] = saved;
}

TEST_F(EventQueueTest, ADamagedBuildingOrBadlyHandledIncidentAsksAndYesCentresNoDrops) {
    static int CentredX = -1, CentredY = -1;
    TheEventSeams.centerViewAbove = [](int x, int y) { CentredX = x, CentredY = y; };
    // 6 and, further down, 7 are the Windows message box results for Yes and No.
    Answer = 6;
    // The tile is packed into lParam with x in the low 16 bits and y above them, here (12, 34).
    TheEventManager.OnCommand(516, 12 | 34 << 16);
    ASSERT_EQ(1u, Boxes.size());
    char expected[256];
    std::snprintf(expected, sizeof expected, Text(2307).c_str(), Text(3022).c_str());
    EXPECT_EQ(expected, Boxes[0].text);
    EXPECT_EQ(12, CentredX);
    EXPECT_EQ(34, CentredY);
    EXPECT_TRUE(Strip.empty());
    Answer = 7;
    // Answering No must leave one record in the strip with the id of the command, where Yes left
    // none.
    TheEventManager.OnCommand(546, 5 | 6 << 16);
    std::snprintf(expected, sizeof expected, Text(2306).c_str(), Text(2303).c_str());
    EXPECT_EQ(expected, Boxes.back().text);
    ASSERT_EQ(1u, Strip.size());
    EXPECT_EQ('r', Strip[0].what);
    EXPECT_EQ(546, Strip[0].id);
}

// The generator is seeded again before each step, so the first draw is known and an extra draw
// would show as a different number.
TEST_F(EventQueueTest, MakingTheManagerDrawsNoRandomNumberAndACityStartDrawsTheWeathersFirstChance) {
    host::srand(1);
    const int first = host::rand();
    host::srand(1);
    auto made = std::make_unique<EventManager>();
    EXPECT_EQ(first, host::rand()) << "the shared generator is untouched";
    host::srand(1);
    made->LoadBitmaps();
    // The first draw is reduced to 0..179 and added to 120, so the countdown starts between 120
    // and 299.
    EXPECT_EQ(120u + static_cast<uint32_t>(first % 180), made->weatherCountdown);
}

} // namespace
} // namespace cityevents
