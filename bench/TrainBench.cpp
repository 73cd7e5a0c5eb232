// Trains and the depth sorter, each set against presenting one frame: 200 trains of 8 carriages on
// fifty long looped lines stepped once with drawing off, and 2000 clustered boxes, stepped a little
// between frames, added and resolved.
#include "BenchRails.h"
#include "transport/network/Track.h"
#include "transport/transit/TransPath.h"
#include "transport/vehicles/DUnitSorter.h"
#include "transport/vehicles/MotionConstants.h"
#include "transport/vehicles/TrainBaseClass.h"
#include "transport/vehicles/TrainDUnitClass.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

void BM_StepTrains_200x8(benchmark::State& state) {
    SetMotionScale(0.8f);
    TrainBaseClass kind;
    std::vector<Track*> tracks;
    // Four trains a line on long rings keep their distance, and stand only at the two platforms.
    for (int loop = 0; loop < 50; ++loop) {
        TransPath* line = AddLoopLine(&kind, 0, loop * 1200.0f, 1000, &tracks);
        line->carriages = 8;
        line->trainCount = 4;
    }
    int64_t steps = 0, moved = 0;
    auto stepAll = [&] {
        TheDUnitSorter.Clear();
        for (void* p = TrainDUnitPool.First(); p; p = TrainDUnitPool.Next()) {
            auto* t = static_cast<TrainDUnitClass*>(p);
            const float x = t->position[0], y = t->position[1];
            if (t->Update() == 3) {
                delete t;
                continue;
            }
            ++steps;
            moved += t->position[0] != x || t->position[1] != y;
        }
    };
    for (int frame = 0; frame < 40000 && TrainDUnitPool.capacity - TrainDUnitPool.freeCount < 200; ++frame) {
        if (frame % 6 == 0)
            TheTransPathManager.UpdateTrains();
        stepAll();
    }
    const uint32_t running = TrainDUnitPool.capacity - TrainDUnitPool.freeCount;
    steps = moved = 0;
    for (auto _ : state)
        stepAll();
    state.counters["trains"] = running;
    // The share of train steps that moved the train: a jammed line would time trains that stand.
    state.counters["moved"] = steps ? static_cast<double>(moved) / static_cast<double>(steps) : 0.0;
    TheDUnitSorter.Clear();
    TheTransPathManager.Clear();
    ReleaseLoopLines(&tracks);
}
BENCHMARK(BM_StepTrains_200x8)->Unit(benchmark::kMicrosecond);

class Box : public DUnitBaseClass {
public:
    Box(float x, float y, float heading) : dx_(std::cos(heading)), dy_(std::sin(heading)) {
        position[0] = x, position[1] = y;
        reference[0] = x - dx_, reference[1] = y - dy_;
    }
    // A step along the heading, as a unit moves between two frames (back the other way when the
    // heading is turned round).
    void Step(float by) {
        reference[0] = position[0], reference[1] = position[1];
        position[0] += dx_ * by, position[1] += dy_ * by;
    }

private:
    float dx_, dy_;
};

void BM_DepthSort_2000(benchmark::State& state) {
    std::vector<std::unique_ptr<Box>> boxes;
    uint32_t seed = 7;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) / float(1 << 24);
    };
    // Eight clusters of 250 units each, a few cells across.
    for (int c = 0; c < 8; ++c)
        for (int i = 0; i < 250; ++i)
            boxes.push_back(
                std::make_unique<Box>(c * 150.0f + next() * 60, c * 90.0f + next() * 60, next() * 6.28f));
    // Every unit steps a little before each frame, as on the map, and turns round every 64 frames so
    // that the scene stays where it is: a frame sorts what moved, never the very scene it sorted last.
    int frame = 0;
    for (auto _ : state) {
        const float by = (frame++ & 64) ? -0.5f : 0.5f;
        for (auto& b : boxes)
            b->Step(by);
        TheDUnitSorter.Clear();
        for (auto& b : boxes)
            TheDUnitSorter.Add(b.get(), 100000, 100000);
        benchmark::DoNotOptimize(TheDUnitSorter.Draw(1, -1, 0));
    }
    TheDUnitSorter.Clear();
}
BENCHMARK(BM_DepthSort_2000)->Unit(benchmark::kMicrosecond);

} // namespace
