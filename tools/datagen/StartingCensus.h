// The statistics a template town starts with, taken from what stands on it.
#pragma once

namespace datagen {

// The zoned buildings laid on the current map become the city's own, as if they had grown there:
// each tile under one gets the density the building stands for. One development pass then counts
// every tile as the game's pass does (area, zones, services, population, commerce, industry, jobs,
// shops), growing nothing, so a city founded on the map opens with figures that fit its buildings.
void TakeStartingCensus();

} // namespace datagen
