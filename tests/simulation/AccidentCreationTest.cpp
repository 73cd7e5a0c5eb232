// How incidents enter the city: the random checks against the service levels, the placement tests,
// the creation of each type with its timer, the crash of a train into cars, and the weather's turn.
#include "CityEventsFixture.h"

#include "simulation/incidents/AccidentEffects.h"
#include "simulation/incidents/Accidents.h"
#include "transport/CarWorld.h"
#include "transport/transit/DispatchList.h"
#include "transport/vehicles/EffectDUnitClass.h"
#include "world/buildings/BuildingType.h"
#include "world/buildings/BuildingUnitClass.h"
#include "world/mapview/MapView.h"

#include <memory>

namespace cityevents {
namespace {

// A building of plain kind, written whole into its cells; custom zone or not.
class BlockType final : public BuildingType {
public:
    // The type is square, so a size of 3 gives 3 by 3 cells in whatever direction it is placed.
    BlockType(int size, int custom) : BuildingType(Module), custom_(custom) { XSize = YSize = size; }
    void PlaceOnMap(int x, int y, int d, UnitBaseClass* unit) override { Fill(x, y, d, WordOfUnit(unit)); }
    void RemoveFromMap(int x, int y, UnitBaseClass* unit, int) override {
        // Clears the same cells that placing filled, because the direction is taken from the unit
        // itself.
        Fill(x, y, UnitDirection(unit), 0);
    }
    int IsCustomZone() override { return custom_; }
    int IsPublic() override { return 0; }

private:
    // x and y are the corner with the lowest coordinates. A 3 by 3 building at 20, 20 fills
    // columns and rows 20 to 22, each cell holding the same word.
    void Fill(int x, int y, int d, uintptr_t word) {
        for (int cy = y; cy < y + GetYSize(d); ++cy)
            for (int cx = x; cx < x + GetXSize(d); ++cx)
                TheMapView.SetUnit(cx, cy, word);
    }
    int custom_;
};

struct WeatherCall {
    int kind;
    float minutes;
};
// At namespace scope, so that the recording lambda in SetUp can reach it without a capture.
inline std::vector<WeatherCall> Weather;

// Gives the tests a 40 by 40 map full of houses, a city large enough for incidents and a recorder
// in place of real weather. The base fixture resets the shared state first and this one then sets
// its own values. What a test changes in the globals is put back in TearDown.
class AccidentCreation : public CityEventsTest {
protected:
    void SetUp() override {
        CityEventsTest::SetUp();
        savedSeams = TheDispatchSeams;
        // Dispatch is handed an empty list of service posts, so no post's presence can affect an
        // incident.
        TheDispatchSeams.posts = [](std::vector<ServicePost>*) {};
        TheMapView.Release();
        ASSERT_EQ(1, TheMapView.CreateBlank(40, 40));
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 40; ++x)
                TheMapView.SetUnit(x, y, kHouse);
        // Above the 5000 people below which the random checks start nothing. It has to follow the
        // base SetUp, which resets the census.
        Census.values[series::kPopulation][0] = 6000.0f;
        for (int i = 0; i < 5; ++i)
            CityTargets[i] = kDefaultCityTargets[i];
        Weather.clear();
        TheEventManager.startWeather = [](int kind, float minutes) { Weather.push_back({kind, minutes}); };
        TheEventManager.accidentSwitch = &EventManager::kSwitchOn;
        TheEventManager.weatherRunning = 0;
        *CityOptionFlags[1] = 1;
        savedCount = TheEventManager.updateCount;
    }
    // The incidents and effect units are released while the map still exists, and the dispatch
    // seams are restored only after that.
    void TearDown() override {
        TheEventManager.Reset();
        ReleaseEffectUnits();
        TheMapView.Release();
        TheDispatchSeams = savedSeams;
        TheEventManager.startWeather = nullptr;
        // Some tests point the switch at a local variable of their own. That variable is gone by
        // now, so the pointer must not outlive the test.
        TheEventManager.accidentSwitch = &EventManager::kSwitchOn;
        TheEventManager.updateCount = savedCount;
        TheEventManager.weatherCountdown = 0;
        for (int i = 0; i < 5; ++i)
            CityTargets[i] = kDefaultCityTargets[i];
        CityEventsTest::TearDown();
    }
    // One random step on an update that only the fire check's period divides, the weather far off.
    static void FireStep() {
        // RandomAccident raises the counter before it looks at it, so a start of 9 makes this the
        // tenth update. Setting it anew on each call makes every step a fire check.
        TheEventManager.updateCount = 9;
        TheEventManager.weatherCountdown = 1000000;
        TheEventManager.RandomAccident();
    }
    static int Count(uint8_t type) {
        int n = 0;
        for (const AccidentBase* a : AccidentPool)
            n += a->type == type ? 1 : 0;
        return n;
    }
    DispatchSeams savedSeams{};
    uint32_t savedCount = 0;
};

// The expected values fit 10 + 80 * shortfall / target, cut to a whole number. For 48 of 85 the
// shortfall is 37, and 80 * 37 / 85 is 34, which gives 44. A level at or above the target stays at
// 10, and so does a target of 0, where the division would have no meaning.
TEST(IncidentChance, RisesFromTenToNinetyPercentWithTheShortfall) {
    struct Case {
        int level, target, chance;
    } cases[] = {{85, 85, 10}, {90, 85, 10}, {48, 85, 44}, {0, 85, 90},
                 {0, 0, 10},   {70, 70, 10}, {35, 70, 50}};
    for (const Case& c : cases)
        EXPECT_EQ(c.chance, EventManager::IncidentChance(c.level, c.target)) << c.level << " of " << c.target;
}

// The fire checks among `trials` seeded 1000, 1001, ... whose first draw falls below `chance`.
int FiresExpected(int trials, int chance) {
    int fires = 0;
    for (int i = 0; i < trials; ++i) {
        // Seeding anew for each trial makes the chance draw the first number of its sequence. The
        // test below seeds the same way, so both sides see the same draws.
        host::srand(static_cast<unsigned>(1000 + i));
        fires += host::rand() % 100 < chance ? 1 : 0;
    }
    return fires;
}

// The fire level is the protection reduced by the age of the last drill. 1800 days are 60 months,
// which leaves 97 % of the effect, so 0.5 becomes 48 in whole percent, and 48 against 85 gives 44.
// Comparing exact counts over known seeds avoids a statistical tolerance.
TEST_F(AccidentCreation, FireChanceComesFromTheLevelTheOldDrillAndTheTarget) {
    struct Case {
        const char* what;
        float protection, target;
        uint32_t drillAge;
        int chance;
    } cases[] = {{"half protection against 0.85, a drill 1800 days old (97 %)", 0.5f, 0.85f, 1800, 44},
                 {"at the target after a recent drill", 0.85f, 0.85f, 100, 10},
                 {"no protection at all", 0.0f, 0.85f, 100, 90}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Census.values[series::kFire][0] = c.protection;
        CityTargets[3] = c.target;
        // Later than the oldest drill in the table, so the unsigned subtraction below cannot wrap.
        GameDate = 5000;
        // The census keeps the date of the drill and not its age: an age of 1800 on day 5000 is
        // stored as 3200.
        Census.values[series::kCounts][CensusData::kFireDrill] = static_cast<float>(GameDate - c.drillAge);
        constexpr int kTrials = 1000;
        int fires = 0;
        for (int i = 0; i < kTrials; ++i) {
            host::srand(static_cast<unsigned>(1000 + i));
            FireStep();
            fires += Count(kFireAccident);
            // Empties the pool, so that a fire of this trial is not counted again in the next.
            TheEventManager.Reset();
        }
        EXPECT_EQ(FiresExpected(kTrials, c.chance), fires);
        // The neighbouring chances must predict other totals. If the seeds could not tell 44 from
        // 43 or 45, the equality above would prove less than it seems to.
        EXPECT_NE(FiresExpected(kTrials, c.chance + 1), fires);
        EXPECT_NE(FiresExpected(kTrials, c.chance - 1), fires);
    }
}

TEST_F(AccidentCreation, NothingStartsWhilePausedInSmallCitiesOrWithIncidentsOff) {
    Census.values[series::kFire][0] = 0.0f; // 90 %: some fire in twenty checks
    struct Case {
        const char* what;
        uint32_t speed;
        float population;
        bool incidentsOn;
        bool fires;
    } cases[] = {{"running", 1, 6000, true, true},
                 {"paused", 0, 6000, true, false},
                 {"under 5000 people", 1, 4999, true, false},
                 {"incidents switched off", 1, 6000, false, false}};
    const int32_t off = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Speed = c.speed;
        Census.values[series::kPopulation][0] = c.population;
        TheEventManager.accidentSwitch = c.incidentsOn ? &EventManager::kSwitchOn : &off;
        int fires = 0;
        for (int i = 0; i < 20; ++i) {
            FireStep();
            // The pool is not emptied between steps, so a fire is counted again in each later
            // step. That does no harm, as the sum is only compared with zero.
            fires += static_cast<int>(AccidentPool.size());
        }
        EXPECT_EQ(c.fires, fires > 0);
        // FireStep starts from 9 each time, so 10 shows that the last step counted even where it
        // was refused.
        EXPECT_EQ(10u, TheEventManager.updateCount) << "the counter counts on";
        if (!c.fires) {
            EXPECT_EQ(0, TheEventManager.QueuedCount()) << "a refusal leaves no timer";
        }
        TheEventManager.Reset();
    }
}

