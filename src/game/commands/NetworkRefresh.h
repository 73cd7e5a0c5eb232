// Keeping the transit graph in step after the player edited the network: the joints traced again,
// tracks left leading nowhere taken away with the trains on them. In the first two stages of the
// simulation cycle the graph is rebuilt at once; later the cycle's close does it when flagged.
#pragma once

class SimulationCycle;

void TerminalResearch(SimulationCycle& cycle);
void PruneEdgeTracks(SimulationCycle& cycle);
