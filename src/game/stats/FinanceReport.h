// The finance tab of the statistics screen: the year's income and spending beside a whole-year
// estimate, and six sliders that set the two tax rates and the four service budgets straight into
// the census, where the next monthly close reads them.
#pragma once

#include "game/stats/AdviserScreen.h"

#include <cstdint>

class StatSlider;
class StatLabel;
class TextLabel;

class FinanceReport : public AdviserScreen {
public:
    static constexpr int kSliders = 6;
    static constexpr int kRows = 11;

    FinanceReport(LPDIRECTDRAWSURFACE page, uint16_t id, Control* parent);
    ~FinanceReport() override;

    void Draw() override;
    int OnCommand(WORD id, LPARAM value) override;

    void UpdateEstimate(int slider);
    // Rows 0..10 of the table: the year so far and the whole-year estimate.
    static void CalcYear(float current[kRows], float estimate[kRows]);
    // The comment of a tax note, 0..5, for the slider and its position.
    static int CommentIndex(int slider, int32_t position);
    // The slider position that shows a series value, the value a position stands for, and the
    // months of the game year still to come, this one included (12 in the first month, 1 in the last).
    static int32_t PositionFromValue(int slider, float value);
    static float ValueFromPosition(int slider, int32_t position);
    static int32_t MonthsLeft();
    // The yearly tax of a tax slider at the current rates, in money units.
    static double YearlyTax(int slider);
    // The estimate an estimate label shows after its slider moved; 6 stands for the balance.
    static double SliderEstimate(int slider);

    StatSlider* sliders[kSliders] = {};
    StatLabel* captions[kSliders] = {};
    StatLabel* estimates[kSliders] = {};
    StatLabel* balance = nullptr;
    TextLabel* notes[2] = {};

private:
    void WriteCaption(int slider);
    void WriteNote(int slider);
};
