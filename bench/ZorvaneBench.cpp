// The display stand-in's copies set against plain memcpy of the same bytes, on 1024x768 frames.
// After the runs the program prints how each copy compares with its memcpy, from this run's times.
#include "ConvertingBackend.h"
#include "RatioReporter.h"
#include "host/Backend.h"
#include "host/DDraw.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int W = 1024, H = 768;
constexpr uint8_t Key = 0;
// Sprites are diamond ground tiles of this size, their corners the key colour: half of each box.
constexpr int TileW = 64, TileH = 32;

IDirectDrawSurface* MakeSurface(IDirectDraw* dd) {
    DDSURFACEDESC d{};
    d.dwSize = 108;
    d.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
    d.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY;
    d.dwWidth = W;
    d.dwHeight = H;
    IDirectDrawSurface* s = nullptr;
    if (FAILED(dd->CreateSurface(&d, &s, nullptr)))
        return nullptr;
    return s;
}

// Busy picture, never the key colour.
void FillOpaque(IDirectDrawSurface* s) {
    for (int y = 0; y < s->Height(); ++y)
        for (int x = 0; x < s->Width(); ++x)
            s->Bits()[static_cast<size_t>(y) * s->Pitch() + x] =
                static_cast<uint8_t>(1 + (x * 7 + y * 13) % 255);
}

// A sheet of diamond tiles: each row of a tile is one opaque run between two transparent ones,
// the runs growing from 2 to 64 pixels and back.
void FillTiles(IDirectDrawSurface* s) {
    FillOpaque(s);
    for (int y = 0; y < s->Height(); ++y) {
        const int r = y % TileH;
        const int half = 2 * (r < TileH / 2 ? r : TileH - 1 - r) + 1; // opaque half-run
        for (int x = 0; x < s->Width(); ++x) {
            const int c = x % TileW - TileW / 2;
            if (c < -half || c >= half)
                s->Bits()[static_cast<size_t>(y) * s->Pitch() + x] = Key;
        }
    }
}

double KeyShare(const IDirectDrawSurface* s) {
    size_t keyed = 0;
    for (int y = 0; y < s->Height(); ++y)
        for (int x = 0; x < s->Width(); ++x)
            keyed += s->Bits()[static_cast<size_t>(y) * s->Pitch() + x] == Key;
    return static_cast<double>(keyed) / (static_cast<double>(s->Width()) * s->Height());
}

void MemcpyBytes(benchmark::State& state, size_t bytes) {
    std::vector<uint8_t> a(bytes), b(bytes);
    for (size_t i = 0; i < bytes; ++i)
        a[i] = static_cast<uint8_t>(i * 7);
    for (auto _ : state) {
        std::memcpy(b.data(), a.data(), bytes);
        benchmark::DoNotOptimize(b.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes));
}

void BM_Memcpy_1024x768(benchmark::State& state) {
    IDirectDraw* dd = nullptr;
    DirectDrawCreate(nullptr, &dd, nullptr);
    IDirectDrawSurface* s = MakeSurface(dd);
    const size_t bytes = static_cast<size_t>(s->Pitch()) * s->Height();
    s->Release();
    dd->Release();
    MemcpyBytes(state, bytes);
}
BENCHMARK(BM_Memcpy_1024x768);

void BltFast(benchmark::State& state, bool keyed) {
    IDirectDraw* dd = nullptr;
    DirectDrawCreate(nullptr, &dd, nullptr);
    IDirectDrawSurface* src = MakeSurface(dd);
    IDirectDrawSurface* dst = MakeSurface(dd);
    if (keyed) {
        FillTiles(src);
        DDCOLORKEY key{Key, Key};
        src->SetColorKey(DDCKEY_SRCBLT, &key);
        state.counters["transparent"] = KeyShare(src);
    } else {
        FillOpaque(src);
    }
    const DWORD trans = (keyed ? DDBLTFAST_SRCCOLORKEY : DDBLTFAST_NOCOLORKEY) | DDBLTFAST_WAIT;
    for (auto _ : state) {
        if (FAILED(dst->BltFast(0, 0, src, nullptr, trans))) {
            state.SkipWithError("BltFast failed");
            break;
        }
        benchmark::DoNotOptimize(dst->Bits());
        benchmark::ClobberMemory();
    }
    if (!keyed && std::memcmp(dst->Bits(), src->Bits(), static_cast<size_t>(src->Pitch()) * H) != 0)
        state.SkipWithError("BltFast did not copy the surface");
    state.SetBytesProcessed(state.iterations() * W * H);
    src->Release();
    dst->Release();
    dd->Release();
}

