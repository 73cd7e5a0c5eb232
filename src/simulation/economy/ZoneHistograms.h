// Counts of the zoned tiles by density (groups 0 industrial, 1 commercial, 2 residential) and by land
// value (group 3), 16 bins of 16 each: the running pass fills the current set, the last complete
// pass is the published one, with each group's largest bin.
#pragma once

#include <cstdint>

struct ZoneHistograms {
    static constexpr int kGroups = 4;
    static constexpr int kBins = 16;
    enum Group { kIndustrial = 0, kCommercial = 1, kResidential = 2, kLandValue = 3 };
    struct Set {
        int32_t bins[kGroups][kBins];
        int32_t maximum[kGroups];
    };

    static void Clear();
    static void ClearCurrent();
    static void Publish();
    // One tile into a group: bin value / 16.
    static void Count(int group, int value) {
        const int bin = value / 16;
        if (group >= 0 && group < kGroups && bin >= 0 && bin < kBins)
            ++Current.bins[group][bin];
    }

    static Set Current;
    static Set Published;
};
