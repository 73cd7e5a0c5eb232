// The map redraw of the generated town at zoom 1 on the 800 x 600 screen, in full and after one edge
// scroll step (back and forth, and in long runs one way), against memcpy of the 8-bit frame.
#include "BenchGame.h"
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

// The generated town opened as the game screen opens it, its ways and buildings drawn from the
// generated pictures, with the view on the middle of its roads.
struct City {
    BenchGame game{kW, kH};
    bool ok = false;

    City() {
        if (!game.Ok())
            return;
        MapView& v = TheMapView;
        long sx = 0, sy = 0, n = 0;
        for (int y = 0; y < v.height; ++y)
            for (int x = 0; x < v.width; ++x)
                if (v.GetCode(x, y, nullptr) == 3)
                    sx += x, sy += y, ++n;
        if (n > 0) {
            POINT middle{};
            v.ScreenToCell(kW / 2, kH / 2, &middle);
            v.MoveViewCenter(static_cast<int>(sx / n) - middle.x, static_cast<int>(sy / n) - middle.y);
        }
        v.Redraw(0, 0, nullptr, 0);
        ok = v.Lower() != nullptr;
    }
    LPDIRECTDRAWSURFACE Lower() const { return TheMapView.Lower(); }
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
        state.SkipWithError("no town");
        return;
    }
    for (auto _ : state) {
        TheMapView.Redraw(0, 0, nullptr, 0);
        benchmark::DoNotOptimize(city.Lower()->Bits());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_Redraw_Full_800x600);

// One edge scroll step of (32, -16) pixels, back and forth so the view stays in the middle.
void BM_Redraw_Scroll16_800x600(benchmark::State& state) {
    City city;
    if (!city.ok) {
        state.SkipWithError("no town");
        return;
    }
    TheMapView.Redraw(0, 0, nullptr, 0);
    int direction = 6;
    for (auto _ : state) {
        TheMapView.EdgeScroll(direction, 1);
        TheMapView.Redraw(PendingScroll.x, PendingScroll.y, nullptr, 0);
        direction = direction == 6 ? 2 : 6;
        benchmark::DoNotOptimize(city.Lower()->Bits());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_Redraw_Scroll16_800x600);

// The same step, but 24 steps one way before turning: the scroll outruns the room the map surfaces
// keep for moving their rows, so the occasional move of the whole picture is in the figure.
void BM_Redraw_Scroll16Long_800x600(benchmark::State& state) {
    City city;
    if (!city.ok) {
        state.SkipWithError("no town");
        return;
    }
    TheMapView.Redraw(0, 0, nullptr, 0);
    constexpr int kLeg = 24;
    int step = 0;
    for (auto _ : state) {
        TheMapView.EdgeScroll(step < kLeg ? 6 : 2, 1);
        TheMapView.Redraw(PendingScroll.x, PendingScroll.y, nullptr, 0);
        step = (step + 1) % (2 * kLeg);
        benchmark::DoNotOptimize(city.Lower()->Bits());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_Redraw_Scroll16Long_800x600);

} // namespace
