// The frame loop of the game-screen benchmarks on a vehicle scene: an edge scroll every fourth frame
// (four steps one way, four back), the whole frame, and the counters of the units that ran and stood
// on the screen. A frame that was not presented fails the run.
#pragma once

#include <benchmark/benchmark.h>

class TrainScene;

void RunSceneFrames(benchmark::State& state, TrainScene& scene);
