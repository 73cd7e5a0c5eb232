/*
 * Keeps two sets of tile counts, one that a pass fills and one for reading, and moves finished
 * counts and their peaks from the first to the second.
 */
#include "simulation/economy/ZoneHistograms.h"

#include <algorithm>
#include <cstring>

ZoneHistograms::Set ZoneHistograms::Current;
ZoneHistograms::Set ZoneHistograms::Published;

void ZoneHistograms::Clear() {
    std::memset(&Current, 0, sizeof Current);
    std::memset(&Published, 0, sizeof Published);
}

void ZoneHistograms::ClearCurrent() {
    std::memset(&Current, 0, sizeof Current);
}

void ZoneHistograms::Publish() {
    for (int g = 0; g < kGroups; ++g) {
        // A group without tiles publishes 0.
        int32_t top = 0;
        for (int b = 0; b < kBins; ++b) {
            Published.bins[g][b] = Current.bins[g][b];
            top = std::max(top, Current.bins[g][b]);
        }
        Published.maximum[g] = top;
    }
}
