// The city statistics history: 50 series of 40 values, column 0 the current value, and the city's
// date. Here it holds and sums what the buildings count into it; the monthly turn and the census
// record of the city file come with the simulation.
#pragma once

#include "world/CityState.h" // GameDate, which the census series are dated by

#include <cstdint>

class CensusData {
public:
    static constexpr int kSeries = 50;
    static constexpr int kColumns = 40;
    // Series the buildings touch.
    static constexpr int kSchoolCapacity = 17;
    static constexpr int kHospitalCapacity = 18;
    static constexpr int kFireCapacity = 23;
    static constexpr int kPoliceCapacity = 24;
    static constexpr int kLeisureUpkeep = 26;
    static constexpr int kSchoolUpkeep = 36;
    static constexpr int kHospitalUpkeep = 37;
    static constexpr int kFireUpkeep = 38;
    static constexpr int kPoliceUpkeep = 39;
    static constexpr int kStationUpkeep = 40;
    static constexpr int kConstructionSpending = 41;

    // Clears the history and the ring headers.
    void Reset();
    // Column 0 of a series; a series outside the table reads 0 and takes nothing.
    float Current(int series) const;
    void AddCurrent(int series, float amount);
    // The sum of a series' columns.
    double Sum(int series) const;
    void KeepCurrent();
    void RestoreCurrent();

    uint8_t rings[3][16] = {};
    float values[kSeries][kColumns] = {};

private:
    float kept_[kSeries] = {};
};

extern CensusData Census;