// An inner cell has a neighbour on each side. A map 1 or 2 cells wide has none, however tall it
// is, so a range for drawing a random column would be empty.
TEST_F(AccidentCreation, AMapWithoutInnerCellsGetsNoIncidentAndDoesNotFail) {
    Census.values[series::kFire][0] = 0.0f;
    for (int side : {1, 2}) {
        TheMapView.Release();
        ASSERT_EQ(1, TheMapView.CreateBlank(side, 40));
        // At no protection the chance is 90 %, so thirty steps are practically certain to get past
        // the draw and reach the choice of a cell.
        for (int i = 0; i < 30; ++i)
            FireStep();
        EXPECT_TRUE(AccidentPool.empty()) << side;
    }
}

TEST_F(AccidentCreation, EachTypeStartsWithItsTimerOrIsRefusedByItsCell) {
    Speed = 5;
    // The types are declared before the buildings. Locals are destroyed in reverse order, so each
    // building goes while its type is still there, even when an ASSERT leaves the test early.
    BlockType big(3, 0), custom(2, 1);
    // The buildings go with their types at the end of the test, whatever it found.
    struct Owned {
        std::unique_ptr<BuildingUnitClass> a, b;
    } owned{std::unique_ptr<BuildingUnitClass>(new BuildingUnitClass(20, 20, 0, 0, &big, 0)),
            std::unique_ptr<BuildingUnitClass>(new BuildingUnitClass(30, 30, 0, 0, &custom, 0))};
    TheMapView.Cell(5, 5)->SetZoning(1, 0);                  // residential
    TheMapView.Cell(6, 5)->SetZoning(2, 0);                  // commercial
    TheMapView.SetUnit(7, 5, 0x4000 | (2 << 12) | (1 << 6)); // a road
    // An answer of 1 does not always mean an incident. The unknown type 9 answers 1 and creates
    // nothing, which the table marks with a place of -1. For a refusal the place is not looked at.
    struct Case {
        const char* what;
        int x, y, type;
        int answer;
        int atX, atY; // where the incident stands
    } cases[] = {{"a fire on a large building's corner starts at its centre", 20, 20, 1, 1, 21, 21},
                 {"a fire on a custom-zone building", 30, 30, 1, 0, 0, 0},
                 {"a crime there", 30, 30, 3, 1, 30, 30},
                 {"a crime on a road", 7, 5, 3, 0, 0, 0},
                 {"an epidemic on residential land", 5, 5, 4, 1, 5, 5},
                 {"an epidemic on commercial land", 6, 5, 4, 0, 0, 0},
                 {"a traffic accident anywhere", 7, 5, 2, 1, 7, 5},
                 {"a police drill", 8, 8, 7, 1, 8, 8},
                 {"an unknown type does nothing", 8, 8, 9, 1, -1, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.answer, TheEventManager.CreateAccident(c.x, c.y, c.type));
        // Both a refusal and the unknown type go to the other branch, where neither an incident
        // nor a timer may be left.
        if (c.answer == 1 && c.atX >= 0) {
            ASSERT_EQ(1u, AccidentPool.size());
            const AccidentBase* a = AccidentPool[0];
            EXPECT_EQ(c.type, a->type);
            // A fire given the corner 20, 20 of the 3 by 3 building moves to 21, 21, while the
            // crime on the custom-zone building stays on the cell it was given.
            EXPECT_EQ(c.atX, a->x);
            EXPECT_EQ(c.atY, a->y);
            ASSERT_EQ(1, TheEventManager.QueuedCount());
            const EventEntry* e = TheEventManager.Entry(TheEventManager.QueuedAt(0));
            EXPECT_EQ(EventManager::kIncidentTime, e->messageId);
            // The timer carries the address of the incident as its value, which ties the two
            // together when the time is up.
            EXPECT_EQ(reinterpret_cast<LPARAM>(a), e->value);
            EXPECT_EQ(150, TheEventManager.DaysUntil(TheEventManager.QueuedAt(0)));
        } else {
            EXPECT_TRUE(AccidentPool.empty());
            EXPECT_EQ(0, TheEventManager.QueuedCount());
        }
        // Drops the incident and its timer, because the next case expects to find exactly one of
        // each or none.
        TheEventManager.Reset();
    }
}