void BM_BltFast_1024x768(benchmark::State& state) {
    BltFast(state, false);
}
BENCHMARK(BM_BltFast_1024x768);

void BM_BltFastKey_1024x768(benchmark::State& state) {
    BltFast(state, true);
}
BENCHMARK(BM_BltFastKey_1024x768);

// A whole frame as the SDL back end presents it, up to the driver's own upload and swap: Flip finds the
// rows of the back buffer that changed, copies them to the primary, and the back end converts them into
// its picture. In a moving frame every row changes (one pixel of each, at a place that moves along the
// row, so that each row is compared to its end); a still frame changes none.
void Present(benchmark::State& state, bool moving) {
    auto owned = std::make_unique<ConvertingBackend>();
    ConvertingBackend* backend = owned.get();
    host::SetBackend(std::move(owned));
    IDirectDraw* dd = nullptr;
    DirectDrawCreate(nullptr, &dd, nullptr);
    if (FAILED(dd->SetDisplayMode(W, H, 8))) {
        state.SkipWithError("SetDisplayMode failed");
        dd->Release();
        return;
    }
    DDSURFACEDESC d{};
    d.dwSize = 108;
    d.dwFlags = DDSD_CAPS | DDSD_BACKBUFFERCOUNT;
    d.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX;
    d.dwBackBufferCount = 1;
    IDirectDrawSurface* primary = nullptr;
    dd->CreateSurface(&d, &primary, nullptr);
    DDSCAPS backCaps{DDSCAPS_BACKBUFFER};
    IDirectDrawSurface* back = nullptr;
    primary->GetAttachedSurface(&backCaps, &back);
    FillOpaque(back);
    PALETTEENTRY entries[256];
    for (int i = 0; i < 256; ++i)
        entries[i] = PALETTEENTRY{BYTE(i), BYTE(255 - i), BYTE(i / 2), 0};
    IDirectDrawPalette* palette = nullptr;
    dd->CreatePalette(DDPCAPS_8BIT, entries, &palette, nullptr);
    primary->SetPalette(palette);
    primary->Flip(nullptr, DDFLIP_WAIT);

    const int before = backend->Presents();
    const int64_t rowsBefore = backend->RowsConverted();
    int frame = 0;
    for (auto _ : state) {
        if (moving) {
            const int x = W - 1 - (frame * 67) % 128;
            for (int y = 0; y < H; ++y)
                ++back->Bits()[static_cast<size_t>(y) * back->Pitch() + x];
            ++frame;
        }
        primary->Flip(nullptr, DDFLIP_WAIT);
        benchmark::DoNotOptimize(backend->Frame());
        benchmark::ClobberMemory();
    }
    if (backend->Presents() - before != static_cast<int>(state.iterations()))
        state.SkipWithError("Flip did not present every frame");
    if (state.iterations() > 0)
        state.counters["rows"] = static_cast<double>(backend->RowsConverted() - rowsBefore) /
                                 static_cast<double>(state.iterations());
    state.SetItemsProcessed(state.iterations() * W * H);
    palette->Release();
    primary->Release();
    dd->Release();
}

void BM_Present_1024x768(benchmark::State& state) {
    Present(state, true);
}
BENCHMARK(BM_Present_1024x768);

void BM_Present_Still(benchmark::State& state) {
    Present(state, false);
}
BENCHMARK(BM_Present_Still);

void BM_Memcpy32_1024x768(benchmark::State& state) {
    MemcpyBytes(state, static_cast<size_t>(W) * H * sizeof(uint32_t));
}
BENCHMARK(BM_Memcpy32_1024x768);

} // namespace

