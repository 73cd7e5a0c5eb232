// The game screen as a player starts it, for the benchmarks: the generated data set, the window and
// display at the given size with the data's palette, the master picture pack, and the generated
// 256 x 256 town opened from its template (its buildings, ways, sprites, catalogue and vehicle kinds),
// or the same town and water written for the while on a larger map of `side` cells, open land beyond.
#pragma once

#include "BenchData.h"
#include "ConvertingBackend.h"

#include <memory>

class MainApp;

class BenchGame {
public:
    BenchGame(int width, int height, int side = 256);
    ~BenchGame();
    BenchGame(const BenchGame&) = delete;
    BenchGame& operator=(const BenchGame&) = delete;

    // False, with why(), when the data, the display or the town could not be had.
    bool Ok() const { return game_ != nullptr; }
    const char* Why() const { return why_; }
    MainApp& Game() { return *game_; }
    ConvertingBackend& Backend() { return *backend_; }
    // One frame as the loop runs it: the clock moved by a sixtieth of a second, the timers fired,
    // the waiting messages dispatched, the frame drawn and presented.
    void Frame();

private:
    BenchDataFolder data_;
    ConvertingBackend* backend_ = nullptr;
    std::unique_ptr<MainApp> game_;
    const char* why_ = "";
    long frames_ = 0;
};
