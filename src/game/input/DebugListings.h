// What the listing characters of the game screen print into the trace label: the cycle's slice
// times, the demand grid's rates, the record and pool sizes, and the interface colour table.
#pragma once

#include <string>

class SimulationCycle;

// '2': the 18 averages of stages 3 to 8 by pass result.
std::string SliceTimesListing(const SimulationCycle& cycle);
// '3': the five rates the monthly economy works out.
std::string DemandRatesListing();
// '4': the size of every map and moving record and the capacity of its pool.
std::string RecordSizesListing();
// '5': each interface colour's palette index and colour.
std::string ColourTableListing();
