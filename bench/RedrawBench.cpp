// The map redraw of a generated city at zoom 1 on the 800 x 600 screen, in full and after one edge
// scroll step (back and forth, and in long runs one way), against memcpy of the 8-bit frame.
#include "BenchSheets.h"
#include "ConvertingBackend.h"
#include "host/Backend.h"
#include "platform/FileData.h"
#include "platform/graphics/Display.h"
#include "world/mapview/MapView.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr int kW = 800, kH = 600;

struct City {
    LPDIRECTDRAWSURFACE lower = nullptr, upper = nullptr;
    std::vector<FileData*> sheets;
    bool ok = false;

    City() {
        host::SetBackend(std::make_unique<ConvertingBackend>());
        if (!InitDirectDraw(kW, kH, 8))
            return;
        ScreenClipRect = ScreenFullRect = RECT{0, 0, kW, kH};
        MapView::SetZoomLevel(1);
        MapView::SetRotation(0);
        MapView& v = TheMapView;
        v.Release();
        if (!v.CreateBlank(256, 256))
            return;
        lower = CreateOffscreenSurface(kW + 1, kH, 0, DDSCAPS_SYSTEMMEMORY);
        upper = CreateOffscreenSurface(kW + 1, kH, 0, DDSCAPS_SYSTEMMEMORY);
        v.lowerSurface = lower;
        v.upperSurface = upper;
        MapView::Sheets& s = v.sheets;
        s.land = GroundSheet(1, 8, 32, 20, true);
        s.field = GroundSheet(7, 8, 32, 40, true);
        s.water = GroundSheet(7, 8, 32, 60, true);
        s.stone = GroundSheet(1, 8, 32, 80, true);
        s.bound = GroundSheet(6, 8, 32, 90, true);
        s.green = GroundSheet(8, 4, 58, 100, true);
        s.roadTrees = GroundSheet(6, 8, 50, 120, true);
        s.palms = GroundSheet(6, 8, 50, 130, true);
        v.ruinSprite = GroundSheet(1, 15, 42, 140, true);
        sheets = {s.land, s.field, s.water, s.stone, s.bound, s.green, s.roadTrees, s.palms, v.ruinSprite};
        // Grass with a lake and a river, stone squares with kerbs, hedges, street trees and ruins.
        for (int y = 0; y < 256; ++y)
            for (int x = 0; x < 256; ++x) {
                _MapUnit& c = *v.Cell(x, y);
                const int dx = x - 100, dy = y - 140;
                if (dx * dx + dy * dy < 300 || std::abs(x - y / 2 - 60) < 3)
                    c.SetTerrain(3, (x * 3 + y) % 8);
                else if ((x / 8 + y / 8) % 5 == 0)
                    c.bytes[2] = static_cast<uint8_t>(1 | ((x + y) % 8) << 3);
                else if ((x * 7 + y * 13) % 11 == 0)
                    c.bytes[2] = static_cast<uint8_t>(3 | ((x * y) % 32) << 3);
                else if ((x + y) % 9 == 0)
                    c.bytes[2] = 4;
                else if ((x * 5 + y * 3) % 29 == 0)
                    v.SetRandom8000Code(x, y, (x + y) % 15);
                c.bytes[3] = static_cast<uint8_t>((x / 6 + y / 9) % 4);
            }
        POINT o;
        v.SetViewCenter(0, 0);
        v.GetViewOrigin(&o);
        v.SetViewCenter(128 - o.x, 128 - o.y);
        ok = true;
    }
    ~City() {
        for (FileData* f : sheets)
            delete f;
        TheMapView.sheets = MapView::Sheets{};
        TheMapView.ruinSprite = nullptr;
        TheMapView.lowerSurface = TheMapView.upperSurface = nullptr;
        TheMapView.Release();
        if (MapClipper) {
            MapClipper->Release();
            MapClipper = nullptr;
        }
        if (lower)
            lower->Release();
        if (upper)
            upper->Release();
        ReleaseDirectDraw();
    }
};

void BM_Memcpy_800x600(benchmark::State& state) {
    std::vector<uint8_t> a(static_cast<size_t>(kW) * kH), b(a.size());
    for (size_t i = 0; i < a.size(); ++i)
        a[i] = static_cast<uint8_t>(i * 7);
    for (auto _ : state) {
        std::memcpy(b.data(), a.data(), a.size());
        benchmark::DoNotOptimize(b.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_Memcpy_800x600);

void BM_Redraw_Full_800x600(benchmark::State& state) {
    City city;
    if (!city.ok) {
        state.SkipWithError("no city");
        return;
    }
    for (auto _ : state) {
        TheMapView.Redraw(0, 0, nullptr, 0);
        benchmark::DoNotOptimize(city.lower->Bits());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_Redraw_Full_800x600);

// One edge scroll step of (32, -16) pixels, back and forth so the view stays in the middle.
void BM_Redraw_Scroll16_800x600(benchmark::State& state) {
    City city;
    if (!city.ok) {
        state.SkipWithError("no city");
        return;
    }
    TheMapView.Redraw(0, 0, nullptr, 0);
    int direction = 6;
    for (auto _ : state) {
        TheMapView.EdgeScroll(direction, 1);
        TheMapView.Redraw(PendingScroll.x, PendingScroll.y, nullptr, 0);
        direction = direction == 6 ? 2 : 6;
        benchmark::DoNotOptimize(city.lower->Bits());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_Redraw_Scroll16_800x600);

// The same step, but 24 steps one way before turning: the scroll outruns the room the map surfaces
// keep for moving their rows, so the occasional move of the whole picture is in the figure.
void BM_Redraw_Scroll16Long_800x600(benchmark::State& state) {
    City city;
    if (!city.ok) {
        state.SkipWithError("no city");
        return;
    }
    TheMapView.Redraw(0, 0, nullptr, 0);
    constexpr int kLeg = 24;
    int step = 0;
    for (auto _ : state) {
        TheMapView.EdgeScroll(step < kLeg ? 6 : 2, 1);
        TheMapView.Redraw(PendingScroll.x, PendingScroll.y, nullptr, 0);
        step = (step + 1) % (2 * kLeg);
        benchmark::DoNotOptimize(city.lower->Bits());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_Redraw_Scroll16Long_800x600);

} // namespace
