// Saving and loading a 256 x 256 city (terrain and water, a grid of ground roads, an expressway and
// a railway of real sections and tracks, a few hundred buildings of a real type, a rail line) through
// a temporary file, with every record of the running program plugged in, set against memcpy of the
// same map's cell array.
#include "host/Random.h"
#include "host/ZeroedBlock.h"
#include "transport/CityFileWiring.h"
#include "transport/network/Expressway.h"
#include "transport/network/Railway.h"
#include "transport/network/Track.h"
#include "transport/transit/TransPath.h"
#include "world/GameFile.h"
#include "world/buildings/BuildingCatalogue.h"
#include "world/buildings/BuildingUnitClass.h"
#include "world/mapview/MapView.h"
#include "world/units/SectionUnitClass.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <malloc.h>
#include <vector>

namespace {

constexpr int kSide = 256;

// One small building description in a folder of its own, so the city has a real building type.
BuildingCatalogue& Catalogue() {
    static BuildingCatalogue catalogue;
    if (catalogue.types.empty()) {
        const std::filesystem::path old = std::filesystem::current_path();
        char pattern[] = "/tmp/zvbench-XXXXXX";
        const std::filesystem::path folder = mkdtemp(pattern);
        std::filesystem::create_directories(folder / "Description");
        std::ofstream(folder / "Description" / "House.mdl")
            << "ZORVA DESCRIPTION 101 MODULE BUILDING\n2 2 1 0\n0011 0011\n0011 0011\n30 0 0\n";
        std::filesystem::current_path(folder);
        catalogue.Load();
        std::filesystem::current_path(old);
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
    return catalogue;
}

void BuildCity() {
    InstallCityFileRecords(&Catalogue());
    GameFile::ReleaseCity();
    host::srand(5);
    TheMapView.CreateBlank(kSide, kSide);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            _MapUnit& c = *TheMapView.Cell(x, y);
            const bool water = (x - 180) * (x - 180) + (y - 60) * (y - 60) < 900;
            c.SetTerrain(water ? 3 : 2, host::rand() % 8);
            c.bytes[3] = static_cast<uint8_t>(water ? 0 : 1 + (x / 16 + y / 16) % 3);
            c.At(13) = static_cast<uint8_t>(water ? 0 : host::rand() % 40);
            if (!water && y != 200 && y != 120 && (x % 16 == 0 || y % 16 == 0))
                c.unit = 0x4000 | (x % 16 == 0 ? 1 : 2); // road codes
        }
    // A railway along row 200 and an expressway along row 120, laid by their ways, in pieces.
    SectionUnitClass* rail = nullptr;
    for (int x = 2; x < 250; x += 31) {
        SectionUnitClass* s = SectionUnitClass::Create(x, 200, 0, x + 29, 200, &RailwayInstance, -1, 0);
        rail = s ? s : rail;
        SectionUnitClass::Create(x, 120, 1, x + 29, 120, &ExpresswayInstance, 1, 0);
    }
    if (rail && rail->track) {
        TransPath* line = TheTransPathManager.NewPath(0);
        line->AddStop(new StopDataClass(rail->track, kEdgeSlot));
    }
    // 480 buildings of 2 x 2 cells between the roads.
    BuildingType* house = Catalogue().types.empty() ? nullptr : Catalogue().types[0];
    int placed = 0;
    for (int by = 0; by < kSide / 16 && placed < 480; ++by)
        for (int bx = 0; bx < kSide / 16 && placed < 480; ++bx)
            for (int k = 0; k < 3; ++k) {
                const int x = bx * 16 + 2 + 4 * k, y = by * 16 + 3;
                if (TheMapView.Cell(x, y)->TerrainKind() == 3 || TheMapView.GetUnit(x, y) != 0)
                    continue;
                new BuildingUnitClass(x, y, 0, 0, house, 0);
                ++placed;
            }
}

void BM_SaveCity_256(benchmark::State& state) {
    BuildCity();
    std::FILE* f = std::tmpfile();
    for (auto _ : state) {
        std::rewind(f);
        if (!TheGameFile.SaveTo(f, 0))
            state.SkipWithError("save failed");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * std::ftell(f));
    std::fclose(f);
    GameFile::ReleaseCity();
}
BENCHMARK(BM_SaveCity_256);

void BM_LoadCity_256(benchmark::State& state) {
    BuildCity();
    std::FILE* f = std::tmpfile();
    TheGameFile.SaveTo(f, 0);
    const long size = std::ftell(f);
    for (auto _ : state) {
        std::rewind(f);
        if (!TheGameFile.LoadFrom(f, 0, "bench"))
            state.SkipWithError("load failed");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * size);
    // What the last load kept: a kind that went missing would show here as fewer units.
    auto count = [](Pool& pool) {
        int n = 0;
        for (void* p = pool.First(); p; p = pool.Next())
            ++n;
        return n;
    };
    state.counters["buildings"] = count(BuildingUnitPool);
    state.counters["sections"] = count(SectionUnitPool);
    state.counters["tracks"] = count(TrackPool);
    std::fclose(f);
    GameFile::ReleaseCity();
}
BENCHMARK(BM_LoadCity_256);

// The first load of a process: each load goes into a map whose memory was never touched. The city
// the last load made is released and its memory handed back to the system before the clock runs,
// so every page the load writes is a fresh one, as in a program that has just started.
void BM_LoadCity_256_Cold(benchmark::State& state) {
    BuildCity();
    std::FILE* f = std::tmpfile();
    TheGameFile.SaveTo(f, 0);
    const long size = std::ftell(f);
    for (auto _ : state) {
        state.PauseTiming();
        GameFile::ReleaseCity();
        TheMapView.Release();
        host::ReleaseZeroedSpare();
        malloc_trim(0);
        std::rewind(f);
        state.ResumeTiming();
        if (!TheGameFile.LoadFrom(f, 0, "bench"))
            state.SkipWithError("load failed");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * size);
    std::fclose(f);
    GameFile::ReleaseCity();
}
BENCHMARK(BM_LoadCity_256_Cold);

void BM_Memcpy_CityCells_256(benchmark::State& state) {
    std::vector<_MapUnit> from(kSide * kSide), to(kSide * kSide);
    std::memset(from.data(), 1, from.size() * sizeof(_MapUnit));
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), from.size() * sizeof(_MapUnit));
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(from.size() * sizeof(_MapUnit)));
}
BENCHMARK(BM_Memcpy_CityCells_256);

} // namespace
