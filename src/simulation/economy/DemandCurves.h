// The economy's per-tile rates by density band (density / 32, 0..7): how many workers and consumers a
// residential unit sends, and how many jobs and how much shop room a business unit offers.
#pragma once

struct DemandCurves {
    static constexpr int kBands = 8;

    // Sets every table from its rule; the tables are halved rates.
    static void Init();
    // The band of a density 0..255.
    static int Band(int density) { return density / 32; }

    static float WorkersPerResident[kBands];
    static float ConsumersPerResident[kBands];
    static float JobsPerCommercial[kBands];
    static float ShopsPerCommercial[kBands];
    static float JobsPerIndustrial[kBands];
};
