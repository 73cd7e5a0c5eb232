// The 256 x 256 template town played for years at the fastest speed with everything on: a second
// station and a rail line with trains, an airport, random incidents and a fire a year, weather and
// the promotion fireworks. Each game year the resident memory, the live heap, the population and the
// buildings are sampled: the memory settles once the town has grown, and the town holds.
// The years come from ZORVANE_SOAK_YEARS (the soak label's tests set it); without it the test skips.
#include "support/GrownGame.h"

#include "game/GameWorldSetup.h"
#include "game/MainApp.h"
#include "host/Random.h"
#include "host/Release.h"
#include "platform/DeviceManager.h"
#include "platform/StartupObjects.h"
#include "platform/graphics/Display.h"
#include "platform/memory/PointBag.h"
#include "simulation/CityLevel.h"
#include "simulation/economy/CensusSeries.h"
#include "simulation/events/EventManager.h"
#include "support/DatagenFolder.h"
#include "transport/transit/AccidentBase.h"
#include "transport/transit/StationCatalogue.h"
#include "transport/transit/TransPath.h"
#include "transport/transit/TransitStationType.h"
#include "transport/vehicles/AirDUnitClass.h"
#include "transport/vehicles/TrainBaseClass.h"
#include "transport/vehicles/TrainDUnitClass.h"
#include "world/CensusData.h"
#include "world/CityState.h"
#include "world/GameFile.h"
#include "world/buildings/BuildingUnitClass.h"
#include "world/mapview/MapView.h"
#include "world/units/PortUnitClass.h"
#include "world/units/StationTypes.h"
#include "world/units/StationUnitClass.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer runtime's count of the bytes its allocator has handed out and not taken back.
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace {

struct Sample {
    uint32_t year;
    size_t rss, heap; // bytes
    float population;
    uint32_t buildings;
};

size_t ResidentBytes() {
    long pages = 0, resident = 0;
    if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return static_cast<size_t>(resident) * static_cast<size_t>(sysconf(_SC_PAGESIZE));
}

// The heap in use. Under the address sanitizer the resident figure also holds its quarantine of
// freed blocks, so the live bytes are what show a leak.
size_t HeapBytes() {
#if defined(__SANITIZE_ADDRESS__)
    return __sanitizer_get_current_allocated_bytes();
#else
    return 0;
#endif
}

uint32_t Used(const Pool& pool) {
    return pool.capacity - pool.freeCount;
}

bool FreeLand(int x, int y) {
    const _MapUnit* c = TheMapView.Cell(x, y);
    return c && c->TerrainKind() == 2 && c->unit == 0 && c->LandUse() == 0 && x > 2 && y > 2 &&
           x < TheMapView.width - 3 && y < TheMapView.height - 3;
}

class Soak : public GrownGameTest {
protected:
    void SetUp() override {
        const char* years = std::getenv("ZORVANE_SOAK_YEARS");
        if (!years || std::atoi(years) <= 0)
            GTEST_SKIP() << "ZORVANE_SOAK_YEARS is not set: the soak runs under its own label";
        years_ = std::atoi(years);
        GrownGameTest::SetUp();
        savedFinder_ = TheStationTrackFinder;
        TheStationTrackFinder = kStationLayoutTracks; // as the program installs it
    }
    void TearDown() override {
        if (years_ == 0)
            return;
        End(); // the game reads the flags while it closes
        TheStationTrackFinder = savedFinder_;
        for (int i = 0; i < 2; ++i)
            if (savedFlags_[i])
                CityOptionFlags[i] = savedFlags_[i];
        GrownGameTest::TearDown();
    }

    // A second station on the template's railway, north of its own, and a line of two trains
    // between them.
    TransPath* LayLine() {
        StationUnitClass* south = nullptr;
        for (void* p = StationUnitPool.First(); p; p = StationUnitPool.Next()) {
            auto* s = static_cast<StationUnitClass*>(p);
            if (!south && s->kind && s->kind->GetCategory() == StationTypeBase::kTrain && s->layout)
                south = s;
        }
        if (!south)
            return nullptr;
        StationTypeBase* kind = south->kind;
        const int rail = south->x + 1; // the station's first track column is beside its left edge
        StationUnitClass* north = nullptr;
        for (int sy = south->y - kind->YSize - 8; sy > 3 && !north; --sy) {
            bool room = true;
            for (int y = sy; y < sy + kind->YSize && room; ++y)
                for (int x = south->x; x < south->x + kind->XSize && room; ++x)
                    room = x == rail ? TheMapView.Cell(x, y)->TerrainKind() == 2 : FreeLand(x, y);
            if (!room)
                continue;
            north = new StationUnitClass(south->x, sy, 0, 0, kind);
            if (!north->layout) {
                delete north;
                return nullptr;
            }
        }
        if (!north || !TrainKinds[0])
            return nullptr;
        TransPath* line = TheTransPathManager.NewPath(0);
        std::snprintf(line->name, sizeof line->name, "Soak");
        line->kind = TrainKinds[0];
        // Slot 2 is the first platform: track 1 of the layout, beside its entry track.
        for (StationUnitClass* s : {south, north}) {
            auto* stop = new StopDataClass(s, 2);
            if (!line->AddStop(stop)) {
                delete stop;
                return nullptr;
            }
        }
        line->carriages = 2;
        line->trainCount = 2;
        game->cycle.LinesChanged = 1;
        game->cycle.NetworkChanged = 1;
        game->cycle.TerminalsChanged = 1;
        return line;
    }

    // An airport on open land west of the town.
    PortUnitClass* LayAirport() {
        if (GameStations.airports.empty())
            return nullptr;
        StationTypeBase* kind = GameStations.airports[0];
        for (int y = 8; y + kind->YSize < TheMapView.height - 8; y += 2)
            for (int x = 8; x + kind->XSize < TheMapView.width - 8; x += 2) {
                bool room = true;
                for (int dy = -1; dy <= kind->YSize && room; ++dy)
                    for (int dx = -1; dx <= kind->XSize && room; ++dx)
                        room = FreeLand(x + dx, y + dy);
                if (!room)
                    continue;
                auto* port = new PortUnitClass(x, y, 0, 0, kind);
                game->cycle.NetworkChanged = 1;
                game->cycle.TerminalsChanged = 1;
                return port;
            }
        return nullptr;
    }

    // A fire in a standing building, as the player's tool or bad luck would start one.
    bool StartFire() {
        std::vector<BuildingUnitClass*> standing;
        for (void* p = BuildingUnitPool.First(); p; p = BuildingUnitPool.Next())
            if (static_cast<BuildingUnitClass*>(p)->GetState() == 1)
                standing.push_back(static_cast<BuildingUnitClass*>(p));
        if (standing.empty())
            return false;
        const BuildingUnitClass* b = standing[static_cast<size_t>(host::rand()) % standing.size()];
        return TheEventManager.CreateAccident(b->x, b->y, kFireAccident) != 0;
    }

    int years_ = 0;
    StationTrackFinder savedFinder_{};
    int32_t flags_[2] = {1, 1}; // fireworks and weather on
    int32_t* savedFlags_[2] = {};
};

TEST_F(Soak, TheTownHoldsAndItsMemorySettlesOverTheYears) {
    datatest::LinkedDataFolder data;
    host::srand(47);
    Start(MainApp::kFromTemplate, 0x101, "Rivermouth");
    ASSERT_EQ(1u, game->MapReady) << data.Log();
    ASSERT_EQ(256, TheMapView.width);
    for (int i = 0; i < 2; ++i) {
        savedFlags_[i] = CityOptionFlags[i];
        CityOptionFlags[i] = &flags_[i];
    }
    TransPath* line = LayLine();
    ASSERT_NE(nullptr, line) << "no second station and line on the template's railway\n" << data.Log();
    ASSERT_NE(nullptr, LayAirport()) << "no room for an airport";

    std::vector<Sample> samples;
    uint32_t frames = 0, fires = 0, trainsSeen = 0, planesSeen = 0, weatherFrames = 0, fireworksFrames = 0;
    const uint32_t end = static_cast<uint32_t>(years_) * 360;
    for (uint32_t frame = 0; frame < end * 8 && GameDate < end; ++frame) {
        const uint32_t year = GameDate / 360;
        Frame();
        ++frames;
        // The line is measured, as the line editor measures it, once the new station has joined the
        // railway at the close of a cycle.
        if (line->length <= 0 && frames % 20 == 0)
            line->CalcLength();
        trainsSeen = std::max(trainsSeen, Used(TrainDUnitPool));
        planesSeen = std::max(planesSeen, Used(AirDUnitPool));
        weatherFrames += TheEventManager.weatherRunning ? 1 : 0;
        fireworksFrames += game->FireworksShow ? 1 : 0;
        if (GameDate / 360 == year)
            continue;
        fires += StartFire() ? 1 : 0;
        // A spell of rain or snow a year, as the typed words give one, besides the random weather of
        // a town of 5000; every tenth year a fireworks show instead, as a promotion brings.
        if (year % 10 == 2)
            game->StartFireworks(0.2f);
        else
            TheEventManager.StartWeather(year % 2 ? 1 : 2, 0.3f);
        samples.push_back({GameDate / 360, ResidentBytes(), HeapBytes(),
                           Census.values[series::kPopulation][0], Used(BuildingUnitPool)});
        const Sample& s = samples.back();
        std::printf("year %2u: resident %7.1f MB, heap %7.1f MB, population %8.0f, buildings %5u\n", s.year,
                    s.rss / 1048576.0, s.heap / 1048576.0, s.population, s.buildings);
        std::fflush(stdout);
    }
    ASSERT_GE(GameDate, end) << "the game stopped counting days";
    ASSERT_EQ(static_cast<size_t>(years_), samples.size());
    std::printf("%u frames; fires started %u, most trains %u, most aircraft %u, frames of weather %u, of "
                "fireworks %u\n",
                frames, fires, trainsSeen, planesSeen, weatherFrames, fireworksFrames);
    EXPECT_GE(trainsSeen, 2u) << "the line's trains never ran";
    EXPECT_GT(fires, 0u);
    EXPECT_GT(weatherFrames, 0u) << "no weather in " << years_ << " years";
    EXPECT_GT(fireworksFrames, 0u) << "no fireworks in " << years_ << " years";

    // The memory of a grown town settles: from a tenth of the run (at least the first year) to the
    // end it grows by no more than 5 %.
    const Sample& base = samples[static_cast<size_t>(std::max(1, years_ / 10) - 1)];
    const Sample& last = samples.back();
    EXPECT_LE(last.rss, base.rss + base.rss / 20)
        << "resident memory grew from " << base.rss << " in year " << base.year << " to " << last.rss;
    EXPECT_LE(last.heap, base.heap + base.heap / 20)
        << "the heap grew from " << base.heap << " in year " << base.year << " to " << last.heap;
    // The town is still there: no collapse from its best year.
    float bestPopulation = 0.0f;
    uint32_t bestBuildings = 0;
    for (const Sample& s : samples) {
        bestPopulation = std::max(bestPopulation, s.population);
        bestBuildings = std::max(bestBuildings, s.buildings);
    }
    EXPECT_GT(last.population, 0.0f);
    EXPECT_GE(last.population, 0.9f * bestPopulation);
    EXPECT_GE(last.buildings, bestBuildings - bestBuildings / 10);
}

} // namespace
