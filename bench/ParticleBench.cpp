// A full screen of rain at 1024 x 768, against presenting one frame: one step of the drops (spawn and
// move) and drawing every streak into the back buffer, as each frame of the game screen does.
#include "BenchData.h"
#include "ConvertingBackend.h"
#include "host/Backend.h"
#include "host/Random.h"
#include "host/Window.h"
#include "platform/WinProc.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Display.h"
#include "simulation/weather/ParticlePool.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

void BM_Particles_Rain(benchmark::State& state) {
    BenchDataFolder data;
    if (!data.Ok()) {
        state.SkipWithError("no data folder");
        return;
    }
    host::SetBackend(std::make_unique<ConvertingBackend>());
    if (((!IsWindow(MainWindow) || !host::InputWindow()) && InitWindow(nullptr, SW_SHOW) != 1) ||
        !InitDirectDraw(1024, 768, 8)) {
        state.SkipWithError("no display");
        return;
    }
    ScreenClipRect = ScreenFullRect = RECT{0, 0, 1024, 768};
    ScreenPalette = LoadPaletteFromBitmap(DirectDrawObject, "Mask.bmp");
    host::srand(1);
    TheParticlePool.StartRain();
    // Past the fade-in and until the drops fill the screen from top to bottom.
    for (int i = 0; i < 200; ++i)
        TheParticlePool.Update();
    int live = 0;
    for (auto _ : state) {
        live = TheParticlePool.Update();
        TheParticlePool.Draw(BackBuffer);
        benchmark::DoNotOptimize(BackBuffer->Bits());
        benchmark::ClobberMemory();
    }
    state.counters["drops"] = live;
    TheParticlePool.Clear();
    ReleaseDirectDraw();
    host::SetBackend(std::make_unique<host::HeadlessBackend>());
}
BENCHMARK(BM_Particles_Rain);

} // namespace
