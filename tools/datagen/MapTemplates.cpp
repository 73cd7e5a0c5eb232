#include "MapTemplates.h"

#include "StartingCensus.h"
#include "TownPlan.h"
#include "host/Random.h"
#include "platform/graphics/Display.h"
#include "platform/graphics/Projection.h"
#include "simulation/development/DevelopSeamsSetup.h"
#include "simulation/development/DevelopTables.h"
#include "simulation/economy/CensusSeries.h"
#include "simulation/economy/MapAction.h"
#include "transport/CityFileWiring.h"
#include "transport/network/Bridge.h"
#include "transport/network/RailServices.h"
#include "transport/transit/StationCatalogue.h"
#include "transport/transit/StationFileRecords.h"
#include "world/CensusData.h"
#include "world/CityState.h"
#include "world/GameFile.h"
#include "world/buildings/BuildingCatalogue.h"
#include "world/mapview/MapView.h"

#include <cmath>
#include <cstdio>
#include <vector>

namespace datagen {
namespace {

constexpr int kWater = 3;
constexpr int kLand = 2;

struct TemplateSpec {
    const char* name;
    int size;
    unsigned seed;
    double lakeU, lakeV, lakeRadius; // a lake, in 0..1 map coordinates
    double riverU;                   // a river winding down the map at this column
    TownSite town;
    int span = 0; // the side the water is drawn to (0: the map's); beyond it, open land
};

bool RawWater(const TemplateSpec& s, int x, int y) {
    const double side = s.span ? s.span : s.size;
    const double u = (x + 0.5) / side, v = (y + 0.5) / side;
    const double lake = std::hypot(u - s.lakeU, (v - s.lakeV) * 1.2) + 0.02 * std::sin(u * 37.0 + v * 23.0);
    const double river = s.riverU + 0.05 * std::sin(v * 9.0) + 0.015 * std::sin(v * 31.0);
    return lake < s.lakeRadius || std::fabs(u - river) < 0.012 + 0.006 * v;
}

// Water and land, the shore smoothed by a 3 x 3 majority so that it wobbles slowly without spurs.
void LayTerrain(const TemplateSpec& s) {
    const int n = s.size;
    std::vector<uint8_t> water(static_cast<size_t>(n * n));
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
            water[static_cast<size_t>(y * n + x)] = RawWater(s, x, y);
    std::vector<uint8_t> smooth = water;
    for (int y = 1; y < n - 1; ++y)
        for (int x = 1; x < n - 1; ++x) {
            int count = 0;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    count += water[static_cast<size_t>((y + dy) * n + x + dx)];
            smooth[static_cast<size_t>(y * n + x)] = count >= 5;
        }
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
            TheMapView.SetTerrainRect(smooth[static_cast<size_t>(y * n + x)] ? kWater : kLand, x, y, x, y, 1);
}

// The view centre names the cell at the view's origin: the town's middle is put in the middle of an
// 800 x 600 frame at zoom 1, where a new city starts.
void CentreOn(int x, int y) {
    MapView::SetZoomLevel(1);
    MapView::SetRotation(0);
    const int halfW = TileMetrics.width / 2, q = TileMetrics.quarter;
    int s = 400 / halfW, d = 300 / q;
    if ((s + d) % 2)
        ++d;
    POINT v{(s - d) / 2, (s + d) / 2};
    TheMapView.SetViewCenter(0, 0);
    TheMapView.ViewToCell(&v);
    TheMapView.SetViewCenter(x - v.x, y - v.y);
}

bool WriteTemplate(const std::filesystem::path& folder, const TemplateSpec& s,
                   const BuildingCatalogue& buildings, const StationCatalogue& stations) {
    GameFile::ReleaseCity();
    host::srand(s.seed);
    if (!TheMapView.CreateBlank(s.size, s.size))
        return false;
    // The statistics a new city starts with (tax rates, budgets, mood), so a city founded on the
    // template has them.
    TheMapAction.Step(1);
    LayTerrain(s);
    TownPlan plan(s.town, buildings, stations);
    if (!plan.Lay()) {
        std::fprintf(stderr, "zorvane-datagen: the town of %s could not be laid\n", s.name);
        GameFile::ReleaseCity();
        return false;
    }
    // The city's area, which the development pass counts: the new-city dialog shows it before any
    // pass has run.
    int land = 0;
    for (int y = 0; y < s.size; ++y)
        for (int x = 0; x < s.size; ++x)
            land += TheMapView.Cell(x, y)->TerrainKind() != kWater;
    Census.values[series::kCounts][series::kCityArea] = static_cast<float>(land);
    // A city founded on the template starts with the location fields its roads and buildings give.
    TheDevelopTables.Read("SingleUnits\\Table.dat");
    ResetMapInfo();
    TakeStartingCensus();
    GameDate = 0;
    CentreOn(s.town.left + TownPlan::kPitch * s.town.columns / 2,
             s.town.top + TownPlan::kPitch * s.town.rows / 2);
    const std::filesystem::path path = folder / (std::string(s.name) + ".map");
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        GameFile::ReleaseCity();
        return false;
    }
    const bool ok = TheGameFile.SaveTo(f, 1) == 1;
    const bool closed = std::fclose(f) == 0;
    GameFile::ReleaseCity();
    if (!ok || !closed) {
        std::fprintf(stderr, "zorvane-datagen: cannot write %s\n", path.c_str());
        std::filesystem::remove(path);
        return false;
    }
    return true;
}

// The catalogues the templates' buildings, stations and bridges come from, read from the data folder
// just written, as the game reads them; the program's services they need are set up for the while.
class TemplateWorld {
public:
    explicit TemplateWorld(const std::filesystem::path& folder) : previous_(std::filesystem::current_path()) {
        std::filesystem::current_path(folder);
        if (!DirectDrawObject)
            ownsDisplay_ = InitDirectDraw(800, 600, 8) == 1;
        buildings.Load();
        stations.Load(buildings.types);
        LoadBridgeTypes();
        InstallCityFileRecords(&buildings);
        InstallStationFileRecords();
        savedServices_ = TheRailServices;
        TheRailServices.stationEntryAt = StationLayoutEntry;
    }
    ~TemplateWorld() {
        GameFile::ReleaseCity();
        TheRailServices = savedServices_;
        InstallCityFileRecords();
        ReleaseBridgeTypes();
        stations.Release();
        buildings.Release();
        if (ownsDisplay_)
            ReleaseDirectDraw();
        std::error_code ec;
        std::filesystem::remove("error.lst", ec);
        std::filesystem::current_path(previous_, ec);
    }
    TemplateWorld(const TemplateWorld&) = delete;
    TemplateWorld& operator=(const TemplateWorld&) = delete;

