/*
 * Builds the debug listings as plain text, one function for each listing. They start from an empty
 * string, append formatted lines through Add and return the result by value. The figures come from
 * the cycle passed in, the economy's global rates, the record types with their pools, and the
 * interface colour table.
 */
#include "game/input/DebugListings.h"

#include "game/SimulationCycle.h"
#include "platform/graphics/Display.h"
#include "simulation/economy/MapAction.h"
#include "transport/transit/TransPath.h"
#include "transport/vehicles/AirDUnitClass.h"
#include "transport/vehicles/CarDUnitClass.h"
#include "transport/vehicles/EffectDUnitClass.h"
#include "transport/vehicles/TrainDUnitClass.h"
#include "world/buildings/BuildingUnitClass.h"
#include "world/units/ConnectionUnitClass.h"
#include "world/units/MapUnit.h"
#include "world/units/NodeUnitClass.h"
#include "world/units/PortUnitClass.h"
#include "world/units/SectionUnitClass.h"
#include "world/units/StationUnitClass.h"

#include <cstdarg>
#include <cstdio>

namespace {

// Declared separately because GCC does not take this attribute on a definition. It has the
// compiler check the values from parameter 3 on against the format in parameter 2.
void Add(std::string& out, const char* format, ...) __attribute__((format(printf, 2, 3)));
void Add(std::string& out, const char* format, ...) {
    // A line is cut at 159 characters plus the closing zero: a longer one loses its tail, the
    // newline included, but never runs past the buffer.
    char line[160];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    out += line;
}

const char* const kDashes = "----------------------------------------\n";

// The listings print with %d, which needs an int; an unconverted size_t would have the wrong type
// in a variadic call.
int Size(size_t n) {
    return static_cast<int>(n);
}

// Narrows the capacity for the same %d.
int Capacity(const Pool& pool) {
    return static_cast<int>(pool.capacity);
}

} // namespace

std::string SliceTimesListing(const SimulationCycle& cycle) {
    std::string out;
    // %f takes a double, hence the cast. An average of 0.5 in entry 0 prints as
    // CycleTime2[0:0.5000].
    for (int i = 0; i < SimulationCycle::kSliceTimes; ++i)
        Add(out, "CycleTime2[%d:%.4f]\n", i, static_cast<double>(cycle.CycleTimes2[i]));
    return out;
}

std::string DemandRatesListing() {
    std::string out;
    const MapAction& m = TheMapAction;
    // The labels differ from the field names, which matters when a listing is compared with the
    // code: ResidentQuality is ImmigrationRate, ProfitQualityRate is InvestmentRate, CRemainRate
    // is CommerceBalance, IRemainRate is JobBalance and TaxRateEffect is TaxEffect.
    Add(out, "ResidentQuality[%.2f]\n", static_cast<double>(m.ImmigrationRate));
    Add(out, "ProfitQualityRate[%.2f]\n", static_cast<double>(m.InvestmentRate));
    Add(out, "CRemainRate[%.2f]\n", static_cast<double>(m.CommerceBalance));
    Add(out, "IRemainRate[%.2f]\n", static_cast<double>(m.JobBalance));
    Add(out, "TaxRateEffect[%.2f]\n", static_cast<double>(m.TaxEffect));
    return out;
}

std::string RecordSizesListing() {
    std::string out;
    // The sizes come from sizeof, in bytes, so they follow the layout and pointer width of the
    // running build. Lines without PoolSize are for types listed without a pool.
    Add(out, "_MapUnit[%d]\n", Size(sizeof(_MapUnit)));
    Add(out, "%s", kDashes);
    Add(out, "UnitBaseClass[%d]\n", Size(sizeof(UnitBaseClass)));
    Add(out, "NodeUnitClass[%d] PoolSize:%d\n", Size(sizeof(NodeUnitClass)), Capacity(NodeUnitPool));
    Add(out, "BuildingUnitClass[%d] PoolSize:%d\n", Size(sizeof(BuildingUnitClass)),
        Capacity(BuildingUnitPool));
    Add(out, "SectionUnitClass[%d] PoolSize:%d\n", Size(sizeof(SectionUnitClass)), Capacity(SectionUnitPool));
    Add(out, "ConnectionUnitClass[%d] PoolSize:%d\n", Size(sizeof(ConnectionUnitClass)),
        Capacity(ConnectionUnitPool));
    Add(out, "StationUnitClass[%d] PoolSize:%d\n", Size(sizeof(StationUnitClass)), Capacity(StationUnitPool));
    Add(out, "PortUnitClass[%d] PoolSize:%d\n", Size(sizeof(PortUnitClass)), Capacity(PortUnitPool));
    Add(out, "%s", kDashes);
    Add(out, "DUnitBaseClass[%d]\n", Size(sizeof(DUnitBaseClass)));
    Add(out, "CarDUnitClass[%d] PoolSize:%d\n", Size(sizeof(CarDUnitClass)), Capacity(CarDUnitPool));
    Add(out, "AirDUnitClass[%d] PoolSize:%d\n", Size(sizeof(AirDUnitClass)), Capacity(AirDUnitPool));
    Add(out, "TrainDUnitClass[%d] PoolSize:%d\n", Size(sizeof(TrainDUnitClass)), Capacity(TrainDUnitPool));
    Add(out, "CarriageDUnitClass[%d] PoolSize:%d\n", Size(sizeof(CarriageDUnitClass)),
        Capacity(CarriageDUnitPool));
    Add(out, "EffectDUnitClass[%d] PoolSize:%d\n", Size(sizeof(EffectDUnitClass)), Capacity(EffectDUnitPool));
    Add(out, "NullEffectDUnitClass[%d] PoolSize:%d\n", Size(sizeof(NullEffectDUnitClass)),
        Capacity(NullEffectDUnitPool));
    Add(out, "LockDataClass[%d] PoolSize:%d\n", Size(sizeof(LockDataClass)), Capacity(LockDataPool));
    Add(out, "StopDataClass[%d] PoolSize:%d\n", Size(sizeof(StopDataClass)), Capacity(StopDataPool));
    return out;
}

std::string ColourTableListing() {
    std::string out;
    // The colour is a Windows COLORREF with red in the lowest byte, so pure red prints as
    // 000000FF.
    for (int i = 0; i < 16; ++i)
        Add(out, "COLORTable[%02d:%03d]%08X\n", i, UiColorTable[i],
            static_cast<unsigned>(PaletteIndexToRGB(UiColorTable[i])));
    return out;
}
