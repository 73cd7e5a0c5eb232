// The transit stages of the simulation cycle, which runs one stage call per frame while the game is not
// paused and moves on when the call reports completion. Least body of the cycle's driver until the
// simulation cycle is built: the stage table of the transit passes, and the cycle's close.
#pragma once

// The stage's name as the cycle's trace shows it ("OUTSIDE1 ", "TRAFFIC21", ...); "" for a stage that
// is not the transit graph's.
const char* TransitStageName(int stage);
// One frame of a stage 3..20: 1 when the stage is complete. Stage 2 (the demand matching) is the city
// model's; its completion resets the loads (CompleteDemandStage).
int RunTransitStage(int stage);
void CompleteDemandStage();
// The cycle's close: loads measured, the terminal graph rebuilt when the terminals changed and the
// station graph when either network did.
void CloseTransitCycle(bool terminalsChanged, bool networkChanged);
