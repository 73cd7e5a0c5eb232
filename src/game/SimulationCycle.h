// The slice of the city model that runs each frame: a few light steps, then one time-limited stage
// of a 20-stage cycle. Each stage calls one pass with a fixed budget and moves on only when the pass
// reports that it has gone through all its items, so a slow pass spreads over many frames.
#pragma once

#include "host/Win32.h"

#include <cstdint>

// The passes of the city model the cycle drives. Each answers at once that it is done until the game
// screen installs the city's own (InstallCityPasses); the transit stages still answer done.
struct CyclePasses {
    // Building growth: 1 when it changed the map, with the cells' screen area in *changed.
    int (*growBuildings)(RECT* changed);
    // 1 when a new rank was reached (a fireworks show follows).
    int (*checkLevel)();
    void (*monthlyUpdate)();
    void (*calcAccess)(int full);
    // Stage 1: 1 once it passed the last tile. Stage 2: 1 once every packet round ran.
    int (*updateTiles)(int tiles);
    int (*movePackets)(int rounds);
    // Stages 3-8: 3 once the slice of that kind is through.
    int (*updateSlice)(int step, int kind);
    // Stages 9-20: 1 once that station index is through.
    int (*processStations)(int index, int items, int flags);
    // The end of stage 1 (aggregates, active list, packets) and the close of a whole cycle.
    void (*afterDevelop)();
    void (*resetLoads)();
    void (*closeCycle)();
    void (*linkTerminals)();
    void (*makeVein)();
};
extern CyclePasses TheCyclePasses;
// Back to the passes that are done at once.
void ResetCyclePasses();
// The city's development pass, demand matching and monthly economy into the cycle, and the economy
// grid as the transit exchange's demand grid.
void InstallCityPasses();

class SimulationCycle {
public:
    static constexpr uint32_t kStages = 20;
    static constexpr int kDevelopTiles = 5000;
    static constexpr int kPacketRounds = 60;
    static constexpr int kStationItems = 60;

    struct StageTime {
        float average;
        float maximum;
    };

    // Back to stage 1 of cycle 0 with cleared times and flags (a new game screen).
    void Reset();
    // One frame's slice; `paused` stops it after the light steps. Answers 1 when a new rank was
    // reached this frame.
    int Update(bool paused);
    static const char* StageName(uint32_t stage);

    uint32_t CycleState = 1;
    uint32_t CycleCount = 0;
    StageTime StageTimes[kStages + 1] = {};
    // The second diagnostic table: the average time of stages 3 to 8 by the result their pass gave
    // (1 to 3), at (stage - 3) x 3 + result - 1.
    static constexpr int kSliceTimes = 18;
    float CycleTimes2[kSliceTimes] = {};
    // Ask the close of the cycle to refresh the transit graph.
    uint32_t TerminalsChanged = 0;
    uint32_t NetworkChanged = 0;
    uint32_t LinesChanged = 0;

private:
    // The pass result of a stage 3 to 8, else 0.
    int RunStage(uint32_t stage);
};
