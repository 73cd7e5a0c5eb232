/*
 * Keeps the city's rank and hands out what the rank brings. SetLevel copies a row of kLevels into
 * CityTargets, the funds ceiling and BuildingLimit, and passes a row of kTools to the panel. Check
 * refreshes the figures and compares them with three requirement tables: table 0 decides
 * promotion, table 1 the answer -1, and table 2 only fills its mask. The funds are capped through
 * a hook that Start places in TheEconomySeams. Load restores just the rank, mode and day, so
 * Start(3) has to follow it to take the rest again.
 */
#include "simulation/CityLevel.h"

#include "host/Win32.h"
#include "platform/DebugLog.h"
#include "platform/text/StringResources.h"
#include "simulation/economy/CensusSeries.h"
#include "simulation/economy/EconomySeams.h"
#include "simulation/mood/CitizenMood.h"
#include "world/CensusData.h"
#include "world/CityState.h"

#include <algorithm>
#include <cstring>
#include <iterator>

CityLevel TheCityLevel;
uint16_t BuildingLimit = 0;
LevelSeams TheLevelSeams = {nullptr, nullptr};

namespace {

// t0..t4, two values nothing reads, the funds ceiling (units of 10000), the building limit.
struct LevelRow {
    float targets[5];
    float unused[2];
    float maximumFunds;
    float buildingLimit;
};
// The last row, the free rank, pairs the targets of rank 2 with the ceiling and building limit of
// rank 4.
constexpr LevelRow kLevels[CityLevel::kRanks] = {
    {{0.15f, 0.25f, 0.25f, 0.25f, 0.25f}, {0.3f, 1000000.0f}, 2000000.0f, 0},
    {{0.3f, 0.45f, 0.45f, 0.45f, 0.45f}, {0.4f, 2000000.0f}, 3000000.0f, 1},
    {{0.5f, 0.65f, 0.65f, 0.65f, 0.65f}, {0.5f, 5000000.0f}, 5000000.0f, 2},
    {{0.7f, 0.85f, 0.85f, 0.85f, 0.85f}, {0.6f, 10000000.0f}, 10000000.0f, 3},
    {{0.9f, 0.95f, 0.95f, 0.95f, 0.95f}, {0.7f, 20000000.0f}, 20000000.0f, 4},
    {{0.5f, 0.65f, 0.65f, 0.65f, 0.65f}, {0.5f, 20000000.0f}, 20000000.0f, 4}};

constexpr float kCashFloor = -10000000.0f;

// Population, quality of life, the four services and hectares needed to leave a rank.
struct Promotion {
    float population, life, services, hectares;
};
constexpr Promotion kPromotions[CityLevel::kRanks] = {
    {20000, 0.25f, 0.4f, 150},    {150000, 0.45f, 0.6f, 500},    {500000, 0.65f, 0.8f, 1500},
    {1000000, 0.85f, 0.9f, 2500}, {50000000, 2.0f, 2.0f, 11000}, {50000000, 2.0f, 2.0f, 11000}};

// Built once before use. Tables 1 and 2 get nothing but the cash floor; their other columns stay
// 0, so there a figure fails only when it is negative.
struct Tables {
    CityLevel::Row rows[3][CityLevel::kRanks];
    Tables() : rows{} {
        for (int t = 0; t < 3; ++t)
            for (auto& row : rows[t])
                row.f[3] = kCashFloor;
        for (int r = 0; r < CityLevel::kRanks; ++r) {
            CityLevel::Row& row = rows[0][r];
            const Promotion& p = kPromotions[r];
            row.f[0] = p.population;
            row.f[4] = p.life;
            // The order of columns must match the figures array in TestRequirements: 5 to 8 are
            // education, health, fire and police.
            row.f[5] = row.f[6] = row.f[7] = row.f[8] = p.services;
            row.f[9] = p.hectares;
        }
    }
};
const Tables kTables;

constexpr uint16_t kTools[CityLevel::kRanks][CityLevel::kToolParams] = {
    {1, 1, 0, 1, 1, 0, 0, 1, 0, 0, 0, 0x0105, 0x001F}, {2, 2, 1, 2, 2, 1, 3, 2, 0, 0, 1, 0x0217, 0x003F},
    {3, 3, 2, 3, 3, 2, 3, 3, 1, 1, 2, 0x031F, 0x017F}, {3, 3, 3, 3, 3, 3, 3, 3, 2, 2, 3, 0x041F, 0x01FF},
    {3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 0x041F, 0x03FF}, {3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 0x041F, 0x03FF}};

constexpr unsigned kFirstRankText = 3002;
// 25 tiles make one hectare, so the 150 hectares asked of rank 0 are 3750 zoned tiles.
constexpr float kHectaresPerTile = 0.04f;

// Writes the low byte first, so the record is the same whatever the byte order of the machine.
void PutU32(uint8_t* at, uint32_t v) {
    for (int b = 0; b < 4; ++b)
        at[b] = static_cast<uint8_t>(v >> (8 * b));
}
uint32_t GetU32(const uint8_t* at) {
    // The top byte is cast before its shift, because as a signed int a value of 128 or more would
    // run into the sign bit.
    return at[0] | at[1] << 8 | at[2] << 16 | static_cast<uint32_t>(at[3]) << 24;
}

void CapCityFunds() {
    TheCityLevel.CapFunds();
}

} // namespace