TEST_F(AccidentCreation, AFireIsAsLargeAsTheProtectionIsShortAndADrillDatesItself) {
    Census.values[series::kFire][0] = 0.95f;
    ASSERT_EQ(1, TheEventManager.CreateAccident(10, 10, kFireAccident));
    // The size is what the protection lacks of 100 %: 95 % leaves 5.
    EXPECT_EQ(5, AccidentPool[0]->sizeOrResult);
    GameDate = 1234;
    ASSERT_EQ(1, TheEventManager.CreateAccident(12, 12, kMedicalDrill));
    EXPECT_EQ(1234.0f, Census.values[series::kCounts][CensusData::kMedicalDrill]);
    // A drill writes only the date of its own kind, so the fire drill keeps the 0 from the reset.
    EXPECT_EQ(0.0f, Census.values[series::kCounts][CensusData::kFireDrill]);
}

TEST_F(AccidentCreation, AFullPoolRefusesAndEarthquakesRiseInMagnitude) {
    // Thirty incidents go in each row, in columns 1 to 30, so no two share a cell and a refusal
    // cannot come from an occupied one.
    for (int i = 0; i < kAccidentPoolSize; ++i)
        ASSERT_EQ(1, TheEventManager.CreateAccident(1 + i % 30, 1 + i / 30, kCarAccident));
    // Column 35 lies outside the filled ones, so the cell is free and the full pool is the reason
    // for the refusal.
    EXPECT_EQ(0, TheEventManager.CreateAccident(35, 35, kCarAccident));
    EXPECT_EQ(static_cast<size_t>(kAccidentPoolSize), AccidentPool.size());
    TheEventManager.Reset();

    // Static, because the lambda below has no capture and could not reach an ordinary local. It is
    // cleared since it would keep its contents if the test ran again in the same process.
    static std::vector<int> magnitudes;
    magnitudes.clear();
    TheEventManager.startEarthquake = [](int, int, int m) -> AccidentBase* {
        magnitudes.push_back(m);
        return nullptr;
    };
    TheEventManager.quakeStep = 0;
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(1, TheEventManager.CreateAccident(10, 10, kEarthquake));
    TheEventManager.startEarthquake = nullptr;
    // The step starts at 0 and goes round after three quakes, so the fourth is back at 5.
    EXPECT_EQ((std::vector<int>{5, 6, 7, 5}), magnitudes);
}