int main(int argc, char** argv) {
    host::AllowHeadlessDefault();
    // The library reads its own flags; the report is this program's, so it takes the format too.
    std::string format = "console";
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--benchmark_format=", 19) == 0)
            format = argv[i] + 19;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter(format);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    (format == "console" ? reporter.GetOutputStream() : reporter.GetErrorStream()) << "\n";
    reporter.PrintRatio("BltFast/memcpy", "BM_BltFast_1024x768", "BM_Memcpy_1024x768", 1.5);
    reporter.PrintRatio("BltFastKey/memcpy", "BM_BltFastKey_1024x768", "BM_Memcpy_1024x768", 1.5);
    reporter.PrintRatio("Present/memcpy32", "BM_Present_1024x768", "BM_Memcpy32_1024x768", 1.5);
    reporter.PrintRatio("PresentStill/Present", "BM_Present_Still", "BM_Present_1024x768", 0.3);
    reporter.PrintRatio("RedrawFull/memcpy", "BM_Redraw_Full_800x600", "BM_Memcpy_800x600", 15.0);
    reporter.PrintRatio("RedrawScroll16/RedrawFull", "BM_Redraw_Scroll16_800x600", "BM_Redraw_Full_800x600",
                        0.25);
    reporter.PrintRatio("FindPath/Bfs", "BM_FindPath_Ladder5k", "BM_Bfs_Ladder5k", 3.0);
    reporter.PrintRatio("SaveCity/memcpy", "BM_SaveCity_256", "BM_Memcpy_CityCells_256", 30.0);
    reporter.PrintRatio("LoadCity/memcpy", "BM_LoadCity_256", "BM_Memcpy_CityCells_256", 30.0);
    reporter.PrintRatio("LoadCityCold/memcpy", "BM_LoadCity_256_Cold", "BM_Memcpy_CityCells_256", 60.0);
    reporter.PrintRatio("StepTrains/Present", "BM_StepTrains_200x8", "BM_Present_1024x768", 1.0);
    reporter.PrintRatio("DepthSort/Present", "BM_DepthSort_2000", "BM_Present_1024x768", 1.0);
    reporter.PrintRatio("StepCars/Present", "BM_StepCars_2000", "BM_Present_1024x768", 1.0);
    reporter.PrintRatio("MakeVein/Present", "BM_MakeVein_S1000", "BM_Present_1024x768", 50.0);
    reporter.PrintRatio("DrawVehicles/Present", "BM_DrawVehicles_500", "BM_Present_1024x768", 0.5);
    reporter.PrintRatio("ParticlesRain/Present", "BM_Particles_Rain", "BM_Present_1024x768", 0.5);
    reporter.PrintRatio("GameFrame/Present", "BM_GameFrame_256", "BM_Present_1024x768", 3.0);
    // The same town on the largest map: a frame draws what the screen shows, whatever the map's size;
    // a whole cycle goes through 15 times the cells.
    reporter.PrintRatio("GameFrame 1000/256", "BM_GameFrame_1000", "BM_GameFrame_256", 1.2);
    reporter.PrintRatio("SimulationCycle 1000/256", "BM_SimulationCycle/1000", "BM_SimulationCycle/256",
                        20.0);
    reporter.PrintRatio("GameFramePanel/NoPanel", "BM_GameFrame_Panel", "BM_GameFrame_NoPanel", 1.2);
    reporter.PrintRatio("MovePackets/Present", "BM_MovePackets_2500", "BM_Present_1024x768", 1.0);
    reporter.PrintRatio("MonthClose/Present", "BM_MonthClose_256", "BM_Present_1024x768", 1.0);
    reporter.PrintRatio("OverviewRender/Present", "BM_OverviewRender_1000", "BM_Present_1024x768", 20.0);
    reporter.PrintRatio("OverviewFrame/Present", "BM_OverviewFrame_1000", "BM_Present_1024x768", 0.25);
    reporter.PrintRatio("PreviewRoadDrag/Present", "BM_PreviewRoad_Drag", "BM_Present_1024x768", 1.0);
    reporter.PrintRatio("UpdateTiles/Present", "BM_UpdateTiles_5000", "BM_Present_1024x768", 1.0);
    reporter.PrintRatio("GrowBuildings/Present", "BM_GrowBuildings_Worst", "BM_Present_1024x768", 2.0);
    reporter.PrintRatio("CalcAccess/Present", "BM_CalcAccess_100", "BM_Present_1024x768", 10.0);
    // 1000 x 1000 has 15.26 times the cells of 256 x 256: 1.5 times the time per cell is 22.9.
    reporter.PrintRatio("DevelopPass 1000/256", "BM_DevelopPass/1000", "BM_DevelopPass/256", 22.9);
    return 0;
}