void CityLevel::Start(int how) {
    switch (how) {
    case 0:
        level = 0;
        mode = kNoGame;
        changeDay = 0;
        lastCheckTick = 0;
        std::fill(std::begin(failedMask), std::end(failedMask), 0u);
        hectares = 0.0f;
        maximumFunds = 0.0f;
        BuildingLimit = 0;
        TheEconomySeams.capFunds = CapCityFunds;
        break;
    case 1:
    case 2:
        // The rank must count as new so that its day and its table row are taken now.
        level = -1;
        SetLevel(how == 1 ? 0 : kFreeRank);
        mode = how == 1 ? kNormal : kFree;
        TheEconomySeams.capFunds = CapCityFunds;
        ShowStartNotice();
        break;
    case 3:
        // The rank equals the current one, so SetLevel keeps the loaded changeDay and only takes
        // the rank's values again.
        SetLevel(level);
        TheEconomySeams.capFunds = CapCityFunds;
        break;
    default:
        break;
    }
}

int CityLevel::SetLevel(int rank) {
    if (rank < 0 || rank >= kRanks)
        return 0;
    if (rank != level) {
        level = rank;
        changeDay = GameDate;
    }
    const LevelRow& row = kLevels[rank];
    std::copy(row.targets, row.targets + 5, CityTargets);
    maximumFunds = row.maximumFunds;
    BuildingLimit = static_cast<uint16_t>(row.buildingLimit);
    if (TheLevelSeams.setToolParams)
        TheLevelSeams.setToolParams(kTools[rank]);
    return 1;
}

int CityLevel::Check() {
    const uint32_t now = GetTickCount();
    // The unsigned difference stays right when the tick count wraps: from 0xFFFFFF00 to 0x300
    // gives 1024 ms.
    if (now - lastCheckTick < kCheckMs)
        return 0;
    lastCheckTick = now;
    CalcFigures();
    // A promotion returns before tables 1 and 2 are tested, so their masks keep the values of an
    // earlier check.
    if (TestRequirements(level, 0, &failedMask[0]) == 1) {
        Advance();
        return 1;
    }
    if (TestRequirements(level, 1, &failedMask[1]) == -1)
        return -1;
    TestRequirements(level, 2, &failedMask[2]);
    return 0;
}

void CityLevel::Advance() {
    // At the last rank SetLevel refuses level + 1 and answers 0, so no notice is shown.
    const int r = SetLevel(level + 1);
    if (mode != kNoGame && r == 1)
        ShowPromotionNotice();
}

