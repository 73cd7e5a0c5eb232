// How incidents enter the city: at random from its service levels, from the player's tools, and from
// a train meeting cars on a level crossing. All of them pass CreateAccident.
#include "host/Random.h"
#include "platform/DebugLog.h"
#include "simulation/development/DevelopManager.h"
#include "simulation/economy/CensusSeries.h"
#include "simulation/economy/EconomySeams.h"
#include "simulation/events/EventManager.h"
#include "simulation/incidents/AccidentEffects.h"
#include "simulation/incidents/Accidents.h"
#include "transport/vehicles/CarBaseClass.h"
#include "transport/vehicles/CarDUnitClass.h"
#include "world/CensusData.h"
#include "world/CityState.h"
#include "world/mapview/MapView.h"

#include <vector>

namespace {

// Below this population RandomAccident returns before both the incidents and the weather.
constexpr uint32_t kLowestPopulation = 5000;
constexpr int kCellTries = 25;

// One random check: every `period` updates, the service level of `levelSeries` (lowered by an old
// drill) against CityTargets[target].
struct Check {
    uint32_t period;
    int levelSeries;
    int drillKind;
    int target;
    uint8_t type;
    bool (*fits)(int x, int y);
};
// The periods 10, 13 and 17 share no factor, so all three checks fall on the same update just once
// in 2210.
constexpr Check kChecks[3] = {
    {10, series::kFire, CensusData::kFireDrill, 3, kFireAccident,
     [](int x, int y) { return CanFireStart(x, y) != 0; }},
    {13, series::kPolice, CensusData::kPoliceDrill, 4, kCrimeAccident,
     [](int x, int y) { return CanCrimeStart(x, y) == 1; }},
    {17, series::kHealth, CensusData::kMedicalDrill, 2, kEpidemicAccident,
     [](int x, int y) { return CanEpidemicStart(x, y) == 1; }},
};

float Fraction() {
    return static_cast<float>(host::rand()) / 32767.0f;
}

} // namespace

// Linear from 10 percent at the target to 90 at level 0: level 30 against target 60 gives 30 * 80
// / 60 + 10 = 50. The early return also keeps a target of 0 out of the division.
int EventManager::IncidentChance(int level, int target) {
    if (level >= target || target <= 0)
        return 10;
    return (target - level) * 80 / target + 10;
}

void EventManager::RandomAccident() {
    // Counted before the population test, so the periods and the weather countdown run on in a
    // small city.
    ++updateCount;
    if (Census.values[series::kPopulation][0] < static_cast<float>(kLowestPopulation))
        return;
    // The incidents switch leaves the weather alone: that has a switch of its own.
    const bool incidents = accidentSwitch && *accidentSwitch != 0;
    const int width = TheMapView.width, height = TheMapView.height;
    for (const Check& c : kChecks) {
        if (!incidents || updateCount % c.period != 0)
            continue;
        // Both sides are whole percents. A drill percent of 80 and a service value of 0.5 give
        // level 40; a target of 0.5 gives 50, so the chance is 10 * 80 / 50 + 10 = 26.
        const int level = static_cast<int>(static_cast<float>(DrillEffectPercent(c.drillKind)) *
                                           Census.values[c.levelSeries][0]);
        const int target = static_cast<int>(CityTargets[c.target] * 100.0f);
        if (host::rand() % 100 >= IncidentChance(level, target))
            continue;
        // A map without inner cells has nowhere to put one.
        if (width <= 2 || height <= 2)
            continue;
        // Random inner cells, never the map's edge: width 10 gives x from 1 to 8. If none of the
        // 25 fits, the check passes without an incident.
        for (int i = 0; i < kCellTries; ++i) {
            const int x = host::rand() % (width - 2) + 1;
            const int y = host::rand() % (height - 2) + 1;
            if (c.fits(x, y)) {
                CreateAccident(x, y, c.type);
                break;
            }
        }
    }
    if (updateCount <= weatherCountdown)
        return;
    // Drawn again before the switch is looked at, so a turn that comes while weather is off or
    // already running is used up. The next one is 120 to 299 updates away.
    weatherCountdown = updateCount + 120 + static_cast<uint32_t>(host::rand() % 180);
    const bool weather = CityOptionFlags[1] && *CityOptionFlags[1] == 1;
    if (!weather || weatherRunning)
        return;
    // Months of 30 days, the first two with snow: day 390 is 13 % 12 = month 1.
    const uint32_t month = (GameDate / 30) % 12;
    const bool snow = month < 2;
    const float minutes = snow ? 0.5f + Fraction() : 0.5f + 0.5f * Fraction();
    if (startWeather)
        startWeather(snow ? 2 : 1, minutes);
}

