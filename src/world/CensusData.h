// The city statistics history: 50 series of 40 values, column 0 the current value. Three rings keep
// the monthly, yearly and ten-yearly past of series 0-44; series 48 and 49 hold tile counts and 49
// also the days of the last drills. The city file keeps the block whole in its census record.
#pragma once

#include "world/CityState.h" // GameDate, which the census series are dated by

#include <cstdint>
#include <cstdio>

// {divisor, first column, last column, cursor} of one ring.
struct CensusRing {
    int32_t divisor;
    int32_t first;
    int32_t last;
    int32_t cursor;
};

class CensusData {
public:
    static constexpr int kSeries = 50;
    static constexpr int kColumns = 40;
    static constexpr int kRingSeries = 45; // series 0-44 have rings
    static constexpr int kRecordSize = 48 + 4 * kSeries * kColumns;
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
    // Drill kinds: the series 49 column that holds the day of the last drill.
    static constexpr int kFireDrill = 26;
    static constexpr int kPoliceDrill = 27;
    static constexpr int kMedicalDrill = 28;

    // The three ring headers back to their reset values.
    void InitRings();
    // InitRings and every value 0.
    void Reset();
    // The month step of the rings: a year entry before every twelfth month entry, a ten-year entry
    // before every tenth year entry.
    void Advance();
    // One step of ring 1, 2 or 3; any other n does nothing.
    void RollRing(int n);
    // Column 0 of a series; a series outside the table reads 0 and takes nothing.
    float Current(int series) const;
    void AddCurrent(int series, float amount);
    // The sum of a series' columns.
    double Sum(int series) const;
    // Column 0 of the nine series the building register rebuilds, to a side table and back.
    void KeepCurrent();
    void RestoreCurrent();
    // The 8048-byte record, little-endian: the three ring headers, then the series. Load refuses a
    // record whose ring headers point outside the columns, or with a value that is no number or one
    // at or beyond 2^31, and then changes nothing.
    bool Save(std::FILE* file) const;
    bool Load(std::FILE* file);

    CensusRing rings[3] = {{12, 2, 13, 2}, {10, 14, 23, 14}, {10, 24, 33, 24}};
    float values[kSeries][kColumns] = {};

private:
    float kept_[kSeries] = {};
};

extern CensusData Census;

// The rings, the game day and the three drill days back to 0 (a new game).
void ResetCalendar();
// Months since the drill of a kind (26 fire, 27 police, 28 medical), at most 999; 0 for another kind.
int MonthsSinceDrill(int kind);
// 100 while the drill is at most 720 days old, then one percent less a year, never below 50; 100 for
// another kind.
int DrillEffectPercent(int kind);
