#include "MapTemplates.h"

#include "host/Random.h"
#include "transport/CityFileWiring.h"
#include "transport/Expressway.h"
#include "world/CityState.h"
#include "world/GameFile.h"
#include "world/MapView.h"
#include "world/SectionUnitClass.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace datagen {
namespace {

constexpr int kWater = 3;
constexpr int kLand = 2;
constexpr int kWay = 4;

struct TemplateSpec {
    const char* name;
    int size;
    unsigned seed;
    double lakeU, lakeV, lakeRadius; // a lake, in 0..1 map coordinates
    double riverU;                   // a river winding down the map at this column
    int roadEvery;                   // a road every so many cells across the land
};

bool IsWater(const TemplateSpec& s, int x, int y) {
    const double u = (x + 0.5) / s.size, v = (y + 0.5) / s.size;
    const double lake = std::hypot(u - s.lakeU, (v - s.lakeV) * 1.2) + 0.02 * std::sin(u * 37.0 + v * 23.0);
    const double river = s.riverU + 0.05 * std::sin(v * 9.0) + 0.015 * std::sin(v * 31.0);
    return lake < s.lakeRadius || std::fabs(u - river) < 0.012 + 0.006 * v;
}

void LayRoad(int x, int y, int axis) {
    const _MapUnit* c = TheMapView.Cell(x, y);
    if (!c || c->TerrainKind() == kWater || c->unit != 0)
        return;
    TheMapView.SetFamily4000Code(nullptr, axis, 1, 1, 0, y * TheMapView.width + x);
    TheMapView.SetCellInfo(x, y, kWay, 0);
}

// An elevated expressway along a row, laid by its way in pieces no longer than a section may be,
// over land only: a piece stops short of the water.
int LayExpressway(int row, int from, int to) {
    constexpr int kPiece = 24;
    int laid = 0;
    for (int x = from; x + 2 <= to;) {
        int end = std::min(to, x + kPiece - 1);
        for (int k = x; k <= end; ++k)
            if (TheMapView.Cell(k, row)->TerrainKind() == kWater) {
                end = k - 1;
                break;
            }
        if (end - x >= 2 && SectionUnitClass::Create(x, row, 1, end, row, &ExpresswayInstance, 1, 0))
            ++laid;
        x = end + 2;
    }
    return laid;
}

bool WriteTemplate(const std::filesystem::path& folder, const TemplateSpec& s) {
    GameFile::ReleaseCity();
    host::srand(s.seed);
    if (!TheMapView.CreateBlank(s.size, s.size))
        return false;
    for (int y = 0; y < s.size; ++y)
        for (int x = 0; x < s.size; ++x)
            TheMapView.SetTerrainRect(IsWater(s, x, y) ? kWater : kLand, x, y, x, y, 1);
    // A grid of a few straight roads; where a road meets the water it stops, for want of a bridge.
    for (int k = s.roadEvery; k < s.size - 4; k += s.roadEvery) {
        for (int x = 4; x < s.size - 4; ++x)
            LayRoad(x, k, 0);
        for (int y = 4; y < s.size - 4; ++y)
            LayRoad(k, y, 1);
    }
    // An expressway across the middle of the map, between two rows of roads.
    const int row = (s.size / 2 / s.roadEvery) * s.roadEvery + s.roadEvery / 2;
    if (LayExpressway(row, 6, s.size - 7) == 0) {
        std::fprintf(stderr, "zorvane-datagen: no expressway on %s\n", s.name);
        return false;
    }
    GameDate = 0;
    TheMapView.SetViewCenter(s.size / 2, s.size / 2);
    const std::filesystem::path path = folder / (std::string(s.name) + ".map");
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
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

} // namespace

bool WriteMapTemplates(const std::filesystem::path& folder) {
    InstallCityFileRecords();
    const std::filesystem::path maps = folder / "maps";
    std::error_code ec;
    std::filesystem::create_directories(maps, ec);
    const TemplateSpec specs[] = {
        {"Lakeside", 128, 128, 0.70, 0.30, 0.16, 0.22, 32},
        {"Rivermouth", 256, 256, 0.28, 0.78, 0.12, 0.62, 48},
    };
    for (const TemplateSpec& s : specs)
        if (!WriteTemplate(maps, s))
            return false;
    return true;
}

} // namespace datagen
