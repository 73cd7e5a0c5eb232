// The game screen of the vehicle benchmarks: the generated town at 1024 x 768 with the view on the
// middle of its roads, sixteen looped rail lines of four trains of six carriages around the view (the
// rail service a large town runs) and the town's own private traffic, warmed up until the trains are
// all out and the traffic has filled up to the game's limit of private cars.
#pragma once

#include "BenchGame.h"
#include "transport/vehicles/TrainBaseClass.h"

#include <vector>

class Track;

class TrainScene {
public:
    static constexpr int kWidth = 1024, kHeight = 768;
    static constexpr int kLines = 16, kTrainsPerLine = 4, kCarriages = 6;

    // `side`: the map the town stands on (BenchGame).
    explicit TrainScene(int side = 256);
    ~TrainScene();
    TrainScene(const TrainScene&) = delete;
    TrainScene& operator=(const TrainScene&) = delete;

    bool Ok() const { return game_.Ok(); }
    const char* Why() const { return game_.Why(); }
    BenchGame& Game() { return game_; }

    static int Trains();
    static int Carriages();
    static int Cars();
    // The engines, carriages and cars whose position is on the screen.
    static int Shown();

private:
    BenchGame game_;
    TrainBaseClass kind_{"Commuter"};
    std::vector<Track*> tracks_;
};
