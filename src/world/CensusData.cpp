#include "world/CensusData.h"

#include <cstring>

CensusData Census;

namespace {
constexpr int kKeptSeries[] = {17, 18, 23, 24, 36, 37, 38, 39, 26};
}

void CensusData::Reset() {
    std::memset(rings, 0, sizeof(rings));
    std::memset(values, 0, sizeof(values));
    std::memset(kept_, 0, sizeof(kept_));
}

float CensusData::Current(int series) const {
    return series >= 0 && series < kSeries ? values[series][0] : 0.0f;
}

void CensusData::AddCurrent(int series, float amount) {
    if (series >= 0 && series < kSeries)
        values[series][0] += amount;
}

double CensusData::Sum(int series) const {
    double sum = 0;
    if (series >= 0 && series < kSeries)
        for (float v : values[series])
            sum += v;
    return sum;
}

void CensusData::KeepCurrent() {
    for (int s : kKeptSeries)
        kept_[s] = values[s][0];
}

void CensusData::RestoreCurrent() {
    for (int s : kKeptSeries)
        values[s][0] = kept_[s];
}
