/*
 * Fills the five rate tables with straight lines over the density bands: workers per resident and
 * shop room fall as density rises, the other three climb.
 */
#include "simulation/economy/DemandCurves.h"

float DemandCurves::WorkersPerResident[kBands];
float DemandCurves::ConsumersPerResident[kBands];
float DemandCurves::JobsPerCommercial[kBands];
float DemandCurves::ShopsPerCommercial[kBands];
float DemandCurves::JobsPerIndustrial[kBands];

void DemandCurves::Init() {
    for (int i = 0; i < kBands; ++i) {
        const float f = static_cast<float>(i);
        // Band 0 gives 0.4, band 7 gives 0.225.
        WorkersPerResident[i] = (0.8f - 0.05f * f) * 0.5f;
        ConsumersPerResident[i] = (0.1f + 0.0375f * f) * 0.5f;
        JobsPerCommercial[i] = (0.1f + 0.0625f * f) * 0.5f;
        ShopsPerCommercial[i] = (0.6f - 0.0375f * f) * 0.5f;
        JobsPerIndustrial[i] = (1.0f + 0.0625f * f) * 0.5f;
    }
}