// Bit c of the mask stands for column c, and a figure equal to its requirement counts as met. At
// rank 0, a quality of life of 0.2 against 0.25 with all else met gives mask 0x10 and -1. A rank
// or table out of range leaves the mask empty and so answers 1.
int CityLevel::TestRequirements(int rank, int table, uint32_t* mask) const {
    uint32_t bits = 0;
    if (rank >= 0 && rank < kRanks && table >= 0 && table < 3) {
        const Row& row = kTables.rows[table][rank];
        const auto v = [](int series) { return Census.values[series][0]; };
        const float figures[13] = {v(series::kPopulation),    v(series::kCommerce),
                                   v(series::kIndustry),      v(series::kFunds),
                                   v(series::kQualityOfLife), v(series::kEducation),
                                   v(series::kHealth),        v(series::kFire),
                                   v(series::kPolice),        hectares,
                                   constantFigures[0],        constantFigures[1],
                                   constantFigures[2]};
        for (int c = 0; c < 13; ++c)
            if (figures[c] < row.f[c])
                bits |= 1u << c;
        for (int c = 0; c < 4; ++c)
            if (integerFigures[c] < row.i[c])
                bits |= 1u << (13 + c);
    }
    if (mask)
        *mask = bits;
    return bits ? -1 : 1;
}

void CityLevel::CalcFigures() {
    hectares = Census.values[series::kCounts][series::kZoned] * kHectaresPerTile;
    std::fill(std::begin(constantFigures), std::end(constantFigures), 1.0f);
    std::fill(std::begin(integerFigures), std::end(integerFigures), 0);
}

// Const because it changes the census and not the level. At the free rank a cash of -500 becomes
// 0; at other ranks debt is left alone.
void CityLevel::CapFunds() const {
    float& cash = Census.values[series::kFunds][0];
    if (cash > maximumFunds)
        cash = maximumFunds;
    if (level == kFreeRank && cash < 0.0f)
        cash = 0.0f;
}

void CityLevel::ShowStartNotice() {
    if (TheLevelSeams.showNotice)
        TheLevelSeams.showNotice(kNoticeId);
}

void CityLevel::ShowPromotionNotice() {
    if (TheLevelSeams.showNotice)
        TheLevelSeams.showNotice(kNoticeId);
    // The mood rises even when no notice function is set.
    AddMood(0.3f);
}

// Unlike GetLevelAmount, which clamps, this answers null past either end: at rank 5 an offset of 1
// has no row.
const CityLevel::Row* CityLevel::GetRequirementRow(int table, int offset) const {
    const int rank = level + offset;
    if (table < 0 || table >= 3 || rank < 0 || rank >= kRanks)
        return nullptr;
    return &kTables.rows[table][rank];
}

float CityLevel::GetLevelAmount(int offset) const {
    return kLevels[std::clamp(level + offset, 0, kRanks - 1)].maximumFunds;
}

const uint16_t* CityLevel::ToolParams(int rank) {
    return rank >= 0 && rank < kRanks ? kTools[rank] : nullptr;
}

const char* CityLevel::RankName(int rank) {
    // One buffer per rank, so names of different ranks can be held at the same time; a name is cut
    // at 63 characters.
    static char names[kRanks][64];
    if (rank < 0 || rank >= kRanks)
        return "";
    const char* text = LoadStringBuf(kFirstRankText + static_cast<unsigned>(rank), 2);
    std::snprintf(names[rank], sizeof names[rank], "%s", text ? text : "");
    return names[rank];
}

bool CityLevel::Save(std::FILE* file) const {
    uint8_t record[12];
    PutU32(record, static_cast<uint32_t>(level));
    PutU32(record + 4, static_cast<uint32_t>(mode));
    PutU32(record + 8, changeDay);
    return std::fwrite(record, 1, sizeof record, file) == sizeof record;
}

bool CityLevel::Load(std::FILE* file) {
    uint8_t record[12];
    if (std::fread(record, 1, sizeof record, file) != sizeof record) {
        DebugLog("CityLevel: the level record is short\n");
        return false;
    }
    const uint32_t rank = GetU32(record), kind = GetU32(record + 4);
    // The rank indexes six-row tables: one out of range is refused, never used.
    if (rank >= kRanks || kind > kFree) {
        DebugLog("CityLevel: level %u or mode %u out of range, refused\n", rank, kind);
        return false;
    }
    level = static_cast<int32_t>(rank);
    mode = static_cast<int32_t>(kind);
    changeDay = GetU32(record + 8);
    return true;
}
