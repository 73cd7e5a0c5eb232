// The frame loop of the game-screen benchmarks: an edge scroll every fourth frame (four steps one
// way, four back) and the whole frame. A frame that was not presented fails the run.
#pragma once

#include <benchmark/benchmark.h>

class BenchGame;
class TrainScene;

void RunScrollingFrames(benchmark::State& state, BenchGame& bench);
// The same on a vehicle scene, with the counters of the units that ran and stood on the screen.
void RunSceneFrames(benchmark::State& state, TrainScene& scene);
