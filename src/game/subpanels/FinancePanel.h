// The finance sub-panel: every income and spending item of the year so far beside an estimate for a
// whole year at this month's rate, the transit balance, the year's balance and the funds, in units of
// 億. It repaints once a game month.
#pragma once

#include "game/subpanels/SubPanel.h"

#include <cstdint>

class FinancePanel : public SubPanel {
public:
    enum Row {
        kIncomeTax,
        kBusinessTax,
        kTransitIncome,
        kTransitSpending,
        kTransitBalance,
        kEducation,
        kHealth,
        kFire,
        kPolice,
        kPublic,
        kBalance,
        kFunds,
        kFireAndPolice, // the one row of both at 800x600
        kRows
    };

    FinancePanel(int32_t left, int32_t top, int32_t right, int32_t bottom, uint16_t id, Control* owner);
    ~FinancePanel() override;

    void Draw() override;

    // The year so far and the whole-year estimate of a row, in money units.
    static float YearSoFar(int row);
    static float Estimate(int row);
    // The figure as the table prints it: 億 when money counts in units of 萬.
    static float Shown(float v);

    MonthGate month;

private:
    void Draw1024(int32_t x, int32_t y);
    void Draw800(int32_t x, int32_t y);
};
