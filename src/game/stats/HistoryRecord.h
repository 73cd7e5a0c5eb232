// The history tab: one of 23 city figures charted over the last 12 months, 10 years or 10 decades
// from the census rings. The caller keeps the chosen figure and period between openings.
#pragma once

#include "game/stats/AdviserScreen.h"

#include <cstdint>

class RadioGroup;
class TextRadioButton;
struct CensusRing;

class HistoryRecord : public AdviserScreen {
public:
    static constexpr int kFigures = 23;
    static constexpr uint16_t kYear = 4096;
    static constexpr uint16_t kTenYears = 4097;
    static constexpr uint16_t kHundredYears = 4098;
    static constexpr int kMaxValues = 20;

    // figure and period: the caller's remembered choices (period 0 ten-year ring, 1 year ring, 2
    // month ring); either may be null.
    HistoryRecord(LPDIRECTDRAWSURFACE page, uint32_t* figure, uint32_t* period, uint16_t id, Control* parent);
    ~HistoryRecord() override;

    void Draw() override;
    int OnCommand(WORD id, LPARAM value) override;

    // The chart's step, flags and unit text of a figure.
    static void GetScale(int figure, uint32_t* flags, float* step, const char** unit);
    // A figure's value in one census column, as the chart shows it.
    static float FigureValue(int figure, int column);

    RadioGroup* figureGroup = nullptr;
    RadioGroup* periodGroup = nullptr;
    TextRadioButton* figureButtons[kFigures] = {};
    TextRadioButton* periodButtons[3] = {};
    RECT chartRect{20, 30, 680, 350};
    uint32_t* rememberedFigure = nullptr;
    uint32_t* rememberedPeriod = nullptr;
    int32_t figure = 0;
    int32_t count = 0;
    int32_t slots = 0;
    const CensusRing* ring = nullptr;
    float values[kMaxValues] = {};
};