// The incident switch is off throughout, so the weather must not depend on it. The days 59 and 60
// stand on both sides of the change: with months of 30 days the first two bring kind 2, and the
// table expects kind 1 from the third to the last day of the year.
TEST_F(AccidentCreation, TheWeatherFollowsTheMonthEvenWithIncidentsOff) {
    const int32_t off = 0;
    TheEventManager.accidentSwitch = &off;
    struct Case {
        uint32_t day;
        int kind;
        float low, high;
    } cases[] = {{0, 2, 0.5f, 1.5f}, {59, 2, 0.5f, 1.5f}, {60, 1, 0.5f, 1.0f}, {359, 1, 0.5f, 1.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.day);
        Weather.clear();
        GameDate = c.day;
        // The counter rises to 501, which is past the countdown of 500, so the weather is due in
        // this very call.
        TheEventManager.updateCount = 500;
        TheEventManager.weatherCountdown = 500;
        TheEventManager.RandomAccident();
        ASSERT_EQ(1u, Weather.size());
        EXPECT_EQ(c.kind, Weather[0].kind);
        EXPECT_GE(Weather[0].minutes, c.low);
        EXPECT_LE(Weather[0].minutes, c.high);
        // The countdown is an absolute update number and not a remainder. The next weather comes
        // 120 to 299 updates after 501.
        EXPECT_GE(TheEventManager.weatherCountdown, 501u + 120u);
        EXPECT_LT(TheEventManager.weatherCountdown, 501u + 300u);
    }
    // Not before the countdown, not while weather runs, not with the weather switched off.
    Weather.clear();
    // The counter reaches 101, short of 200, so nothing is due yet.
    TheEventManager.updateCount = 100;
    TheEventManager.weatherCountdown = 200;
    TheEventManager.RandomAccident();
    TheEventManager.weatherRunning = 1;
    TheEventManager.weatherCountdown = 0;
    TheEventManager.RandomAccident();
    EXPECT_NE(0u, TheEventManager.weatherCountdown) << "the countdown is drawn anew all the same";
    TheEventManager.weatherRunning = 0;
    *CityOptionFlags[1] = 0;
    // Set to 0 again because the call before drew a new countdown. Otherwise the weather would not
    // be due, and the option would not be what holds it back.
    TheEventManager.weatherCountdown = 0;
    TheEventManager.RandomAccident();
    *CityOptionFlags[1] = 1;
    EXPECT_TRUE(Weather.empty());
}

