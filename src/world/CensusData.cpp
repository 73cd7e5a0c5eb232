#include "world/CensusData.h"

#include "platform/DebugLog.h"

#include <cmath>
#include <cstring>
#include <initializer_list>

CensusData Census;

namespace {

constexpr int kKeptSeries[] = {17, 18, 23, 24, 36, 37, 38, 39, 26};
constexpr CensusRing kResetRings[3] = {{12, 2, 13, 2}, {10, 14, 23, 14}, {10, 24, 33, 24}};
constexpr int kDrillSeries = 49;
// 2^31: a stored figure at or beyond it cannot become an int32.
constexpr float kLargestValue = 2147483648.0f;

void PutU32(uint8_t* p, uint32_t v) {
    for (int b = 0; b < 4; ++b)
        p[b] = static_cast<uint8_t>(v >> (8 * b));
}

uint32_t GetU32(const uint8_t* p) {
    return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
}

// A ring whose columns lie inside the series and whose cursor stands among them; the rings index
// the values with these words.
bool Sound(const CensusRing& r) {
    return r.divisor > 0 && r.first >= 0 && r.first <= r.last && r.last < CensusData::kColumns &&
           r.cursor >= r.first && r.cursor <= r.last;
}

} // namespace

void CensusData::InitRings() {
    for (int r = 0; r < 3; ++r)
        rings[r] = kResetRings[r];
}

void CensusData::Reset() {
    InitRings();
    // The kept side table survives: the loader resets the census between keeping and restoring.
    std::memset(values, 0, sizeof(values));
}

void CensusData::RollRing(int n) {
    if (n < 1 || n > 3)
        return;
    CensusRing& ring = rings[n - 1];
    if (!Sound(ring))
        return;
    for (int s = 0; s < kRingSeries; ++s) {
        float v = values[s][0];
        if (n > 1) {
            const CensusRing& below = rings[n - 2];
            if (!Sound(below))
                return;
            float sum = 0.0f;
            for (int c = below.first; c <= below.last; ++c)
                sum += values[s][c];
            v = sum / static_cast<float>(below.divisor);
        }
        values[s][ring.cursor] = v;
    }
    ring.cursor = ring.cursor >= ring.last ? ring.first : ring.cursor + 1;
}

void CensusData::Advance() {
    if (rings[0].cursor == rings[0].first) {
        if (rings[1].cursor == rings[1].first)
            RollRing(3);
        RollRing(2);
    }
    RollRing(1);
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

bool CensusData::Save(std::FILE* file) const {
    uint8_t record[kRecordSize];
    uint8_t* p = record;
    for (const CensusRing& r : rings)
        for (int32_t word : {r.divisor, r.first, r.last, r.cursor}) {
            PutU32(p, static_cast<uint32_t>(word));
            p += 4;
        }
    for (const auto& series : values)
        for (float v : series) {
            uint32_t bits;
            std::memcpy(&bits, &v, 4);
            PutU32(p, bits);
            p += 4;
        }
    return std::fwrite(record, 1, sizeof record, file) == sizeof record;
}

bool CensusData::Load(std::FILE* file) {
    uint8_t record[kRecordSize];
    if (std::fread(record, 1, sizeof record, file) != sizeof record)
        return false;
    CensusRing read[3];
    for (int r = 0; r < 3; ++r) {
        const auto word = [&](int k) { return static_cast<int32_t>(GetU32(record + 16 * r + 4 * k)); };
        read[r] = CensusRing{word(0), word(1), word(2), word(3)};
        if (!Sound(read[r])) {
            DebugLog("Census ring %d {%d, %d, %d, %d} refused\n", r, word(0), word(1), word(2), word(3));
            return false;
        }
    }
    // Checked whole before anything is taken: a refused record leaves the census as it was.
    float read2[kSeries][kColumns];
    const uint8_t* p = record + 48;
    for (int s = 0; s < kSeries; ++s)
        for (int c = 0; c < kColumns; ++c) {
            const uint32_t bits = GetU32(p);
            float v;
            std::memcpy(&v, &bits, 4);
            p += 4;
            // The figures are turned into whole numbers where they are shown and compared: a value no
            // int holds, or no number at all, is damage.
            if (!(std::fabs(v) < kLargestValue)) {
                DebugLog("Census series %d column %d holds %g: refused\n", s, c, static_cast<double>(v));
                return false;
            }
            read2[s][c] = v;
        }
    std::memcpy(rings, read, sizeof rings);
    std::memcpy(values, read2, sizeof values);
    return true;
}

void ResetCalendar() {
    Census.InitRings();
    GameDate = 0;
    for (int kind = CensusData::kFireDrill; kind <= CensusData::kMedicalDrill; ++kind)
        Census.values[kDrillSeries][kind] = 0.0f;
}

namespace {

// Days since the drill; a drill day after today (a debug reset of the date) counts as today.
int64_t DrillAge(int kind) {
    const auto day = static_cast<int64_t>(Census.values[kDrillSeries][kind]);
    const int64_t age = static_cast<int64_t>(GameDate) - day;
    return age > 0 ? age : 0;
}

bool DrillKind(int kind) {
    return kind >= CensusData::kFireDrill && kind <= CensusData::kMedicalDrill;
}

} // namespace

int MonthsSinceDrill(int kind) {
    if (!DrillKind(kind))
        return 0;
    const int64_t months = DrillAge(kind) / 30;
    return static_cast<int>(months < 999 ? months : 999);
}

int DrillEffectPercent(int kind) {
    if (!DrillKind(kind))
        return 100;
    const int64_t t = DrillAge(kind);
    if (t <= 720)
        return 100;
    const int64_t years = (t - 720) / 360;
    return years > 50 ? 50 : static_cast<int>(100 - years);
}