    BuildingCatalogue buildings;
    StationCatalogue stations;

private:
    std::filesystem::path previous_;
    RailServices savedServices_;
    bool ownsDisplay_ = false;
};

const TemplateSpec kRivermouth = {"Rivermouth", 256,  256,  0.28,
                                  0.78,         0.12, 0.62, {170, 92, 8, 7, 3, 5, 2561}};

} // namespace

bool WriteMapTemplates(const std::filesystem::path& folder) {
    std::error_code ec;
    const std::filesystem::path root = std::filesystem::absolute(folder, ec);
    std::filesystem::create_directories(root / "maps", ec);
    TemplateWorld world(root);
    if (world.buildings.types.empty() || world.stations.stations.empty() || BridgeTypes.empty()) {
        std::fprintf(stderr, "zorvane-datagen: the templates find no buildings, stations or bridges\n");
        return false;
    }
    const TemplateSpec specs[] = {
        {"Lakeside", 128, 128, 0.80, 0.22, 0.14, 0.22, {40, 60, 8, 6, 3, 5, 1281}},
        kRivermouth,
    };
    for (const TemplateSpec& s : specs)
        if (!WriteTemplate(root / "maps", s, world.buildings, world.stations))
            return false;
    return true;
}

bool WriteWideTemplate(const std::filesystem::path& folder, const char* name, int size) {
    std::error_code ec;
    const std::filesystem::path root = std::filesystem::absolute(folder, ec);
    std::filesystem::create_directories(root / "maps", ec);
    TemplateWorld world(root);
    if (world.buildings.types.empty() || world.stations.stations.empty() || BridgeTypes.empty())
        return false;
    TemplateSpec spec = kRivermouth;
    spec.name = name;
    spec.size = size;
    spec.span = kRivermouth.size;
    return WriteTemplate(root / "maps", spec, world.buildings, world.stations);
}

} // namespace datagen
