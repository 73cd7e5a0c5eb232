// The city's rank, one of six, and the rules that raise it. Each rank sets the targets the quality of
// life is measured against, the highest funds the city may hold, the building limit of industrial
// growth and the tools the command panel offers. Once a second the city's figures are compared with
// the requirement row of the current rank; when every figure is at least its requirement the city is
// promoted and the level notice is shown. A normal game climbs from the first rank; free development
// stands at the last one and never changes. The city file keeps the rank, the kind of game and the
// day the rank was reached ("LEVELDATA:", 12 bytes).
#pragma once

#include <cstdint>
#include <cstdio>

// What the city level needs of the screens above it: the level notice (null: none is shown) and the
// command panel's tool limits (null: no panel yet).
struct LevelSeams {
    void (*showNotice)(int id);
    void (*setToolParams)(const uint16_t* params);
};
extern LevelSeams TheLevelSeams;

class CityLevel {
public:
    static constexpr int kRanks = 6;
    static constexpr int kFreeRank = 5;
    static constexpr int kColumns = 17;
    static constexpr int kToolParams = 13;
    static constexpr int kNoticeId = 52202;
    static constexpr uint32_t kCheckMs = 1000;
    enum Mode : int32_t { kNoGame = 0, kNormal = 1, kFree = 2 };

    // One requirement row: columns 0-12 compare as floats, 13-16 as integers.
    struct Row {
        float f[13];
        int32_t i[4];
    };

    // 0 back to no game; 1 a normal game at the first rank; 2 free development; 3 the loaded rank
    // applied again (after a city file was read). Another value changes nothing.
    void Start(int how);
    // A rank outside 0..5 answers 0 and changes nothing; a new rank remembers the game day. The
    // rank's targets, funds ceiling, building limit and tool limits are taken every time.
    int SetLevel(int rank);
    // At most once a second: 1 promoted, -1 cash below the floor, 0 otherwise.
    int Check();
    void Advance();
    // Fills the mask of unmet columns of the table's row for the rank: -1 when any is unmet, else 1.
    int TestRequirements(int rank, int table, uint32_t* mask) const;
    void CalcFigures();
    // Monthly: the cash down to the rank's ceiling, and at the free rank up to 0.
    void CapFunds() const;
    void ShowStartNotice();
    void ShowPromotionNotice();
    // The row of table 0..2 for the rank `offset` above the current one; none for another table or
    // a rank outside 0..5.
    const Row* GetRequirementRow(int table, int offset) const;
    uint32_t GetFailedMask(int table) const { return table >= 0 && table < 3 ? failedMask[table] : 0; }
    int IsRequirementUnmet(int table, uint32_t bits) const { return (GetFailedMask(table) & bits) ? 1 : 0; }
    // The funds ceiling of the rank `offset` above the current one (clamped to the last rank).
    float GetLevelAmount(int offset) const;
    static const uint16_t* ToolParams(int rank);
    // The rank's name from the string table, or "" when the table has none.
    static const char* RankName(int rank);

    bool Save(std::FILE* file) const;
    // A short record leaves the level as it was and answers false; a rank or mode out of range is
    // refused the same way, with the reason in the log.
    bool Load(std::FILE* file);

    int32_t level = 0;
    int32_t mode = kNoGame;
    uint32_t changeDay = 0;
    uint32_t lastCheckTick = 0;
    uint32_t failedMask[3] = {};
    // Compared by columns 9-16: the developed area in hectares, three 1.0, four 0.
    float hectares = 0.0f;
    float constantFigures[3] = {1.0f, 1.0f, 1.0f};
    int32_t integerFigures[4] = {};
    float maximumFunds = 0.0f;
};

extern CityLevel TheCityLevel;
// The building limit of industrial growth at the current rank.
extern uint16_t BuildingLimit;
