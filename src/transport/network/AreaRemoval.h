// The network's part of area removal: the railway laid back under a removed level crossing and the
// prices of a demolished bridge.
#pragma once

// Fills the removal seams of the map with the railway and the bridge types.
void InstallAreaRemoval();
