// The event manager's small services: timed weather, the limits on stations and airports, and the
// two ways of centring the view on a cell.
#include "platform/StartupObjects.h"
#include "platform/TimerManager.h"
#include "platform/graphics/Display.h"
#include "platform/graphics/Projection.h"
#include "platform/sound/SoundManager.h"
#include "platform/text/StringResources.h"
#include "simulation/CityLevel.h"
#include "simulation/economy/CensusSeries.h"
#include "simulation/events/EventManager.h"
#include "simulation/weather/ParticlePool.h"
#include "transport/vehicles/TrafficGenerator.h"
#include "world/CensusData.h"
#include "world/mapview/MapView.h"
#include "world/units/PortUnitClass.h"
#include "world/units/StationTypes.h"
#include "world/units/StationUnitClass.h"

#include <cstdio>

namespace {

constexpr uint16_t kStyleOk = 0;
constexpr uint16_t kIconInfo = 16;

// Name text and zoned tiles per station, by station category.
struct StationKind {
    unsigned name;
    float area;
};
// The category indexes this table directly, so the order of the rows is fixed. StationLimit
// divides the zoned hectares by the area: the smaller it is, the sooner another station is
// allowed.
constexpr StationKind kStationKinds[5] = {{1, 10000}, {3028, 300}, {3027, 100}, {30, 10}, {3029, 100}};

void StopRainSound() {
    if (SoundRecord* s = EffectSounds[RainSound])
        s->Stop();
}

double ZonedHectares() {
    return static_cast<double>(Census.values[series::kCounts][series::kZoned]) * 0.04;
}

} // namespace

// Does nothing while weather runs here or the particle pool is already active, so a second call
// cannot replace the first. Minutes of zero or less set no timer, and the weather then lasts until
// StopWeather is called; 1.5 minutes become 90000 ms.
void EventManager::StartWeather(int32_t kind, float minutes) {
    if (weatherRunning || TheParticlePool.Active())
        return;
    weatherRunning = 1;
    if (kind == 1) {
        TheParticlePool.StartRain();
        if (SoundRecord* s = EffectSounds[RainSound])
            s->Play(SOUND_LOOP, 0);
    } else if (kind == 2) {
        TheParticlePool.StartSnow();
    }
    if (minutes > 0.0f)
        weatherTimer = TheTimerManager.AddOneShotTimer(minutes * 60000.0f, this, kWeatherTimer);
}

// Returns early when this manager has no weather running, which leaves alone particles set going
// elsewhere. The rain sound is stopped after snow too, because the kind is not kept.
void EventManager::StopWeather() {
    if (!weatherRunning)
        return;
    if (weatherTimer != kNone)
        TheTimerManager.RemoveTimer(weatherTimer);
    weatherTimer = kNone;
    weatherRunning = 0;
    TheParticlePool.Stop();
    StopRainSound();
}

int EventManager::OnTimer(WORD id, LPARAM) {
    if (id == kWeatherTimer) {
        // The one-shot timer is gone once it fired.
        weatherTimer = kNone;
        // With weatherTimer already cleared, StopWeather skips RemoveTimer for the expired timer.
        StopWeather();
    }
    return 1;
}

int EventManager::StationLimit(int k) {
    if (k < 0 || k > 4)
        return 0;
    // The added 1.0 grants a first station even with nothing zoned, and the cast drops the
    // fraction. A zoned count of 25000 is 1000 hectares, so category 1 gets 1000 / 300 + 1 = 4.33,
    // that is 4, or 7 at the free rank.
    int limit = static_cast<int>(ZonedHectares() / kStationKinds[k].area + 1.0);
    if (TheCityLevel.level == CityLevel::kFreeRank)
        limit += 3;
    return limit;
}

int EventManager::CheckStationLimit(int k) {
    int count = 0;
    for (void* p = StationUnitPool.First(); p; p = StationUnitPool.Next())
        if (static_cast<StationUnitClass*>(p)->GetCategory() == k)
            ++count;
    const int limit = StationLimit(k);
    if (limit > count)
        return 1;
    char name[256] = {}, format[StringBufferSize] = {}, text[StringBufferSize];
    if (k >= 0 && k <= 4)
        if (const char* n = LoadStringBuf(kStationKinds[k].name, 1))
            std::snprintf(name, sizeof name, "%s", n);
    if (const char* f = LoadStringBuf(2326, 2))
        std::snprintf(format, sizeof format, "%s", f);
    // The loaded string is the format, so its placeholders must take name, hectares, limit and
    // count in this order and with these types.
    std::snprintf(text, sizeof text, format, name, ZonedHectares(), limit, count);
    TheEventSeams.showBox(kStyleOk, kIconInfo, text);
    return 0;
}

int EventManager::CheckAirportLimit(int category) {
    int count = 0;
    for (void* p = PortUnitPool.First(); p; p = PortUnitPool.Next()) {
        const auto* port = static_cast<PortUnitClass*>(p);
        // A port without a kind is passed over and uses up none of the limit.
        if (port->kind && port->kind->GetCategory() == category)
            ++count;
    }
    if (count < kMaxAirports)
        return 1;
    char format[StringBufferSize] = {}, text[StringBufferSize];
    if (const char* f = LoadStringBuf(2327, 2))
        std::snprintf(format, sizeof format, "%s", f);
    std::snprintf(text, sizeof text, format, kMaxAirports);
    TheEventSeams.showBox(kStyleOk, kIconInfo, text);
    return 0;
}

void CenterViewAbove(int x, int y) {
    // The shift shrinks as the zoom scale grows: a width of 1024 gives 16 - 1 = 15 cells at scale
    // 1 and 7 at scale 2. The rotation then decides which map axis it is applied to, and with
    // which sign.
    const int d = static_cast<int>((ScreenWidth / 64 - 1) / ZoomScale);
    switch (ViewRotation) {
    case 0:
        y -= d;
        break;
    case 1:
        x -= d;
        break;
    case 2:
        y += d;
        break;
    case 3:
        x += d;
        break;
    default:
        break;
    }
    TheMapView.SetViewCenter(x, y);
    TheMapView.Redraw(0, 0, nullptr, 1);
}

void CenterViewOn(int x, int y) {
    TheMapView.SetViewCenter(x, y);
    TheMapView.Redraw(0, 0, nullptr, 0);
    TheTrafficGenerator.Rebuild();
}
