// Money and counts as short texts: scaled to a unit step, fixed decimals, commas between groups of three
// integer digits, and a unit word for the step. One program-wide formatter, so its members are static.
#pragma once

#include <cstdint>

class NumberFormat {
public:
    // 0: Chinese units (萬, 億, 兆), money unchanged; 1: English words, money times 0.03.
    static uint32_t unitSystem;

    // Step 0 in *step asks for the step to be chosen and stored; 1 to 4 are fixed steps. A null step
    // pointer chooses without storing.
    static float Scale(float value, int32_t* step);
    static float ScaleMoney(float value, int32_t* step);
    // The text, in a buffer that every call reuses.
    static const char* Format(float value, int32_t* step, int32_t decimals);
    static const char* FormatMoney(float value, int32_t* step, int32_t decimals);
    // The unit word of the step ("" for steps 0 and 1 and any step outside 0..4).
    static const char* GetUnitName(int32_t step);

    // Holds the largest float at step 1: 39 digits, 12 commas, a sign, the point and the decimals.
    static constexpr int32_t MaxDecimals = 20;
    static char text[1 + 39 + 12 + 1 + MaxDecimals + 1];
};
