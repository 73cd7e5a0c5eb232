// The economy's tally of one zoned tile, defined here so that the development pass, which tallies
// every zoned tile of its slice, can take it inline.
#pragma once

#include "simulation/economy/CensusSeries.h"
#include "simulation/economy/DemandCurves.h"
#include "simulation/economy/MapAction.h"
#include "simulation/economy/ZoneHistograms.h"
#include "world/CensusData.h"
#include "world/units/MapUnit.h"
#include "world/units/UnitBaseClass.h"

#include <algorithm>
#include <cstdint>

namespace tally {

// Land use of the counted other uses and their series 48 column.
constexpr struct { int landUse, column; } kOtherUses[] = {{9, 4}, {7, 5}, {8, 6}, {13, 7}, {12, 8}, {4, 9}};

// Empty, a cell code, or a building that says it takes part.
inline bool ActiveTile(const _MapUnit* tile) {
    if (tile->unit < 0x10000)
        return true;
    auto* unit = reinterpret_cast<UnitBaseClass*>(tile->unit);
    return unit->type == UnitBaseClass::Building && unit->GetState() != 0;
}

} // namespace tally

inline void MapAction::TallyTile(MapActionCell* cell, _MapUnit* tile) {
    const int use = tile->LandUse();
    const int d = tile->At(14);
    const int landValue = tile->At(16);
    const int stepBits = tile->At(13) >> 4;
    const float g = static_cast<float>(stepBits ? stepBits : 1);
    const bool grown = (tile->At(21) & 1) != 0;
    const float density = static_cast<float>(d);
    const int band = DemandCurves::Band(d);
    if (use >= 1 && use <= 3 && tally::ActiveTile(tile)) {
        // Residential, commercial and industrial share the counting; each then adds its own rates.
        static constexpr int kGroup[4] = {0, ZoneHistograms::kResidential, ZoneHistograms::kCommercial,
                                          ZoneHistograms::kIndustrial};
        Count(use);
        ZoneHistograms::Count(kGroup[use], d);
        ZoneHistograms::Count(ZoneHistograms::kLandValue, landValue);
        if (!grown)
            cell->capacity[use == 1 ? kImmigrant : kInvest] += g;
        if (d > 0) {
            if (use == 1) {
                Census.values[series::kPopulation][1] += 0.5f * density;
                cell->outstanding[kWorker] += DemandCurves::WorkersPerResident[band] * density;
                cell->outstanding[kConsumer] += DemandCurves::ConsumersPerResident[band] * density;
                cell->flags |= DemandKindFlags[kWorker] | DemandKindFlags[kConsumer];
            } else if (use == 2) {
                Census.values[series::kCommerce][1] += density;
                cell->capacity[kWorker] += DemandCurves::JobsPerCommercial[band] * density;
                cell->capacity[kConsumer] += DemandCurves::ShopsPerCommercial[band] * density;
            } else {
                Census.values[series::kIndustry][1] += density;
                cell->capacity[kWorker] += DemandCurves::JobsPerIndustrial[band] * density;
            }
        }
    } else {
        for (const auto& other : tally::kOtherUses)
            if (other.landUse == use)
                Count(other.column);
    }
    cell->Value = std::max<uint16_t>(cell->Value, static_cast<uint16_t>(landValue));
}
