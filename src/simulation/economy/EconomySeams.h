// What the monthly economy asks of the citizens' mood, the city level and the event manager, which
// are built beside it: each entry has a least body that does nothing (no cap, no mood step; the level
// is the city level's current rank), and the owner of each replaces its entry when it is built.
#pragma once

struct EconomySeams {
    // The mood's drift toward its target, paced by the tick count.
    void (*updateMood)();
    // Bankruptcy and game over, watched every frame with the funds shown.
    void (*checkBankrupt)(float funds);
    // The cash capped at the level's maximum (and kept at 0 or above at level 5) after a month close.
    void (*capFunds)();
    // The city level 0..5 (5 free development).
    int (*cityLevel)();
};

extern EconomySeams TheEconomySeams;
// Back to the least bodies.
void ResetEconomySeams();

// The current level's targets: t0 quality of life, t1 education, t2 health, t3 fire, t4 police. The
// city level sets them; these are the values before it does.
extern float CityTargets[5];
constexpr float kDefaultCityTargets[5] = {0.7f, 0.85f, 0.85f, 0.85f, 0.85f};
