// One whole frame of the game screen on a generated 256 x 256 city at 1024 x 768 with forty trains
// running: the map step (the redraw of what changed), the moving units stepped and depth-sorted, the
// windows, the cursor and the present.
#include "BenchRails.h"
#include "BenchSheets.h"
#include "ConvertingBackend.h"
#include "game/MainApp.h"
#include "host/Backend.h"
#include "platform/FileData.h"
#include "platform/graphics/Display.h"
#include "transport/network/Track.h"
#include "transport/transit/TransPath.h"
#include "transport/vehicles/DUnitSorter.h"
#include "transport/vehicles/MotionConstants.h"
#include "transport/vehicles/TrainBaseClass.h"
#include "transport/vehicles/TrainDUnitClass.h"
#include "world/mapview/MapView.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

constexpr int kW = 1024, kH = 768, kSize = 256;

// Ten looped lines of four trains of six carriages around the view's centre, already running.
std::vector<Track*> StartTrains(TrainBaseClass* kind, float cx, float cy) {
    SetMotionScale(0.8f);
    std::vector<Track*> tracks;
    for (int loop = 0; loop < 10; ++loop) {
        TransPath* line = AddLoopLine(kind, cx - 500.0f, cy - 1000.0f + loop * 200.0f, 150, &tracks);
        line->carriages = 6;
        line->trainCount = 4;
    }
    for (int frame = 0; frame < 20000 && TrainDUnitPool.capacity - TrainDUnitPool.freeCount < 40; ++frame) {
        if (frame % 6 == 0)
            TheTransPathManager.UpdateTrains();
        std::vector<TrainDUnitClass*> ended;
        for (void* p = TrainDUnitPool.First(); p; p = TrainDUnitPool.Next())
            if (static_cast<TrainDUnitClass*>(p)->Update() == 3)
                ended.push_back(static_cast<TrainDUnitClass*>(p));
        for (TrainDUnitClass* t : ended)
            delete t;
    }
    return tracks;
}

void BM_GameFrame_256(benchmark::State& state) {
    auto owned = std::make_unique<ConvertingBackend>();
    ConvertingBackend* backend = owned.get();
    host::SetBackend(std::move(owned));
    if (!InitDirectDraw(kW, kH, 8)) {
        state.SkipWithError("no display");
        return;
    }
    ScreenClipRect = ScreenFullRect = RECT{0, 0, kW, kH};
    LowerMapSurface = CreateOffscreenSurface(kW + 1, kH, 0, DDSCAPS_SYSTEMMEMORY);
    MapUpperSurface = CreateOffscreenSurface(kW + 1, kH, 0, DDSCAPS_SYSTEMMEMORY);
    {
        MainApp game(MainApp::kBlank, 0x101, "bench");
        game.surface = BackBuffer;
        MapView& v = TheMapView;
        MapView::Sheets& s = v.sheets;
        std::vector<FileData*> sheets = {
            s.land = GroundSheet(1, 8, 32, 20, false),       s.field = GroundSheet(7, 8, 32, 40, false),
            s.water = GroundSheet(7, 8, 32, 60, false),      s.stone = GroundSheet(1, 8, 32, 80, false),
            s.bound = GroundSheet(6, 8, 32, 90, false),      s.green = GroundSheet(8, 4, 58, 100, false),
            s.roadTrees = GroundSheet(6, 8, 50, 120, false), s.palms = GroundSheet(6, 8, 50, 130, false)};
        v.CreateBlank(kSize, kSize);
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) {
                _MapUnit& c = *v.Cell(x, y);
                const int dx = x - 100, dy = y - 140;
                if (dx * dx + dy * dy < 300 || std::abs(x - y / 2 - 60) < 3)
                    c.SetTerrain(3, (x * 3 + y) % 8);
                else if ((x / 8 + y / 8) % 5 == 0)
                    c.bytes[2] = static_cast<uint8_t>(1 | ((x + y) % 8) << 3);
                else if ((x * 7 + y * 13) % 11 == 0)
                    c.bytes[2] = static_cast<uint8_t>(3 | ((x * y) % 32) << 3);
                c.bytes[3] = static_cast<uint8_t>((x / 6 + y / 9) % 4);
            }
        v.SetViewCenter(kSize / 2, kSize / 2);
        v.Redraw(0, 0, nullptr, 0);
        game.MapReady = 1;
        PendingScroll = POINT{kNoScroll, kNoScroll};
        float wx = 0, wy = 0;
        int32_t wh = 0;
        v.CellToWorld(kSize / 2, kSize / 2, &wx, &wy, &wh);
        TrainBaseClass kind;
        std::vector<Track*> tracks = StartTrains(&kind, wx, wy);
        state.counters["trains"] = static_cast<double>(TrainDUnitPool.capacity - TrainDUnitPool.freeCount);
        const int before = backend->Presents();
        for (auto _ : state) {
            backend->AdvanceClock(17);
            game.UpdateFrame();
            benchmark::DoNotOptimize(backend->Frame());
            benchmark::ClobberMemory();
        }
        if (backend->Presents() - before != static_cast<int>(state.iterations()))
            state.SkipWithError("a frame was not presented");
        std::vector<TrainDUnitClass*> trains;
        for (void* p = TrainDUnitPool.First(); p; p = TrainDUnitPool.Next())
            trains.push_back(static_cast<TrainDUnitClass*>(p));
        for (TrainDUnitClass* t : trains)
            delete t;
        TheDUnitSorter.Clear();
        TheTransPathManager.Clear();
        ReleaseLoopLines(&tracks);
        for (FileData* f : sheets)
            delete f;
        v.sheets = MapView::Sheets{};
        v.Release();
    }
    if (MapClipper) {
        MapClipper->Release();
        MapClipper = nullptr;
    }
    LowerMapSurface->Release();
    LowerMapSurface = nullptr;
    MapUpperSurface->Release();
    MapUpperSurface = nullptr;
    ReleaseDirectDraw();
}
BENCHMARK(BM_GameFrame_256);

} // namespace
