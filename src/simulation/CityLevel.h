// The city's rank, one of six, and the kind of game it is played in: a normal game climbs from the
// first rank, free development stands at the last one and never changes. The city file keeps the
// rank, the kind and the day the rank was reached ("LEVELDATA:", 12 bytes). The rank's funds ceiling
// and building limit are taken from the level table whenever the rank is set.
#pragma once

#include <cstdint>
#include <cstdio>

class CityLevel {
public:
    static constexpr int kRanks = 6;
    static constexpr int kFreeRank = 5;
    enum Mode : int32_t { kNoGame = 0, kNormal = 1, kFree = 2 };

    // 0 back to no game; 1 a normal game at the first rank; 2 free development; 3 the loaded rank
    // applied again (after a city file was read). Another value changes nothing.
    void Start(int how);
    // A rank of 6 or more answers 0 and changes nothing; a new rank remembers the game day.
    int SetLevel(int rank);
    // The funds ceiling of the rank `offset` above the current one (clamped to the last rank).
    float GetLevelAmount(int offset) const;
    // The rank's name from the string table, or "" when the table has none.
    static const char* RankName(int rank);

    bool Save(std::FILE* file) const;
    // A short record leaves the level as it was and answers false; a rank or mode out of range is
    // refused the same way.
    bool Load(std::FILE* file);

    int32_t level = 0;
    int32_t mode = kNoGame;
    uint32_t changeDay = 0;
    float maximumFunds = 0.0f;
};

extern CityLevel TheCityLevel;
// The building limit of industrial growth at the current rank.
extern uint16_t BuildingLimit;
