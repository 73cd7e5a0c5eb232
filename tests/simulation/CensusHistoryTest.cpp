// The statistics history: the rings' month, year and ten-year steps, the drill ages, and the census
// record in the city file, kept byte for byte over a save and a load after three game years.
#include "EconomyFixture.h"

#include "transport/CityFileWiring.h"
#include "world/GameFile.h"

#include <cstring>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

Bytes Record() {
    std::FILE* f = std::tmpfile();
    EXPECT_TRUE(Census.Save(f));
    Bytes out(static_cast<size_t>(std::ftell(f)));
    std::rewind(f);
    EXPECT_EQ(out.size(), std::fread(out.data(), 1, out.size(), f));
    std::fclose(f);
    return out;
}

bool LoadRecord(const Bytes& bytes) {
    std::FILE* f = std::tmpfile();
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::rewind(f);
    const bool ok = Census.Load(f);
    std::fclose(f);
    return ok;
}

void PutWord(Bytes& b, size_t at, int32_t v) {
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i));
}

TEST(CensusHistoryTest, DrillsLoseTheirEffectAPercentAYearAfterTwoYears) {
    struct Case {
        uint32_t age;
        int months, percent;
    };
    const Case cases[] = {{0, 0, 100},      {720, 24, 100},   {1079, 35, 100}, {1080, 36, 99},
                          {18719, 623, 51}, {18720, 624, 50}, {40000, 999, 50}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.age);
        Census.Reset();
        GameDate = 50000;
        Census.values[49][27] = static_cast<float>(50000 - c.age);
        EXPECT_EQ(c.months, MonthsSinceDrill(27));
        EXPECT_EQ(c.percent, DrillEffectPercent(27));
    }
    // Another kind has no drill.
    EXPECT_EQ(0, MonthsSinceDrill(25));
    EXPECT_EQ(100, DrillEffectPercent(29));
    // A drill dated after today (the date was reset) is as new.
    GameDate = 10;
    Census.values[49][26] = 5000.0f;
    EXPECT_EQ(0, MonthsSinceDrill(26));
    EXPECT_EQ(100, DrillEffectPercent(26));
    ResetCalendar();
    EXPECT_EQ(0u, GameDate);
    EXPECT_EQ(0.0f, Census.values[49][26]);
}

TEST(CensusHistoryTest, TheRingsKeepMonthsYearsAndDecades) {
    Census.Reset();
    // Month k carries the value k in series 5.
    for (int month = 1; month <= 26; ++month) {
        Census.values[5][0] = static_cast<float>(month);
        Census.Advance();
    }
    // The first month also wrote a year and a decade entry of the empty rings.
    EXPECT_EQ(0.0f, Census.values[5][14]);
    EXPECT_EQ(0.0f, Census.values[5][24]);
    // Months 13 and 25 began years: the average of months 1..12, then of 13..24.
    EXPECT_FLOAT_EQ(6.5f, Census.values[5][15]);
    EXPECT_FLOAT_EQ(18.5f, Census.values[5][16]);
    EXPECT_EQ(17, Census.rings[1].cursor);
    EXPECT_EQ(25, Census.rings[2].cursor);
    // Month ring: month 26 in the second column, the cursor past it.
    EXPECT_FLOAT_EQ(26.0f, Census.values[5][3]);
    EXPECT_EQ(4, Census.rings[0].cursor);
    // Series 45 and above have no rings.
    Census.values[45][0] = 9.0f;
    Census.RollRing(1);
    EXPECT_EQ(0.0f, Census.values[45][4]);
    Census.RollRing(0);
    Census.RollRing(4);
    EXPECT_EQ(5, Census.rings[0].cursor);
}

