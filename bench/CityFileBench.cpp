// Saving and loading a 256 x 256 city (terrain and water, a grid of roads, a railway of tracks and
// sections, a few hundred buildings) through a temporary file, set against memcpy of the same map's
// cell array.
#include "host/Random.h"
#include "transport/Track.h"
#include "transport/TrackFileRecords.h"
#include "world/BuildingUnitClass.h"
#include "world/GameFile.h"
#include "world/MapView.h"
#include "world/SectionUnitClass.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

constexpr int kSide = 256;

void BuildCity() {
    InstallTrackFileRecords();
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
            if (!water && (x % 16 == 0 || y % 16 == 0))
                c.unit = 0x4000 | (x % 16 == 0 ? 1 : 2); // road codes
        }
    // A railway along row 200: 250 linked tracks and a section per cell.
    Track* previous = nullptr;
    for (int x = 2; x < 252; ++x) {
        auto* t = new Track(20.0f * x, 4000, 0, 20.0f * (x + 1), 4000, 0, kTrackPlain);
        if (previous) {
            previous->AddNext(t);
            t->AddPrev(previous);
        }
        previous = t;
        auto* s = new SectionUnitClass(x, 200, 0);
        TheMapView.SetUnit(x, 201, WordOfUnit(s));
    }
    // 480 buildings of 2 x 2 cells between the roads.
    int placed = 0;
    for (int by = 0; by < kSide / 16 && placed < 480; ++by)
        for (int bx = 0; bx < kSide / 16 && placed < 480; ++bx)
            for (int k = 0; k < 3; ++k) {
                const int x = bx * 16 + 2 + 4 * k, y = by * 16 + 3;
                if (TheMapView.Cell(x, y)->TerrainKind() == 3)
                    continue;
                auto* b = new BuildingUnitClass(x, y);
                for (int dy = 0; dy < 2; ++dy)
                    for (int dx = 0; dx < 2; ++dx)
                        TheMapView.SetUnit(x + dx, y + dy, WordOfUnit(b));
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
    std::fclose(f);
    GameFile::ReleaseCity();
}
BENCHMARK(BM_LoadCity_256);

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
