#include "simulation/CityLevel.h"

#include "platform/text/StringResources.h"
#include "world/CityState.h"

#include <algorithm>
#include <cstring>

CityLevel TheCityLevel;
uint16_t BuildingLimit = 0;

namespace {

struct LevelRow {
    float maximumFunds; // in units of 10000
    uint16_t buildingLimit;
};
constexpr LevelRow kLevels[CityLevel::kRanks] = {{2000000.0f, 0},  {3000000.0f, 1},  {5000000.0f, 2},
                                                 {10000000.0f, 3}, {20000000.0f, 4}, {20000000.0f, 4}};
constexpr unsigned kFirstRankText = 3002;

void PutU32(uint8_t* at, uint32_t v) {
    for (int b = 0; b < 4; ++b)
        at[b] = static_cast<uint8_t>(v >> (8 * b));
}
uint32_t GetU32(const uint8_t* at) {
    return at[0] | at[1] << 8 | at[2] << 16 | static_cast<uint32_t>(at[3]) << 24;
}

} // namespace

void CityLevel::Start(int how) {
    switch (how) {
    case 0:
        level = 0;
        mode = kNoGame;
        changeDay = 0;
        maximumFunds = 0.0f;
        BuildingLimit = 0;
        break;
    case 1:
    case 2:
        // The rank must count as new so that its day and its table row are taken now.
        level = -1;
        SetLevel(how == 1 ? 0 : kFreeRank);
        mode = how == 1 ? kNormal : kFree;
        break;
    case 3:
        SetLevel(level);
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
    maximumFunds = kLevels[rank].maximumFunds;
    BuildingLimit = kLevels[rank].buildingLimit;
    return 1;
}

float CityLevel::GetLevelAmount(int offset) const {
    return kLevels[std::clamp(level + offset, 0, kRanks - 1)].maximumFunds;
}

const char* CityLevel::RankName(int rank) {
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
    if (std::fread(record, 1, sizeof record, file) != sizeof record)
        return false;
    const uint32_t rank = GetU32(record), kind = GetU32(record + 4);
    if (rank >= kRanks || kind > kFree)
        return false;
    level = static_cast<int32_t>(rank);
    mode = static_cast<int32_t>(kind);
    changeDay = GetU32(record + 8);
    return true;
}