// Lays a road along row 10 and adds an ambulance kind to the car world, so that a crash can be
// tried on private cars and on an ambulance.
class TrainCrash : public cartest::CarWorld {
protected:
    void SetUp() override {
        cartest::CarWorld::SetUp();
        ambulanceKind = cartest::MakeKind(kCarClassAmbulance);
        savedSeams = TheDispatchSeams;
        TheDispatchSeams.posts = [](std::vector<ServicePost>*) {};
        for (int x = 2; x < 30; ++x)
            TheMapView.SetUnit(x, 10, cartest::Road(2, 1, 0));
        // The accident's mood change may warn the player: the warning is answered at once.
        savedBox = TheEventSeams.showBox;
        TheEventSeams.showBox = [](uint16_t, uint16_t, const char*) -> uint16_t { return 1; };
    }
    void TearDown() override {
        TheEventManager.Reset();
        ReleaseEffectUnits();
        TheEventSeams.showBox = savedBox;
        TheDispatchSeams = savedSeams;
        cartest::CarWorld::TearDown();
        // Deleted after the base teardown, so that the kind still exists while the car world is
        // taken down.
        delete ambulanceKind;
    }
    // The movers on a cell form a list linked through nextOnCell, and an empty cell yields a null
    // head and so 0.
    static int MoversOn(int x, int y) {
        int n = 0;
        for (DUnitBaseClass* m = TheMapView.GetMovers(x, y); m; m = m->nextOnCell)
            ++n;
        return n;
    }
    CarBaseClass* ambulanceKind = nullptr;
    DispatchSeams savedSeams{};
    uint16_t (*savedBox)(uint16_t, uint16_t, const char*) = nullptr;
};

TEST_F(TrainCrash, TwoCarsAreWreckedIntoOneAccidentAndAnAmbulanceIsSpared) {
    // The pointers are not kept, because the crash removes these two cars and a kept pointer would
    // dangle. The test looks at the cells and the car list instead.
    new CarDUnitClass(10, 10, 25, 10, kNoBusRoute, privateKind);
    new CarDUnitClass(10, 10, 25, 10, kNoBusRoute, privateKind);
    new CarDUnitClass(20, 10, 25, 10, kNoBusRoute, ambulanceKind);
    ASSERT_EQ(2, MoversOn(10, 10));
    ASSERT_EQ(1, MoversOn(20, 10));

    EXPECT_EQ(1, TheEventManager.CrashOnCell(10, 10, nullptr));
    EXPECT_EQ(0, MoversOn(10, 10));
    // Two wrecked cars still make one accident, as the crash belongs to the cell and not to each
    // car.
    ASSERT_EQ(1u, AccidentPool.size());
    EXPECT_EQ(kCarAccident, AccidentPool[0]->type);

    // An ambulance alone gives the crash nothing to wreck, so the answer is 0 and the pool keeps
    // its single accident.
    EXPECT_EQ(0, TheEventManager.CrashOnCell(20, 10, nullptr));
    EXPECT_EQ(1, MoversOn(20, 10));
    EXPECT_EQ(1u, AccidentPool.size());
    // Of the three cars the ambulance is the one left.
    EXPECT_EQ(1u, Cars().size());
}

} // namespace
} // namespace cityevents
