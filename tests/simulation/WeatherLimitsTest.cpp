// The event manager's weather with its timer, the limits on stations and airports by the city's
// zoned area, and centring the view above a cell.
#include "CityEventsFixture.h"

#include "platform/TimerManager.h"
#include "platform/graphics/Display.h"
#include "platform/graphics/Projection.h"
#include "simulation/weather/ParticlePool.h"
#include "world/mapview/MapView.h"
#include "world/units/PortUnitClass.h"
#include "world/units/StationTypes.h"
#include "world/units/StationUnitClass.h"

#include <memory>
#include <vector>

namespace cityevents {
namespace {

// Weather needs more than the city: the particle pool, a timer manager to hold the weather's
// timer, and a display for the screen palette. The fixture adds these on top of CityEventsTest and
// takes them down in reverse.
class WeatherTest : public CityEventsTest {
protected:
    void SetUp() override {
        CityEventsTest::SetUp();
        // The display comes first, because the palette below is created through DirectDrawObject.
        ASSERT_EQ(1, InitDirectDraw(800, 600, 8));
        PALETTEENTRY e[256];
        for (int i = 0; i < 256; ++i)
            e[i] = PALETTEENTRY{BYTE(i), BYTE(i), BYTE(i), 0};
        ASSERT_EQ(DD_OK, DirectDrawObject->CreatePalette(DDPCAPS_8BIT, e, &ScreenPalette, nullptr));
        TheTimerManager.Init();
    }
    void TearDown() override {
        // StopWeather alone leaves the pool fading, with particles that may still be live. Clear
        // empties it at once, so no weather outlasts the display or reaches the next test.
        TheEventManager.StopWeather();
        TheParticlePool.Clear();
        ReleaseDirectDraw();
        CityEventsTest::TearDown();
    }
    // The event manager keeps only a handle, so the record is looked up afresh on each call. After
    // the timer is gone, a test needs a handle it saved earlier.
    static const TimerRecord* WeatherTimer() { return TheTimerManager.Record(TheEventManager.weatherTimer); }
};

TEST_F(WeatherTest, TimedRainAndSnowComeAndGo) {
    struct Case {
        int kind;
        int mode;
        float minutes;
    };
    // Kind 1 is rain and kind 2 snow. The minutes become a delta in milliseconds: 0.5 gives 30000
    // and 1.5 gives 90000.
    for (const Case& c : {Case{1, ParticlePool::kRain, 0.5f}, Case{2, ParticlePool::kSnow, 1.5f}}) {
        SCOPED_TRACE(c.kind);
        TheEventManager.StartWeather(c.kind, c.minutes);
        EXPECT_EQ(1u, TheEventManager.weatherRunning);
        EXPECT_EQ(c.mode, TheParticlePool.mode);
        const TimerRecord* t = WeatherTimer();
        ASSERT_NE(nullptr, t);
        EXPECT_EQ(EventManager::kWeatherTimer, t->id);
        EXPECT_EQ(&TheEventManager, t->target);
        EXPECT_FLOAT_EQ(c.minutes * 60000.0f, t->delta);
        for (int i = 0; i < 10; ++i)
            TheParticlePool.Update();
        EXPECT_GT(TheParticlePool.InUse(), 0);
        // The one-shot timer fires: it is gone, the weather stops and fades out.
        const uint16_t handle = TheEventManager.weatherTimer;
        TheTimerManager.Fire(handle, WM_TIMER);
        // The handler is called directly with the weather's timer id, so the test needs no message
        // loop to carry the expiry to the event manager.
        EXPECT_EQ(1, TheEventManager.OnTimer(EventManager::kWeatherTimer, 0));
        EXPECT_EQ(EventManager::kNone, TheEventManager.weatherTimer);
        EXPECT_EQ(0u, TheEventManager.weatherRunning);
        // Stopping only starts the fade; the pool goes inactive through its own updates, and two
        // are enough here.
        TheParticlePool.Update();
        TheParticlePool.Update();
        EXPECT_FALSE(TheParticlePool.Active());
    }
    // Without minutes it lasts until stopped, and stopping removes nothing that is not there.
    TheEventManager.StartWeather(1, 0.0f);
    EXPECT_EQ(EventManager::kNone, TheEventManager.weatherTimer);
    TheEventManager.StopWeather();
    EXPECT_EQ(0u, TheEventManager.weatherRunning);
    // A negative fade, seen before any further update, shows that StopWeather itself begins the
    // fading out.
    EXPECT_LT(TheParticlePool.fade, 0);
}

TEST_F(WeatherTest, WeatherAskedForDuringAShowOrWhileItRunsIsIgnored) {
    // The pool holds one mode at a time. A running show keeps it, and the refused request must
    // leave neither the running flag nor a timer behind.
    TheParticlePool.StartFireworks();
    TheEventManager.StartWeather(1, 1.0f);
    EXPECT_EQ(0u, TheEventManager.weatherRunning);
    EXPECT_EQ(ParticlePool::kFireworks, TheParticlePool.mode);
    EXPECT_EQ(EventManager::kNone, TheEventManager.weatherTimer);
    TheParticlePool.Clear();

    TheEventManager.StartWeather(2, 1.0f);
    const uint16_t handle = TheEventManager.weatherTimer;
    // The second request comes while the first minute is still pending. A restart for 5 minutes
    // would set the delta to 300000, which the comparison with the saved value would reveal.
    Tick(20000);
    TheTimerManager.CheckEvent();
    const float left = WeatherTimer()->delta;
    TheEventManager.StartWeather(1, 5.0f);
    EXPECT_EQ(handle, TheEventManager.weatherTimer);
    EXPECT_FLOAT_EQ(left, WeatherTimer()->delta) << "the timer is not restarted";
    EXPECT_EQ(ParticlePool::kSnow, TheParticlePool.mode);
    // The reset of a closing city ends the weather and its timer at once.
    TheEventManager.Reset();
    EXPECT_EQ(0u, TheEventManager.weatherRunning);
    EXPECT_EQ(nullptr, TheTimerManager.Record(handle));
    // No update runs between Reset and this check, so the pool must be empty at once, unlike the
    // fade after StopWeather.
    EXPECT_FALSE(TheParticlePool.Active());
}

// Stations and ports of a given category, standing in the pools without a map.
class LimitsTest : public CityEventsTest {
protected:
    // The kinds belong to the fixture or are locals of a test body, and those locals are already
    // gone when TearDown runs. Each pointer is cleared without being read, so that no destructor
    // can follow it to a dead type.
    void TearDown() override {
        for (StationUnitClass* s : stations) {
            s->kind = nullptr;
            delete s;
        }
        for (PortUnitClass* p : ports) {
            p->kind = nullptr;
            delete p;
        }
        CityEventsTest::TearDown();
    }
    // Nothing here registers the unit: constructing it is enough for the limit checks to find it.
    // The vector only keeps the pointer for TearDown.
    void AddStations(StationTypeBase* kind, int n) {
        for (int i = 0; i < n; ++i) {
            stations.push_back(new StationUnitClass(i, 0, 0));
            stations.back()->kind = kind;
        }
    }
    void AddPort(StationTypeBase* kind) {
        ports.push_back(new PortUnitClass(0, 0, 0));
        ports.back()->kind = kind;
    }
    // The area is written straight into the census, in tiles. The notice shows 7500 tiles as 300
    // hectares, so 25 tiles make one hectare.
    static void Zoned(float tiles) { Census.values[series::kCounts][series::kZoned] = tiles; }
    std::vector<StationUnitClass*> stations;
    std::vector<PortUnitClass*> ports;
    StationTypeBase train{StationTypeBase::kTrain, nullptr};
    StationTypeBase bus{StationTypeBase::kBusStopGrade3, nullptr};
};

TEST_F(LimitsTest, StationsAreLimitedByTheZonedArea) {
    struct Case {
        float tiles;
        int category;
        int limit;
    };
    // For category 1 the second station comes at exactly 7500 tiles: 7499 still gives 1, the same
    // as no zoned area at all. Category 9 gets 0, so an unlisted category allows nothing.
    const Case cases[] = {{7500, 1, 2},  {7499, 1, 1}, {0, 1, 1},    {7500, 2, 4},
                          {7500, 3, 31}, {7500, 4, 4}, {1e6f, 0, 5}, {7500, 9, 0}};
    for (const Case& c : cases) {
        Zoned(c.tiles);
        EXPECT_EQ(c.limit, EventManager::StationLimit(c.category))
            << c.tiles << " tiles, category " << c.category;
    }
    Zoned(7500);
    // The free rank is set only after the table has run, because it adds 3 to the limit: 2 for
    // this area becomes 5.
    TheCityLevel.SetLevel(CityLevel::kFreeRank);
    EXPECT_EQ(5, EventManager::StationLimit(1));
}

TEST_F(LimitsTest, TheThirdTrainStationOfThreeHundredHectaresIsRefusedWithItsNotice) {
    Zoned(7500);
    // Three bus stops would already exceed the limit of 2 if they were counted.
    AddStations(&bus, 3); // other categories do not count
    EXPECT_EQ(1, TheEventManager.CheckStationLimit(1));
    AddStations(&train, 1);
    EXPECT_EQ(1, TheEventManager.CheckStationLimit(1));
    EXPECT_TRUE(Boxes.empty());
    AddStations(&train, 1);
    // The check runs before building and asks whether one more fits. With a limit of 2, one
    // standing train station passes and two are refused.
    EXPECT_EQ(0, TheEventManager.CheckStationLimit(1));
    ASSERT_EQ(1u, Boxes.size());
    EXPECT_EQ(0, Boxes[0].style);
    EXPECT_EQ(16, Boxes[0].icon);
    char expected[512];
    std::snprintf(expected, sizeof expected, Text(2326).c_str(), Text(3028).c_str(), 300.0, 2, 2);
    EXPECT_EQ(expected, Boxes[0].text);
    // The expected text comes from the same string table as the box, so this separately proves
    // that the area reaches the player.
    EXPECT_NE(std::string::npos, Boxes[0].text.find("300"));
    // At the free rank three more are allowed.
    TheCityLevel.SetLevel(CityLevel::kFreeRank);
    // This makes four train stations against a limit of 5, so a fifth is allowed; once it stands,
    // the next is refused.
    AddStations(&train, 2);
    EXPECT_EQ(1, TheEventManager.CheckStationLimit(1));
    AddStations(&train, 1);
    EXPECT_EQ(0, TheEventManager.CheckStationLimit(1));
}

TEST_F(LimitsTest, AThirdAirportIsRefusedWhateverTheArea) {
    StationTypeBase airport{1, nullptr};
    StationTypeBase heliport{2, nullptr};
    Zoned(0);
    EXPECT_EQ(1, TheEventManager.CheckAirportLimit(1));
    AddPort(&airport);
    AddPort(&heliport);
    // One airport and one heliport stand. Were they counted together, the limit of 2 would already
    // be reached.
    EXPECT_EQ(1, TheEventManager.CheckAirportLimit(1));
    AddPort(&airport);
    Zoned(1e7f);
    EXPECT_EQ(0, TheEventManager.CheckAirportLimit(1));
    ASSERT_EQ(1u, Boxes.size());
    char expected[512];
    std::snprintf(expected, sizeof expected, Text(2327).c_str(), 2);
    EXPECT_EQ(expected, Boxes[0].text);
    // Two airports do not block category 2, which has only one heliport standing.
    EXPECT_EQ(1, TheEventManager.CheckAirportLimit(2));
}

TEST_F(CityEventsTest, TheViewIsCentredAboveTheCellByRotation) {
    TheMapView.Release();
    ASSERT_EQ(1, TheMapView.CreateBlank(100, 100));
    const int savedWidth = ScreenWidth, savedRotation = ViewRotation;
    ScreenWidth = 1024; // (1024 / 64 - 1) cells at zoom 1
    struct Case {
        int rotation, x, y;
    };
    // The offset is 1024 / 64 - 1 = 15 cells, and the rotation picks its axis and sign: 50 - 15 =
    // 35 in y, then in x, then 50 + 15 = 65 in y, then in x.
    for (const Case& c : {Case{0, 50, 35}, Case{1, 35, 50}, Case{2, 50, 65}, Case{3, 65, 50}}) {
        ASSERT_EQ(1, MapView::SetRotation(c.rotation));
        CenterViewAbove(50, 50);
        EXPECT_EQ(c.x, TheMapView.centerX) << c.rotation;
        EXPECT_EQ(c.y, TheMapView.centerY) << c.rotation;
    }
    MapView::SetRotation(savedRotation);
    ScreenWidth = savedWidth;
    TheMapView.Release();
}

} // namespace
} // namespace cityevents
