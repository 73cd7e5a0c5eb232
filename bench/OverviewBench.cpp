// The overview map of a 1000 x 1000 city in the 1024 x 768 panel, against presenting one frame: the
// whole picture at the free scale with one layer (the demand marks of one kind), and what a frame
// costs the panel when the main view moved (the outline drawn again over the kept picture, the
// panel put on the back buffer).
#include "BenchData.h"
#include "ConvertingBackend.h"
#include "game/overview/PanelMap.h"
#include "game/overview/ZoomMap.h"
#include "host/Backend.h"
#include "host/Release.h"
#include "host/Window.h"
#include "platform/WinProc.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Display.h"
#include "platform/graphics/ImagePack.h"
#include "simulation/economy/MapAction.h"
#include "ui/AppWindow.h"
#include "world/mapview/MapView.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int kSide = 1000;

// The display and the interface pictures, and a city of grass and zones crossed by a river and a road
// every tenth row and column, its economy cells holding demand of both signs.
struct BigCity {
    BenchDataFolder data;
    bool ok = false;

    BigCity() {
        if (!data.Ok())
            return;
        host::SetBackend(std::make_unique<ConvertingBackend>());
        if ((!IsWindow(MainWindow) || !host::InputWindow()) && InitWindow(nullptr, SW_SHOW) != 1)
            return;
        if (!InitDirectDraw(1024, 768, 8))
            return;
        ScreenClipRect = ScreenFullRect = RECT{0, 0, 1024, 768};
        ScreenPalette = LoadPaletteFromBitmap(DirectDrawObject, "Mask.bmp");
        InterfaceIFC = new ImagePack("Interface.ICF", "Collection");
        TheMapView.Release();
        if (!TheMapView.CreateBlank(kSide, kSide))
            return;
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x) {
                _MapUnit& c = *TheMapView.Cell(x, y);
                const bool river = std::abs(x - 400 - (y % 200 < 100 ? y % 100 : 100 - y % 100) / 3) < 6;
                c.SetTerrain(river ? 3 : 2, (x * 7 + y) & 7);
                if (!river && x % 10 && y % 10)
                    c.SetZoning(1 + (x / 10 + y / 10) % 3, 0);
                if (!river && (x % 10 == 0 || y % 10 == 0))
                    TheMapView.SetUnit(x, y, 0x4000 | (x % 10 == 0 ? 0x1000 : 0x2000));
            }
        TheMapAction.CopyMapSize();
        for (int cy = 0; cy < MapAction::kGridSide; ++cy)
            for (int cx = 0; cx < MapAction::kGridSide; ++cx)
                TheMapAction.Cell(cx, cy)->Average[0] = static_cast<float>((cx * 37 + cy * 91) % 4000 - 2000);
        TheMapView.SetViewCenter(kSide / 2, kSide / 2);
        ok = true;
    }
    ~BigCity() {
        TheMapView.Release();
        TheMapAction.CopyMapSize();
        SafeDelete(InterfaceIFC);
        ReleaseDirectDraw();
        host::SetBackend(std::make_unique<host::HeadlessBackend>());
    }
};

void BM_OverviewRender_1000(benchmark::State& state) {
    BigCity city;
    if (!city.ok) {
        state.SkipWithError("no display or no city");
        return;
    }
    LPDIRECTDRAWSURFACE target = CreateOffscreenSurface(231, 231, 0, DDSCAPS_SYSTEMMEMORY);
    const RECT place{26, 511, 257, 742};
    ZoomMap map(target, &place, PanelMap::kMapId, nullptr, nullptr);
    map.ZoomToFit();
    for (auto _ : state) {
        map.Render(1);
        map.DrawLayers(nullptr, nullptr, 4);
        benchmark::DoNotOptimize(target->Bits());
        benchmark::ClobberMemory();
    }
    state.counters["level"] = map.level;
    SafeRelease(target);
}
BENCHMARK(BM_OverviewRender_1000);

void BM_OverviewFrame_1000(benchmark::State& state) {
    BigCity city;
    if (!city.ok) {
        state.SkipWithError("no display or no city");
        return;
    }
    AppWindow screen;
    PanelMap panel(nullptr, PanelMap::kId, &screen);
    int step = 1;
    for (auto _ : state) {
        TheMapView.SetViewCenter(TheMapView.centerX + step, TheMapView.centerY);
        step = -step;
        panel.DrawFrame();
        panel.Refresh();
        benchmark::DoNotOptimize(BackBuffer->Bits());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_OverviewFrame_1000);

} // namespace
