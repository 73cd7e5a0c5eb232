/*
 * Advances the city model by one slice per frame, so that a full pass over the city is spread over
 * many frames. Update does the work due each frame, then lets RunStage work on the stage in
 * CycleState and times it; a stage keeps its turn until its pass reports that it is done. The
 * passes are called through TheCyclePasses, which holds stand-still defaults until
 * InstallCityPasses fills in the city's own.
 */
#include "game/SimulationCycle.h"

#include "simulation/development/DevelopManager.h"
#include "simulation/economy/MapAction.h"
#include "ui/controls/TextLabel.h"
#include "world/mapview/MapView.h"

namespace {

int NoChange(RECT*) {
    return 0;
}
int NoRank() {
    return 0;
}
void Nothing() {}
void NothingFull(int) {}
int Through(int) {
    return 1;
}
int SliceThrough(int, int) {
    return 3;
}
int StationsThrough(int, int, int) {
    return 1;
}

// Each default reports its work as done at once, so the cycle still goes round, one stage per
// unpaused Update. The values are positional and must follow the field order of CyclePasses.
constexpr CyclePasses kDonePasses = {NoChange, NoRank,       Nothing,         NothingFull, Through,
                                     Through,  SliceThrough, StationsThrough, Nothing,     Nothing,
                                     Nothing,  Nothing,      Nothing};

const char* const kStageNames[SimulationCycle::kStages + 1] = {
    "NULL     ",  "DEVELOP  ",  "ACTION   ", "OUTSIDE1 ", "OUTSIDE2 ", "OUTSIDE21 ", "OUTSIDE22 ",
    "OUTSIDE31 ", "OUTSIDE32 ", "TRAFFIC1 ", "TRAFFIC2 ", "TRAFFIC3 ", "TRAFFIC4 ",  "TRAFFIC21",
    "TRAFFIC22",  "TRAFFIC23",  "TRAFFIC24", "TRAFFIC31", "TRAFFIC32", "TRAFFIC33",  "TRAFFIC34"};

} // namespace

CyclePasses TheCyclePasses = kDonePasses;

void ResetCyclePasses() {
    TheCyclePasses = kDonePasses;
}

// Passes that are not assigned here, such as updateSlice and processStations, keep what the table
// already holds.
void InstallCityPasses() {
    TheDemandGrid = &TheMapAction;
    CyclePasses& p = TheCyclePasses;
    p.monthlyUpdate = [] { TheMapAction.MonthlyUpdate(); };
    p.updateTiles = DevelopManager::UpdateTiles;
    p.growBuildings = DevelopManager::GrowBuildings;
    p.calcAccess = DevelopManager::CalcAccess;
    p.movePackets = [](int rounds) { return TheMapAction.MovePackets(rounds); };
    p.afterDevelop = [] { TheMapAction.CompleteDevelopPass(); };
    p.closeCycle = [] {
        // What comes in at the map's edges, for whoever reads the trace.
        if (TraceLabel) {
            // The flows are printed before CloseCycle runs; element 4 is left out.
            const int32_t* f = OutsideFlows;
            TraceLabel->Printf("移民 北%d 東%d 南%d 西%d\n投資 北%d 東%d 南%d 西%d\n", f[0], f[1], f[2], f[3],
                               f[5], f[6], f[7], f[8]);
        }
        TheMapAction.CloseCycle();
    };
}

const char* SimulationCycle::StageName(uint32_t stage) {
    return stage <= kStages ? kStageNames[stage] : kStageNames[0];
}

void SimulationCycle::Reset() {
    CycleState = 1;
    CycleCount = 0;
    for (StageTime& t : StageTimes)
        t = StageTime{0.0f, 0.0f};
    for (float& t : CycleTimes2)
        t = 0.0f;
    TerminalsChanged = NetworkChanged = LinesChanged = 0;
}

int SimulationCycle::Update(bool paused) {
    const CyclePasses& p = TheCyclePasses;
    RECT changed{0, 0, 0, 0};
    // A pending scroll on either axis takes this frame's redraw, and building growth waits for a
    // frame without one.
    if (PendingScroll.x == kNoScroll && PendingScroll.y == kNoScroll) {
        if (p.growBuildings(&changed) == 1)
            TheMapView.Redraw(0, 0, &changed, 1);
    } else {
        TheMapView.Redraw(PendingScroll.x, PendingScroll.y, nullptr, 1);
    }
    const int newRank = p.checkLevel() > 0 ? 1 : 0;
    p.monthlyUpdate();
    // Growth, the rank check and the monthly update run even while paused; only access and the
    // stages stop.
    if (paused)
        return newRank;
    p.calcAccess(0);
    const DWORD start = GetTickCount();
    // RunStage may advance CycleState, so the stage is noted first and the time is charged to the
    // one that ran.
    const uint32_t stage = CycleState;
    const int result = RunStage(stage);
    if (stage >= 1 && stage <= kStages) {
        const float t = static_cast<float>(GetTickCount() - start);
        StageTime& s = StageTimes[stage];
        // The newest time counts half: from 0, two runs of 8 ms give 4, then 6.
        s.average = (s.average + t) * 0.5f;
        if (t > s.maximum)
            s.maximum = t;
        // Only stages 3 to 8 return 1 to 3, so the index stays within 0 to 17; stage 4 with result
        // 2 uses slot 4.
        if (result >= 1 && result <= 3) {
            float& slice = CycleTimes2[(stage - 3) * 3 + static_cast<uint32_t>(result) - 1];
            slice = (slice + t) * 0.5f;
        }
    }
    return newRank;
}

int SimulationCycle::RunStage(uint32_t stage) {
    const CyclePasses& p = TheCyclePasses;
    if (stage == 1) {
        if (p.updateTiles(kDevelopTiles) == 1) {
            p.afterDevelop();
            CycleState = 2;
            ++CycleCount;
        }
    } else if (stage == 2) {
        if (p.movePackets(kPacketRounds) == 1) {
            CycleState = 3;
            p.resetLoads();
        }
    } else if (stage >= 3 && stage <= 8) {
        // Pairs of stages run the two steps of one kind: 3 and 4 kind 3, 5 and 6 kind 1, 7 and 8 kind 2.
        static constexpr int kKinds[3] = {3, 1, 2};
        // Results 1 and 2 keep the stage for another frame; 3 moves on. Stage 6 runs step 3 of
        // kind 1.
        const int step = (stage % 2 == 1) ? 2 : 3;
        const int result = p.updateSlice(step, kKinds[(stage - 3) / 2]);
        if (result == 3)
            ++CycleState;
        return result;
    } else if (stage >= 9 && stage <= kStages) {
        // Stage 14 is in group 1, so it passes 1 as its first argument and flag 1.
        const int group = static_cast<int>(stage - 9) / 4;
        static constexpr int kFlags[3] = {3, 1, 2};
        if (p.processStations(static_cast<int>(stage - 9) % 4, kStationItems, kFlags[group]) != 1)
            return 0;
        if (stage < kStages) {
            ++CycleState;
            return 0;
        }
        // Changes flagged during the cycle are acted on once, here at its end, and the flags are
        // cleared only after both rebuilds have tested them.
        CycleState = 1;
        p.closeCycle();
        if (TerminalsChanged == 1)
            p.linkTerminals();
        if (LinesChanged == 1 || NetworkChanged == 1)
            p.makeVein();
        TerminalsChanged = NetworkChanged = LinesChanged = 0;
    }
    return 0;
}
