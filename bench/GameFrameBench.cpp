// One whole frame of the game screen on a generated 256 x 256 city at 1024 x 768 with forty trains
// running: the map step (the redraw of what changed), the moving units stepped and depth-sorted, the
// windows, the cursor and the present.
#include "ConvertingBackend.h"
#include "game/MainApp.h"
#include "host/Backend.h"
#include "platform/Display.h"
#include "platform/FileData.h"
#include "transport/DUnitSorter.h"
#include "transport/MotionConstants.h"
#include "transport/Track.h"
#include "transport/TrainBaseClass.h"
#include "transport/TrainDUnitClass.h"
#include "transport/TransPath.h"
#include "world/MapView.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <map>
#include <memory>
#include <vector>

namespace {

constexpr int kW = 1024, kH = 768, kSize = 256;

// columns x rows frames of 64 x fh with a ground diamond at the bottom of each, key 0 around it.
FileData* Sheet(int columns, int rows, int fh, int base) {
    LPDIRECTDRAWSURFACE s = CreateOffscreenSurface(columns * 64, rows * fh, 0, DDSCAPS_SYSTEMMEMORY);
    for (int c = 0; c < columns; ++c)
        for (int r = 0; r < rows; ++r)
            for (int j = 0; j < fh; ++j)
                for (int i = 0; i < 64; ++i) {
                    const int g = j - (fh - 32);
                    if (g >= 0 && std::abs(i - 31.5) / 32.0 + std::abs(g - 15.5) / 16.0 <= 1.0)
                        s->Bits()[(r * fh + j) * s->Pitch() + c * 64 + i] =
                            static_cast<uint8_t>(base + (i + j + c + r) % 12);
                }
    DDSURFACEDESC desc{};
    const RECT whole{0, 0, columns * 64, rows * fh};
    FileData* f = FileData::FileDataFromSurface(s, &whole, &desc, 0, DDSCAPS_SYSTEMMEMORY);
    FileData::SetColorKey(f, 0, -1);
    s->Release();
    return f;
}

std::map<const void*, Track*> platforms;

Track* PlatformOf(const UnitBaseClass* station, int) {
    auto it = platforms.find(station);
    return it == platforms.end() ? nullptr : it->second;
}
int TrainStation(const UnitBaseClass*) {
    return 1;
}
void Join(Track* a, Track* b) {
    a->AddNext(b);
    b->AddPrev(a);
}

// Ten looped lines of four trains of six carriages around the view's centre, already running.
std::vector<Track*> StartTrains(TrainBaseClass* kind, float cx, float cy) {
    SetMotionScale(0.8f);
    TheStationTrackFinder = {PlatformOf, TrainStation};
    std::vector<Track*> tracks;
    static int tags[20];
    for (int loop = 0; loop < 10; ++loop) {
        const float x0 = cx - 500.0f, y0 = cy - 1000.0f + loop * 200.0f;
        const float pts[][2] = {{0, 0},      {300, 0},   {500, 0},   {1000, 0},
                                {1000, 150}, {500, 150}, {300, 150}, {0, 150}};
        std::vector<Track*> ring;
        for (int i = 0; i < 8; ++i) {
            const auto& a = pts[i];
            const auto& b = pts[(i + 1) % 8];
            ring.push_back(new Track(a[0] + x0, a[1] + y0, 0, b[0] + x0, b[1] + y0, 0,
                                     i == 1 || i == 5 ? kTrackBerth : kTrackPlain));
            if (i > 0)
                Join(ring[i - 1], ring[i]);
        }
        Join(ring.back(), ring.front());
        tracks.insert(tracks.end(), ring.begin(), ring.end());
        auto* north = reinterpret_cast<UnitBaseClass*>(&tags[2 * loop]);
        auto* south = reinterpret_cast<UnitBaseClass*>(&tags[2 * loop + 1]);
        platforms[north] = ring[1];
        platforms[south] = ring[5];
        TransPath* line = TheTransPathManager.NewPath(0);
        line->kind = kind;
        line->AddStop(new StopDataClass(north, 1));
        line->AddStop(new StopDataClass(south, 1));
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
        std::vector<FileData*> sheets = {s.land = Sheet(1, 8, 32, 20),       s.field = Sheet(7, 8, 32, 40),
                                         s.water = Sheet(7, 8, 32, 60),      s.stone = Sheet(1, 8, 32, 80),
                                         s.bound = Sheet(6, 8, 32, 90),      s.green = Sheet(8, 4, 58, 100),
                                         s.roadTrees = Sheet(6, 8, 50, 120), s.palms = Sheet(6, 8, 50, 130)};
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
        const std::vector<Track*> tracks = StartTrains(&kind, wx, wy);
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
        for (Track* t : tracks)
            delete t;
        platforms.clear();
        TheStationTrackFinder = {nullptr, nullptr};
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