TEST(CensusHistoryTest, TheRecordRefusesRingsOutsideTheColumns) {
    Census.Reset();
    Census.values[10][3] = 0.25f;
    const Bytes good = Record();
    ASSERT_EQ(static_cast<size_t>(CensusData::kRecordSize), good.size());
    struct Case {
        const char* what;
        size_t at;
        int32_t value;
    };
    const Case cases[] = {{"divisor 0", 0, 0},
                          {"first past last", 4, 14},
                          {"last past the columns", 8, 40},
                          {"cursor before first", 12, 1},
                          {"cursor past last", 28, 24},
                          {"negative first", 36, -3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes bad = good;
        PutWord(bad, c.at, c.value);
        Census.values[10][3] = 7.0f;
        EXPECT_FALSE(LoadRecord(bad));
        EXPECT_EQ(7.0f, Census.values[10][3]); // nothing taken
    }
    EXPECT_FALSE(LoadRecord(Bytes(good.begin(), good.end() - 1)));
    EXPECT_TRUE(LoadRecord(good));
    EXPECT_EQ(0.25f, Census.values[10][3]);
}

class CensusFileTest : public EconomyTest {
protected:
    void SetUp() override {
        EconomyTest::SetUp();
        hooks_ = TheCityFileHooks;
        InstallCityFileRecords(nullptr);
    }
    void TearDown() override {
        GameFile::ReleaseCity();
        TheCityFileHooks = hooks_;
        EconomyTest::TearDown();
    }
    static Bytes SaveCity() {
        std::FILE* f = std::tmpfile();
        EXPECT_EQ(1, TheGameFile.SaveTo(f, 0));
        Bytes out(static_cast<size_t>(std::ftell(f)));
        std::rewind(f);
        EXPECT_EQ(out.size(), std::fread(out.data(), 1, out.size(), f));
        std::fclose(f);
        return out;
    }
    static int LoadCity(const Bytes& bytes) {
        std::FILE* f = std::tmpfile();
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::rewind(f);
        const int r = TheGameFile.LoadFrom(f, 0, "test");
        std::fclose(f);
        return r;
    }
    CityFileHooks hooks_;
};

TEST_F(CensusFileTest, ACitySavedAfterThreeYearsComesBackWholeAndGoesOnByOneMonth) {
    StartCity(60, 60);
    for (int i = 0; i < 30; ++i)
        Zone(i, 3, 1 + i % 3, 40 + i, 80, 1);
    Series(31) = 20000.0f;
    // Running costs that the buildings do not rebuild on a load (their series are kept by the
    // loader from the units themselves).
    Series(40) = 12.0f;
    // Three game years: a development pass and a matching sweep every few days, a close every month.
    while (GameDate < 3 * 360) {
        GameDate += 5;
        Pass();
        TheMapAction.MovePackets(60);
        TheMapAction.CloseCycle();
        TheMapAction.MonthlyUpdate();
    }
    TheMapAction.MonthlyUpdate();
    ASSERT_NE(0.0f, Series(33, 1) + Series(33, 2));
    ASSERT_EQ(2, Census.rings[0].cursor); // 36 months: the month ring went round three times
    ASSERT_EQ(17, Census.rings[1].cursor);
    const Bytes before = Record();
    const Bytes file = SaveCity();
    GameFile::ReleaseCity();
    Census.Reset();
    GameDate = 0;
    ASSERT_EQ(1, LoadCity(file));
    EXPECT_EQ(1080u, GameDate);
    const Bytes after = Record();
    for (size_t i = 48; i < before.size(); i += 4)
        if (std::memcmp(&before[i], &after[i], 4) != 0)
            ADD_FAILURE() << "series " << (i - 48) / 160 << " column " << (i - 48) % 160 / 4;
    EXPECT_EQ(0, std::memcmp(before.data(), after.data(), 48)); // rings and cursors
    // The first frames of the loaded city book nothing.
    TheMapAction.MonthlyUpdate();
    TheMapAction.MonthlyUpdate();
    EXPECT_EQ(before, Record());
    // Its next month close books one month.
    const float income = Series(33, 1), cash = Series(31);
    GameDate = 1110;
    Series(11) = 100.0f;
    TheMapAction.MonthlyUpdate();
    // The thirty-seventh month begins a year: one month entry and the year's average.
    EXPECT_EQ(3, Census.rings[0].cursor);
    EXPECT_EQ(18, Census.rings[1].cursor);
    EXPECT_FLOAT_EQ(income + 7.0f, Series(33, 1));
    EXPECT_FLOAT_EQ(cash + Series(32), Series(31));
}

} // namespace