int EventManager::CreateAccident(int x, int y, int type) {
    const uint32_t speed = TheEventSeams.gameSpeed();
    // At speed 0 the delay below would be 0, which PostDelayed refuses, and the incident would
    // stay without a timer.
    if (AccidentPool.size() >= static_cast<size_t>(kAccidentPoolSize) || speed == 0)
        return 0;
    AccidentBase* made = nullptr;
    switch (type) {
    case kFireAccident: {
        if (CanFireStart(x, y) == 0)
            return 0;
        // A fire on an object starts at the object's centre: x and y are overwritten, and the log
        // line shows the moved place.
        const _MapUnit* cell = TheMapView.Cell(x, y);
        if (cell && !MapView::IsCellCode(cell->unit))
            GetObjectCentre(cell->unit, &x, &y);
        // The size is the fire service's shortfall in percent: a service value of 0.75 gives 25.
        const auto size =
            static_cast<uint8_t>(100 - static_cast<int>(Census.values[series::kFire][0] * 100.0f));
        made = new FireAccident(x, y, size);
        break;
    }
    case kCarAccident:
        made = new CarAccident(x, y);
        break;
    case kCrimeAccident:
        if (CanCrimeStart(x, y) == 0)
            return 0;
        made = new CrimeAccident(x, y);
        break;
    case kEpidemicAccident:
        if (CanEpidemicStart(x, y) == 0)
            return 0;
        made = new EpidemicAccident(x, y);
        break;
    case kEarthquake:
        if (startEarthquake)
            made = startEarthquake(x, y, 5 + static_cast<int>(quakeStep));
        // Magnitudes go 5, 6, 7 and round again; the step advances even when no earthquake
        // function is set.
        quakeStep = (quakeStep + 1) % 3;
        break;
    case kFireDrill:
    case kPoliceDrill:
    case kMedicalDrill:
        // Notes the day of the drill. The three census slots must stand in the same order as the
        // three drill types, because the offset is taken from the type.
        Census.values[series::kCounts][CensusData::kFireDrill + (type - kFireDrill)] =
            static_cast<float>(GameDate);
        made = new DrillAccident(x, y, static_cast<uint8_t>(type));
        break;
    default:
        return 1;
    }
    if (made) {
        DebugLog("Incident: type %d at (%d, %d)\n", type, x, y);
        // At speed 2 the message comes after 60 days. It carries the incident's address, which
        // OnCommand checks against the incident list before using it.
        PostDelayed(speed * 30, this, kIncidentTime, reinterpret_cast<LPARAM>(made));
    }
    return 1;
}

int EventManager::CrashOnCell(int x, int y, void*) {
    int wrecked = 0;
    DUnitBaseClass* mover = TheMapView.GetMovers(x, y);
    while (mover) {
        // Read before the delete, since the car's own link is gone afterwards.
        DUnitBaseClass* next = mover->nextOnCell;
        auto* car = dynamic_cast<CarDUnitClass*>(mover);
        // Vehicle classes from kCarClassPolice up are spared, as are movers that are not cars.
        if (car && car->kind && car->kind->vehicleClass < kCarClassPolice) {
            delete car;
            ++wrecked;
        }
        mover = next;
    }
    return wrecked > 0 ? CreateAccident(x, y, kCarAccident) : 0;
}
